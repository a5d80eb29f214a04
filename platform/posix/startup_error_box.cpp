// The start-up error box. SDL's box waits for the user and cannot be woken: on
// X11 it already runs in a forked process and waits for it in a loop that
// retries whenever a signal interrupts it, so SIGINT and SIGTERM were lost
// while the box was up. The box is therefore kept in a child process of ours,
// and this process waits for either the child's end or a signal, through a
// self-pipe its handler writes to. A signal takes the box down (the child's
// whole process group, SDL's own box process included) and returns as the OK
// button does, so the caller restores the display mode and exits as after a
// dismissed box. The handler itself only writes one byte. The box's process
// is tied to this one's life (platform/posix/child_tie.h): however this process
// ends, a SIGKILL among the ways, the box's whole group goes with it.
#include "platform/platform.h"

#include <SDL.h>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/child_tie.h"
#endif

namespace {

#if defined(__unix__) && !defined(__EMSCRIPTEN__)

struct StartupErrorBoxState {
    int wakeRead;  // the self-pipe: one byte per stop signal
    int wakeWrite;
    struct sigaction previousInt;
    struct sigaction previousTerm;
};

StartupErrorBoxState box = {-1, -1, {}, {}};

void NoteStopSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(box.wakeWrite, &byte, 1);
    errno = saved;
}

// SDL's own box process, a child of the box's, would stay up without its
// parent: the whole group goes.
void EndBoxGroup(int) { kill(0, SIGKILL); }

void ShowBoxAndExit(pid_t parent, const char* text) {
    // The parent's handlers would only wake the parent: here the signals kill.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    setpgid(0, 0);
    struct sigaction orphaned = {};
    orphaned.sa_handler = EndBoxGroup;
    sigemptyset(&orphaned.sa_mask);
    sigaction(SIGHUP, &orphaned, nullptr);
    if (TieForkedChild(parent, SIGHUP) != 0) _exit(0);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text, nullptr);
    _exit(0);
}

// Waits until the box's process ends (its pipe's write end closes with it) or
// a stop signal arrives; then the box is gone. 1 when the box was shown this
// way, 0 when the child could not be had.
int ShowBoxInChild(const char* text) {
    int wake[2];
    int done[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return 0;
    if (pipe2(done, O_CLOEXEC) != 0) {
        close(wake[0]);
        close(wake[1]);
        return 0;
    }
    box.wakeRead = wake[0];
    box.wakeWrite = wake[1];
    struct sigaction stop = {};
    stop.sa_handler = NoteStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, &box.previousInt);
    sigaction(SIGTERM, &stop, &box.previousTerm);

    // Forked by the main thread, which lasts as long as this process.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        close(done[0]);
        ShowBoxAndExit(parent, text);  // keeps done[1] open until it ends
    }
    close(done[1]);
    int shown = 0;
    if (child > 0) {
        setpgid(child, child);  // also here, so the group exists before any kill
        shown = 1;
        pollfd watched[2] = {{done[0], POLLIN, 0}, {wake[0], POLLIN, 0}};
        for (;;) {
            const int ready = poll(watched, 2, -1);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0 || (watched[0].revents != 0)) break;  // dismissed (or nothing more to wait for)
            if (watched[1].revents != 0) {
                kill(-child, SIGTERM);
                break;
            }
        }
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    sigaction(SIGINT, &box.previousInt, nullptr);
    sigaction(SIGTERM, &box.previousTerm, nullptr);
    close(done[0]);
    close(wake[0]);
    close(wake[1]);
    box.wakeRead = -1;
    box.wakeWrite = -1;
    return shown;
}

#endif

}  // namespace

void ShowStartupError(int code) {
    const char* text = DisplayErrorText(code);
    if (text == nullptr) return;
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
    if (ShowBoxInChild(text)) return;
#endif
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text, nullptr);
}
