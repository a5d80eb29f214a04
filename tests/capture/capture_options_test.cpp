// Frame rates, lengths and the arithmetic that keeps a capture's picture and
// sound in step.
#include <gtest/gtest.h>

#include "capture/capture_options.h"

namespace {

// Drives the capture's option parsers and its frame, sample and length arithmetic, mostly through
// tables of inputs and expected answers. The parsers return 0 for accepted text and 1 for refused
// text, and hand their value back through a pointer. Before each call the target is filled with a
// marker, so a parser that stores something and then refuses is caught. The later tests build on
// one another's quantities: a length gives a frame count, and that count, not the length, gives
// the sample count. No state passes from one test to the next.
struct RateCase {
    const char* text;
    int result;
    uint64_t numerator;
    uint64_t denominator;
};

TEST(CaptureOptions, ParsesFrameRates) {
    // The upper limit is 1000 frames a second, compared as an exact fraction: 2000001/2000 is
    // 1000.0005, which a whole-number division would cut to 1000 and let through.
    const RateCase cases[] = {
        {"60", 0, 60, 1},          {"25", 0, 25, 1},         {"30000/1001", 0, 30000, 1001},
        {"60000/1001", 0, 60000, 1001}, {"1000", 0, 1000, 1}, {"1/5", 0, 1, 5},
        {"0", 1, 0, 0},            {"-1", 1, 0, 0},          {"60/0", 1, 0, 0},
        {"0/1", 1, 0, 0},          {"", 1, 0, 0},            {"abc", 1, 0, 0},
        {"60/", 1, 0, 0},          {"/1", 1, 0, 0},          {"29.97", 1, 0, 0},
        {"60x", 1, 0, 0},          {" 60", 1, 0, 0},         {"+60", 1, 0, 0},
        {"1001", 1, 0, 0},         {"2000001/2000", 1, 0, 0}, {"99999999999999999999", 1, 0, 0},
        {"1/2/3", 1, 0, 0},
    };
    for (const RateCase& c : cases) {
        // No accepted row yields 7, so a 7 afterwards means untouched. For "60/0" a parser that
        // stored the 60 before looking at the denominator would fail here.
        FrameRate rate = {7, 7};
        EXPECT_EQ(ParseFrameRate(c.text, &rate), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(rate.numerator, c.numerator) << c.text;
            EXPECT_EQ(rate.denominator, c.denominator) << c.text;
        } else {
            EXPECT_EQ(rate.numerator, 7u) << c.text << ": a refused rate leaves the old one";
        }
    }
}

// A length is value / scale seconds, with the scale a power of ten set by the digits after the
// point. The fraction is not reduced: "0.5" is 5/10, not 1/2, and "3." has no digits there, so its
// scale stays 1.
struct LengthCase {
    const char* text;
    int result;
    uint64_t value;
    uint64_t scale;
};

TEST(CaptureOptions, ParsesLengths) {
    // Six digits after the point are accepted and seven refused, even where the length itself is
    // in range. 21600 seconds is the last accepted length, and 21600.5 shows that the fraction
    // counts against the limit.
    const LengthCase cases[] = {
        {"2", 0, 2, 1},       {"0.5", 0, 5, 10},    {".25", 0, 25, 100}, {"155", 0, 155, 1},
        {"1.000001", 0, 1000001, 1000000}, {"3.", 0, 3, 1}, {"21600", 0, 21600, 1},
        {"0", 1, 0, 0},       {"0.0", 1, 0, 0},     {"-1", 1, 0, 0},     {"", 1, 0, 0},
        {".", 1, 0, 0},       {"1e3", 1, 0, 0},     {"inf", 1, 0, 0},    {"nan", 1, 0, 0},
        {"1.2.3", 1, 0, 0},   {"1.0000001", 1, 0, 0}, {"21600.5", 1, 0, 0}, {"99999", 1, 0, 0},
        {" 1", 1, 0, 0},      {"1s", 1, 0, 0},
    };
    for (const LengthCase& c : cases) {
        CaptureLength length = {9, 9};
        EXPECT_EQ(ParseCaptureLength(c.text, &length), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(length.value, c.value) << c.text;
            EXPECT_EQ(length.scale, c.scale) << c.text;
        } else {
            EXPECT_EQ(length.value, 9u) << c.text;
        }
    }
}

// The tick of a refused row is a filler: the loop expects the marker 7 there, not this 0.
struct TickCase {
    const char* text;
    int result;
    uint32_t tick;
};

TEST(CaptureOptions, ParsesStartTicks) {
    // 4294967295 is the largest uint32_t; one more must be refused, not wrapped round to tick 0.
    // The eleven-character "00000000001" is refused although its value would fit.
    const TickCase cases[] = {
        {"0", 0, 0},    {"42", 0, 42},  {"4294967295", 0, 4294967295u}, {"4294967296", 1, 0},
        {"-1", 1, 0},   {"", 1, 0},     {"+1", 1, 0},                   {" 1", 1, 0},
        {"1.5", 1, 0},  {"00000000001", 1, 0},
    };
    for (const TickCase& c : cases) {
        uint32_t tick = 7;
        EXPECT_EQ(ParseTick(c.text, &tick), c.result) << c.text;
        EXPECT_EQ(tick, c.result == 0 ? c.tick : 7u) << c.text;
    }
}

// The rate belongs to the case because it sets the upper limit: frame 1 exists at 60 fps but not
// at 1/1000000.
struct FrameCase {
    FrameRate rate;
    const char* text;
    int result;
    uint64_t frame;
};

// A frame lies within the longest capture at its rate: six hours of frames.
TEST(CaptureOptions, ParsesFramesOfTheLongestCapture) {
    // At 60 fps six hours hold 21600 x 60 = 1296000 frames, numbered from 0, so 1295999 is the
    // last. 18446744073709551616 is 2^64: wrapped to 64 bits it would become 0, a valid frame.
    const FrameCase cases[] = {
        {{60, 1}, "0", 0, 0},
        {{60, 1}, "100000", 0, 100000},
        {{60, 1}, "1295999", 0, 1295999},
        {{60, 1}, "1296000", 1, 0},
        {{30000, 1001}, "647352", 0, 647352},  // ceil(21600 x 30000 / 1001) frames
        {{30000, 1001}, "647353", 1, 0},
        {{1000, 1}, "21599999", 0, 21599999},
        {{1, 1000000}, "0", 0, 0},             // one frame in six hours
        {{1, 1000000}, "1", 1, 0},
        {{60, 1}, "-1", 1, 0},
        {{60, 1}, "18446744073709551615", 1, 0},
        {{60, 1}, "18446744073709551616", 1, 0},
        {{60, 1}, "100000000", 1, 0},
        {{60, 1}, "", 1, 0},
        {{60, 1}, "+1", 1, 0},
        {{60, 1}, " 1", 1, 0},
        {{60, 1}, "1e3", 1, 0},
        {{60, 1}, "12x", 1, 0},
    };
    for (const FrameCase& c : cases) {
        uint64_t frame = 7;
        EXPECT_EQ(ParseCaptureFrame(c.text, c.rate, &frame), c.result) << c.text;
        EXPECT_EQ(frame, c.result == 0 ? c.frame : 7u) << c.text;
    }
    EXPECT_EQ(LastCaptureFrame({60, 1}), 1295999u);
}

// The samples follow from the frames, so both expectations of a row change when its frame count
// does.
struct CountCase {
    FrameRate rate;
    CaptureLength length;
    uint64_t frames;
    uint64_t samples;
};

TEST(CaptureOptions, CountsFramesAndSamples) {
    // Sound covers whole frames, not the length asked for: a hundredth of a second at 60 fps is
    // one frame and 44100 / 60 = 735 samples, where the bare length would give 441.
    const CountCase cases[] = {
        {{60, 1}, {1, 1}, 60, 44100},
        {{60, 1}, {5, 10}, 30, 22050},
        {{60, 1}, {1, 100}, 1, 735},               // a hundredth of a second still holds frame 0
        {{25, 1}, {5, 10}, 13, 22932},              // ceil(12.5) frames; 13 x 1764 samples
        {{30000, 1001}, {1, 1}, 30, 44144},         // floor(30 x 44100 x 1001 / 30000)
        {{30000, 1001}, {2, 1}, 60, 88288},         // ceil(59.94)
        {{60000, 1001}, {1, 1}, 60, 44144},
        {{30000, 1001}, {1001, 1000}, 30, 44144},   // exactly 30 frame times: no 31st frame
    };
    for (const CountCase& c : cases) {
        const uint64_t frames = CaptureFrameCount(c.rate, c.length);
        EXPECT_EQ(frames, c.frames) << c.rate.numerator << "/" << c.rate.denominator;
        EXPECT_EQ(CaptureSampleCount(c.rate, frames), c.samples) << c.rate.numerator << "/" << c.rate.denominator;
    }
}

TEST(CaptureOptions, FrameTimesFloorTheExactTime) {
    // Times come from the frame's index, not from adding up rounded steps: frame 3 at 60 fps is at
    // 50 ms, while three steps of 16 ms would reach only 48.
    struct Case {
        FrameRate rate;
        uint64_t frame;
        uint64_t ms;
    } const cases[] = {
        {{60, 1}, 0, 0},         {{60, 1}, 1, 16},        {{60, 1}, 2, 33},     {{60, 1}, 3, 50},
        {{60, 1}, 60, 1000},     {{25, 1}, 7, 280},       {{30000, 1001}, 1, 33}, {{30000, 1001}, 3, 100},
        {{30000, 1001}, 30, 1001}, {{30000, 1001}, 29970, 999999}, {{30000, 1001}, 30000, 1001000}, {{60000, 1001}, 1, 16},
    };
    for (const Case& c : cases) EXPECT_EQ(CaptureFrameTime(c.rate, c.frame), c.ms) << c.frame;
}

TEST(CaptureOptions, SoundNeverDriftsFromPicture) {
    // For every prefix of frames, the samples stay within one sample of the
    // exact show time, at fractional rates as well.
    const FrameRate rates[] = {{60, 1}, {30000, 1001}, {60000, 1001}, {25, 1}, {24000, 1001}};
    for (const FrameRate& rate : rates) {
        for (uint64_t n = 0; n < 20000; n += 7) {
            // Multiplying first keeps the product a whole number that long double holds exactly,
            // so the division is the only step that can round.
            const long double exact = static_cast<long double>(n) * 44100.0L * static_cast<long double>(rate.denominator) /
                                      static_cast<long double>(rate.numerator);
            const auto samples = static_cast<long double>(CaptureSampleCount(rate, n));
            EXPECT_LE(samples, exact);
            // The two bounds together demand rounding down: a count rounded to the nearest sample
            // would pass this one but break the upper one whenever it rounded up.
            EXPECT_GT(samples, exact - 1.0L);
        }
    }
}

TEST(CaptureOptions, DefaultLengthCoversOneTripAroundTheRing) {
    // 60 fps: morph steps every third frame (50 ms), 180 steps = 9 s; credits and
    // half the logo flash 26.5 s; 7 x (9 + 10) s = 133 s; 159.5 s plus slack.
    EXPECT_EQ(DefaultCaptureLength({60, 1}).value, 160u);
    // Defaults are whole seconds. The same sum at 25 fps is 26.5 + 7 x (7.2 + 10) = 146.9 s, which
    // slack and rounding up bring to 148.
    EXPECT_EQ(DefaultCaptureLength({60, 1}).scale, 1u);
    // 25 fps: a step every frame (40 ms), 7.2 s a morph.
    EXPECT_EQ(DefaultCaptureLength({25, 1}).value, 148u);
    // 29.97 fps: every second frame (66.7 ms), 12 s a morph.
    EXPECT_EQ(DefaultCaptureLength({30000, 1001}).value, 182u);
    const CaptureOptions options = DefaultCaptureOptions();
    EXPECT_EQ(options.rate.numerator, 60u);
    EXPECT_EQ(options.rate.denominator, 1u);
    EXPECT_EQ(options.startTick, 0u);
    // With the options left at their defaults the effective length is the rate's default: 160 s x
    // 60 = 9600 frames.
    EXPECT_EQ(CaptureFrameCount(options.rate, EffectiveCaptureLength(options)), 9600u);
}

TEST(CaptureOptions, DefaultLengthNeverPassesTheLengthLimit) {
    // At 1/17 fps a morph step lasts 17 s: one trip would take 6.7 hours.
    EXPECT_EQ(DefaultCaptureLength({1, 17}).value, kMaxCaptureSeconds);
    EXPECT_EQ(DefaultCaptureLength({1, 1000}).value, kMaxCaptureSeconds);
    // At 1/16 fps a morph takes 180 x 16 = 2880 s, so the trip needs 26.5 + 7 x 2890 = 20256.5 s
    // before slack, still under six hours.
    EXPECT_LT(DefaultCaptureLength({1, 16}).value, kMaxCaptureSeconds);
}

TEST(CaptureOptions, RefusesWhatCannotBeCaptured) {
    // With lengthGiven 0 the zero length is ignored and the rate's default is used. A given length
    // within six hours can still be refused, because the sound fills whole frames: one frame of
    // 100000 s at 44100 x 4 bytes a second is about 17.6 GB.
    struct Case {
        FrameRate rate;
        CaptureLength length;
        int lengthGiven;
        bool refused;
    } const cases[] = {
        {{60, 1}, {0, 1}, 0, false},
        {{1, 1}, {0, 1}, 0, false},              // one frame a second: 1377 s by default
        {{1, 2}, {0, 1}, 0, true},               // slower needs a length
        {{1, 1000}, {0, 1}, 0, true},
        {{1, 1000}, {21600, 1}, 1, false},       // 22 frames, 22000 s of sound: 3.9 GB
        {{1, 100000}, {21600, 1}, 1, true},      // 1 frame of 100000 s
        {{1, 1000000}, {1, 1}, 1, true},
        {{1000, 1}, {21600, 1}, 1, false},       // the longest at the fastest rate
    };
    for (const Case& c : cases) {
        // Starting from the defaults leaves the rate and the length as the only possible cause of
        // a refusal.
        CaptureOptions options = DefaultCaptureOptions();
        options.rate = c.rate;
        options.length = c.length;
        options.lengthGiven = c.lengthGiven;
        // An empty string means the options can be captured; otherwise the text is the reason,
        // printed when a row is wrongly refused.
        const std::string problem = CaptureOptionsProblem(options);
        EXPECT_EQ(!problem.empty(), c.refused) << c.rate.numerator << "/" << c.rate.denominator << ": " << problem;
    }
}

}  // namespace
