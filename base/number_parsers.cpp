/*
 * Turns strict decimal text into bounded integers; ParseSize runs each half through
 * ParseWholeNumber, and outputs are written only after every check has passed.
 */
#include "base/number_parsers.h"

namespace {

size_t DigitCount(uint64_t value) {
    size_t digits = 1;
    for (; value >= 10; value /= 10) ++digits;
    return digits;
}

}  // namespace

int ParseWholeNumber(std::string_view text, uint64_t limit, uint64_t* number) {
    if (text.empty() || text.size() > DigitCount(limit)) return 1;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 1;
        const auto digit = static_cast<uint64_t>(c - '0');
        // With limit 255, "256" arrives here with value 25 and digit 6, and 25 > (255 - 6) / 10 =
        // 24 refuses it. Testing digit first keeps limit - digit from wrapping.
        if (digit > limit || value > (limit - digit) / 10) return 1;  // value x 10 + digit would pass it
        value = value * 10 + digit;
    }
    *number = value;
    return 0;
}

int ParseSize(std::string_view text, int32_t limit, int32_t* width, int32_t* height) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos || limit < 1) return 1;
    uint64_t across = 0;
    uint64_t down = 0;
    const auto most = static_cast<uint64_t>(limit);
    if (ParseWholeNumber(text.substr(0, x), most, &across) != 0) return 1;
    // A second 'x' lands in this half and fails as a non-digit.
    if (ParseWholeNumber(text.substr(x + 1), most, &down) != 0) return 1;
    if (across < 1 || down < 1) return 1;
    *width = static_cast<int32_t>(across);
    *height = static_cast<int32_t>(down);
    return 0;
}
