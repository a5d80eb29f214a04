// The table of video kinds: what ffmpeg is told for each, the file endings
// that pick a row, and which of the capture's ways each row may take.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "capture/video/ffmpeg_arguments.h"
#include "capture/video/output_kinds.h"
#include "capture/running_join.h"

namespace {

using Words = std::vector<std::string>;

// Checks the table of video kinds against complete ffmpeg command lines, spelled out word by word,
// so that a missing, extra or reordered argument fails. The expected lists are assembled from
// shared pieces by Joined, while the actual ones come from the argument builders, given a row
// found by its file ending. The constants are initialised from top to bottom, and kKinds is built
// from those above it, so they must stay ahead of it. The remaining tests check that the table's
// columns agree with each other, and which paths lead to a row.
Words Joined(std::initializer_list<Words> parts) {
    Words all;
    for (const Words& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// These words open all the commands compared here. With -y ffmpeg writes over an existing output
// instead of stopping to ask.
const Words kQuiet = {"ffmpeg", "-hide_banner", "-nostats", "-loglevel", "error", "-y"};

struct KindCase {
    const char* ending;
    Words segment480;   // a segment's input, codec and format at 640x480
    Words segment1080;  // ... at 1440x1080, where the colours are BT.709's
    Words soundCodec;
    Words soundTrack;   // the track encoded on its own
    Words videoFormat;  // the joined file's
    int joinsWhileDrawing;
    int inProcessEncoder;
};

// The rate and descriptor 7 are fixed here and must match the VideoSettings built in the test
// below. The input options stand before -i because ffmpeg applies options to the file that follows
// them, and raw video carries no size, rate or pixel format of its own.
Words Segment(const char* pixelFormat, const char* size, const Words& codec, const Words& format) {
    return Joined({kQuiet,
                   {"-f", "rawvideo", "-pix_fmt", pixelFormat, "-video_size", size, "-framerate", "30000/1001", "-i",
                    "pipe:0", "-map", "0:v:0"},
                   codec, format, {SegmentUrl(7)}});
}

// The one colour name serves as matrix, primaries and transfer curve: smpte170m for the 640x480
// case, bt709 for 1440x1080.
Words H264(const char* colour) {
    return {"-c:v", "libx264", "-preset", "fast", "-crf", "18", "-threads", "4", "-pix_fmt", "yuv420p",
            "-color_range", "tv", "-colorspace", colour, "-color_primaries", colour, "-color_trc", colour};
}

// With -g 1 every frame is a key frame and decodes without its neighbours; -slicecrc 1 adds a
// checksum to each slice.
const Words kFfv1 = {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "24", "-slicecrc", "1",
                     "-threads", "4", "-pix_fmt", "bgr0"};
// The bitexact flags keep out details that differ between ffmpeg builds, such as version strings.
const Words kMatroskaSegment = {"-fflags", "+bitexact", "-flags:v", "+bitexact", "-f", "matroska"};

// The .mkv row expects the same words at both sizes apart from the size itself, since bgr0 frames
// need no YUV matrix. The flag +faststart, which moves the index to the front of an MP4, belongs
// to the joined file only and not to its segments.
const KindCase kKinds[] = {
    {".mp4", Segment("yuv420p", "640x480", H264("smpte170m"), {"-f", "mp4"}),
     Segment("yuv420p", "1440x1080", H264("bt709"), {"-f", "mp4"}), {"-c:a", "aac", "-b:a", "192k"}, {"-f", "mp4"},
     {"-movflags", "+faststart", "-f", "mp4"}, 0, 0},
    {".mkv", Segment("bgr0", "640x480", kFfv1, kMatroskaSegment), Segment("bgr0", "1440x1080", kFfv1, kMatroskaSegment),
     {"-c:a", "flac", "-flags:a", "+bitexact"}, {"-fflags", "+bitexact", "-f", "flac"},
     {"-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact", "-f", "matroska"}, 1, 1},
};

TEST(CaptureOutputKinds, EachRowTellsFfmpegItsArguments) {
    // The lookups below start from kKinds, so a table row without a case would otherwise go
    // unnoticed.
    ASSERT_EQ(OutputKindTable().size(), std::size(kKinds)) << "a row without its case here";
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.ending);
        const OutputKind* kind = OutputKindForPath((std::string("show") + c.ending).c_str());
        ASSERT_NE(kind, nullptr);
        EXPECT_STREQ(kind->ending, c.ending);

        VideoSettings settings = {"ffmpeg", 7, kind, {30000, 1001}, 640, 480, 1};
        EXPECT_EQ(FfmpegArguments(settings), c.segment480);
        // Only the size changes between the two calls, so the different colour names for .mp4 must
        // be derived from it.
        settings.width = 1440;
        settings.height = 1080;
        EXPECT_EQ(FfmpegArguments(settings), c.segment1080);

        // Descriptor 5 is read and 6 written; using different numbers makes a swap of the two show
        // up.
        const Words soundHead = Joined({kQuiet, {"-i", SegmentUrl(5), "-map", "0:a:0"}});
        EXPECT_EQ(SoundTrackArguments("ffmpeg", *kind, 5, 6),
                  Joined({soundHead, c.soundCodec, c.soundTrack, {SegmentUrl(6)}}));
        // Input 0 is the concat list on descriptor 3 and gives the picture; input 1, on descriptor
        // 4, gives the sound. The picture is copied, not encoded again, and -safe 0 lets the list
        // name paths that the concat reader would otherwise reject.
        const Words joinHead = Joined({kQuiet, {"-f", "concat", "-safe", "0", "-i", SegmentUrl(3), "-i", SegmentUrl(4),
                                                "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy"}});
        EXPECT_EQ(JoinArguments("ffmpeg", *kind, 3, 4, 0, 9),
                  Joined({joinHead, c.soundCodec, c.videoFormat, {SegmentUrl(9)}}));
        // The flag 1 stands for sound that is already encoded, so it is copied; with 0, as above,
        // the join encodes it with the row's own codec.
        EXPECT_EQ(JoinArguments("ffmpeg", *kind, 3, 4, 1, 9),
                  Joined({joinHead, {"-c:a", "copy"}, c.videoFormat, {SegmentUrl(9)}}));

        EXPECT_EQ(kind->joinsWhileDrawing, c.joinsWhileDrawing);
        EXPECT_EQ(kind->inProcessEncoder, c.inProcessEncoder);
#ifdef _WIN32
        EXPECT_EQ(RunningJoinAvailable(*kind), 0) << "ffmpeg there reads no pipe of ours";
#else
        EXPECT_EQ(RunningJoinAvailable(*kind), c.joinsWhileDrawing);
#endif
    }
}

// The layout the frames are handed over in is the one ffmpeg is told of, and
// only a layout that halves the colour planes needs even sides.
TEST(CaptureOutputKinds, LayoutNameAndEvenSidesAgree) {
    for (const OutputKind& kind : OutputKindTable()) {
        SCOPED_TRACE(kind.ending);
        const bool yuv = kind.layout == VideoLayout::kYuv420;
        EXPECT_STREQ(kind.pixelFormat, yuv ? "yuv420p" : "bgr0");
        EXPECT_EQ(kind.oddSideRefusal != nullptr, yuv);
        // The in-process encoder takes blue, green, red, 0 (in_process_ffv1.h).
        if (kind.inProcessEncoder) {
            EXPECT_EQ(kind.layout, VideoLayout::kBgr0);
        }
        EXPECT_EQ(kind.ending[0], '.');
        // Rows are told apart by address, so a row skips only itself. Two rows with one ending
        // would leave the choice between them unclear.
        for (const OutputKind& other : OutputKindTable()) {
            if (&other != &kind) {
                EXPECT_STRNE(other.ending, kind.ending);
            }
        }
    }
}

TEST(CaptureOutputKinds, EndingPicksTheRow) {
    // The match ignores case and looks only at the end of the path, so "show.mkv.mp4" is an .mp4.
    // Something must stand before the ending: ".mp4" alone picks nothing, nor does a null path.
    struct PathCase {
        const char* path;
        const char* ending;  // null: no row
    } const cases[] = {
        {"show.mp4", ".mp4"},     {"dir/show.MKV", ".mkv"}, {"a.Mp4", ".mp4"},     {"show.mkv.mp4", ".mp4"},
        {"show.avi", nullptr},    {".mp4", nullptr},        {"show", nullptr},     {"mkv", nullptr},
        {"show.mp4 ", nullptr},   {"show.mp", nullptr},     {"show.mp4/", nullptr}, {"", nullptr},
        {nullptr, nullptr},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path != nullptr ? c.path : "(null)");
        const OutputKind* kind = OutputKindForPath(c.path);
        if (c.ending == nullptr) {
            EXPECT_EQ(kind, nullptr);
        } else {
            // This has to be an ASSERT, because the next line reads through the pointer.
            ASSERT_NE(kind, nullptr);
            EXPECT_STREQ(kind->ending, c.ending);
        }
    }
}

TEST(CaptureOutputKinds, ChoicesNameEveryRow) {
    // The text is compared whole, so a change to its wording, its order or the kinds it names has
    // to be made here too.
    EXPECT_EQ(OutputKindChoices(), ".mp4 (H.264 + AAC) or .mkv (lossless FFV1 + FLAC)");
}

}  // namespace
