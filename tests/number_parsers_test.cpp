// The one whole-number parser and the one WxH parser every option and the
// page's parameters are read with.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/number_parsers.h"

namespace {

// One row for ParseWholeNumber. The limit is inclusive, result is 0 for a number taken and 1 for
// one refused. The number is compared only when result is 0, so refused rows just carry 0 there.
struct WholeCase {
    const char* text;
    uint64_t limit;
    int result;
    uint64_t number;
};

TEST(NumberParsers, ReadsWholeNumbersUpToTheLimit) {
    const WholeCase cases[] = {
        {"0", 63, 0, 0},
        {"7", 63, 0, 7},
        {"63", 63, 0, 63},
        {"64", 63, 1, 0},
        {"07", 63, 0, 7},      // as many digits as the limit has
        {"007", 63, 1, 0},     // more: refused
        {"9", 5, 1, 0},        // one digit above a one-digit limit
        {"5", 5, 0, 5},
        {"0", 0, 0, 0},
        {"1", 0, 1, 0},
        {"4294967295", UINT32_MAX, 0, 4294967295u},
        {"4294967296", UINT32_MAX, 1, 0},
        {"9999999999", UINT32_MAX, 1, 0},
        {"18446744073709551615", UINT64_MAX, 0, UINT64_MAX},
        {"18446744073709551616", UINT64_MAX, 1, 0},  // would wrap round to 0
        {"99999999999999999999", UINT64_MAX, 1, 0},
        {"", 63, 1, 0},
        {"-1", 63, 1, 0},
        {"+1", 63, 1, 0},
        {" 1", 63, 1, 0},
        {"1 ", 63, 1, 0},
        {"1.5", 63, 1, 0},
        {"1e2", 1000, 1, 0},
        {"0x1", 1000, 1, 0},
        {"one", 1000, 1, 0},
    };
    for (const WholeCase& c : cases) {
        // 12345 is not the number of any row, so a parser that wrote to its output before refusing
        // would show. For "64" up to 63 the call must return 1 and number must still be 12345.
        uint64_t number = 12345;
        EXPECT_EQ(ParseWholeNumber(c.text, c.limit, &number), c.result) << c.text << " up to " << c.limit;
        EXPECT_EQ(number, c.result == 0 ? c.number : 12345u) << c.text << ": a refused number leaves the old one";
    }
}

TEST(NumberParsers, ReadsOnlyTheTextItIsGiven) {
    const char text[] = "12/34";
    uint64_t number = 0;
    // The view ends after two characters, but the array behind it goes on with a slash. A parser
    // that read on to the terminating zero would meet the slash instead of returning 12.
    ASSERT_EQ(ParseWholeNumber(std::string_view(text, 2), 100, &number), 0);
    EXPECT_EQ(number, 12u);
}

struct SizeCase {
    const char* text;
    int32_t limit;
    int result;
    int32_t width, height;
};

TEST(NumberParsers, ReadsSizesWithBothSidesFromOneToTheLimit) {
    const SizeCase cases[] = {
        {"1280x960", 16384, 0, 1280, 960},
        {"1x16384", 16384, 0, 1, 16384},
        {"16384x16384", 16384, 0, 16384, 16384},
        {"16385x480", 16384, 1, 0, 0},
        {"640x16385", 16384, 1, 0, 0},
        {"0x480", 16384, 1, 0, 0},
        {"640x0", 16384, 1, 0, 0},
        {"999999999x1", 999999999, 0, 999999999, 1},
        {"1000000000x1", 999999999, 1, 0, 0},
        {"640", 16384, 1, 0, 0},
        {"x480", 16384, 1, 0, 0},
        {"640x", 16384, 1, 0, 0},
        {"640x480x", 16384, 1, 0, 0},
        {"640X480", 16384, 1, 0, 0},
        {"640*480", 16384, 1, 0, 0},
        {"-1x2", 16384, 1, 0, 0},
        {"640x-480", 16384, 1, 0, 0},
        {" 640x480", 16384, 1, 0, 0},
        {"axb", 16384, 1, 0, 0},
        {"", 16384, 1, 0, 0},
    };
    for (const SizeCase& c : cases) {
        // 7 and 9 differ from each other and from the sizes in the rows, so a half-written result
        // shows. In "640x0" the width is good by itself, yet both outputs must stay at 7 and 9
        // because the height fails.
        int32_t width = 7;
        int32_t height = 9;
        EXPECT_EQ(ParseSize(c.text, c.limit, &width, &height), c.result) << c.text;
        EXPECT_EQ(width, c.result == 0 ? c.width : 7) << c.text;
        EXPECT_EQ(height, c.result == 0 ? c.height : 9) << c.text;
    }
}

}  // namespace
