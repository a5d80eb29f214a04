// A capture started in another PID namespace (a container) does not take a
// running capture's unfinished files for leftovers: the running one's process
// id means nothing there, but the lock on each of its files does. The folder is
// a bindfs (FUSE) view, which makes no file without a name (no O_TMPFILE), so
// every unfinished file has a `.quenmar-capture-` name; it is mounted in a
// mount namespace of the test's own, which needs root.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/capture_files.h"

namespace {

// $1 the real folder, $2 the mount point, $3 the program, $4 where the runs'
// outputs go. Capture A is stopped (SIGSTOP) once its first frame is written,
// holding its named temporary WAV; B, in a PID namespace of its own, sweeps
// the same folder, then finds A's frames and refuses to write beside them. A
// then goes on. Waits are bounded (exit 9x) so that nothing hangs; the mount
// goes on every way out.
constexpr const char* kScript = R"(
set -u
src=$1 mnt=$2 bin=$3 out=$4
fs="" a=""
finish() {
  if [ -n "$a" ]; then kill -KILL "$a" 2>/dev/null; wait "$a" 2>/dev/null; fi
  umount -l "$mnt" 2>/dev/null || fusermount -u -z "$mnt" 2>/dev/null
  if [ -n "$fs" ]; then wait "$fs" 2>/dev/null; fi
}
trap finish EXIT
trap 'exit 99' INT TERM HUP
bindfs -f "$src" "$mnt" & fs=$!
n=0; until mountpoint -q "$mnt"; do sleep 0.05; n=$((n+1)); [ $n -lt 2400 ] || exit 91; done
python3 -c 'import os,sys; os.open(sys.argv[1], os.O_TMPFILE | os.O_RDWR, 0o600)' "$mnt" 2>/dev/null && exit 92
"$bin" --capture "$mnt/frames" --fps 25 --seconds 60 2>"$out/a.err" & a=$!
n=0; until compgen -G "$mnt/frames/frame-*.png" >/dev/null; do sleep 0.01; n=$((n+1)); [ $n -lt 12000 ] || exit 93; done
kill -STOP "$a"
ls -A "$mnt/frames" >"$out/held"
unshare -p -f --mount-proc "$bin" --capture "$mnt/frames" --fps 25 --seconds 1 2>"$out/b.err"
echo $? >"$out/b.rc"
kill -CONT "$a"
wait "$a"
echo $? >"$out/a.rc"
a=""
exit 0
)";

TEST(CaptureOtherNamespace, ASweepFromAnotherPidNamespaceLeavesARunningCapturesFiles) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: the FUSE folder is mounted in a mount namespace";
    int code = -1;
    RunAndRead({"sh", "-c", "command -v unshare && command -v bindfs && command -v mountpoint && command -v python3"},
               &code);
    ASSERT_EQ(code, 0) << "needs unshare, bindfs, mountpoint and python3 (scripts/install-deps.sh --tests)";
    TempDir tmp;
    const std::string real = tmp.path + "/real";
    const std::string view = tmp.path + "/view";
    const std::string out = tmp.path + "/out";
    ASSERT_EQ(RunAndRead({"mkdir", real, view, out}).size(), 0u);
    RunAndRead({"unshare", "-m", "--propagation", "private", "bash", "-c", kScript, "other-namespace", real, view,
                QUENMAR_BINARY, out},
               &code);
    ASSERT_EQ(code, 0) << "92: the folder makes files without names, 9x: a wait ran out";
    const std::string held = ReadFileBytes(out + "/held");
    ASSERT_NE(held.find(".quenmar-capture-"), std::string::npos) << "A held no unfinished file\n" << held;
    const std::string bSaid = ReadFileBytes(out + "/b.err");
    EXPECT_EQ(ReadFileBytes(out + "/b.rc"), "73\n") << bSaid;
    EXPECT_NE(bSaid.find("holds an earlier capture"), std::string::npos) << bSaid;
    EXPECT_EQ(bSaid.find("removed"), std::string::npos) << bSaid;
    const std::string aSaid = ReadFileBytes(out + "/a.err");
    EXPECT_EQ(ReadFileBytes(out + "/a.rc"), "0\n") << aSaid;
    const WavInfo wav = ReadWavInfo(real + "/frames/audio.wav");
    EXPECT_TRUE(wav.wellFormed) << aSaid;
    EXPECT_EQ(wav.dataBytes, 60u * 44100u * 4u);
    const std::vector<std::string> names = ListDirectory(real + "/frames");
    EXPECT_EQ(names.size(), 1501u) << "audio.wav and 1500 frames, nothing else";
    for (const std::string& name : names) EXPECT_NE(name.rfind(".quenmar-capture-", 0), 0u) << name;
}

}  // namespace
