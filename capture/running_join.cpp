#include "capture/running_join.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "capture/capture_segments.h"
#include "capture/ffmpeg_arguments.h"
#include "capture/output_kinds.h"
#include "capture/stop_signals.h"
#include "capture/worker_process.h"

namespace {

struct RunningJoinState {
    RunningJoinSettings settings;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<char> written;  // by segment
    std::vector<int> readEnds;  // by segment, then the list's; ffmpeg's, closed here once it has them
    std::vector<int> writeEnds;  // by segment; -1 once filled
    int listWriteEnd;
    int allWritten;   // no more segments will come
    int abandoned;
    int soundReaped;  // the sound encoder was waited for
    int soundOk;
    VideoEncoder join;
    int joinReaped;
    int failed;
    std::thread thread;
    int running;
};

RunningJoinState state;

void CloseAll(std::vector<int>* fds) {
    for (int& fd : *fds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

// Blocks until the child has ended, leaving it unreaped: until it is reaped
// (under the lock) its number stays ours, so an abandoning thread may still
// kill it safely.
void AwaitEnd(pid_t child) {
    siginfo_t info = {};
    while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
}

// 0 when the sound track was encoded and the join is still wanted.
int WaitForSound() {
    AwaitEnd(state.settings.sound->child);
    std::lock_guard<std::mutex> hold(state.lock);
    state.soundOk = FinishVideoEncoder(state.settings.sound) == 0;
    state.soundReaped = 1;
    return state.soundOk && !state.abandoned ? 0 : 1;
}

// The segment's whole file into the pipe: the kernel moves the pages, the
// bytes pass through no buffer of ours. 0, or 1 when the reader is gone.
int FillPipe(int segmentFd, int pipeFd) {
    struct stat info = {};
    if (fstat(segmentFd, &info) != 0) return 1;
    fcntl(pipeFd, F_SETPIPE_SZ, 1 << 20);  // fewer wake-ups; a smaller pipe still works
    loff_t offset = 0;
    while (offset < info.st_size) {
        const ssize_t moved = splice(segmentFd, &offset, pipeFd, nullptr, static_cast<size_t>(info.st_size - offset),
                                     SPLICE_F_MORE);
        if (moved > 0) continue;
        if (moved < 0 && errno == EINTR) continue;
        if (moved == 0 || errno != EINVAL) return 1;
        // A file system that cannot splice: through a buffer.
        char buffer[1 << 16];
        const ssize_t got = pread(segmentFd, buffer, sizeof buffer, offset);
        if (got <= 0 || WriteRecord(pipeFd, buffer, static_cast<size_t>(got)) != 0) return 1;
        offset += got;
    }
    return 0;
}

int StartJoin() {
    std::vector<int> inherited;
    std::vector<std::string> urls;
    for (size_t s = 0; s < state.writeEnds.size(); ++s) {
        inherited.push_back(state.readEnds[s]);
        urls.push_back(SegmentUrl(state.readEnds[s]));
    }
    {
        const RunningJoinSettings& s = state.settings;
        std::lock_guard<std::mutex> hold(state.lock);
        if (state.abandoned) return 1;
        if (StartSegmentJoin(&state.join, s.ffmpeg, *s.container, state.readEnds.back(), inherited, s.soundFd, 1,
                             s.outputFd) != 0) {
            return 1;
        }
    }
    CloseAll(&state.readEnds);  // ffmpeg holds them now
    // Written once ffmpeg reads it, so that a list longer than the pipe holds cannot stall.
    const std::string list = SegmentListText(urls);
    if (WriteRecord(state.listWriteEnd, list.data(), list.size()) != 0) return 1;
    close(state.listWriteEnd);
    state.listWriteEnd = -1;
    return 0;
}

// Each segment into its pipe once written, in order. 0 when all went in.
int FeedSegments() {
    for (size_t s = 0; s < state.writeEnds.size(); ++s) {
        {
            std::unique_lock<std::mutex> hold(state.lock);
            state.changed.wait(hold, [&] { return state.written[s] || state.allWritten || state.abandoned; });
            if (!state.written[s] || state.abandoned) return 1;
        }
        if (FillPipe(state.settings.segmentFds[s], state.writeEnds[s]) != 0) return 1;
        close(state.writeEnds[s]);
        state.writeEnds[s] = -1;
    }
    return 0;
}

void RunJoin() {
    // A join that ends early makes the pipes' writes fail here, not kill the
    // capture; and the segments' reads may wait on a slow file system.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    KeepStopSignalsFromThisThread();

    int failed = WaitForSound() != 0 || StartJoin() != 0;
    if (!failed) failed = FeedSegments();
    if (failed && state.join.child != 0) {
        // It would take the closed pipes for the video's end and finish a
        // shorter one, only to be thrown away.
        std::lock_guard<std::mutex> hold(state.lock);
        kill(state.join.child, SIGKILL);
    }
    CloseAll(&state.writeEnds);
    if (state.join.child != 0) {
        AwaitEnd(state.join.child);
        std::lock_guard<std::mutex> hold(state.lock);
        failed |= FinishVideoEncoder(&state.join);
        state.joinReaped = 1;
    }
    std::lock_guard<std::mutex> hold(state.lock);
    state.failed = failed;
}

void EndRunningJoin() {
    if (state.thread.joinable()) state.thread.join();
    CloseAll(&state.readEnds);
    CloseAll(&state.writeEnds);
    if (state.listWriteEnd >= 0) close(state.listWriteEnd);
    state.listWriteEnd = -1;
    state.running = 0;
}

}  // namespace

int RunningJoinAvailable(const OutputKind& kind) { return kind.joinsWhileDrawing; }

int StartRunningJoin(const RunningJoinSettings& settings) {
    if (state.running || settings.sound == nullptr || settings.sound->child == 0 || settings.segmentFds.empty()) {
        return 1;
    }
    state.settings = settings;
    state.written.assign(settings.segmentFds.size(), 0);
    state.readEnds.clear();
    state.writeEnds.clear();
    state.listWriteEnd = -1;
    state.allWritten = state.abandoned = state.soundReaped = state.soundOk = state.joinReaped = state.failed = 0;
    state.join = {0, -1, nullptr};
    // One pipe per segment and one for the list; the close-on-exec flag keeps
    // them from every other child.
    for (size_t s = 0; s <= settings.segmentFds.size(); ++s) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            CloseAll(&state.readEnds);
            CloseAll(&state.writeEnds);
            return 1;
        }
        state.readEnds.push_back(ends[0]);
        if (s < settings.segmentFds.size()) {
            state.writeEnds.push_back(ends[1]);
        } else {
            state.listWriteEnd = ends[1];
        }
    }
    state.running = 1;
    state.thread = std::thread(RunJoin);
    return 0;
}

void SegmentWritten(uint64_t segment) {
    std::lock_guard<std::mutex> hold(state.lock);
    if (!state.running || segment >= state.written.size()) return;
    state.written[static_cast<size_t>(segment)] = 1;
    state.changed.notify_all();
}

int FinishRunningJoin(int* soundEncoded) {
    *soundEncoded = 0;
    if (!state.running) return 1;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        state.allWritten = 1;
        state.changed.notify_all();
    }
    EndRunningJoin();
    *soundEncoded = state.soundOk;
    return state.failed;
}

void AbandonRunningJoin() {
    if (!state.running) return;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        state.abandoned = 1;
        if (!state.soundReaped) kill(state.settings.sound->child, SIGKILL);
        if (state.join.child != 0 && !state.joinReaped) kill(state.join.child, SIGKILL);
        state.changed.notify_all();
    }
    EndRunningJoin();
}
