// The Windows form of the ffmpeg child: CreateProcessW with a command line
// quoted by the rules CommandLineToArgvW reads back, the frame pipe on its
// standard input, NUL on its standard output, and only those handles (and
// standard error) inherited. The files it reads and writes are named by their
// real paths (DescriptorPath): ffmpeg on Windows cannot open a handle by number.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "capture/ffmpeg_arguments.h"
#include "capture/output_file.h"
#include "capture/video_encoder.h"
#include "capture/windows_child.h"

namespace {

bool IsRegularFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_DEVICE);
}

// ffmpeg with these arguments and its standard input from `input` (NUL when
// null); the process's handle, or null when it could not start. It runs in a
// process group of its own, so a Ctrl-C at the console reaches the capture only.
HANDLE SpawnFfmpeg(const std::vector<std::string>& args, HANDLE input) {
    std::wstring line;
    for (const std::string& arg : args) AppendQuoted(&line, Wide(arg));
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                   OPEN_EXISTING, 0, nullptr);
    const HANDLE stdinHandle = input != nullptr ? Inheritable(input) : nul;
    HANDLE stderrHandle = Inheritable(GetStdHandle(STD_ERROR_HANDLE));
    if (stderrHandle == nullptr) stderrHandle = nul;

    std::vector<HANDLE> handles = {nul};
    if (stdinHandle != nul && stdinHandle != nullptr) handles.push_back(stdinHandle);
    if (stderrHandle != nul) handles.push_back(stderrHandle);
    // Without a console of ours, ffmpeg (a console program) would open a window.
    DWORD flags = CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT;
    if (GetConsoleWindow() == nullptr) flags |= CREATE_NO_WINDOW;
    PROCESS_INFORMATION process = {};
    const std::wstring program = Wide(args[0]);
    const BOOL started =
        StartChildProcess(program.c_str(), &line, nullptr, flags, {stdinHandle, nul, stderrHandle, handles}, &process);
    const DWORD reason = GetLastError();
    if (stdinHandle != nul && stdinHandle != nullptr) CloseHandle(stdinHandle);
    if (stderrHandle != nul) CloseHandle(stderrHandle);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    if (!started) {
        errno = reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
        return nullptr;
    }
    CloseHandle(process.hThread);
    return process.hProcess;
}

int WaitForChild(HANDLE child) {
    DWORD code = 1;
    const bool ended = WaitForSingleObject(child, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(child, &code);
    CloseHandle(child);
    return ended && code == 0 ? 0 : 1;
}

}  // namespace

std::string FindFfmpeg() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return "";
    const std::string dirs = path;
    size_t begin = 0;
    while (begin <= dirs.size()) {
        size_t end = dirs.find(';', begin);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(begin, end - begin);
        // A folder may be written in quotes in PATH.
        if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
        if (!dir.empty()) {
            const char last = dir.back();
            const std::string candidate = dir + (last == '\\' || last == '/' ? "" : "\\") + "ffmpeg.exe";
            if (IsRegularFile(candidate)) return candidate;
        }
        begin = end + 1;
    }
    return "";
}

int StartVideoEncoder(VideoEncoder* encoder, const VideoSettings* settings) {
    if (encoder == nullptr || settings == nullptr) return 1;
    *encoder = {nullptr, -1, nullptr};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 20)) return 1;
    const HANDLE child = SpawnFfmpeg(FfmpegArguments(*settings), readEnd);
    CloseHandle(readEnd);
    if (child == nullptr) {
        CloseHandle(writeEnd);
        return 1;
    }
    encoder->child = child;
    encoder->frameFd = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_BINARY);
    if (encoder->frameFd < 0) {
        CloseHandle(writeEnd);
        AbortVideoEncoder(encoder);
        return 1;
    }
    return 0;
}

int StartSoundEncoder(VideoEncoder* encoder, const char* ffmpeg, const OutputKind& kind, int wavFd, int outputFd) {
    *encoder = {nullptr, -1, nullptr};
    const HANDLE child = SpawnFfmpeg(SoundTrackArguments(ffmpeg, kind, wavFd, outputFd), nullptr);
    if (child == nullptr) return 1;
    encoder->child = child;
    return 0;
}

int JoinVideoSegments(const char* ffmpeg, const OutputKind& kind, int listFd, const std::vector<int>& segmentFds,
                      int soundFd, int soundEncoded, int outputFd) {
    (void)segmentFds;  // named by their paths in the list
    const std::vector<std::string> args = JoinArguments(ffmpeg, kind, listFd, soundFd, soundEncoded, outputFd);
    const HANDLE child = SpawnFfmpeg(args, nullptr);
    return child == nullptr ? 1 : WaitForChild(child);
}

int WriteVideoFrame(VideoEncoder* encoder, const uint8_t* pixels, size_t bytes) {
    if (encoder == nullptr || encoder->frameFd < 0) return 1;
    const HANDLE pipe = reinterpret_cast<HANDLE>(_get_osfhandle(encoder->frameFd));
    size_t done = 0;
    while (done < bytes) {
        const DWORD chunk = static_cast<DWORD>(bytes - done < (1u << 30) ? bytes - done : (1u << 30));
        DWORD written = 0;
        // A pipe ffmpeg closed fails with ERROR_BROKEN_PIPE or ERROR_NO_DATA.
        if (!WriteFile(pipe, pixels + done, chunk, &written, nullptr)) return 1;
        done += written;
    }
    return 0;
}

int FinishVideoEncoder(VideoEncoder* encoder) {
    if (encoder == nullptr || encoder->child == nullptr) return 1;
    if (encoder->frameFd >= 0) _close(encoder->frameFd);
    encoder->frameFd = -1;
    const int result = WaitForChild(static_cast<HANDLE>(encoder->child));
    encoder->child = nullptr;
    return result;
}

void AbortVideoEncoder(VideoEncoder* encoder) {
    if (encoder == nullptr || encoder->child == nullptr) return;
    if (encoder->frameFd >= 0) _close(encoder->frameFd);
    encoder->frameFd = -1;
    TerminateProcess(static_cast<HANDLE>(encoder->child), 1);
    WaitForChild(static_cast<HANDLE>(encoder->child));
    encoder->child = nullptr;
}
