// The numbers a user writes on the command line or in the page's address:
// whole numbers and WxH sizes, digits only, with no sign, space or point.
// Each option's own bounds and messages stay with the option.
#pragma once

#include <cstdint>
#include <string_view>

// A whole number from 0 to `limit`, in no more digits than `limit` itself has
// (so no run of zeros pads it and nothing overflows). 0 with `number` set,
// 1 with it unchanged.
int ParseWholeNumber(std::string_view text, uint64_t limit, uint64_t* number);

// "WxH": two whole numbers from 1 to `limit` either side of one 'x'. 0 with
// both set, 1 with neither changed.
int ParseSize(std::string_view text, int32_t limit, int32_t* width, int32_t* height);
