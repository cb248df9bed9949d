/*
 * Builds whole games with sounds in memory and checks the sound bank through the application that
 * owns it. Some tests only load the application, which indexes the sound records. The others start
 * it, so that a frame's play actions mark their handles and the bank makes a sound for each. From
 * there they follow the sounds through the sound player, memory clean-ups and frame changes.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include "Banks/SoundFixtures.h"
#include "Support/LogCapture.h"

namespace {

TEST(SoundBank, IndexesGoodRecordsAndStopsAtTheFirstThatDoesNotFit) {
    auto sound = [](int handle, int nameLength, int32_t size, size_t dataBytes) {
        SoundRecord r = soundRecord(handle, std::vector<uint8_t>(dataBytes, 0));
        // The length fields are overridden only where they differ from the real name or data, so a
        // record can claim more, or less, than it holds. The generated names, such as sound0, have
        // six characters.
        if (nameLength != static_cast<int>(r.name.size())) r.nameLengthField = nameLength;
        if (size != static_cast<int32_t>(dataBytes)) r.sizeField = size;
        return r;
    };
    struct Case {
        const char* name;
        std::vector<SoundRecord> records;
        int handleCount;
        std::vector<int> indexed;  // handles that keep a record
        bool logged;
    };
    // A handle outside the count is passed over in silence and the records after it still count. A
    // bad length ends the indexing, because the next record can no longer be found: with handle 1
    // damaged, 0 stays and the good 2 behind it is lost. Empty data is valid.
    const Case cases[] = {
        {"three good records", {sound(0, 6, 4, 4), sound(2, 6, 4, 4), sound(1, 6, 0, 0)}, 3, {0, 1, 2}, false},
        {"handles outside the count are skipped", {sound(-1, 6, 4, 4), sound(3, 6, 4, 4), sound(1, 6, 4, 4)}, 3, {1}, false},
        {"a negative name length", {sound(0, 6, 4, 4), sound(1, -2, 4, 4), sound(2, 6, 4, 4)}, 3, {0}, true},
        {"a negative data size", {sound(0, 6, -8, 0), sound(1, 6, 4, 4)}, 2, {}, true},
        {"a data size past the chunk", {sound(1, 6, 4, 4), sound(0, 6, 1 << 30, 4)}, 2, {1}, true},
        {"a name past the chunk", {sound(0, 30000, 4, 4)}, 1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One frame that names no sounds, as the application is only loaded here and never
        // started.
        AppDescription d = soundGame(c.records, {{}}, c.handleCount);
        LogCapture log;
        auto app = loadedApp(d);
        ASSERT_NE(app, nullptr);
        CSoundBank& bank = *app->soundBank;
        ASSERT_EQ(bank.nHandlesReel, c.handleCount);
        // An offset of 0 means that the handle has no record.
        std::vector<int> indexed;
        for (int h = 0; h < c.handleCount; h++)
            if (bank.offsetsToSounds[static_cast<size_t>(h)] != 0) indexed.push_back(h);
        EXPECT_EQ(indexed, c.indexed);
        EXPECT_EQ(log.contains("The sound bank is damaged"), c.logged);
    }
}

TEST(SoundBank, MarksOnlyHandlesThatHaveARecord) {
    // Four handles, of which only 1 has a record.
    AppDescription d = soundGame({soundRecord(1, toneWav(0.05))}, {{}}, 4);
    auto app = loadedApp(d);
    ASSERT_NE(app, nullptr);
    CSoundBank& bank = *app->soundBank;
    // 0 is in range but has no record, 4 is one past the end, and the others are negative or at
    // the limits of the type. None of them may change an entry or reach outside the arrays.
    for (int16_t h : {int16_t{-1}, int16_t{0}, int16_t{4}, int16_t{32767}, int16_t{-32768}}) {
        bank.setToLoad(h);
        bank.setFlags(h, 0x4);
    }
    EXPECT_EQ(bank.useCount, (std::vector<int16_t>{0, 0, 0, 0}));
    EXPECT_EQ(bank.audioFlags, (std::vector<int16_t>{0, 0, 0, 0}));
    bank.setToLoad(1);
    bank.setFlags(1, 0x8);
    EXPECT_EQ(bank.useCount[1], 1);
    EXPECT_EQ(bank.audioFlags[1], 0x8);
    // Before any frame has loaded no sound is found.
    EXPECT_EQ(bank.getSoundFromHandle(1), nullptr);
}

TEST(SoundBank, ChoosesThePlayerByFlagsAndDuration) {
    struct Case {
        int flags;
        int32_t duration;
        bool streams;
    };
    // Without a deciding flag the duration decides: 14999 ms goes into a buffer and 15000 ms
    // streams. 0x8 forces the buffer even for 60000 ms, 0x4 forces streaming even for 100 ms and
    // wins when both are set, and 0x1 leaves the choice to the duration.
    const Case cases[] = {{0, 14999, false}, {0, 15000, true}, {0x8, 60000, false},
                          {0xC, 100, true},  {0x4, 100, true}, {0x1, 20000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", " << c.duration << " ms");
        // The tone lasts 0.1 seconds in every case, so both the choice and getDuration rest on the
        // duration written in the record, not on the length of the data.
        auto app = startedGame(soundGame({soundRecord(0, toneWav(0.1), c.duration)}, {{{0, c.flags}}}));
        ASSERT_NE(app, nullptr);
        CSound* sound = app->soundBank->getSoundFromHandle(0);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->bAudioPlayer, c.streams);
        // A sound has either a streaming player or an OpenAL buffer, never both.
        EXPECT_EQ(sound->AVPlayer != nullptr, c.streams);
        EXPECT_EQ(sound->bufferID != 0, !c.streams);
        EXPECT_EQ(sound->getDuration(), c.duration);
        EXPECT_EQ(sound->name, u"sound0");
    }
}

TEST(SoundBank, EachFrameLoadsItsSoundsKeepsTheSameAndReleasesTheRest) {
    std::vector<SoundRecord> records = {soundRecord(0, toneWav(0.05)), soundRecord(1, toneWav(0.05)),
                                        soundRecord(2, toneWav(0.05))};
    // Frame 1 names sounds 0 and 1 (1 for the OpenAL player); frame 2 names 1 again, for the
    // long-sound player this time, and 2.
    auto app = startedGame(soundGame(records, {{{0}, {1, 0x8}}, {{1, 0x4}, {2}}}));
    ASSERT_NE(app, nullptr);
    CSoundBank& bank = *app->soundBank;
    EXPECT_EQ(bank.nSounds, 2);
    CSound* kept = bank.getSoundFromHandle(1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(bank.getSoundFromHandle(2), nullptr);

    // The second frame names 1 and 2, so 0 is released, 2 is made, and 1 must stay the very same
    // object.
    ASSERT_TRUE(nextFrame(*app));
    EXPECT_EQ(app->currentFrame, 1);
    EXPECT_EQ(bank.nSounds, 2);
    EXPECT_EQ(bank.getSoundFromHandle(0), nullptr);
    EXPECT_EQ(bank.getSoundFromHandle(1), kept);
    EXPECT_FALSE(kept->bAudioPlayer);  // the flags of its first load
    ASSERT_NE(bank.getSoundFromHandle(2), nullptr);
    // Indexes count the loaded sounds only: with 0 gone, handle 1 moves up to index 0.
    EXPECT_EQ(bank.getSoundFromIndex(0), kept);
    EXPECT_EQ(bank.getSoundFromIndex(2), nullptr);
    EXPECT_EQ(bank.getSoundFromIndex(-1), nullptr);
    // The load uses up the marks, so the next frame starts counting from zero.
    EXPECT_EQ(bank.useCount, (std::vector<int16_t>{0, 0, 0}));
}

TEST(SoundBank, SoundsThatDoNotDecodeLoadSilentAndFreeTheirChannelAtThePoll) {
    // Neither a six-channel WAV nor plain noise can be turned into a buffer.
    std::vector<uint8_t> six = soundfile::wav(soundfile::tone(300, 0.1, 8000, 6), 6, 8000);
    auto app = startedGame(soundGame({soundRecord(0, six), soundRecord(1, soundfile::noise(512))}, {{{0}, {1}}}));
    ASSERT_NE(app, nullptr);
    for (int16_t h : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(h);
        CSound* sound = app->soundBank->getSoundFromHandle(h);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->bufferID, 0u);
        // The play takes channel 3 although nothing can be heard, and nSound stays -1. The channel
        // is held until checkPlaying finds that the sound is not running, so a silent sound does
        // not block it for good.
        app->soundPlayer->play(h, 1, 3, false);
        EXPECT_EQ(sound->nSound, -1);
        EXPECT_EQ(app->soundPlayer->channels[3], sound);
        app->soundPlayer->checkPlaying();
        EXPECT_EQ(app->soundPlayer->channels[3], nullptr);
        EXPECT_FALSE(sound->bPlaying);
    }
}

TEST(SoundBank, CleanMemoryDropsTheBuffersOfSoundsNotPlayingAndPlayRebuildsThem) {
    // The written durations, 100 ms by default and 20000 ms, put the first sound in a buffer and
    // the second on a streaming player.
    auto app = startedGame(soundGame({soundRecord(0, toneWav(0.2)), soundRecord(1, toneWav(0.2), 20000)}, {{{0}, {1}}}));
    ASSERT_NE(app, nullptr);
    CSound* shortSound = app->soundBank->getSoundFromHandle(0);
    CSound* longSound = app->soundBank->getSoundFromHandle(1);
    // Only the long sound is playing at the first clean-up, so the idle short one loses its buffer
    // and the long one keeps its player.
    app->soundPlayer->play(1, 0, -1, false);
    app->cleanMemory();
    EXPECT_EQ(shortSound->bufferID, 0u);
    EXPECT_NE(longSound->AVPlayer, nullptr);  // playing: kept
    app->soundPlayer->play(0, 1, -1, false);
    EXPECT_NE(shortSound->bufferID, 0u);
    EXPECT_EQ(shortSound->nSound, 1);
    // Once stopped, the long sound is no longer protected, and the second clean-up takes its
    // player too.
    app->soundPlayer->stopAllSounds();
    app->cleanMemory();
    EXPECT_EQ(longSound->AVPlayer, nullptr);
    app->soundPlayer->play(1, 1, -1, false);
    EXPECT_NE(longSound->AVPlayer, nullptr);
    EXPECT_TRUE(longSound->AVPlayer->isPlaying());
}

// The frame cycle keeps the playing sounds when the application asks for it, and stops them
// otherwise.
TEST(SoundBank, PlayingSoundsSurviveAFrameChangeOnlyWhenTheApplicationKeepsThem) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        // The second frame names no sounds, so nothing but their playing can keep these two. Two
        // seconds of tone outlast the frame change, and the 30000 ms duration makes the second
        // sound stream, so both kinds of player are covered.
        AppDescription d = soundGame({soundRecord(0, toneWav(2.0)), soundRecord(1, toneWav(2.0), 30000)}, {{{0}, {1}}, {}});
        // This header flag asks for sounds to go on across frames.
        if (keep) d.header.newFlags = 0x1;
        auto app = startedGame(d);
        ASSERT_NE(app, nullptr);
        CSound* sample = app->soundBank->getSoundFromHandle(0);
        CSound* music = app->soundBank->getSoundFromHandle(1);
        app->soundPlayer->play(0, 0, -1, false);
        app->soundPlayer->play(1, 0, -1, false);
        ASSERT_TRUE(nextFrame(*app));
        ASSERT_EQ(app->currentFrame, 1);
        if (keep) {
            EXPECT_EQ(app->soundBank->getSoundFromHandle(0), sample);
            EXPECT_EQ(app->soundBank->getSoundFromHandle(1), music);
            EXPECT_TRUE(app->soundPlayer->isSamplePlaying(0));
            EXPECT_TRUE(app->soundPlayer->isSamplePlaying(1));
            EXPECT_EQ(sourceState(*app->ALPlayer, 0), AL_PLAYING);
            EXPECT_TRUE(music->AVPlayer->isPlaying());
        } else {
            // Both sounds were stopped and released with the frame, so sample and music are not
            // touched in this branch. The OpenAL source is given back as well.
            EXPECT_EQ(app->soundBank->nSounds, 0);
            EXPECT_FALSE(app->soundPlayer->isSoundPlaying());
            EXPECT_EQ(app->ALPlayer->pSources[0], 0u);
        }
    }
}

}  // namespace
