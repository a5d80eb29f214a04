// The sequencer alone, linked with stand-ins for the scenes it calls (this
// program has no other scenes): each records its call and returns what the
// test says.
#include <gtest/gtest.h>

#include <string>

#include "timeline/colour_fader.h"
#include "timeline/credits_scene.h"
#include "timeline/logo_scene.h"
#include "timeline/particle_scene.h"
#include "timeline/sequencer.h"

namespace {

struct Script {
    std::string calls;
    int creditsResult;
    int logoResult;
    int particleResult;
    int setupResult;
};

Script script;

}  // namespace

int StartCreditsFader() { script.calls += "F"; return 0; }
int CreditsScene() { script.calls += "C"; return script.creditsResult; }
int StartLogoFader() { script.calls += "L"; return 0; }
int SetupParticleScene() { script.calls += "S"; return script.setupResult; }
int LogoScene() { script.calls += "O"; return script.logoResult; }
int ParticleScene() { script.calls += "P"; return script.particleResult; }

namespace {

class SequencerTest : public ::testing::Test {
protected:
    void SetUp() override {
        script = {};
        ResetSequencer();
    }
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
    EXPECT_EQ(RunTimeline(), 0);
    EXPECT_EQ(CurrentSceneIndex(), 1);
    EXPECT_EQ(script.calls, "CCLS");

    EXPECT_EQ(RunTimeline(), 0);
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
    EXPECT_EQ(RunTimeline(), 1);
    EXPECT_EQ(CurrentSceneIndex(), 1);
    RunTimeline();
    EXPECT_EQ(script.calls, "CLSO");
}

TEST_F(SequencerTest, ResetGoesBackToTheCredits) {
    script.creditsResult = 1;
    script.logoResult = 1;
    RunTimeline();
    RunTimeline();
    ASSERT_EQ(CurrentSceneIndex(), 2);
    ResetSequencer();
    EXPECT_EQ(CurrentSceneIndex(), 0);
    script = {};
    RunTimeline();
    EXPECT_EQ(script.calls, "C");
    EXPECT_EQ(CurrentSceneIndex(), 0);
}

}  // namespace
