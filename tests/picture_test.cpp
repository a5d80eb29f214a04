/*
 * Decodes the embedded pictures, JPEGs made on the spot and damaged blocks, and checks sizes, byte
 * order and who frees what. LoadPicture and DecodePicture fill a PixelImage and return its pixels,
 * four bytes each with the top row first, for the caller to free. DecodePicture also takes over
 * the malloc'd block it is given and empties the record on failure, whereas LoadPicture leaves the
 * record alone if the resource cannot be copied. The last tests cover the resource copies
 * themselves.
 */
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/picture.h"
#include "assets/resource_table.h"
#include "assets/resources.h"
#include "support/hidden_resources.h"

namespace {

// A missing resource gives an empty vector, which tests rule out before they cut pieces from the
// bytes.
std::vector<unsigned char> ResourceBytes(int id) {
    const EmbeddedResource* r = FindEmbeddedResource(id, kResourceTypeRCDATA);
    if (r == nullptr) return {};
    return {r->data, r->data + r->size};
}

// A malloc'd copy, as DecodePicture takes it.
void* HeapCopy(const std::vector<unsigned char>& bytes) {
    // The extra byte keeps the request above zero, for which malloc may return null. DecodePicture
    // frees the block, so callers must not.
    void* block = std::malloc(bytes.size() + 1);
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// The start-of-frame marker of a JPEG: 0xC0 baseline, 0xC2 progressive; 0 if none.
int FrameMarker(const std::vector<unsigned char>& jpeg) {
    // Starts behind the two-byte start-of-image marker and hops from segment to segment. A
    // segment's length is big-endian and counts its own two bytes but not the marker: FF E0 00 10
    // at offset 2 leads to 2 + 2 + 16 = 20.
    size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        const int marker = jpeg[i + 1];
        // C4, C8 and CC lie within the range but do not start a frame: they are Huffman tables, a
        // reserved code and arithmetic-coding conditions.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) return marker;
        // Compressed data follows the start of a scan, so there are no more lengths to hop along.
        if (marker == 0xDA) return 0;
        i += 2 + static_cast<size_t>(jpeg[i + 2] << 8 | jpeg[i + 3]);
    }
    return 0;
}

// A JPEG made here: rows top-down, pixels in the given TurboJPEG format.
std::vector<unsigned char> MakeJpeg(const std::vector<unsigned char>& pixels, int width, int height, int format,
                                    int subsampling) {
    // With a null buffer TurboJPEG allocates the output itself, so it goes back through tjFree.
    // The pitch of 0 means rows without padding. Quality 100 and the accurate transform keep
    // colours close enough for narrow tolerances.
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int result = tjCompress2(handle, pixels.data(), width, 0, height, format, &jpeg, &size, subsampling, 100,
                                   TJFLAG_ACCURATEDCT);
    std::vector<unsigned char> bytes;
    // If compression fails the vector stays empty, and the tests check for that before using it.
    if (result == 0) bytes.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    return bytes;
}

// 16 x 16: top half red, bottom half blue.
std::vector<unsigned char> RedOverBlueJpeg() {
    // The colours change at row 8, on the border between 8x8 JPEG blocks, and 4:4:4 keeps colour
    // at full resolution. Each block is therefore one flat colour, with no ringing or bleeding at
    // the edge.
    std::vector<unsigned char> rgb(16 * 16 * 3);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            unsigned char* p = &rgb[static_cast<size_t>((y * 16 + x) * 3)];
            p[0] = y < 8 ? 220 : 10;
            p[1] = 40;
            p[2] = y < 8 ? 10 : 230;
        }
    }
    return MakeJpeg(rgb, 16, 16, TJPF_RGB, TJSAMP_444);
}

TEST(PictureTest, BackgroundIsAProgressiveJpegOf512By256) {
    const std::vector<unsigned char> jpeg = ResourceBytes(103);
    ASSERT_FALSE(jpeg.empty());
    EXPECT_EQ(FrameMarker(jpeg), 0xC2);
    // The record starts with wrong sizes, so the checks below pass only if LoadPicture writes it.
    PixelImage image = {7, 7, nullptr, 0};
    void* pixels = LoadPicture(103, &image);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(image.pixels, pixels);
    EXPECT_EQ(image.width, 512);
    EXPECT_EQ(image.height, 256);
    EXPECT_EQ(static_cast<size_t>(image.width) * image.height * 4, 524288u);
    // Green liquid: green leads in the picture as a whole.
    const auto* bgrx = static_cast<const unsigned char*>(pixels);
    // A channel sums to at most 512 * 256 * 255 = 33423360, which fits even a 32-bit long.
    long blue = 0, green = 0, red = 0;
    for (size_t i = 0; i < 524288; i += 4) {
        blue += bgrx[i];
        green += bgrx[i + 1];
        red += bgrx[i + 2];
    }
    EXPECT_GT(green, 2 * red);
    EXPECT_GT(green, 2 * blue);
    std::free(pixels);
}

TEST(PictureTest, EveryPictureHasItsSizeAndKind) {
    struct Case {
        int id;
        int width, height;
        int frameMarker;
    };
    const Case cases[] = {{103, 512, 256, 0xC2}, {104, 256, 128, 0xC0}, {105, 256, 128, 0xC0},
                          {106, 64, 64, 0xC0},   {107, 256, 128, 0xC0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The kind is read from the resource's raw bytes and the size from the decoded picture, so
        // the table checks both the data and the decoder.
        EXPECT_EQ(FrameMarker(ResourceBytes(c.id)), c.frameMarker);
        PixelImage image = {};
        void* pixels = LoadPicture(c.id, &image);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        std::free(pixels);
    }
}

TEST(PictureTest, GlowStartsWithItsTopLeftPixelAndIsBlackInTheCorners) {
    PixelImage image = {};
    ASSERT_NE(LoadPicture(106, &image), nullptr);
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 64);
    const auto* p = static_cast<const unsigned char*>(image.pixels);
    // Additive sprites need black corners: black adds nothing.
    for (size_t offset : {size_t{0}, size_t{63 * 4}, size_t{63 * 64 * 4}, size_t{(64 * 64 - 1) * 4}}) {
        // The OR of the three channels is zero only if each of them is; the unused fourth byte is
        // left out.
        EXPECT_EQ(p[offset] | p[offset + 1] | p[offset + 2], 0) << offset;
    }
    // The bright, bluish-white core: blue before green before red in memory.
    const unsigned char* centre = p + (32 * 64 + 32) * 4;
    // Byte 0 is blue and byte 2 is red, so a swapped channel order would show here as a reddish
    // core.
    EXPECT_GT(centre[0], 200);
    EXPECT_GE(centre[0], centre[2]);
    std::free(image.pixels);
}

TEST(PictureTest, DecodesToBlueGreenRedRowsTopDown) {
    const std::vector<unsigned char> jpeg = RedOverBlueJpeg();
    ASSERT_FALSE(jpeg.empty());
    PixelImage image = {};
    // The block belongs to DecodePicture from here on; only the returned pixels are left to free.
    ASSERT_NE(DecodePicture(HeapCopy(jpeg), static_cast<uint32_t>(jpeg.size()), &image), nullptr);
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 16);
    const auto* p = static_cast<const unsigned char*>(image.pixels);
    // First four bytes: the top-left pixel (red) as blue, green, red, unused.
    EXPECT_NEAR(p[0], 10, 4);
    EXPECT_NEAR(p[1], 40, 4);
    EXPECT_NEAR(p[2], 220, 4);
    // Last row: blue. Rows are 64 bytes with nothing between them.
    const unsigned char* last = p + 15 * 64 + 15 * 4;
    // The last pixel starts at byte 15 * 64 + 15 * 4 = 1020, the final four of 1024. A picture
    // stored bottom-up would have red here.
    EXPECT_NEAR(last[0], 230, 4);
    EXPECT_NEAR(last[2], 10, 4);
    std::free(image.pixels);
}

// Each case yields a damaged or unsuitable block; the record must come back
// empty, and the block must be freed (the sanitizer build checks the leak).
TEST(PictureTest, UnsuitableBlocksFailWithAnEmptyRecord) {
    const std::vector<unsigned char> glow = ResourceBytes(106);
    const std::vector<unsigned char> background = ResourceBytes(103);
    ASSERT_FALSE(glow.empty());
    ASSERT_FALSE(background.empty());

    std::vector<unsigned char> grey(32 * 32, 128);
    std::vector<unsigned char> cmyk(32 * 32 * 4, 60);
    // A stray marker in the middle of the entropy-coded data cuts the scan short.
    std::vector<unsigned char> corruptScan = background;
    // The middle of the file lies well behind the headers, so the decoder gets as far as the
    // pixels before it meets the damage.
    const size_t middle = background.size() / 2;
    const unsigned char stray[] = {0xFF, 0x99, 0x00, 0x04, 0xFF, 0xFF};
    std::memcpy(&corruptScan[middle], stray, sizeof stray);
    std::vector<unsigned char> corruptHeader = glow;
    // Looks for the first Huffman table segment from behind the start-of-image marker.
    for (size_t i = 2; i + 1 < corruptHeader.size(); ++i) {
        if (corruptHeader[i] == 0xFF && corruptHeader[i + 1] == 0xC4) {  // a Huffman table, made bogus
            // The marker, the length and the table's class take 2 + 2 + 1 = 5 bytes; the next 16
            // count the codes of each length. Set to 255 they claim 4080 codes, where a table can
            // hold at most 256.
            for (size_t k = i + 5; k < i + 21; ++k) corruptHeader[k] = 0xFF;
            break;
        }
    }

    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // The first three are no JPEGs, the next five are cut short or damaged. The last two are whole
    // JPEGs, refused because they are grey or CMYK and not three-channel colour.
    const Case cases[] = {
        {"tracker module", {'M', 'O', '3', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"PNG signature", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13}},
        {"one byte", {0xFF}},
        {"header only", std::vector<unsigned char>(glow.begin(), glow.begin() + 300)},
        {"truncated glow", std::vector<unsigned char>(glow.begin(), glow.end() - 200)},
        {"truncated progressive", std::vector<unsigned char>(background.begin(), background.begin() + 15000)},
        {"corrupt scan", corruptScan},
        {"corrupt Huffman table", corruptHeader},
        {"greyscale", MakeJpeg(grey, 32, 32, TJPF_GRAY, TJSAMP_GRAY)},
        {"CMYK", MakeJpeg(cmyk, 32, 32, TJPF_CMYK, TJSAMP_444)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Catches a JPEG that could not be made: an empty block would be refused too, but for the
        // wrong reason.
        ASSERT_FALSE(c.bytes.empty());
        // Every field that is checked starts non-zero, and the pointer is just some address that
        // is not null, so an untouched record cannot pass for an emptied one.
        PixelImage image = {5, 6, &image, 0};
        EXPECT_EQ(DecodePicture(HeapCopy(c.bytes), static_cast<uint32_t>(c.bytes.size()), &image), nullptr);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_EQ(image.pixels, nullptr);
    }
}

TEST(PictureTest, DecodePictureFreesTheBlockEvenWithoutARecord) {
    const std::vector<unsigned char> glow = ResourceBytes(106);
    // There is nowhere to put a picture, yet the block is still taken over and freed.
    EXPECT_EQ(DecodePicture(HeapCopy(glow), static_cast<uint32_t>(glow.size()), nullptr), nullptr);
    PixelImage image = {1, 1, nullptr, 0};
    // A null block counts as a failed decode and still empties the record.
    EXPECT_EQ(DecodePicture(nullptr, 0, &image), nullptr);
    EXPECT_EQ(image.width, 0);
}

TEST(PictureTest, LoadPictureLeavesTheRecordAloneWhenNothingCanBeCopied) {
    int marker = 0;
    struct Case {
        const char* what;
        int id;
        bool record;
    };
    // Each case fails before there is any block to decode. 103 is a real picture, so there only
    // the missing record can be the cause; 101 exists, but under another resource type.
    const Case cases[] = {{"identifier 0", 0, true}, {"null record", 103, false}, {"unknown identifier", 999, true},
                          {"icon is no RCDATA", 101, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The address of marker is only compared, never read as pixels.
        PixelImage image = {11, 12, &marker, 0};
        EXPECT_EQ(LoadPicture(c.id, c.record ? &image : nullptr), nullptr);
        EXPECT_EQ(image.width, 11);
        EXPECT_EQ(image.height, 12);
        EXPECT_EQ(image.pixels, &marker);
    }
}

TEST(PictureTest, HiddenPictureCannotBeLoaded) {
    // Hidden resources stay hidden for later tests too, so ShowAllResources must be reached. The
    // checks before it are EXPECTs, which carry on after a failure, where an ASSERT would leave
    // the test.
    HideResource(105);
    PixelImage image = {3, 4, nullptr, 0};
    EXPECT_EQ(LoadPicture(105, &image), nullptr);
    EXPECT_EQ(image.width, 3);
    ShowAllResources();
    EXPECT_NE(LoadPicture(105, &image), nullptr);
    std::free(image.pixels);
}

TEST(ResourceCopyTest, CopiesRcdataResourcesOnly) {
    const EmbeddedResource* glow = FindEmbeddedResource(106, kResourceTypeRCDATA);
    ASSERT_NE(glow, nullptr);
    ResourceBlock copy = LoadResourceCopy(106);
    ASSERT_NE(copy.data, nullptr);
    EXPECT_EQ(copy.size, glow->size);
    // Equal bytes at a different address show a real copy, which the caller may free without
    // touching the embedded data.
    EXPECT_NE(copy.data, static_cast<const void*>(glow->data));
    EXPECT_EQ(std::memcmp(copy.data, glow->data, glow->size), 0);
    std::free(copy.data);

    for (int id : {0, 101, 102, 109, -1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(LoadResourceCopy(id).data, nullptr);
    }
}

TEST(ResourceCopyTest, LoadResourceBlockFillsTheRecordOrReportsFailure) {
    const EmbeddedResource* icon = FindEmbeddedResource(101, kResourceTypeGROUP_ICON);
    ASSERT_NE(icon, nullptr);
    ResourceBlock block = {nullptr, 0};
    // Here the type is given by the caller, so the icon that LoadResourceCopy refuses can be
    // copied.
    ASSERT_EQ(LoadResourceBlock(&block, 101, kResourceTypeGROUP_ICON), 0);
    EXPECT_EQ(block.size, icon->size);
    ASSERT_NE(block.data, nullptr);
    EXPECT_EQ(std::memcmp(block.data, icon->data, icon->size), 0);
    std::free(block.data);

    int marker = 0;
    struct Case {
        int name, type;
    };
    // 101 and 103 both exist, but each is asked for under the other's type: name and type must
    // match together.
    const Case unknown[] = {{999, kResourceTypeRCDATA}, {101, kResourceTypeRCDATA}, {103, kResourceTypeGROUP_ICON},
                            {0, kResourceTypeRCDATA}};
    for (const Case& c : unknown) {
        SCOPED_TRACE(c.name);
        // A failed load must leave both fields as they were, so they start with values that no
        // load would produce.
        ResourceBlock untouched = {&marker, 77};
        EXPECT_EQ(LoadResourceBlock(&untouched, c.name, c.type), 1);
        EXPECT_EQ(untouched.data, &marker);
        EXPECT_EQ(untouched.size, 77u);
    }
    EXPECT_EQ(LoadResourceBlock(nullptr, 103, kResourceTypeRCDATA), 1);
}

}  // namespace
