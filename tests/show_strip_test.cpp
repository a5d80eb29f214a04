// Not a check but a way to watch the show: with QUENMAR_STRIP_DIR set, saves a
// frame every half second of show time (60 fps manual clock) as PNGs there.
//   QUENMAR_STRIP_DIR=/tmp/strip quenmar_tests --gtest_also_run_disabled_tests
//   --gtest_filter='ShowStrip.*' (QUENMAR_STRIP_SECONDS: how long, 160 unless set)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/show_driver.h"
#include "support/gl_test_context.h"
#include "support/pixels.h"
#include "support/sixty_fps.h"

namespace {

class ShowStrip : public GlTest {};

TEST_F(ShowStrip, DISABLED_SavesAFrameEveryHalfSecond) {
    const char* dir = std::getenv("QUENMAR_STRIP_DIR");
    if (dir == nullptr) GTEST_SKIP() << "QUENMAR_STRIP_DIR is not set";
    const char* length = std::getenv("QUENMAR_STRIP_SECONDS");
    const uint32_t end = 1000u * static_cast<uint32_t>(length != nullptr ? std::atoi(length) : 160);
    ASSERT_EQ(StartShowAt(1000000), 0);
    uint32_t next = 0;
    while (ShowTime() < end) {
        const uint32_t at = RunShowFrame();
        if (at < next) continue;
        char name[64];
        std::snprintf(name, sizeof name, "/frame_%06u.png", at);
        ASSERT_TRUE(SaveFramePng(dir + std::string(name)));
        next += 500;
    }
    EndShow();
}

}  // namespace
