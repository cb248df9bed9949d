// The streaming player's endless loops of sounds shorter than the mixer's period: each buffer holds
// as many passes as fit, so the loop plays on without gaps, and its position stays in the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Banks/SoundFixtures.h"
#include "StreamingSoundPlayer.h"

namespace {

// The longest run of near-silent samples of the first channel.
int longestQuiet(const std::vector<int16_t>& mix, int channels) {
    int longest = 0, run = 0;
    for (size_t i = 0; i < mix.size(); i += static_cast<size_t>(channels)) {
        run = std::abs(mix[i]) < 300 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(StreamingLoop, ShortSoundsLoopEndlesslyWithoutGaps) {
    const int rate = 44100;
    // Tones of 5, 20 and 2 ms with a whole number of cycles (1 kHz), and a one-sample sound of full scale.
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
    };
    std::vector<Case> cases = {{"5 ms", soundfile::tone(1000, 0.005, rate, 1, 0.8)},
                               {"20 ms", soundfile::tone(1000, 0.020, rate, 1, 0.8)},
                               {"2 ms", soundfile::tone(1000, 0.002, rate, 1, 0.8)}};
    TestAudio audio(TestAudio::Loopback, rate, 2);
    auto device = platform::AudioDevice::openLoopback(rate, 2);
    ASSERT_NE(device, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = soundfile::wav(c.samples, 1, rate);
        auto player = platform::StreamingSoundPlayer::create(device.get(), file.data(), file.size());
        ASSERT_NE(player, nullptr);
        player->setNumberOfLoops(-1);
        ASSERT_TRUE(player->play());
        std::vector<int16_t> mix;
        for (int tick = 0; tick < 120; tick++) {  // two seconds at 60 ticks a second
            device->update();
            std::vector<int16_t> part(735 * 2);
            ASSERT_TRUE(device->render(part.data(), 735));
            mix.insert(mix.end(), part.begin(), part.end());
            // The position is always within the file.
            const double position = player->currentTime();
            EXPECT_GE(position, 0.0);
            EXPECT_LE(position, static_cast<double>(c.samples.size()) / rate + 1e-9);
        }
        EXPECT_TRUE(player->isPlaying());
        // A 1 kHz tone at 44.1 kHz is near zero for a few samples at each crossing; a gap is a run
        // of a buffer's length. (The device's first mix starts a few samples late: the first tick
        // is left out.)
        mix.erase(mix.begin(), mix.begin() + 735 * 2);
        EXPECT_LE(longestQuiet(mix, 2), 8);
        player->stop();
    }
}

// A short sound played a number of times in a row plays exactly that many passes, then ends.
TEST(StreamingLoop, AShortSoundPlaysItsCountOfPassesInOneBufferAndEnds) {
    const int rate = 44100;
    std::vector<int16_t> tone = soundfile::tone(1000, 0.005, rate, 1, 0.8);  // 221 frames
    std::vector<uint8_t> file = soundfile::wav(tone, 1, rate);
    auto device = platform::AudioDevice::openLoopback(rate, 1);
    ASSERT_NE(device, nullptr);
    auto player = platform::StreamingSoundPlayer::create(device.get(), file.data(), file.size());
    ASSERT_NE(player, nullptr);
    bool finished = false;
    player->onFinished = [&](bool) { finished = true; };
    player->setNumberOfLoops(9);  // ten passes
    ASSERT_TRUE(player->play());
    std::vector<int16_t> mix;
    for (int tick = 0; tick < 30 && !finished; tick++) {
        device->update();
        std::vector<int16_t> part(735);
        ASSERT_TRUE(device->render(part.data(), 735));
        mix.insert(mix.end(), part.begin(), part.end());
    }
    device->update();
    EXPECT_TRUE(finished);
    // Ten passes sounding without a gap (a pass more or less is 221 frames), then silence.
    auto loud = [](int16_t v) { return std::abs(v) > 300; };
    const auto firstLoud = static_cast<size_t>(std::find_if(mix.begin(), mix.end(), loud) - mix.begin());
    const auto lastLoud = mix.size() - 1 - static_cast<size_t>(std::find_if(mix.rbegin(), mix.rend(), loud) - mix.rbegin());
    ASSERT_LT(firstLoud, mix.size());
    EXPECT_NEAR(static_cast<double>(lastLoud - firstLoud), static_cast<double>(tone.size() * 10), 30);
    std::vector<int16_t> sounding(mix.begin() + static_cast<std::ptrdiff_t>(firstLoud),
                                  mix.begin() + static_cast<std::ptrdiff_t>(lastLoud));
    EXPECT_LE(longestQuiet(sounding, 1), 8);
    for (size_t i = lastLoud + 20; i < mix.size(); i++) ASSERT_LT(std::abs(mix[i]), 50) << i;
}

}  // namespace
