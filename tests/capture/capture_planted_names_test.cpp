// Whatever stands at a name the capture writes, a link to a victim, a dangling
// link, a FIFO or a folder, the capture never writes through it, never
// creates anything outside its target and never hangs: it succeeds, or it
// exits 73 and says why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/capture_files.h"

namespace {

constexpr int kRunLimitSeconds = 120;
constexpr const char* kVictimBytes = "the victim's own bytes\n";

bool HasFfmpeg() {
    int code = -1;
    RunAndRead({"sh", "-c", "command -v ffmpeg"}, &code);
    return code == 0;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

enum class Plant { kLinkToVictim, kDanglingLink, kFifo, kFolder };

const char* PlantName(Plant plant) {
    switch (plant) {
        case Plant::kLinkToVictim: return "link to a victim";
        case Plant::kDanglingLink: return "dangling link";
        case Plant::kFifo: return "FIFO";
        case Plant::kFolder: return "folder";
    }
    return "?";
}

// Where the capture writes: "frames/..." inside the frame folder, "show.*" the
// video beside it. The first four are the names earlier versions wrote
// through before renaming; the last four are the final names.
struct PlantedName {
    const char* name;
    const char* video;  // the video the run makes
    bool isFinal;
};

const PlantedName kNames[] = {
    {"frames/frame-000001.png.part", "show.mkv", false},
    {"frames/audio.wav.part", "show.mkv", false},
    {"show.mkv.part", "show.mkv", false},
    {"show.mp4.part", "show.mp4", false},
    {"frames/frame-000001.png", "show.mkv", true},
    {"frames/audio.wav", "show.mkv", true},
    {"show.mkv", "show.mkv", true},
    {"show.mp4", "show.mp4", true},
};

// A folder outside the capture's target, holding the victim; the dangling
// link points into it at a name that must never appear.
struct Outside {
    TempDir dir;
    std::string victim;
    std::string missing;
    Outside() : victim(dir.path + "/victim"), missing(dir.path + "/created-by-the-capture") {
        std::ofstream(victim) << kVictimBytes;
        chmod(victim.c_str(), 0600);
    }
};

void PlantAt(const std::string& path, Plant plant, const Outside& outside) {
    switch (plant) {
        case Plant::kLinkToVictim: ASSERT_EQ(symlink(outside.victim.c_str(), path.c_str()), 0) << path; break;
        case Plant::kDanglingLink: ASSERT_EQ(symlink(outside.missing.c_str(), path.c_str()), 0) << path; break;
        case Plant::kFifo: ASSERT_EQ(mkfifo(path.c_str(), 0666), 0) << path; break;
        case Plant::kFolder: ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; break;
    }
}

// What was planted is still there, as it was.
void ExpectPlantUntouched(const std::string& path, Plant plant, const Outside& outside) {
    struct stat info = {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0) << path << " was removed";
    switch (plant) {
        case Plant::kLinkToVictim:
        case Plant::kDanglingLink: {
            EXPECT_TRUE(S_ISLNK(info.st_mode)) << path;
            char target[4096] = {};
            const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
            ASSERT_GT(length, 0);
            EXPECT_EQ(std::string(target), plant == Plant::kLinkToVictim ? outside.victim : outside.missing);
            break;
        }
        case Plant::kFifo: EXPECT_TRUE(S_ISFIFO(info.st_mode)) << path; break;
        case Plant::kFolder:
            EXPECT_TRUE(S_ISDIR(info.st_mode)) << path;
            EXPECT_TRUE(ListDirectory(path).empty()) << path << " got something inside";
            break;
    }
}

void ExpectOutsideUnchanged(const Outside& outside) {
    EXPECT_EQ(ReadFile(outside.victim), kVictimBytes) << "the victim was written";
    struct stat info = {};
    ASSERT_EQ(stat(outside.victim.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(ListDirectory(outside.dir.path), std::vector<std::string>{"victim"}) << "something made outside";
}

void ExpectSucceededOrRefused(const ProgramRun& run, bool mustRefuse, const std::string& what) {
    ASSERT_NE(run.exitCode, -2) << what << ": the capture hung";
    if (mustRefuse) {
        EXPECT_EQ(run.exitCode, 73) << what << "\n" << run.errorText;
    } else {
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 73) << what << ": " << run.exitCode << "\n" << run.errorText;
    }
    if (run.exitCode == 73) {
        EXPECT_NE(run.errorText.find("quenmar-intro: cannot "), std::string::npos) << what << ": " << run.errorText;
        EXPECT_EQ(run.errorText.find(": Success"), std::string::npos) << what << ": " << run.errorText;
    }
}

TEST(CapturePlantedNamesSlow, NothingAtAnyNameIsWrittenThroughOrWaitedOn) {
    if (!HasFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    const Plant plants[] = {Plant::kLinkToVictim, Plant::kDanglingLink, Plant::kFifo, Plant::kFolder};
    for (const PlantedName& planted : kNames) {
        for (const Plant plant : plants) {
            const std::string what = std::string(PlantName(plant)) + " at " + planted.name;
            SCOPED_TRACE(what);
            Outside outside;
            TempDir target;
            ASSERT_EQ(mkdir((target.path + "/frames").c_str(), 0755), 0);
            const std::string at = target.path + "/" + planted.name;
            PlantAt(at, plant, outside);
            const ProgramRun run = RunIntroWithin({"--capture", target.path + "/frames", "--video",
                                                   target.path + "/" + planted.video, "--fps", "10", "--seconds", "0.3"},
                                                  kRunLimitSeconds, {"TMPDIR=" + target.path});
            ExpectSucceededOrRefused(run, planted.isFinal, what);
            ExpectPlantUntouched(at, plant, outside);
            ExpectOutsideUnchanged(outside);
        }
    }
}

TEST(CapturePlantedNamesSlow, FailingRunLeavesALinkAtTheVideosOldTemporaryNameAlone) {
    // --capture under a plain file fails after the video's file was made.
    Outside outside;
    TempDir target;
    std::ofstream(target.path + "/afile") << "a plain file";
    const std::string link = target.path + "/show.mp4.part";
    PlantAt(link, Plant::kLinkToVictim, outside);
    const ProgramRun run = RunIntroWithin(
        {"--video", target.path + "/show.mp4", "--capture", target.path + "/afile/sub", "--seconds", "0.1"},
        kRunLimitSeconds);
    EXPECT_EQ(run.exitCode, 73) << run.errorText;
    ExpectPlantUntouched(link, Plant::kLinkToVictim, outside);
    ExpectOutsideUnchanged(outside);
    EXPECT_EQ(ListDirectory(target.path), (std::vector<std::string>{"afile", "show.mp4.part"}));
}

// Runs `body` in a child that has become the unprivileged user `uid`; true
// when it succeeded.
template <typename Body>
bool AsUser(uid_t uid, Body body) {
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(uid) != 0 || setuid(uid) != 0) _exit(2);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(CapturePlantedNamesSlow, RootCapturingIntoAFolderAnotherUserWritesKeepsRootsFilesSafe) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: another user's links in a folder root writes into";
    if (!HasFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    constexpr uid_t kNobody = 65534;
    for (const PlantedName& planted : kNames) {
        SCOPED_TRACE(planted.name);
        Outside outside;  // root's 0600 file
        TempDir target;
        // World-writable and without the sticky bit: the kernel's protection of
        // links in sticky folders does not apply here.
        chmod(target.path.c_str(), 0777);
        const std::string frames = target.path + "/frames";
        ASSERT_EQ(mkdir(frames.c_str(), 0777), 0);
        chmod(frames.c_str(), 0777);
        const std::string at = target.path + "/" + planted.name;
        const std::string victim = outside.victim;
        ASSERT_TRUE(AsUser(kNobody, [&] { return symlink(victim.c_str(), at.c_str()) == 0; })) << at;
        struct stat info = {};
        ASSERT_EQ(lstat(at.c_str(), &info), 0);
        ASSERT_EQ(info.st_uid, kNobody);
        const ProgramRun run = RunIntroWithin(
            {"--capture", frames, "--video", target.path + "/" + planted.video, "--fps", "10", "--seconds", "0.3"},
            kRunLimitSeconds, {"TMPDIR=" + target.path});
        ExpectSucceededOrRefused(run, planted.isFinal, planted.name);
        ExpectPlantUntouched(at, Plant::kLinkToVictim, outside);
        ExpectOutsideUnchanged(outside);
    }
}

}  // namespace
