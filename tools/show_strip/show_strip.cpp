// A way to watch the show as frames: draws it as it runs at 60 frames a second
// on the manual clock, with no display needed, and saves the first frame of
// every half second of show time as DIR/frame_MMMMMM.png (MMMMMM: its show
// time in ms); DIR is made if missing.
//   quenmar_show_strip DIR [SECONDS]      (160 s unless given)
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "timeline/show_driver.h"
#include "app/view.h"
#include "capture/capture_options.h"
#include "capture/files/png_writer.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr uint32_t kStartTick = 1000000;
constexpr uint32_t kStripEvery = 500;
constexpr FrameRate kSixtyFps = {60, 1};

}  // namespace

int main(int argc, char** argv) {
    unsigned seconds = 160;
    if (argc < 2 || argc > 3 ||
        (argc == 3 && std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), seconds).ec != std::errc())) {
        std::fprintf(stderr, "usage: quenmar_show_strip DIR [SECONDS]\n");
        return 64;
    }
    const std::string dir = argv[1];
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);  // a folder that cannot be made fails at the first frame
    if (OpenOffscreenTarget(kWidth, kHeight) != 0) return 1;
    SetupView(kWidth, kHeight);
    if (StartShowAt(kStartTick) != 0) std::fprintf(stderr, "quenmar_show_strip: some pictures did not load\n");

    std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight * 4);
    const FrameLayout layout = {kWidth, kHeight, 4, 1};
    PngEncoder encoder = {};
    if (OpenPngEncoder(&encoder) != 0) return 1;
    const uint32_t end = 1000u * seconds;
    uint32_t next = 0;
    int result = 0;
    for (uint64_t k = 1; ShowTime() < end; ++k) {
        DrawShowFrameAt(static_cast<uint32_t>(CaptureFrameTime(kSixtyFps, k)));
        if (ShowTime() < next) continue;
        ReadOffscreenFrame(frame.data());
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%06u.png", ShowTime());
        if (WritePngFile(&encoder, (dir + name).c_str(), frame.data(), layout) != 0) {
            std::fprintf(stderr, "quenmar_show_strip: cannot write %s%s\n", dir.c_str(), name);
            result = 73;
            break;
        }
        next += kStripEvery;
    }
    ClosePngEncoder(&encoder);
    EndShow();
    CloseOffscreenTarget();
    return result;
}
