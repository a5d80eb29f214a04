// The platform's files in a held folder: what a name holds, and a rename that
// replaces a regular file only when asked to and otherwise refuses whatever
// stands at the name.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/capture_files.h"

namespace {

// The temporary stream is closed at the end of the statement, so the text is on file before the
// next call looks at it. Binary mode keeps the bytes as given.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Holds a temporary folder open for one test. The destructor body runs before the members are
// destroyed, so the descriptor is closed before tmp goes.
struct HeldFolder {
    TempDir tmp;
    int fd = -1;
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    HeldFolder() { EXPECT_EQ(OpenFolder(tmp.path, &fd), 0); }
    ~HeldFolder() { CloseFolder(fd); }
    std::string At(const std::string& name) const { return tmp.path + "/" + name; }
};

TEST(PlatformFolderFiles, TellsWhatStandsAtAName) {
    HeldFolder folder;
    WriteText(folder.At("file"), "x");
    std::filesystem::create_directory(folder.At("folder"));
    const struct {
        const char* name;
        NameState state;
    } cases[] = {{"absent", NameState::kNothing}, {"file", NameState::kRegularFile}, {"folder", NameState::kFolder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int error = 0;
        EXPECT_EQ(StateOfName(folder.fd, c.name, &error), c.state);
        // Both calls must agree: a folder stands at its name but is not a regular file, so it
        // gives 0 just as an absent name does.
        EXPECT_EQ(HoldsRegularFile(folder.fd, c.name), c.state == NameState::kRegularFile ? 1 : 0);
    }
}

TEST(PlatformFolderFiles, RenameReplacesARegularFileOnlyWhenAsked) {
    const struct {
        const char* standing;  // what is at the new name first: "", "file" or "folder"
        int replace;
        int error;
        const char* atNewName;  // its text afterwards; "" for a folder or nothing
        bool oldNameLeft;
    } cases[] = {
        {"", 0, 0, "moved", false},           {"", 1, 0, "moved", false},
        {"file", 0, EEXIST, "earlier", true}, {"file", 1, 0, "moved", false},
        {"folder", 0, EEXIST, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.standing) + (c.replace ? ", replacing" : ", not replacing"));
        // Each row gets a folder of its own, so a file moved by one row cannot stand in the way of
        // the next.
        HeldFolder folder;
        WriteText(folder.At("from"), "moved");
        if (std::string(c.standing) == "file") WriteText(folder.At("to"), "earlier");
        if (std::string(c.standing) == "folder") std::filesystem::create_directory(folder.At("to"));
        EXPECT_EQ(RenameIn(folder.fd, "from", "to", c.replace), c.error);
        if (*c.atNewName != '\0') {
            EXPECT_EQ(ReadFileBytes(folder.At("to")), c.atNewName);
        }
        // A refused rename must leave the old name in place, and a successful one must remove it.
        EXPECT_EQ(HoldsRegularFile(folder.fd, "from"), c.oldNameLeft ? 1 : 0);
    }
}

TEST(PlatformFolderFiles, ANewFileNeverTakesANameThatIsThere) {
    HeldFolder folder;
    WriteText(folder.At("taken"), "earlier");
    int fd = -1;
    EXPECT_EQ(CreateFileIn(folder.fd, "taken", 0666, &fd), EEXIST);
    // A refused creation leaves the descriptor untouched at -1, and the text below shows that the
    // standing file was not emptied either.
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(ReadFileBytes(folder.At("taken")), "earlier");
    ASSERT_EQ(CreateFileIn(folder.fd, "fresh", 0666, &fd), 0);
    EXPECT_EQ(WriteRecord(fd, "new", 3), 0);
    CloseDescriptor(fd);
    EXPECT_EQ(ReadFileBytes(folder.At("fresh")), "new");
}

}  // namespace
