// The live player: which module it holds, how it lets go of it, and what the
// audio device receives, with SDL's dummy, disk and missing drivers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "assets/music.h"
#include "assets/music_renderer.h"
#include "assets/resource_table.h"
#include "support/heap_in_use.h"
#include "support/test_environment.h"

namespace {

constexpr size_t kBytesPerSecond = 44100 * 4;

// A private copy of the built-in module, as the loader would hold it.
struct OwnedBlock {
    ResourceBlock block;
    explicit OwnedBlock(const void* data, uint32_t size) : block{std::malloc(size), size} {
        std::memcpy(block.data, data, size);
    }
    ~OwnedBlock() { std::free(block.data); }
    OwnedBlock(const OwnedBlock&) = delete;
    OwnedBlock& operator=(const OwnedBlock&) = delete;
};

const EmbeddedResource* ShowModule() { return FindEmbeddedResource(108, kResourceTypeRCDATA); }

// Keeps an environment variable as it was before the test.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : name_(name) {
        const char* value = std::getenv(name);
        had_ = value != nullptr;
        if (had_) value_ = value;
    }
    ~SavedVariable() {
        if (had_) {
            SetVariable(name_, value_.c_str(), 1);
        } else {
            UnsetVariable(name_);
        }
    }

private:
    const char* name_;
    bool had_ = false;
    std::string value_;
};

size_t HeapInUse() { return HeapBytesInUse(); }

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShutdownMusic();
        SetVariable("SDL_AUDIODRIVER", "dummy", 1);  // a device that always opens and plays nowhere
        ASSERT_NE(ShowModule(), nullptr);
    }
    void TearDown() override { ShutdownMusic(); }

    SavedVariable driver_{"SDL_AUDIODRIVER"};
    SavedVariable diskFile_{"SDL_DISKAUDIOFILE"};
};

}  // namespace

TEST_F(MusicTest, PlayMusicHandsThePlayerTheEmbeddedBytes) {
    const EmbeddedResource* module = ShowModule();
    OwnedBlock copy(module->data, module->size);
    EXPECT_EQ(InitMusic(), 0);
    ASSERT_EQ(PlayMusic(&copy.block), 0);
    const MusicSource source = CurrentMusicSource();
    EXPECT_EQ(source.data, copy.block.data);
    ASSERT_EQ(source.size, module->size);
    EXPECT_EQ(std::memcmp(source.data, module->data, module->size), 0);
    EXPECT_EQ(std::memcmp(source.data, "Extended Module: ", 17), 0);
}

TEST_F(MusicTest, ASecondModuleReplacesTheFirstAndTheHeapStaysFlat) {
    const EmbeddedResource* module = ShowModule();
    OwnedBlock first(module->data, module->size);
    OwnedBlock second(module->data, module->size);
    // No device, so no audio thread renders (and allocates) behind the
    // measurement; one load beforehand makes the player's one-time tables.
    ASSERT_EQ(PlayMusic(&first.block), 0);
    ShutdownMusic();

    const size_t empty = HeapInUse();
    ASSERT_EQ(PlayMusic(&first.block), 0);
    const size_t oneModule = HeapInUse() - empty;
    ASSERT_EQ(PlayMusic(&second.block), 0);
    EXPECT_EQ(CurrentMusicSource().data, second.block.data);

    for (int i = 0; i < 20; ++i) ASSERT_EQ(PlayMusic(i % 2 == 0 ? &first.block : &second.block), 0);
    if (oneModule == 0) GTEST_SKIP() << "the heap cannot be measured here (sanitizer allocator)";
    // Twenty more modules, but never more than one held at a time.
    EXPECT_LT(HeapInUse() - empty, oneModule + oneModule / 2);
    ShutdownMusic();
    EXPECT_LT(HeapInUse() > empty ? HeapInUse() - empty : 0, oneModule / 4);
}

TEST_F(MusicTest, AnEmptyBlockIsRefusedAndChangesNothing) {
    const EmbeddedResource* module = ShowModule();
    OwnedBlock playing(module->data, module->size);
    ASSERT_EQ(PlayMusic(&playing.block), 0);
    char byte = 0;
    const ResourceBlock noData = {nullptr, module->size};
    const ResourceBlock noSize = {&byte, 0};
    const ResourceBlock* cases[] = {nullptr, &noData, &noSize};
    for (const ResourceBlock* block : cases) {
        EXPECT_EQ(PlayMusic(block), 1);
        EXPECT_EQ(CurrentMusicSource().data, playing.block.data);
        EXPECT_EQ(CurrentMusicSource().size, module->size);
    }
}

TEST_F(MusicTest, BytesThatAreNoModuleLeaveNothingLoaded) {
    const EmbeddedResource* module = ShowModule();
    OwnedBlock playing(module->data, module->size);
    const char text[] = "Quenmar #1, a disk magazine; no music in these words";
    std::vector<unsigned char> noise(4096);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    OwnedBlock words(text, sizeof text);
    OwnedBlock randomBytes(noise.data(), static_cast<uint32_t>(noise.size()));
    OwnedBlock headerOnly(module->data, 80);
    for (OwnedBlock* refused : {&words, &randomBytes, &headerOnly}) {
        ASSERT_EQ(PlayMusic(&playing.block), 0);
        EXPECT_EQ(PlayMusic(&refused->block), 1);
        EXPECT_EQ(CurrentMusicSource().data, nullptr);
        EXPECT_EQ(CurrentMusicSource().size, 0u);
    }
}

TEST_F(MusicTest, ShutdownIsSafeInEveryState) {
    ShutdownMusic();  // never started
    EXPECT_EQ(IsMusicDeviceOpen(), 0);
    EXPECT_EQ(InitMusic(), 0);
    EXPECT_EQ(IsMusicDeviceOpen(), 1);
    ShutdownMusic();  // started, nothing loaded
    EXPECT_EQ(IsMusicDeviceOpen(), 0);
    ShutdownMusic();  // twice
    EXPECT_EQ(CurrentMusicSource().data, nullptr);
    // And the player starts again afterwards.
    EXPECT_EQ(InitMusic(), 0);
    EXPECT_EQ(InitMusic(), 0);  // a second start replaces the first device
    EXPECT_EQ(IsMusicDeviceOpen(), 1);
}

TEST_F(MusicTest, WithoutAnAudioDeviceTheModuleStillLoads) {
    SetVariable("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
    EXPECT_EQ(InitMusic(), 1);
    EXPECT_EQ(IsMusicDeviceOpen(), 0);
    const EmbeddedResource* module = ShowModule();
    OwnedBlock copy(module->data, module->size);
    EXPECT_EQ(PlayMusic(&copy.block), 0);
    EXPECT_EQ(CurrentMusicSource().data, copy.block.data);
    ShutdownMusic();
    EXPECT_EQ(CurrentMusicSource().data, nullptr);
}

TEST_F(MusicTest, TheDeviceReceivesTheModuleFromItsFirstSample) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("quenmar-music-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "out.raw";
    SetVariable("SDL_AUDIODRIVER", "disk", 1);
    SetVariable("SDL_DISKAUDIOFILE", file.string().c_str(), 1);

    const EmbeddedResource* module = ShowModule();
    OwnedBlock copy(module->data, module->size);
    ASSERT_EQ(InitMusic(), 0);
    ASSERT_EQ(PlayMusic(&copy.block), 0);
    // The disk driver writes at the pace of a sound card: wait for a second of it.
    for (int i = 0; i < 200; ++i) {
        std::error_code error;
        if (std::filesystem::file_size(file, error) >= kBytesPerSecond && !error) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ShutdownMusic();

    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();  // Windows removes no file that is still open
    std::filesystem::remove_all(dir);
    ASSERT_GE(bytes.size(), kBytesPerSecond);
    std::vector<int16_t> written(bytes.size() / 2);
    std::memcpy(written.data(), bytes.data(), written.size() * 2);

    // Silence until PlayMusic, then exactly what the renderer makes of the
    // module at 44100 Hz: stereo, 16-bit.
    MusicRenderer* renderer = OpenMusicRenderer(module->data, module->size, 44100);
    ASSERT_NE(renderer, nullptr);
    std::vector<int16_t> expected(written.size());
    RenderMusic(renderer, expected.data(), expected.size() / 2);
    CloseMusicRenderer(renderer);
    auto firstSound = [](const std::vector<int16_t>& pcm) {
        size_t i = 0;
        while (i < pcm.size() && pcm[i] == 0) ++i;
        return i & ~size_t{1};
    };
    const size_t start = firstSound(written);
    const size_t reference = firstSound(expected);
    // ShutdownMusic releases the module before it closes the device, so a
    // buffer the device asks for in between is silence: the music ends at its
    // last sound, not necessarily at the end of the file.
    size_t end = written.size();
    while (end > start && written[end - 1] == 0) --end;
    end &= ~size_t{1};
    ASSERT_LT(start + 44100, end) << "no music reached the device";
    const size_t compared = end - start;
    EXPECT_TRUE(std::equal(written.begin() + static_cast<std::ptrdiff_t>(start),
                           written.begin() + static_cast<std::ptrdiff_t>(end),
                           expected.begin() + static_cast<std::ptrdiff_t>(reference)))
        << compared / 2 << " frames compared";
}
