/*
 * Generates signals, encodes them as sound files held in byte vectors and checks what the engine's
 * decoder makes of them. The samples that went into an encoder serve as the reference, so a
 * lossless format has to give them back exactly and a lossy one has to stay within a tolerance.
 * Whole-file decoding through decodeSound is compared with block reads through SoundReader, which
 * ought to yield the same samples. Damaged or unsupported input has to be refused with nothing
 * decoded, or decoded only as far as its data goes.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "SoundDecoder.h"
#include "SoundWriter.h"

namespace {

// The largest difference between the decoded samples and the ones written.
int worstError(const platform::DecodedSound& d, const std::vector<int16_t>& expected) {
    int worst = 0;
    // Only the stretch both hold is compared, so a wrong length goes unnoticed here and an empty
    // sound gives 0. Callers check the frame count separately.
    size_t n = std::min(expected.size(), static_cast<size_t>(d.frames() * d.channels()));
    for (size_t i = 0; i < n; i++) worst = std::max(worst, std::abs(d.samples()[i] - expected[i]));
    return worst;
}

TEST(SoundDecoder, DecodesEachFormatToInterleaved16BitAtItsOwnRate) {
    struct Case {
        const char* name;
        int channels, rate;
        // A plain function pointer, which a lambda without captures converts to. Default arguments
        // are not part of such a type, so soundfile::wav with its extra bit depth needs the
        // wrappers below, while flac and ogg fit as they are.
        std::vector<uint8_t> (*make)(const std::vector<int16_t>&, int, int);
        int tolerance;         // largest sample error
        bool exactFrameCount;  // lossy codecs may pad their last block
    };
    auto wav8 = [](const std::vector<int16_t>& s, int c, int r) { return soundfile::wav(s, c, r, 8); };
    auto wav16 = [](const std::vector<int16_t>& s, int c, int r) { return soundfile::wav(s, c, r, 16); };
    auto aiff = [](const std::vector<int16_t>& s, int c, int r) {
        return soundfile::encoded(s, c, r, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    };
    // One step of an 8-bit sample spans 256 steps of a 16-bit one, hence that tolerance. The
    // lossless 16-bit formats are allowed no error.
    const Case cases[] = {
        {"8-bit WAV mono", 1, 11025, wav8, 256, true},
        {"8-bit WAV stereo", 2, 22050, wav8, 256, true},
        {"16-bit WAV mono", 1, 44100, wav16, 0, true},
        {"16-bit WAV stereo", 2, 48000, wav16, 0, true},
        {"AIFF stereo", 2, 22050, aiff, 0, true},
        {"FLAC mono", 1, 32000, soundfile::flac, 0, true},
        {"FLAC stereo", 2, 44100, soundfile::flac, 0, true},
        {"Ogg Vorbis mono", 1, 44100, soundfile::ogg, 3000, false},
        {"Ogg Vorbis stereo", 2, 22050, soundfile::ogg, 3000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> samples = soundfile::tone(440, 0.25, c.rate, c.channels);
        std::vector<uint8_t> file = c.make(samples, c.channels, c.rate);
        // A failed ASSERT leaves the whole test, not just this case, so the cases after it do not
        // run.
        ASSERT_FALSE(file.empty());
        platform::DecodedSound d;
        ASSERT_TRUE(platform::decodeSound(file.data(), file.size(), d));
        EXPECT_EQ(d.channels(), c.channels);
        EXPECT_EQ(d.rate(), c.rate);
        int64_t frames = static_cast<int64_t>(samples.size()) / c.channels;
        // A padded format may be off by 5 percent: for 10000 frames written, 9500 to 10500 pass.
        if (c.exactFrameCount)
            EXPECT_EQ(d.frames(), frames);
        else
            EXPECT_NEAR(static_cast<double>(d.frames()), static_cast<double>(frames), frames * 0.05);
        EXPECT_EQ(d.byteSize(), static_cast<size_t>(d.frames() * c.channels * 2));
        EXPECT_LE(worstError(d, samples), c.tolerance);
    }
}

TEST(SoundDecoder, RefusesWhatItCannotPlayAndStaysInsideDamagedFiles) {
    const int rate = 8000;
    std::vector<int16_t> stereo = soundfile::tone(300, 0.5, rate, 2);
    std::vector<uint8_t> good = soundfile::wav(stereo, 2, rate);

    std::vector<uint8_t> sixChannels = soundfile::wav(soundfile::tone(300, 0.1, rate, 6), 6, rate);
    // Half of the whole file, header included, so slightly less than half of the frames remain.
    // With 4000 stereo frames the file has 16044 bytes; half is 8022, and less the 44 of the
    // header that leaves 7978 bytes, or 1994 frames, under the limit of 2000.
    std::vector<uint8_t> cutShort(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> lyingSize = good;  // the data chunk claims far more than the file holds
    const uint32_t claimed = 0x7FFFFF00;
    // The offsets here and below rely on the plain 44-byte WAV header: sample rate at byte 24,
    // data size at byte 40, samples from byte 44. The value is copied in host byte order, which
    // matches the file on a little-endian machine.
    std::memcpy(lyingSize.data() + 40, &claimed, 4);
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 44);
    std::vector<uint8_t> zeroRate = good;
    std::memset(zeroRate.data() + 24, 0, 4);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool decodes;
        int64_t maxFrames;
    };
    const int64_t fullFrames = static_cast<int64_t>(stereo.size() / 2);
    const Case cases[] = {
        {"six channels", sixChannels, false, 0},
        {"bytes no decoder reads", soundfile::noise(4096), false, 0},
        {"empty", {}, false, 0},
        {"header alone", headerOnly, false, 0},
        {"a rate of 0", zeroRate, false, 0},
        {"cut short", cutShort, true, fullFrames / 2},
        {"a data size beyond the file", lyingSize, true, fullFrames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DecodedSound d;
        // For the empty case data() may be null, with a size of 0.
        bool ok = platform::decodeSound(c.bytes.data(), c.bytes.size(), d);
        EXPECT_EQ(ok, c.decodes);
        if (!ok) {
            EXPECT_EQ(d.samples(), nullptr);
            continue;
        }
        // Needed beside the comparison below, since worstError also returns 0 when there is
        // nothing to compare.
        EXPECT_GT(d.frames(), 0);
        EXPECT_LE(d.frames(), c.maxFrames);
        // What survives of a damaged file must still be the opening samples of the original,
        // unaltered.
        EXPECT_EQ(worstError(d, stereo), 0);
    }
}

// Compressed files can decode to many times their bytes: the first block is only a guess and grows
// until the whole sound is in.
TEST(SoundDecoder, DecodesFilesThatHoldManyTimesTheirBytesWhole) {
    struct Case {
        const char* name;
        int channels;
        std::vector<int16_t> samples;
        std::vector<uint8_t> file;
        int tolerance;  // largest sample error (IMA ADPCM starts from its smallest step)
        bool exactFrameCount;
    };
    const int rate = 44100;
    // An amplitude of 0 gives pure silence, which FLAC packs into very few bytes, so the decoded
    // size exceeds the file size by far more than for the tone.
    std::vector<int16_t> silence = soundfile::tone(440, 3.0, rate, 2, 0.0);
    std::vector<int16_t> tone = soundfile::tone(440, 3.0, rate, 2);
    std::vector<int16_t> monoTone = soundfile::tone(330, 2.0, 22050, 1);
    std::vector<Case> cases;
    cases.push_back({"FLAC silence", 2, silence, soundfile::flac(silence, 2, rate), 0, true});
    cases.push_back({"FLAC tone", 2, tone, soundfile::flac(tone, 2, rate), 0, true});
    cases.push_back({"Ogg Vorbis tone", 2, tone, soundfile::ogg(tone, 2, rate), 3000, false});
    // IMA ADPCM stores 4 bits per sample in blocks of fixed size, so the last block can add frames
    // beyond those written.
    cases.push_back({"IMA ADPCM WAV", 1, monoTone,
                     soundfile::encoded(monoTone, 1, 22050, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM), 8192, false});
    cases.push_back({"16-bit WAV", 2, tone, soundfile::wav(tone, 2, rate), 0, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        const int channels = c.channels;
        platform::DecodedSound d;
        ASSERT_TRUE(platform::decodeSound(c.file.data(), c.file.size(), d));
        ASSERT_EQ(d.channels(), channels);
        int64_t frames = static_cast<int64_t>(c.samples.size()) / channels;
        if (c.exactFrameCount)
            EXPECT_EQ(d.frames(), frames);
        else
            EXPECT_NEAR(static_cast<double>(d.frames()), static_cast<double>(frames), frames * 0.05);
        EXPECT_LE(worstError(d, c.samples), c.tolerance);
        // Sample for sample what one read into a block large enough for all gives, to the last one.
        auto reader = platform::SoundReader::open(c.file.data(), c.file.size());
        ASSERT_NE(reader, nullptr);
        // Twice the written length leaves room for padding frames. A buffer of the exact size
        // would cap the read and hide a difference from d.frames().
        std::vector<int16_t> whole(c.samples.size() * 2);
        // read() counts in frames, so the buffer's sample count is divided by the channels.
        int64_t read = reader->read(whole.data(), static_cast<int64_t>(whole.size()) / channels);
        ASSERT_EQ(read, d.frames());
        EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + read * channels, d.samples()));
    }
}

// The sound is mono, so frames and samples count the same, and FLAC is lossless, so blocks can be
// compared directly with the generated signal.
TEST(SoundReader, ReadsOnFromASeekAndEndsAtTheEnd) {
    const int rate = 8000;
    std::vector<int16_t> mono = soundfile::tone(250, 0.5, rate, 1);
    std::vector<uint8_t> file = soundfile::flac(mono, 1, rate);
    auto reader = platform::SoundReader::open(file.data(), file.size());
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->seek(1000));
    std::vector<int16_t> block(500);
    ASSERT_EQ(reader->read(block.data(), 500), 500);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), mono.begin() + 1000));
    ASSERT_TRUE(reader->seek(static_cast<int64_t>(mono.size()) - 10));
    // Ten frames remain after the seek, so a request for 500 returns 10, and the next one returns
    // 0 to mark the end.
    EXPECT_EQ(reader->read(block.data(), 500), 10);
    EXPECT_EQ(reader->read(block.data(), 500), 0);
    EXPECT_FALSE(reader->seek(static_cast<int64_t>(mono.size()) + 100));
}

}  // namespace
