// Clips as phones and cameras write them, each compared with ffmpeg's own decode of the same file:
// turned by their display matrix, shown at their display size (the sample aspect ratio) and in
// their own colour space; and the movie player's pictures kept at their times.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <chrono>
#include <thread>

#include "Extensions/Device/LoopbackServer.h"
#include "Extensions/Widgets/VideoFixture.h"
#include "Player/PlayerSupport.h"
#include "VideoDecoder.h"
#include "Widgets/CMoviePlayer.h"

namespace {

bool haveFFmpeg() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }
bool ffmpeg(const std::string& arguments) {
    return std::system(("ffmpeg -nostdin -y -loglevel error " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// ffmpeg's first picture of the file as RGBA, with the filters given; its size from ffprobe's answer
// is not needed: the caller says what it expects and the byte count must agree.
Rgba ffmpegPicture(const TempFolder& tmp, const std::string& clip, int width, int height, const std::string& filters = "") {
    const std::string raw = tmp.file("picture.rgba");
    Rgba out;
    if (!ffmpeg("-i '" + clip + "' " + (filters.empty() ? "" : "-vf '" + filters + "' ") +
                "-sws_flags bilinear -frames:v 1 -f rawvideo -pix_fmt rgba '" + raw + "'"))
        return out;
    std::ifstream in(raw, std::ios::binary);
    out.pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (out.pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        out.width = width;
        out.height = height;
    }
    return out;
}

platform::VideoFrame enginePicture(const std::string& clip) {
    platform::VideoFrame f;
    auto d = platform::VideoDecoder::open(clip, {});
    // A short clip may be decoded whole (Ended) by the time the opening is seen.
    const platform::VideoDecoder::State s = d->waitOpened(10000);
    if (s != platform::VideoDecoder::State::Decoding && s != platform::VideoDecoder::State::Ended) return f;
    d->takeFrame(0.0, f, 10000);
    return f;
}

// The mean difference of the colour channels, 0 to 255.
double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 255;
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i++) {
        if (i % 4 == 3) continue;
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        n++;
    }
    return sum / static_cast<double>(n);
}

TEST(VideoClipShapes, APhoneClipIsTurnedAsItsDisplayMatrixSays) {
    if (!haveFFmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    TempFolder tmp;
    // An asymmetric picture, 80 x 48: each turn puts it in another place.
    const std::string upright = tmp.file("upright.mp4");
    ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=size=80x48:rate=25:duration=1 -c:v libx264 -pix_fmt yuv420p '" +
                       upright + "'"));
    const Rgba unturned = ffmpegPicture(tmp, upright, 80, 48);
    ASSERT_EQ(unturned.width, 80);
    for (int degrees : {90, 180, 270}) {
        SCOPED_TRACE(degrees);
        const std::string turned = tmp.file("turned" + std::to_string(degrees) + ".mp4");
        ASSERT_TRUE(ffmpeg("-i '" + upright + "' -c copy -metadata:s:v:0 rotate=" + std::to_string(degrees) + " '" +
                           turned + "'"));
        const bool sideways = degrees != 180;
        const int w = sideways ? 48 : 80, h = sideways ? 80 : 48;
        // ffmpeg turns the picture by the matrix itself.
        const Rgba reference = ffmpegPicture(tmp, turned, w, h);
        ASSERT_EQ(reference.width, w) << "ffmpeg's picture is not of the turned size";
        platform::VideoFrame f = enginePicture(turned);
        ASSERT_EQ(f.width, w);
        ASSERT_EQ(f.height, h);
        EXPECT_LT(meanDifference(f.rgba, reference.pixels), 4.0);
        if (degrees == 180) {
            EXPECT_GT(meanDifference(f.rgba, unturned.pixels), 20.0);
        }
        auto d = platform::VideoDecoder::open(turned, {});
        ASSERT_NE(d->waitOpened(10000), platform::VideoDecoder::State::Failed);
        EXPECT_EQ(d->info().width, w);
        EXPECT_EQ(d->info().height, h);
    }
}

TEST(VideoClipShapes, AnAnamorphicClipIsShownAtItsDisplaySize) {
    if (!haveFFmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    TempFolder tmp;
    // 96 x 72 with pixels 4:3 wide: shown 128 x 72, as 1440 x 1080 HDV is shown 1920 x 1080.
    const std::string clip = tmp.file("anamorphic.mkv");
    ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=size=96x72:rate=25:duration=1 -vf setsar=4/3 -c:v libx264 -pix_fmt yuv420p '" +
                       clip + "'"));
    const Rgba reference = ffmpegPicture(tmp, clip, 128, 72, "scale=iw*sar:ih,setsar=1");
    ASSERT_EQ(reference.width, 128);
    platform::VideoFrame f = enginePicture(clip);
    ASSERT_EQ(f.width, 128);
    ASSERT_EQ(f.height, 72);
    EXPECT_LT(meanDifference(f.rgba, reference.pixels), 4.0);
}

TEST(VideoClipShapes, HdClipsAreShownInTheirOwnColours) {
    if (!haveFFmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    TempFolder tmp;
    struct Case {
        const char* name;
        const char* matrix;  // the colour matrix written and tagged
        const char* range;   // tv or pc
    };
    const Case cases[] = {{"BT.709", "bt709", "tv"}, {"BT.601", "smpte170m", "tv"}, {"BT.709 full range", "bt709", "pc"}};
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080};
    for (const Case& c : cases) {
        for (uint32_t colour : colours) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%06X", colour);
            SCOPED_TRACE(std::string(c.name) + " #" + hex);
            const std::string clip = tmp.file("colour.mkv");
            const std::string range = std::string(c.range) == "pc" ? "jpeg" : "mpeg";
            ASSERT_TRUE(ffmpeg("-f lavfi -i color=c=0x" + std::string(hex) + ":size=64x48:rate=25:duration=0.2 -vf "
                               "scale=out_color_matrix=" + c.matrix + ":out_range=" + c.range +
                               ",format=yuv420p -color_range " + range + " -colorspace " + c.matrix +
                               " -c:v libx264 -qp 0 '" + clip + "'"));
            const Rgba reference = ffmpegPicture(tmp, clip, 64, 48);
            ASSERT_EQ(reference.width, 64);
            platform::VideoFrame f = enginePicture(clip);
            ASSERT_EQ(f.width, 64);
            // Every channel of the middle pixel within a few steps of ffmpeg's.
            const size_t middle = (24 * 64 + 32) * 4;
            for (size_t k = 0; k < 3; k++)
                EXPECT_NEAR(f.rgba[middle + k], reference.pixels[middle + k], 3) << "channel " << k;
        }
    }
}

}  // namespace

namespace videotest {
namespace {

// Updates without moving the clock more than a thousandth of a millisecond a time, until the picture
// changes; bounded, so that a picture that never comes fails the test rather than hanging it.
bool newPicture(CMoviePlayer& p, double& clock) {
    const uint64_t before = p.pictureVersion();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (p.pictureVersion() == before) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        clock += 0.001;
        p.update(clock);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(MoviePlayerTimes, ScanningBackwardShowsThePictureOfEachTime) {
    // Four colours of half a second each.
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    gvdwriter::VideoClip clip;
    clip.colours.assign(std::begin(colours), std::end(colours));
    clip.sound = false;
    TempFolder tmp;
    const std::string path = tmp.file("clip.mkv");
    std::string error;
    ASSERT_TRUE(clip.write(path, &error)) << error;

    CMoviePlayer p{CMoviePlayer::Settings{}};
    p.setContent(path, false);
    double clock = 0;
    p.update(clock);
    p.setCurrentTime(1.9);
    ASSERT_TRUE(newPicture(p, clock));
    EXPECT_TRUE(nearColour(middleColour(p.picture()), 0xFFFFFF)) << std::hex << middleColour(p.picture());
    p.beginSeekingBackward();
    // Read at three times: each tick of 20 ms scans 80 ms back.
    struct Read {
        int ticks;
        double near;  // the time the scan has reached
        uint32_t colour;
    };
    for (Read r : {Read{3, 1.66, 0xFFFFFF}, Read{6, 1.18, 0x0000FF}, Read{6, 0.70, 0x00FF00}}) {
        SCOPED_TRACE(r.near);
        // After each tick of the scan a picture comes without a further tick: the picture of the
        // time that tick reached.
        for (int t = 0; t < r.ticks; t++) {
            clock += 20;
            p.update(clock);
            ASSERT_TRUE(newPicture(p, clock)) << "tick " << t;
        }
        EXPECT_NEAR(p.currentTime(), r.near, 0.01);
        EXPECT_GE(p.picture().time, r.near - 0.05);
        EXPECT_LE(p.picture().time, r.near + 0.01);
        EXPECT_TRUE(nearColour(middleColour(p.picture()), r.colour)) << std::hex << middleColour(p.picture());
    }
}

// Clips destroyed while their decoders are still opening them, eight at once and again and again:
// the decoder goes without waiting for its thread, which ends on its own with what it opened, and
// a clip opened after them plays.
TEST(MoviePlayerTimes, ClipsDestroyedWhileOpeningLeaveTheirThreadsToEnd) {
    gvdwriter::VideoClip written;
    TempFolder tmp;
    const std::string path = tmp.file("clip.mkv");
    std::string error;
    ASSERT_TRUE(written.write(path, &error)) << error;
    // An address that answers nothing keeps its opening waiting.
    LoopbackServer server([](const LoopbackRequest&) { return std::string(); });
    platform::VideoDecoder::Options web;
    web.protocols = "http,tcp";
    for (int round = 0; round < 10; round++) {
        std::vector<std::unique_ptr<platform::VideoDecoder>> clips;
        for (int k = 0; k < 8; k++)
            clips.push_back(k % 2 == 0 ? platform::VideoDecoder::open(path, {})
                                       : platform::VideoDecoder::open(server.url("/silent.mkv"), web));
        // Some are still opening, some may be decoding already.
        clips.clear();
    }
    platform::VideoDecoder::Options pictures;
    pictures.sound = false;  // no sound to take as the pictures go
    auto d = platform::VideoDecoder::open(path, pictures);
    ASSERT_NE(d->waitOpened(10000), platform::VideoDecoder::State::Failed);
    platform::VideoFrame f;
    // The picture of a time well into the clip, the pictures before it passed over.
    EXPECT_TRUE(d->takeFrame(1.5, f, 10000));
    EXPECT_NEAR(f.time, 1.48, 0.001);
    EXPECT_TRUE(nearColour(middleColour(f), BLUE)) << std::hex << middleColour(f);
}

// A clip of sound alone (.m4a, .mp3) plays its sound with an empty picture, and keeps the time and
// the end of any clip.
TEST(MoviePlayerTimes, ASoundOnlyClipPlaysItsSoundAndEnds) {
    if (!haveFFmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    TempFolder tmp;
    for (const char* name : {"tone.m4a", "tone.mp3"}) {
        SCOPED_TRACE(name);
        const std::string path = tmp.file(name);
        ASSERT_TRUE(ffmpeg("-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=1 '" + path + "'"));
        auto d = platform::VideoDecoder::open(path, {});
        // A short sound may be decoded whole, and so have ended, before the wait returns.
        const auto opened = d->waitOpened(10000);
        ASSERT_TRUE(opened == platform::VideoDecoder::State::Decoding || opened == platform::VideoDecoder::State::Ended)
            << d->failure();
        EXPECT_TRUE(d->info().hasSound);
        EXPECT_EQ(d->info().width, 0);
        EXPECT_NEAR(d->info().duration, 1.0, 0.1);
        std::vector<int16_t> heard;
        for (int k = 0; k < 200 && d->state() != platform::VideoDecoder::State::Ended; k++) {
            for (auto& piece : d->takeSound(10.0)) heard.insert(heard.end(), piece.samples.begin(), piece.samples.end());
            platform::VideoFrame none;
            d->takeFrame(10.0, none, 50);
            EXPECT_TRUE(none.rgba.empty());
        }
        for (auto& piece : d->takeSound(10.0)) heard.insert(heard.end(), piece.samples.begin(), piece.samples.end());
        EXPECT_NEAR(toneOf(heard, 44100), 1000, 10);
        EXPECT_GT(heard.size(), 40000u);

        // In the movie player: it plays, its time moves with the clock, and it ends at its end.
        PatientPlayer patient;  // the first update waits for the opening
        CMoviePlayer p{CMoviePlayer::Settings{}};
        p.setAutoplay(true);
        p.setContent(path, false);
        double clock = 0;
        CMoviePlayer::Finish finish = p.update(clock);
        int ticks = 0;
        while (finish == CMoviePlayer::Finish::None && ticks < 200) {
            clock += 20;
            finish = p.update(clock);
            ticks++;
            if (ticks == 25) {
                EXPECT_EQ(p.state(), CMoviePlayer::PLAYING);
                EXPECT_NEAR(p.currentTime(), 0.5, 0.001);
            }
        }
        EXPECT_EQ(finish, CMoviePlayer::Finish::Ended);
        // At the duration the media tells (an MP3's counts its padding).
        EXPECT_NEAR(ticks, d->info().duration * 50, 2);
    }
}

}  // namespace
}  // namespace videotest
