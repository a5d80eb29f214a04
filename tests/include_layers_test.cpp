// The house's floors: each folder of the program includes only folders below
// its own, SDL is named only by the platform's backends, and which system a
// file is for is told by its folder, not by a test in a header.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Lowest first. The capture draws the show as the live program does, through
// the units both use, never through the live program's own folder, which
// starts the capture; the page is the live program in a browser.
const std::vector<std::string> kFloors = {"base",     "platform", "render",  "assets", "particles",
                                          "timeline", "capture",  "app",     "web"};

struct SourceFile {
    std::string path;  // from the source folder
    std::vector<std::string> lines;
};

std::vector<SourceFile> SourcesUnder(const std::string& folder) {
    std::vector<SourceFile> files;
    const std::filesystem::path root = std::filesystem::path(QUENMAR_SOURCE_DIR) / folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        SourceFile file{std::filesystem::relative(entry.path(), QUENMAR_SOURCE_DIR).generic_string(), {}};
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) file.lines.push_back(line);
        files.push_back(file);
    }
    return files;
}

int FloorOf(const std::string& folder) {
    const auto found = std::find(kFloors.begin(), kFloors.end(), folder);
    return found == kFloors.end() ? -1 : static_cast<int>(found - kFloors.begin());
}

std::string Listed(const std::vector<std::string>& found) {
    std::string text;
    for (const std::string& line : found) text += line + "\n";
    return text;
}

TEST(IncludeLayers, EveryIncludeRunsDownAFloor) {
    const std::regex ownInclude("^#include \"([a-z_]+)/");
    std::vector<std::string> upward;
    for (size_t floor = 0; floor < kFloors.size(); ++floor) {
        for (const SourceFile& file : SourcesUnder(kFloors[floor])) {
            for (const std::string& line : file.lines) {
                std::smatch match;
                if (!std::regex_search(line, match, ownInclude)) continue;
                const int other = FloorOf(match[1]);
                if (other > static_cast<int>(floor)) upward.push_back(file.path + ": " + line);
                if (other < 0) upward.push_back(file.path + ": outside the floors: " + line);
            }
        }
    }
    EXPECT_TRUE(upward.empty()) << Listed(upward);
}

// The capture's floor plan: the job (capture/ itself) may include each of its
// rooms; the drawing may include the video and the files; the video and the
// files include no other room of the capture, and no room includes the job.
TEST(IncludeLayers, TheCaptureRoomsIncludeOnlyWhatTheyMay) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> rooms = {
        {"draw", {"draw", "video", "files"}},
        {"video", {"video"}},
        {"files", {"files"}},
    };
    const std::regex captureInclude("^#include \"capture/([^\"]+)\"");
    std::vector<std::string> found;
    for (const auto& [room, mayInclude] : rooms) {
        for (const SourceFile& file : SourcesUnder("capture/" + room)) {
            for (const std::string& line : file.lines) {
                std::smatch match;
                if (!std::regex_search(line, match, captureInclude)) continue;
                const std::string included = match[1];
                const size_t slash = included.find('/');
                const std::string other = slash == std::string::npos ? "the job" : included.substr(0, slash);
                if (std::find(mayInclude.begin(), mayInclude.end(), other) == mayInclude.end()) {
                    found.push_back(file.path + ": " + line);
                }
            }
        }
    }
    EXPECT_TRUE(found.empty()) << Listed(found);
}

TEST(IncludeLayers, OnlyThePlatformNamesSdl) {
    const std::regex sdl(R"(#include <SDL|\bSDL_[A-Za-z]|\bSDLK_)");
    std::vector<std::string> found;
    for (const std::string& folder : kFloors) {
        if (folder == "platform") continue;
        for (const SourceFile& file : SourcesUnder(folder)) {
            for (const std::string& line : file.lines) {
                if (std::regex_search(line, sdl)) found.push_back(file.path + ": " + line);
            }
        }
    }
    EXPECT_TRUE(found.empty()) << Listed(found);
}

TEST(IncludeLayers, NoHeaderOutsideThePlatformAsksForWindows) {
    const std::regex asks(R"(^#\s*(ifdef|ifndef|if|elif).*_WIN32)");
    std::vector<std::string> found;
    for (const std::string& folder : kFloors) {
        if (folder == "platform") continue;
        for (const SourceFile& file : SourcesUnder(folder)) {
            if (!file.path.ends_with(".h")) continue;
            for (const std::string& line : file.lines) {
                if (std::regex_search(line, asks)) found.push_back(file.path + ": " + line);
            }
        }
    }
    EXPECT_TRUE(found.empty()) << Listed(found);
}

}  // namespace
