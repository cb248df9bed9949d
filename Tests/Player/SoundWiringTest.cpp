// The sound players wired into the application: the run view's tick feeds the streams, the
// delegate pauses and resumes the audio device, and a sub-application plays on its parent's device.
#include <gtest/gtest.h>

#include "Banks/SoundFixtures.h"
#include "LaunchedGame.h"

namespace {

TEST(SoundWiring, TheRunViewsTickFeedsAStreamLongerThanItsBuffers) {
    TestAudio audio(TestAudio::Loopback, 44100, 2);
    // Four buffers of 8192 frames hold 1.5 s of a 22050 Hz stream; it lasts 3 s.
    Launched game(soundGame({soundRecord(0, toneWav(3.0, 440, kRate, 2), 30000)}, {{{0}}}));
    ASSERT_NE(game.app, nullptr);
    game.tick();
    game.app->soundPlayer->play(0, 1, -1, false);
    for (int t = 0; t < 150; t++) {
        game.tick();
        audio.render(735, false);
    }
    EXPECT_TRUE(game.app->soundPlayer->isChannelPlaying(0));
    EXPECT_GT(rms(audio.render(735, false)), 1000);
    EXPECT_NEAR(game.app->soundPlayer->getPositionChannel(0), 2500, 50);
}

TEST(SoundWiring, ResigningPausesTheDeviceAndBecomingActiveResumesIt) {
    TestAudio audio(TestAudio::Loopback, 44100, 2);
    Launched game(soundGame({soundRecord(0, toneWav(3.0))}, {{{0}}}));
    ASSERT_NE(game.app, nullptr);
    game.delegate.applicationDidBecomeActive();
    game.tick();
    game.app->soundPlayer->play(0, 1, -1, false);
    audio.render(735);
    EXPECT_GT(rms(audio.render(735)), 1000);
    game.delegate.applicationWillResignActive();
    ASSERT_NE(audio.device, nullptr);
    EXPECT_TRUE(audio.device->isPaused());
    EXPECT_LT(rms(audio.render(735)), 1);
    game.delegate.applicationDidBecomeActive();
    EXPECT_FALSE(audio.device->isPaused());
    // The run's pause (with the game flag) is over too: the sound plays on.
    audio.render(735);
    EXPECT_GT(rms(audio.render(735)), 1000);
    EXPECT_TRUE(game.app->soundPlayer->isChannelPlaying(0));
}

TEST(SoundWiring, ASubApplicationPlaysOnItsParentsDeviceAndDeletesItsSourcesWhenItEnds) {
    AppDescription d = soundGame({soundRecord(0, toneWav(2.0)), soundRecord(1, toneWav(2.0, 660))}, {{{0}, {1}}});
    auto parent = startedGame(d);
    ASSERT_NE(parent, nullptr);
    parent->soundPlayer->play(0, 1, 0, false);
    auto sub = CRunApp::initAsSubApp(parent.get());
    ASSERT_TRUE(sub->load());
    sub->startApplication();
    ASSERT_TRUE(sub->playApplication(false));
    EXPECT_EQ(sub->soundPlayer->parentPlayer, parent->soundPlayer.get());
    EXPECT_EQ(sub->ALPlayer->parentPlayer, parent->ALPlayer.get());
    sub->soundPlayer->play(1, 1, 0, false);
    EXPECT_EQ(sub->ALPlayer->getDevice(), parent->ALPlayer->getDevice());
    uint32_t subSource = sub->ALPlayer->pSources[0];
    ASSERT_NE(subSource, 0u);
    EXPECT_NE(subSource, parent->ALPlayer->pSources[0]);
    EXPECT_EQ(sourceState(*sub->ALPlayer, 0), AL_PLAYING);
    sub->endApplication();
    sub.reset();
    ASSERT_TRUE(parent->ALPlayer->bind());
    EXPECT_FALSE(alIsSource(subSource));
    EXPECT_EQ(sourceState(*parent->ALPlayer, 0), AL_PLAYING);
    EXPECT_TRUE(parent->soundPlayer->isChannelPlaying(0));
}

}  // namespace
