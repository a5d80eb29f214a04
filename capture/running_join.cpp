#include "capture/running_join.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "capture/draw/segments.h"
#include "capture/video/ffmpeg_arguments.h"
#include "capture/video/output_kinds.h"
#include "capture/stop_signals.h"
#include "platform/platform.h"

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
        CloseDescriptor(fd);
        fd = -1;
    }
}

// 0 when the sound track was encoded and the join is still wanted. The child
// is reaped under the lock only: until then an abandoning thread may still
// kill it safely.
int WaitForSound() {
    AwaitChildEnd(state.settings.sound->child);
    std::lock_guard<std::mutex> hold(state.lock);
    state.soundOk = FinishVideoEncoder(state.settings.sound) == 0;
    state.soundReaped = 1;
    return state.soundOk && !state.abandoned ? 0 : 1;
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
    CloseDescriptor(state.listWriteEnd);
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
        // The segment's whole file: the kernel moves the pages, where it can.
        if (PourFileIntoPipe(state.settings.segmentFds[s], state.writeEnds[s]) != 0) return 1;
        CloseDescriptor(state.writeEnds[s]);
        state.writeEnds[s] = -1;
    }
    return 0;
}

void RunJoin() {
    // A join that ends early makes the pipes' writes fail here, not kill the
    // capture; and the segments' reads may wait on a slow file system.
    KeepBrokenPipesFromThisThread();
    KeepStopSignalsFromThisThread();

    int failed = WaitForSound() != 0 || StartJoin() != 0;
    if (!failed) failed = FeedSegments();
    if (failed && state.join.child != 0) {
        // It would take the closed pipes for the video's end and finish a
        // shorter one, only to be thrown away.
        std::lock_guard<std::mutex> hold(state.lock);
        KillChild(state.join.child);
    }
    CloseAll(&state.writeEnds);
    if (state.join.child != 0) {
        AwaitChildEnd(state.join.child);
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
    CloseDescriptor(state.listWriteEnd);
    state.listWriteEnd = -1;
    state.running = 0;
}

}  // namespace

// Where ffmpeg cannot read a pipe of ours (Windows: it opens its inputs by
// name), the segments are joined after the drawing.
int RunningJoinAvailable(const OutputKind& kind) { return kind.joinsWhileDrawing && ChildrenReadOurPipes() ? 1 : 0; }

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
        if (MakePipe(ends, 0) != 0) {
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
        if (!state.soundReaped) KillChild(state.settings.sound->child);
        if (state.join.child != 0 && !state.joinReaped) KillChild(state.join.child);
        state.changed.notify_all();
    }
    EndRunningJoin();
}
