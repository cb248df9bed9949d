// Sounds in the codings editors, recorders and converters write by default, each decoded by the
// engine and compared with the 16-bit twin of the same signal.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SoundDecoder.h"
#include "SoundWriter.h"

namespace {

struct Likeness {
    int peak = 0;
    double correlation = 0;
};

// The peak of the decoded sound and its correlation with the twin, over the frames both hold.
Likeness compare(const platform::DecodedSound& d, const std::vector<int16_t>& twin) {
    Likeness out;
    size_t n = std::min(twin.size(), static_cast<size_t>(d.frames() * d.channels()));
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i < n; i++) {
        double x = d.samples()[i], y = twin[i];
        out.peak = std::max(out.peak, std::abs(static_cast<int>(d.samples()[i])));
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    out.correlation = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
    return out;
}

int peakOf(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

void le16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void le32(std::vector<uint8_t>& out, uint32_t v) {
    le16(out, v & 0xFFFF);
    le16(out, v >> 16);
}

// A float WAV written by hand: format 3, or WAVE_FORMAT_EXTENSIBLE with the float sub-format.
std::vector<uint8_t> floatWav(const std::vector<float>& samples, int channels, int rate, bool extensible) {
    const auto dataSize = static_cast<uint32_t>(samples.size() * 4);
    const uint32_t fmtSize = extensible ? 40 : 16;
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    le32(out, 4 + 8 + fmtSize + 8 + dataSize);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    le32(out, fmtSize);
    le16(out, extensible ? 0xFFFE : 3);
    le16(out, static_cast<uint32_t>(channels));
    le32(out, static_cast<uint32_t>(rate));
    le32(out, static_cast<uint32_t>(rate * channels * 4));
    le16(out, static_cast<uint32_t>(channels * 4));
    le16(out, 32);
    if (extensible) {
        le16(out, 22);
        le16(out, 32);                         // valid bits
        le32(out, channels == 1 ? 0x4 : 0x3);  // centre, or front left and right
        // KSDATAFORMAT_SUBTYPE_IEEE_FLOAT
        const uint8_t guid[16] = {0x03, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        out.insert(out.end(), guid, guid + 16);
    }
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    le32(out, dataSize);
    for (float f : samples) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        le32(out, bits);
    }
    return out;
}

std::vector<float> asFloats(const std::vector<int16_t>& s) {
    std::vector<float> out(s.size());
    for (size_t i = 0; i < s.size(); i++) out[i] = static_cast<float>(s[i]) / 32767.0f;
    return out;
}

// A float file as an editor exports it, through libsndfile's float writer (full scale 1.0).
std::vector<uint8_t> floatFile(const std::vector<float>& samples, int channels, int rate, int format) {
    const auto path = std::filesystem::temp_directory_path() / ("gvd-float-" + std::to_string(::getpid()));
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return {};
    sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    sf_count_t written = sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return written == frames ? out : std::vector<uint8_t>();
}

TEST(SoundCodings, FloatSoundsPlayAtTheLevelOfTheir16BitTwin) {
    struct Case {
        const char* name;
        int channels, rate;
        int format;        // written through libsndfile; 0 for the hand-written headers
        bool extensible;   // of the hand-written ones
    };
    const Case cases[] = {
        {"32-bit float WAV, written by hand", 2, 44100, 0, false},
        {"32-bit float WAVE_FORMAT_EXTENSIBLE, written by hand", 1, 48000, 0, true},
        {"32-bit float WAV", 1, 22050, SF_FORMAT_WAV | SF_FORMAT_FLOAT, false},
        {"64-bit float WAV", 2, 44100, SF_FORMAT_WAV | SF_FORMAT_DOUBLE, false},
        {"32-bit float WAVEX", 2, 48000, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, false},
        {"AIFF-C fl32", 2, 44100, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, false},
        {"AIFF-C fl64", 1, 32000, SF_FORMAT_AIFF | SF_FORMAT_DOUBLE, false},
        {"float CAF", 2, 44100, SF_FORMAT_CAF | SF_FORMAT_FLOAT, false},
        {"double CAF", 1, 8000, SF_FORMAT_CAF | SF_FORMAT_DOUBLE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Half scale, the level at which a 16-bit read of the floats gave silence.
        std::vector<int16_t> twin = soundfile::tone(440, 0.3, c.rate, c.channels, 0.5);
        std::vector<uint8_t> file = c.format == 0 ? floatWav(asFloats(twin), c.channels, c.rate, c.extensible)
                                                  : floatFile(asFloats(twin), c.channels, c.rate, c.format);
        ASSERT_FALSE(file.empty());
        platform::DecodedSound d;
        std::string why;
        ASSERT_TRUE(platform::decodeSound(file.data(), file.size(), d, &why)) << why;
        EXPECT_EQ(d.channels(), c.channels);
        EXPECT_EQ(d.rate(), c.rate);
        EXPECT_EQ(d.frames(), static_cast<int64_t>(twin.size()) / c.channels);
        Likeness l = compare(d, twin);
        EXPECT_NEAR(l.peak, peakOf(twin), 2);
        EXPECT_GT(l.correlation, 0.9999);
        // Sample for sample, each float x 32767.
        int worst = 0;
        for (size_t i = 0; i < twin.size(); i++) worst = std::max(worst, std::abs(d.samples()[i] - twin[i]));
        EXPECT_EQ(worst, 0);

        // The streaming reader gives the same samples, from a seek on too.
        auto reader = platform::SoundReader::open(file.data(), file.size());
        ASSERT_NE(reader, nullptr);
        ASSERT_TRUE(reader->seek(1000));
        std::vector<int16_t> block(static_cast<size_t>(300 * c.channels));
        ASSERT_EQ(reader->read(block.data(), 300), 300);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), d.samples() + 1000 * c.channels));
    }
}

TEST(SoundCodings, FloatSamplesBeyondFullScaleAreClipped) {
    const std::vector<float> samples = {0.0f, 1.0f, -1.0f, 1.5f, -1.5f, 0.25f, -0.25f, 1e30f, -1e30f, NAN};
    const int16_t expected[] = {0, 32767, -32767, 32767, -32768, 8192, -8192, 32767, -32768, 0};
    for (bool extensible : {false, true}) {
        SCOPED_TRACE(extensible ? "extensible" : "format 3");
        std::vector<uint8_t> file = floatWav(samples, 1, 8000, extensible);
        platform::DecodedSound d;
        ASSERT_TRUE(platform::decodeSound(file.data(), file.size(), d));
        ASSERT_EQ(d.frames(), static_cast<int64_t>(samples.size()));
        for (size_t i = 0; i < samples.size(); i++) EXPECT_EQ(d.samples()[i], expected[i]) << "sample " << i;
    }
}

bool haveFFmpeg() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of the test's own, removed with it.
struct Scratch {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("gvd-sounds-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
    Scratch() { std::filesystem::create_directories(dir); }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// ffmpeg's own decode of the file, as interleaved 16-bit samples.
std::vector<int16_t> ffmpegDecode(const Scratch& scratch, const std::string& file) {
    const std::string raw = scratch / "decoded.raw";
    if (!run("ffmpeg -nostdin -y -i '" + file + "' -f s16le -c:a pcm_s16le '" + raw + "'")) return {};
    std::vector<uint8_t> bytes = fileBytes(raw);
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

TEST(SoundCodings, AacAndAlacAsFFmpegWritesThemPlayAsFFmpegDecodesThem) {
    if (!haveFFmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        const char* name;
        const char* file;
        const char* options;
        int channels;
        bool lossless;
    };
    const Case cases[] = {
        {"AAC in .m4a, stereo", "aac.m4a", "-c:a aac -b:a 192k", 2, false},
        {"AAC in .m4a, mono", "aac-mono.m4a", "-c:a aac -b:a 128k", 1, false},
        {"AAC in .mp4", "aac.mp4", "-c:a aac", 2, false},
        {"AAC in ADTS (.aac)", "adts.aac", "-c:a aac", 2, false},
        {"ALAC in .m4a", "alac.m4a", "-c:a alac", 2, true},
        {"ALAC in .caf", "alac.caf", "-c:a alac", 1, true},
    };
    Scratch scratch;
    const int rate = 44100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> twin = soundfile::tone(440, 1.0, rate, c.channels, 0.5);
        const std::string wav = scratch / "twin.wav";
        std::vector<uint8_t> wavBytes = soundfile::wav(twin, c.channels, rate);
        std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(wavBytes.data()),
                                                    static_cast<std::streamsize>(wavBytes.size()));
        const std::string encoded = scratch / c.file;
        ASSERT_TRUE(run("ffmpeg -nostdin -y -i '" + wav + "' " + c.options + " '" + encoded + "'"));
        std::vector<uint8_t> file = fileBytes(encoded);
        ASSERT_FALSE(file.empty());

        platform::DecodedSound d;
        std::string why;
        ASSERT_TRUE(platform::decodeSound(file.data(), file.size(), d, &why)) << why;
        EXPECT_EQ(d.channels(), c.channels);
        EXPECT_EQ(d.rate(), rate);
        // Sample for sample what ffmpeg itself decodes of the file.
        std::vector<int16_t> reference = ffmpegDecode(scratch, encoded);
        ASSERT_FALSE(reference.empty());
        EXPECT_EQ(d.frames() * d.channels(), static_cast<int64_t>(reference.size()));
        EXPECT_TRUE(std::equal(reference.begin(), reference.begin() + std::min<int64_t>(
                                                                         static_cast<int64_t>(reference.size()),
                                                                         d.frames() * d.channels()),
                               d.samples()));
        // And the twin's level. Lossless is the twin itself; the .m4a and .mp4 files take the encoder's
        // delay off, as a desktop player does.
        if (c.lossless) {
            ASSERT_EQ(d.frames() * c.channels, static_cast<int64_t>(twin.size()));
            EXPECT_TRUE(std::equal(twin.begin(), twin.end(), d.samples()));
        } else {
            Likeness l = compare(d, twin);
            // (ffmpeg's own AAC encoder makes a mono tone louder than it was; its decode is the measure.)
            EXPECT_GT(l.peak, peakOf(twin) * 9 / 10);
            EXPECT_LT(l.peak, peakOf(twin) * 8 / 5);
            if (std::string(c.file) != "adts.aac") {
                EXPECT_GT(l.correlation, 0.99);
            }
        }

        // The streaming reader reads the same from a seek on, and again after going back to the start.
        auto reader = platform::SoundReader::open(file.data(), file.size());
        ASSERT_NE(reader, nullptr);
        std::vector<int16_t> block(static_cast<size_t>(500 * c.channels));
        ASSERT_TRUE(reader->seek(20000));
        ASSERT_EQ(reader->read(block.data(), 500), 500);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), d.samples() + 20000 * c.channels));
        ASSERT_TRUE(reader->seek(0));
        ASSERT_EQ(reader->read(block.data(), 500), 500);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), d.samples()));
        EXPECT_FALSE(reader->seek(d.frames() + 10));
    }
}

TEST(SoundCodings, WhatCannotPlaySaysWhy) {
    Scratch scratch;
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* says;
    };
    std::vector<Case> cases;
    cases.push_back({"six channels", soundfile::wav(soundfile::tone(300, 0.1, 8000, 6), 6, 8000), "6 channels"});
    cases.push_back({"no sound file", soundfile::noise(4096), "not a sound file"});
    if (haveFFmpeg()) {
        const std::string wav = scratch / "six.wav", m4a = scratch / "six.m4a";
        std::vector<uint8_t> six = soundfile::wav(soundfile::tone(300, 0.5, 48000, 6), 6, 48000);
        std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(six.data()),
                                                    static_cast<std::streamsize>(six.size()));
        ASSERT_TRUE(run("ffmpeg -nostdin -y -i '" + wav + "' -c:a aac '" + m4a + "'"));
        cases.push_back({"six-channel AAC", fileBytes(m4a), "6 channels"});
        std::vector<uint8_t> cut = fileBytes(m4a);
        cut.resize(cut.size() / 3);
        cases.push_back({"an .m4a cut short", cut, ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DecodedSound d;
        std::string why;
        bool ok = platform::decodeSound(c.file.data(), c.file.size(), d, &why);
        if (std::string(c.says).empty()) {
            // Either what decodes of it, or a reason.
            EXPECT_TRUE(ok || !why.empty());
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
}

// A 27-minute track with the OpenAL flag decodes past the cap: its header says so, and it is refused
// before any of it is decoded. The header of a short FLAC file is made to count that many frames, so
// that a decode would find out only at the end of its few frames.
TEST(SoundCodings, ASoundPastTheCapIsKnownFromItsHeader) {
    std::vector<int16_t> tone = soundfile::tone(440, 0.5, 44100, 2);
    std::vector<uint8_t> file = soundfile::flac(tone, 2, 44100);
    ASSERT_GT(file.size(), 26u);
    ASSERT_EQ(std::memcmp(file.data(), "fLaC", 4), 0);
    const uint64_t frames = uint64_t{27} * 60 * 44100;  // 27 minutes: 285 MB of 16-bit stereo
    // STREAMINFO's 36-bit sample count, from the low four bits of its byte 13.
    file[21] = static_cast<uint8_t>((file[21] & 0xF0) | ((frames >> 32) & 0x0F));
    for (int k = 0; k < 4; k++) file[22 + k] = static_cast<uint8_t>(frames >> (24 - 8 * k));
    auto reader = platform::SoundReader::open(file.data(), file.size());
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->tooLarge());
    platform::DecodedSound d;
    std::string why;
    EXPECT_FALSE(platform::decodeSound(file.data(), file.size(), d, &why));
    EXPECT_NE(why.find("256 MiB"), std::string::npos) << why;
    EXPECT_EQ(d.samples(), nullptr);
    // A sound under the cap is not refused by its count.
    std::vector<uint8_t> plain = soundfile::flac(tone, 2, 44100);
    auto small = platform::SoundReader::open(plain.data(), plain.size());
    ASSERT_NE(small, nullptr);
    EXPECT_FALSE(small->tooLarge());
}

// A sound whose length its header does not count is guessed from the bit rate where it starts: a
// VBR MP3 without a frame-count tag, or an ADTS AAC stream, that opens with silence is guessed many
// times longer than it is. Each, guessed past the cap, still plays whole.
TEST(SoundCodings, ASoundWhoseLengthIsGuessedPastTheCapStillPlays) {
    if (!haveFFmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        const char* name;
        const char* file;
        int silence, noise;  // seconds
        const char* options;
    };
    const Case cases[] = {
        {"VBR MP3 without a tag", "vbr.mp3", 2, 238, "-c:a libmp3lame -abr 1 -b:a 320k -write_xing 0"},
        {"ADTS AAC", "stream.aac", 10, 50, "-c:a aac -b:a 256k"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        const std::string file = scratch / c.file;
        if (!run("ffmpeg -nostdin -y -f lavfi -i anullsrc=r=44100:cl=stereo:d=" + std::to_string(c.silence) +
                 " -f lavfi -i anoisesrc=r=44100:a=1:d=" + std::to_string(c.noise) +
                 " -filter_complex '[1]aformat=channel_layouts=stereo[n];[0][n]concat=n=2:v=0:a=1' " + c.options +
                 " '" + file + "'")) {
            ADD_FAILURE() << "ffmpeg cannot encode " << c.name;
            continue;
        }
        std::vector<uint8_t> bytes = fileBytes(file);
        // The case itself: the guess is past the cap, libsndfile's where it reads the file, else FFmpeg's.
        double guessed = 0;
        SF_INFO info{};
        if (SNDFILE* read = sf_open(file.c_str(), SFM_READ, &info)) {
            guessed = static_cast<double>(info.frames) / 44100;
            sf_close(read);
        } else {
            const std::string guess = scratch / "guess.txt";
            const std::string probe =
                "ffprobe -v quiet -show_entries format=duration -of csv=p=0 '" + file + "' > '" + guess + "'";
            ASSERT_EQ(std::system(probe.c_str()), 0);
            std::ifstream(guess) >> guessed;
        }
        ASSERT_GT(guessed * 44100 * 4, static_cast<double>(platform::SoundReader::MAX_DECODED_BYTES));
        auto reader = platform::SoundReader::open(bytes.data(), bytes.size());
        ASSERT_NE(reader, nullptr);
        EXPECT_FALSE(reader->tooLarge());
        platform::DecodedSound d;
        std::string why;
        ASSERT_TRUE(platform::decodeSound(bytes.data(), bytes.size(), d, &why)) << why;
        EXPECT_NEAR(static_cast<double>(d.frames()), (c.silence + c.noise) * 44100.0, 44100.0);
    }
}

}  // namespace
