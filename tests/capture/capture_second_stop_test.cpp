// A second Ctrl-C ends a capture at once and leaves none of its temporary
// files behind, also on a file system that cannot make a file without a name
// (no O_TMPFILE), where every unfinished file has a `.quenmar-capture-` name.
// The folder is a bindfs (FUSE) view in a mount namespace of the test's own,
// which needs root. Stopping the file system's daemon holds the capture's
// writers, so the two signals land while its files are unfinished, whatever
// the machine's speed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "support/capture_files.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// $1 the real folder, $2 the mount point, $3 the program, $4 where its
// standard error goes. Waits are bounded (exit 9x) so that nothing hangs.
constexpr const char* kScript = R"(
set -u
src=$1 mnt=$2 bin=$3 err=$4
sigint_pending() {  # SIGINT (bit 2) waiting in the process or one of its threads
  for f in /proc/$1/status /proc/$1/task/*/status; do
    for mask in $(awk '/^(SigPnd|ShdPnd):/ {print $2}' "$f" 2>/dev/null); do
      if (( 0x$mask & 2 )); then return 0; fi
    done
  done
  return 1
}
bindfs -f "$src" "$mnt" & fs=$!
n=0; until mountpoint -q "$mnt"; do sleep 0.05; n=$((n+1)); [ $n -lt 2400 ] || exit 91; done
python3 -c 'import os,sys; os.open(sys.argv[1], os.O_TMPFILE | os.O_RDWR, 0o600)' "$mnt" 2>/dev/null && exit 92
"$bin" --capture "$mnt/frames" --video "$mnt/show.mkv" --fps 25 --seconds 300 2>"$err" & cap=$!
n=0; until [ -e "$mnt/frames/frame-000008.png" ]; do sleep 0.02; n=$((n+1)); [ $n -lt 6000 ] || exit 93; done
kill -STOP $fs
kill -INT $cap
n=0; while sigint_pending $cap; do sleep 0.01; n=$((n+1)); [ $n -lt 12000 ] || exit 94; done
kill -INT $cap
n=0; while sigint_pending $cap; do sleep 0.01; n=$((n+1)); [ $n -lt 12000 ] || exit 95; done
kill -CONT $fs
wait $cap
echo $? >"$err.rc"
umount -l "$mnt"
wait $fs
exit 0
)";

TEST(CaptureSecondStop, LeavesNoTemporaryFileWhereFilesStartWithNames) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: the FUSE folder is mounted in a mount namespace";
    int code = -1;
    RunAndRead({"sh", "-c", "command -v unshare && command -v bindfs && command -v mountpoint && command -v ffmpeg"},
               &code);
    if (code != 0) GTEST_SKIP() << "needs unshare, bindfs, mountpoint and ffmpeg";
    TempDir tmp;
    const std::string real = tmp.path + "/real";
    const std::string view = tmp.path + "/view";
    const std::string errorPath = tmp.path + "/stderr";
    ASSERT_EQ(RunAndRead({"mkdir", real, view}).size(), 0u);
    RunAndRead({"unshare", "-m", "--propagation", "private", "bash", "-c", kScript, "second-stop", real, view,
                QUENMAR_BINARY, errorPath},
               &code);
    ASSERT_EQ(code, 0) << "92: the folder makes files without names, 9x: a wait ran out";
    const std::string errorText = ReadFile(errorPath);
    // Ended by the signal itself: a capture that stopped cleanly says so.
    EXPECT_EQ(ReadFile(errorPath + ".rc"), "130\n") << errorText;
    EXPECT_EQ(errorText.find("capture stopped"), std::string::npos) << errorText;
    const std::vector<std::string> top = ListDirectory(real);
    EXPECT_EQ(top, std::vector<std::string>{"frames"}) << "no video and no temporary one";
    // The frames written are kept, complete (not always a prefix: the workers
    // finish them out of order), and the one seen before the stop is among them.
    const std::vector<std::string> frames = ListDirectory(real + "/frames");
    for (const std::string& name : frames) {
        EXPECT_EQ(name.rfind("frame-", 0), 0u) << name << " is left behind";
        PngImage png;
        if (name.rfind("frame-", 0) == 0) {
            EXPECT_TRUE(ReadPng(real + "/frames/" + name, &png)) << name;
        }
    }
    EXPECT_NE(std::find(frames.begin(), frames.end(), "frame-000008.png"), frames.end());
}

}  // namespace
