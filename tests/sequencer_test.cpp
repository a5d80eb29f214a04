#include <gtest/gtest.h>

#include <string>

#include "timeline/sequencer.h"

namespace {

// Stand-in scenes that record what the sequencer called and return what the
// test says.
struct Script {
    std::string calls;
    int creditsResult;
    int logoResult;
    int particleResult;
    int setupResult;
};

Script script;

int StandInCreditsFader() { script.calls += "F"; return 0; }
int StandInCredits() { script.calls += "C"; return script.creditsResult; }
int StandInLogoFader() { script.calls += "L"; return 0; }
int StandInSetup() { script.calls += "S"; return script.setupResult; }
int StandInLogo() { script.calls += "O"; return script.logoResult; }
int StandInParticles() { script.calls += "P"; return script.particleResult; }

// The order must match the fields of TimelineHooks; the functions share one signature, so a
// swapped pair would still compile.
constexpr TimelineHooks kStandIns = {StandInCreditsFader, StandInCredits, StandInLogoFader,
                                     StandInSetup,        StandInLogo,    StandInParticles};

class SequencerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the call log and sets every result to 0, so no scene ends until a test says so.
        script = {};
        SetTimelineHooks(&kStandIns);
    }
    void TearDown() override { SetTimelineHooks(nullptr); }
};

TEST_F(SequencerTest, StartTimelineStartsTheCreditsFlash) {
    EXPECT_EQ(StartTimeline(), 0);
    EXPECT_EQ(script.calls, "F");
    EXPECT_EQ(CurrentSceneIndex(), 0);
}

TEST_F(SequencerTest, IndexMovesOnceEachSceneReportsFinished) {
    EXPECT_EQ(RunTimeline(), 0);
    EXPECT_EQ(CurrentSceneIndex(), 0);

    script.creditsResult = 1;  // the credits end: logo flash and particle set-up in the same frame
    // The frame returns the set-up's 0, not the 1 with which the credits ended.
    EXPECT_EQ(RunTimeline(), 0);
    EXPECT_EQ(CurrentSceneIndex(), 1);
    EXPECT_EQ(script.calls, "CCLS");

    EXPECT_EQ(RunTimeline(), 0);
    // Any nonzero value ends the scene, and 7 shows that it is passed on unchanged.
    script.logoResult = 7;
    EXPECT_EQ(RunTimeline(), 7);
    EXPECT_EQ(CurrentSceneIndex(), 2);

    EXPECT_EQ(RunTimeline(), 0);
    script.particleResult = 1;
    EXPECT_EQ(RunTimeline(), 1);
    EXPECT_EQ(CurrentSceneIndex(), 3);
    EXPECT_EQ(script.calls, "CCLSOOPP");

    // Past the end no scene runs, frame after frame.
    EXPECT_NE(RunTimeline(), 0);
    EXPECT_NE(RunTimeline(), 0);
    EXPECT_EQ(script.calls, "CCLSOOPP");
    EXPECT_EQ(CurrentSceneIndex(), 3);
}

TEST_F(SequencerTest, FailedParticleSetupIsReportedButTheLogoSceneFollows) {
    script.creditsResult = 1;
    script.setupResult = 1;
    // The 1 comes from the set-up, yet the index still advances and the next frame runs the logo.
    EXPECT_EQ(RunTimeline(), 1);
    EXPECT_EQ(CurrentSceneIndex(), 1);
    RunTimeline();
    EXPECT_EQ(script.calls, "CLSO");
}

}  // namespace
