// The mix, rendered tick by tick on a loopback device: sounds ending and freeing their channels,
// plays in a row, the streaming player's loops, position and end, a tone's rate and gain.
#include <gtest/gtest.h>

#include "Banks/SoundFixtures.h"

namespace {

constexpr int kMixRate = 44100;
constexpr int kTickFrames = kMixRate / 60;

class SoundMix : public ::testing::Test {
protected:
    // Starts a game on a loopback device; its first frame names every record (with the flags).
    void start(const std::vector<SoundRecord>& records, const std::vector<std::vector<MarkedSound>>& frames,
               int newFlags = 0) {
        AppDescription d = soundGame(records, frames);
        d.header.newFlags = newFlags;
        app = startedGame(d);
        ASSERT_NE(app, nullptr);
        player = app->soundPlayer.get();
    }
    // One tick: the mix moves on by a 60th of a second, then the game loop's poll runs.
    std::vector<int16_t> tick() {
        std::vector<int16_t> mixed = audio.render(kTickFrames);
        player->checkPlaying();
        return mixed;
    }
    // Ticks until the channel is free; the tick count, or -1 when it is still taken after `limit`.
    int ticksUntilFree(int channel, int limit) {
        for (int t = 1; t <= limit; t++) {
            tick();
            if (player->channels[channel] == nullptr) return t;
        }
        return -1;
    }
    CSound* sound(int handle) { return app->soundBank->getSoundFromHandle(static_cast<int16_t>(handle)); }

    TestAudio audio{TestAudio::Loopback, kMixRate, 2};
    std::unique_ptr<CRunApp> app;
    CSoundPlayer* player = nullptr;
};

TEST_F(SoundMix, SoundsEndAfterTheirPlaysInARowAndFreeTheirChannels) {
    struct Case {
        double seconds;
        int loops;
        int ticks;  // to the end of the last play
    };
    const Case cases[] = {{0.1, 1, 6}, {0.05, 3, 9}, {0.02, 40, 48}, {0.5, 2, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loops << " x " << c.seconds << " s");
        start({soundRecord(0, toneWav(c.seconds))}, {{{0}}});
        ASSERT_NE(audio.device, nullptr);
        player->play(0, c.loops, -1, false);
        int freed = ticksUntilFree(0, 200);
        EXPECT_GE(freed, c.ticks);
        EXPECT_LE(freed, c.ticks + 2);
        EXPECT_FALSE(sound(0)->bPlaying);
        EXPECT_EQ(app->ALPlayer->pSounds[0], nullptr);
    }
}

TEST_F(SoundMix, AMillionPlaysInARowQueueAFewAtATimeAndPlayOn) {
    start({soundRecord(0, toneWav(0.01))}, {{{0}}});
    player->play(0, 1000000, 2, false);
    CALPlayer& al = *app->ALPlayer;
    for (int t = 0; t < 120; t++) {
        tick();
        ALint queued = 0;
        alGetSourcei(al.pSources[2], AL_BUFFERS_QUEUED, &queued);
        ASSERT_LE(queued, CALPlayer::MAX_QUEUED);
        ASSERT_GT(queued, 0);
    }
    EXPECT_TRUE(player->isChannelPlaying(2));
    EXPECT_EQ(sourceState(al, 2), AL_PLAYING);
    // Endless plays loop the one buffer.
    player->play(0, 0, 3, false);
    for (int t = 0; t < 30; t++) tick();
    EXPECT_TRUE(player->isChannelPlaying(3));
    ALint looping = 0;
    alGetSourcei(al.pSources[3], AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_TRUE);
}

// Each slot keeps its own pause: a sound that ends while another channel is paused leaves its
// channel at the next poll, and the paused one keeps its own until it is resumed and ends.
TEST_F(SoundMix, ASoundEndsWhileAnotherChannelIsPaused) {
    start({soundRecord(0, toneWav(0.05)), soundRecord(1, toneWav(2.0))}, {{{0}, {1}}});
    player->play(0, 1, 0, false);
    player->play(1, 1, 1, false);
    player->pauseChannel(1);
    for (int t = 0; t < 12; t++) tick();
    EXPECT_EQ(player->channels[0], nullptr);
    EXPECT_EQ(player->channels[1], sound(1));
    EXPECT_TRUE(player->isChannelPaused(1));
    EXPECT_EQ(sourceState(*app->ALPlayer, sound(1)->nSound), AL_PAUSED);
    player->resumeChannel(1);
    tick();
    EXPECT_EQ(player->channels[1], sound(1));
    EXPECT_TRUE(player->isChannelPlaying(1));
}

TEST_F(SoundMix, PositionZeroRewindsASoundThatPlaysOnFromItsStart) {
    start({soundRecord(0, toneWav(0.2))}, {{{0}}});
    player->play(0, 1, 4, false);
    for (int t = 0; t < 9; t++) tick();
    player->setPositionChannel(4, 250);  // only 0 acts on an OpenAL sound
    player->setPositionChannel(4, 0);
    int freed = ticksUntilFree(4, 60);
    EXPECT_GE(freed, 12);
    EXPECT_LE(freed, 14);
}

// A sound released by a frame change leaves the channel and the slot that another sound took since
// the poll freed them.
TEST_F(SoundMix, ReleasingASoundLeavesTheSlotAnotherSoundHolds) {
    start({soundRecord(0, toneWav(0.05)), soundRecord(1, toneWav(2.0))}, {{{0}, {1}}, {{1}}}, 0x1);
    player->play(0, 1, 0, false);
    ASSERT_GT(ticksUntilFree(0, 10), 0);
    player->play(1, 1, 0, false);
    ASSERT_TRUE(nextFrame(*app));
    ASSERT_EQ(app->currentFrame, 1);
    EXPECT_EQ(sound(0), nullptr);
    EXPECT_EQ(player->channels[0], sound(1));
    EXPECT_EQ(sourceState(*app->ALPlayer, 0), AL_PLAYING);
    tick();
    EXPECT_TRUE(player->isChannelPlaying(0));
    EXPECT_GT(rms(tick()), 1000);
}

// A long sound whose player cannot be made holds its channel without playing; the bank's release
// takes it off the channel.
TEST_F(SoundMix, ASilentLongSoundLeavesItsChannelWhenTheBankReleasesIt) {
    start({soundRecord(0, soundfile::noise(2048)), soundRecord(1, toneWav(1.0))}, {{{0, 0x4}, {1}}, {{1}}}, 0x1);
    player->play(0, 1, -1, false);
    EXPECT_EQ(player->channels[0], sound(0));
    EXPECT_FALSE(sound(0)->bPlaying);
    EXPECT_EQ(sound(0)->AVPlayer, nullptr);
    tick();
    EXPECT_EQ(player->channels[0], sound(0));  // no end notice comes
    ASSERT_TRUE(nextFrame(*app));
    EXPECT_EQ(sound(0), nullptr);
    EXPECT_EQ(player->channels[0], nullptr);
    tick();
    player->play(1, 1, -1, false);
    EXPECT_EQ(player->getChannel(u"sound1"), 0);
}

TEST_F(SoundMix, TheStreamingPlayerLoopsKeepsItsPositionAndSendsItsEndNotice) {
    start({soundRecord(0, toneWav(0.5, 440, kRate, 2), 20000)}, {{{0}}});
    ASSERT_NE(sound(0)->AVPlayer, nullptr);
    player->play(0, 2, 5, false);
    for (int t = 0; t < 18; t++) tick();
    EXPECT_NEAR(player->getPositionChannel(5), 300, 20);
    EXPECT_GT(rms(tick()), 1000);
    player->setPositionChannel(5, 400);
    EXPECT_NEAR(player->getPositionChannel(5), 400, 5);
    // The rest of the first play, then the second whole.
    int freed = ticksUntilFree(5, 120);
    EXPECT_GE(freed, 35);
    EXPECT_LE(freed, 39);
    EXPECT_FALSE(sound(0)->bPlaying);
    EXPECT_EQ(player->getPositionChannel(5), 0);
    EXPECT_LT(rms(tick()), 1);

    // Paused by an action, the stream keeps its position and goes on from it.
    player->play(0, 1, 5, false);
    for (int t = 0; t < 12; t++) tick();
    player->pauseChannel(5);
    int paused = sound(0)->getPosition();
    EXPECT_NEAR(paused, 200, 20);
    tick();  // the mixer stops the stream's source at its next pass
    for (int t = 0; t < 12; t++) EXPECT_LT(rms(tick()), 1);
    player->resumeChannel(5);
    EXPECT_NEAR(sound(0)->getPosition(), paused, 2);
    tick();
    EXPECT_GT(rms(tick()), 1000);
    freed = ticksUntilFree(5, 120);
    EXPECT_GE(freed, 15);
    EXPECT_LE(freed, 18);
}

// A sound paused, then stopped or played again, is paused no longer: the play that follows frees
// its channel when it ends, and a later resume neither restarts it nor takes a stream back to where
// the old play was paused.
TEST_F(SoundMix, StoppingOrPlayingAgainEndsAPause) {
    struct Case {
        const char* what;
        bool stopFirst;
    };
    for (const Case& c : {Case{"stopped, then played", true}, Case{"played again while paused", false}}) {
        SCOPED_TRACE(c.what);
        start({soundRecord(0, toneWav(0.2)), soundRecord(1, toneWav(0.5, 440, kRate, 2), 20000)}, {{{0}, {1}}});
        ASSERT_NE(sound(1)->AVPlayer, nullptr);
        player->play(0, 1, 0, false);
        player->play(1, 1, 5, false);
        for (int t = 0; t < 6; t++) tick();
        player->pauseChannel(0);
        player->pauseChannel(5);
        ASSERT_TRUE(player->isChannelPaused(0));
        ASSERT_NEAR(sound(1)->getPosition(), 100, 20);
        if (c.stopFirst) {
            player->stopChannel(0);
            player->stopChannel(5);
            EXPECT_FALSE(sound(0)->isPaused());
            EXPECT_FALSE(sound(1)->isPaused());
        }
        player->play(0, 1, 0, false);
        player->play(1, 1, 5, false);
        EXPECT_FALSE(player->isChannelPaused(0));
        EXPECT_FALSE(player->isChannelPaused(5));

        // The stream, 50 ms into its new play, goes on from there.
        for (int t = 0; t < 3; t++) tick();
        player->resumeChannel(5);
        EXPECT_NEAR(sound(1)->getPosition(), 50, 20);

        // The short sound ends and gives its channel back; a resume then finds nothing to restart.
        int freed = ticksUntilFree(0, 30);
        EXPECT_GT(freed, 0);
        player->resumeSample(0);
        player->resumeChannel(0);
        EXPECT_NE(sourceState(*app->ALPlayer, 0), AL_PLAYING);
        player->stopChannel(5);
        tick();  // the mixer stops the stream's source at its next pass
        EXPECT_LT(rms(tick()), 1);
    }
}

// Zero crossings of the left channel over the samples, per second of the mix.
double frequencyOf(const std::vector<int16_t>& stereo) {
    int crossings = 0;
    bool positive = stereo[0] > 0;
    for (size_t i = 0; i < stereo.size(); i += 2) {
        if (positive && stereo[i] < -200) positive = false, crossings++;
        else if (!positive && stereo[i] > 200) positive = true, crossings++;
    }
    return crossings / 2.0 / (static_cast<double>(stereo.size() / 2) / kMixRate);
}

TEST_F(SoundMix, AToneIsHeardAtItsRateTimesTheFrequencyOver42000AndAtItsVolume) {
    struct Case {
        int rate;
        int32_t frequency;  // -1: not set
        double hertz;
    };
    const Case cases[] = {{22050, -1, 1000}, {11025, 42000, 1000}, {22050, 84000, 2000}, {44100, 21000, 500}, {8000, 0, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, frequency " << c.frequency);
        start({soundRecord(0, toneWav(2.0, 1000, c.rate))}, {{{0}}});
        player->play(0, 0, 0, false);
        if (c.frequency >= 0) player->setFreqChannel(0, c.frequency);
        tick();
        std::vector<int16_t> mix;
        for (int t = 0; t < 30; t++) {
            std::vector<int16_t> part = tick();
            mix.insert(mix.end(), part.begin(), part.end());
        }
        EXPECT_NEAR(frequencyOf(mix), c.hertz, c.hertz * 0.02);
    }

    start({soundRecord(0, toneWav(2.0, 1000))}, {{{0}}});
    player->play(0, 0, 0, false);
    tick();
    double full = rms(tick());
    EXPECT_GT(full, 3000);
    player->setVolumeChannel(0, 50);
    tick();
    EXPECT_NEAR(rms(tick()) / full, 0.5, 0.02);
    player->setMainVolume(25);
    tick();
    EXPECT_NEAR(rms(tick()) / full, 0.25, 0.02);
}

TEST_F(SoundMix, APausedDeviceMixesNothingUntilItResumes) {
    start({soundRecord(0, toneWav(2.0))}, {{{0}}});
    player->play(0, 1, -1, false);
    tick();
    EXPECT_GT(rms(tick()), 1000);
    app->ALPlayer->pauseDevice();
    EXPECT_LT(rms(tick()), 1);
    app->ALPlayer->resumeDevice();
    tick();
    EXPECT_GT(rms(tick()), 1000);
}

}  // namespace
