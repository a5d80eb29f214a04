// What a backend of the platform provides, and all the rest of the program
// may ask of it. Each build takes the folders of its backends, and a file's
// folder alone decides whether it is built:
//   Linux     sdl/ desktop/ posix/
//   Windows   sdl/ desktop/ win32/
//   the page  sdl/ web/
// sdl/ is what SDL does alike in all three (the event queue, the cursor, the
// audio device); desktop/ the window, its GL context, the scaled present and
// the offscreen target; web/ the page's canvas; posix/ and win32/ the
// system's own calls. The files beside this one are portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display_options.h"
#include "platform/startup_error.h"

// ---------------------------------------------------------------------------
// Events, as the intro's own small record. Each backend turns what its
// platform reports into one of these.

enum class PlatformEventKind {
    kNothing,           // an event the intro does nothing with
    kCloseRequest,      // the close box, the system's quit, or a posted close request
    kFocusLost,         // the window lost the focus; on the page, the tab was hidden
    kFocusGained,
    kToggleFullscreen,  // Alt+Enter on the desktop; F or a double click on the page
    kEndKey,            // Esc or F12
    kOtherMessage,      // any other platform message: the inactive wait then wakes sooner
    kQuit,              // the close sequence's last step: the loop ends with `code`
};

struct PlatformEvent {
    PlatformEventKind kind;
    int code;  // kQuit's exit code
};

// 1 with the next event taken from the queue, 0 when none was waiting.
int PollPlatformEvent(PlatformEvent* event);
// Sleeps until an event arrives (it stays queued) or timeoutMs passes; -1 waits for as long as it takes.
void WaitForPlatformEvent(int timeoutMs);
// Every platform message wakes the wait too, as kOtherMessage.
void ListenToPlatformMessages();
void PostCloseRequest();
void PostQuit(int code);

// ---------------------------------------------------------------------------
// The display: the window (or the page's canvas), its GL context and the
// 640x480 picture the show is drawn into. OpenDisplay builds them in a fixed
// order and stops at the first failing step with that step's code (255 to
// 265, platform/startup_error.h); CloseDisplay releases whatever exists, in
// reverse order.

// Hears the events the display reports itself (the focus a closing window takes along).
using WindowProcedure = void (*)(const PlatformEvent& event);

// How the next OpenDisplay shows the picture; kDefaultDisplayOptions until set.
void ChooseDisplayOptions(const DisplayOptions& options);
// 0 on success, else the code of the failing step. fullscreen 0 always opens
// a window; nonzero opens the chosen kind of fullscreen.
int OpenDisplay(WindowProcedure windowProc, const char* title, int32_t width, int32_t height,
                int32_t colourBits, int32_t fullscreen);
void CloseDisplay();

// OpenDisplay's steps: 1 on success, else the step's code.
void ResetDisplayState();
int CheckDisplayMode();
int ChangeDisplayMode();
int CreateDisplayWindow(const char* title);
int CreateRenderingContext();

// Between the fullscreen the display opened with and a window, while the show runs.
void ToggleDisplayFullscreen();
// The picture scaled into the window, the buffer swap and the frame pacing.
void PresentDisplay();

int DisplayWindowOpen();
void* DisplayGlContext();
int DisplayPaletteEntryCount();  // 0: the pixel format needs no palette
int IsDisplayActive();
void SetDisplayActive(int active);
// Counted like the system's cursor display count: shown while the count is 0 or more.
void ShowCursorCounted(bool show);

// Ends what the platform's library brought up, the display's and audio's subsystems.
void ClosePlatform();

// ---------------------------------------------------------------------------
// The start-up error box.

// The message box titled "Error" with the code's text; returns when it is closed,
// or when SIGINT or SIGTERM arrives while it is up (the box is then taken down).
void ShowStartupError(int code);

// ---------------------------------------------------------------------------
// The console the program was started from.

// Where --help, --version and error lines go. A Windows GUI program starts
// with no standard streams: it writes to the console it was started from, if
// any. Elsewhere the streams are there already and nothing changes. Before
// anything is printed.
void UseParentConsole();

// Ctrl-C, Ctrl-Break and a closed console end the live show as the close box
// does (Linux: SDL turns SIGINT and SIGTERM into a close request itself).
// Once the display is open; released before ClosePlatform.
void CatchConsoleStops();
void ReleaseConsoleStops();

// ---------------------------------------------------------------------------
// The audio device: 44,100 Hz, 16-bit signed stereo in the machine's order.

// Fills `bytes` bytes of the device's buffer; runs on the audio thread.
using AudioFill = void (*)(uint8_t* buffer, int bytes);

// 0 with the device open and playing, asking `fill` for every buffer; 1 when
// none could be opened (AudioDeviceError says why).
int OpenAudioDevice(AudioFill fill);
// While locked, `fill` is not running and does not start.
void LockAudioDevice();
void UnlockAudioDevice();
void CloseAudioDevice();
const char* AudioDeviceError();

// ---------------------------------------------------------------------------
// The offscreen target, where the capture and the tests draw: a GL context on
// a window that is never shown, and the show's picture of the wanted size,
// drawn into and read back from. Needs no display: with no X11 or Wayland
// display in sight (and no video driver chosen by the user) SDL's offscreen
// driver over EGL is used.

// 0 with the context current and the picture bound for drawing and reading;
// 1 with the reason on standard error, and nothing left open.
int OpenOffscreenTarget(int32_t width, int32_t height);
// As OpenOffscreenTarget, but the frames read back are frameWidth x
// frameHeight: the picture scaled into them as the desktop's sharp scaling
// shows it on a screen of that size, 4:3 kept, black around. A frame of the
// picture's own size is the picture itself.
int OpenScaledOffscreenTarget(int32_t width, int32_t height, int32_t frameWidth, int32_t frameHeight);
// 1 while a target is open.
int OffscreenTargetOpen();
// Makes the target's context current again (after another context was). 0 on success.
int UseOffscreenTarget();
// The frame last drawn, as frame width x height x 4 bytes (red, green, blue
// and an alpha that carries nothing), bottom row first: the framebuffer's own
// layout. The picture is bound for drawing again afterwards.
void ReadOffscreenFrame(uint8_t* pixels);
// Releases the picture, the context and the window. The video subsystem
// stays up for the next capture.
void CloseOffscreenTarget();

// ---------------------------------------------------------------------------
// The operating system's part the capture needs, in posix/ and win32/. Files
// are the C runtime's descriptors on both (on Windows each one holds a
// HANDLE); results are 0 or an errno value unless a declaration says
// otherwise. Nothing a child is not meant to have is ever inherited by it:
// every descriptor made here is close-on-exec (Windows: not inheritable).

// A child process: POSIX its pid, Windows its process handle. 0: none.
using ChildHandle = intptr_t;

// A child's standard stream: one of our descriptors, or one of these.
constexpr int kChildNullDevice = -1;  // /dev/null, NUL
constexpr int kChildSharesOurs = -2;  // the stream as this program has it

// What a tied child gets when this program dies, however it dies (Windows: the job object kills it either way).
enum class ChildDeath {
    kKilled,  // killed outright
    kTold,    // a signal that CatchStopRequests, in the child, takes for a second stop: it ends at once, cleanly
};

// Everything is read during the start only.
struct ChildStart {
    const char* program;                         // UTF-8 path, run as given: never looked up on PATH
    const std::vector<std::string>* args;        // args[0] is the name it is told it has (Windows: the program)
    const std::vector<std::string>* environment; // "NAME=value" entries; null: ours
    int input;
    int output;
    int error;
    std::vector<int> inherited;     // kept open for it, known there by InheritedNumber
    std::vector<int> reachedByPath; // what it opens through DescriptorPath (inherited only where that needs it)
    ChildDeath death;
    // Windows: 1 shares our console where we have one (else it gets none rather than a window of its own), 0 never
    // has one. POSIX: the terminal is shared either way.
    int sharesConsole;
};

// Starts a child tied to this program's life, in a process group of its own (a Ctrl-C at the terminal reaches this
// program alone, which decides how its children end), with SIGPIPE, SIGINT, SIGTERM and SIGHUP at their defaults.
// From any thread, also one that ends before the child. 0 with *child set, or the errno of what failed (the exec's
// among them: ENOENT for a missing program).
int StartTiedChild(const ChildStart& start, ChildHandle* child);

// Blocks until the child has ended, without reaping it: until WaitForChild its id stays ours, so another thread may
// still KillChild it safely.
void AwaitChildEnd(ChildHandle child);

// Waits for the child and frees it: its exit code, or -1 when a signal ended it or it cannot be waited for.
int WaitForChild(ChildHandle child);

// Ends the child at once, wherever it is (stopped, hung); WaitForChild still reaps it.
void KillChild(ChildHandle child);

// A pipe: ends[0] to read, ends[1] to write. `bytes` asks for a buffer that size (0: the system's own; a smaller one
// still works).
int MakePipe(int ends[2], size_t bytes);

// The whole of the file `fileFd` (from its start) into the pipe: the kernel moves the pages where it can, through no
// buffer of ours. 0, or 1 when the reader is gone or the file cannot be read.
int PourFileIntoPipe(int fileFd, int pipeFd);

// The number a child knows an inherited descriptor by (POSIX the same descriptor, Windows its handle's value).
intptr_t InheritedNumber(int fd);
// In a child: the descriptor for an inherited number, kept from its own children; -1 when it names none.
// AdoptInheritedPipe also refuses a number that is not a pipe (or, POSIX, is a standard stream).
int AdoptInheritedFile(intptr_t number);
int AdoptInheritedPipe(intptr_t number);

// Whole records through a pipe, or a whole buffer into a file. 0, or 1 at its end or on an error (errno says which).
int ReadRecord(int fd, void* record, size_t bytes);
int WriteRecord(int fd, const void* record, size_t bytes);

// Sets the file's length to `bytes`, cutting it or adding zeros.
int ResizeFile(int fd, int64_t bytes);

// 1 when the descriptor is a terminal (a console), else 0.
int IsTerminal(int fd);

// A copy of the descriptor, of the same open file (Windows: a folder's copy keeps its sharing). 0 with *copy, or errno.
int DuplicateDescriptor(int fd, int* copy);
void CloseDescriptor(int fd);

// This program's environment with `name` set to `value`, every other entry kept (names compared as the system does).
std::vector<std::string> EnvironmentWith(const char* name, const std::string& value);

// The program `name` found on PATH as this system looks there (Windows: name.exe), or "" when there is none.
std::string FindProgramOnPath(const char* name);

// Notes, first thing at start, where this program's file is, by what the system says or else by `argv0` made
// absolute (a child of ours is started from that path, never found on PATH, and not through /proc/self/exe, which
// under valgrind is valgrind's own tool and is missing where /proc is).
void NoteProgramPath(const char* argv0);
// The absolute path noted, or "" when it is not known.
std::string ProgramPath();

unsigned long OwnProcessId();
// The process that started this one (0 when it cannot be told).
unsigned long ParentProcessId();

// How this program is asked to stop from outside: SIGINT, SIGTERM and SIGHUP (a closed terminal); Windows: Ctrl-C,
// Ctrl-Break, a closed console, logoff and shutdown, reported as SIGINT, SIGTERM and 1. The first request is noted;
// a second one (or, in a child told of this program's death, that news) ends the program at once, after
// `beforeEndingAtOnce`, which must be async-signal-safe. SIGPIPE is ignored: a dead reader shows as a failed write.
// Clears any request noted before.
void CatchStopRequests(void (*beforeEndingAtOnce)());
// The handlers that were there before CatchStopRequests.
void RestoreStopRequests();
// The signal of the first request, or 0.
int StopRequest();
// Keeps the stop requests from the calling thread, for a thread whose writes may wait on a slow file system: the
// request that ends the program at once must always find a thread free to take it.
void KeepStopRequestsFromThisThread();
// A write on this thread to a pipe whose reader is gone fails instead of raising SIGPIPE (Windows: always so).
void KeepBrokenPipesFromThisThread();

// How many cores this process may run on (taskset, a job object's affinity), not how many the machine has.
int UsableCores();

// -- Files in a folder held open by its descriptor: opened once by path, then every name in it is looked at, made
// and removed through that descriptor, never following a link. Windows holds it without delete sharing, so it
// cannot be renamed or removed meanwhile.

// The folder at `path` as it stands now, held open in *folderFd.
int OpenFolder(const std::string& path, int* folderFd);
void CloseFolder(int folderFd);

// Splits a path at its last separator: "a/b/c.png" into "a/b" and "c.png" ("." when it has none; a root stays one).
void SplitPathAtLastSeparator(const std::string& path, std::string* folder, std::string* name);
// 1 when `name` names one entry of a folder: not empty, "." or "..", and holds no separator (Windows: nor a colon).
int IsPlainName(const std::string& name);

// The names of the regular files directly in the folder (no links, folders or devices); none when it cannot be read.
std::vector<std::string> RegularFilesIn(int folderFd);

// What stands at a name in the folder, links not followed.
enum class NameState { kNothing, kRegularFile, kFolder, kOther, kUnreadable };
// *error: the errno value when kUnreadable.
NameState StateOfName(int folderFd, const std::string& name, int* error);
// 1 when `name` in the folder is a regular file, else 0.
int HoldsRegularFile(int folderFd, const std::string& name);

// Removes this name from the folder if it is a regular file; a name already gone, or holding anything else, is no
// error.
int RemoveFileIn(int folderFd, const std::string& name);
// Removes the name whatever it holds. Async-signal-safe on POSIX (Windows' console handler runs on a thread of its
// own, where this may allocate).
void RemoveNameIn(int folderFd, const char* name);

// A new file of `mode` at `name`, made only where nothing stands there (EEXIST), never through a link, open for
// reading and writing. It is marked in use for as long as it is open here or in a child, which
// RemoveUnusedFilesIn respects.
int CreateFileIn(int folderFd, const std::string& name, int mode, int* fd);
// A new file in the folder with no name at all, marked in use: gone with the process, however that ends.
// EOPNOTSUPP where the system or the file system cannot make one (Windows, always).
int CreateUnnamedFileIn(int folderFd, int mode, int* fd);
// Gives such a file the name `name`; EEXIST when something stands there.
int LinkUnnamedFileIn(int fd, int folderFd, const std::string& name);
// Renames `from` to `to`, replacing a regular file at `to` only when `replace` is 1 (EEXIST when something stands
// there otherwise); never follows what it replaces.
int RenameIn(int folderFd, const std::string& from, const std::string& to, int replace);

// Removes each file directly in the folder that `creatorOf` names a creating process for (nonzero), that is a
// regular file with one link, of the user running this, no process holds in use (POSIX: its mark is free, which is
// seen across PID namespaces, and its creator, where this namespace shows it, is gone; Windows: no process has it
// open). POSIX skips the sweep while a file is being made there. How many were removed.
int RemoveUnusedFilesIn(int folderFd, long (*creatorOf)(const char* name));

// ENOSPC or EDQUOT when the file `fd` in the folder cannot grow by `bytes`, else 0. The file may grow by the test.
int FileGrowthError(int fd, int folderFd, int64_t bytes);

// Fills `bytes` with random bytes from the system: 0, or 1 when it gave none.
int RandomBytes(unsigned char* bytes, size_t count);

// The path another process opens to reach this open file (POSIX: /proc/self/fd/N, through the descriptor it
// inherits; Windows: the file's real name).
std::string DescriptorPath(int fd);
// 1 when other processes can reach our open files through DescriptorPath (Linux: /proc is mounted), else 0.
int DescriptorPathsAvailable();
// 1 when a child can read a pipe of ours through DescriptorPath (not Windows: a pipe has no name there).
int ChildrenReadOurPipes();
// 1 when what a child opens through DescriptorPath must keep a name until the child has opened it (Windows).
int DescriptorPathsNeedNames();
