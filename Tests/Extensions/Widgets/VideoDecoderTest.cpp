// The platform's video decoder on a clip written here: what it says of the media, the picture of
// given times, seeking, the sound's tone, and the media it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "Extensions/Device/LoopbackServer.h"
#include "Extensions/Widgets/VideoFixture.h"
#include "Player/PlayerSupport.h"
#include "VideoDecoder.h"

namespace videotest {
namespace {

// Each test writes the fixture's clip into a temporary folder through this struct, opens a decoder
// on its path or on a loopback address, and waits for the opening before it asks for anything
// else. Pictures and sound are then taken by clip time in seconds, while the waits are in
// milliseconds. The tests cover playing forward, seeking, refused media and a server that goes
// silent. `tmp` must stay declared before `path`, whose initialiser uses it. The constructor can
// only use EXPECT, so a failed write is reported but the test runs on.
struct DecodedClip {
    TempFolder tmp;
    std::string path = tmp.file("clip.mkv");
    explicit DecodedClip(const gvdwriter::VideoClip& clip = testClip()) {
        std::string error;
        EXPECT_TRUE(clip.write(path, &error)) << error;
    }
};

TEST(VideoDecoder, TellsTheMediaAndGivesThePictureOfEachTime) {
    DecodedClip clip;
    auto d = platform::VideoDecoder::open(clip.path, {});
    ASSERT_EQ(d->waitOpened(5000), platform::VideoDecoder::State::Decoding) << d->failure();
    const platform::VideoDecoder::Info info = d->info();
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    EXPECT_NEAR(info.duration, 2.0, 0.05);
    EXPECT_TRUE(info.hasSound);
    EXPECT_EQ(info.rate, 22050);
    EXPECT_EQ(info.channels, 1);

    platform::VideoFrame f;
    ASSERT_TRUE(d->takeFrame(0.0, f, 5000));
    EXPECT_DOUBLE_EQ(f.time, 0.0);
    EXPECT_EQ(f.rgba.size(), 64u * 48u * 4u);
    EXPECT_TRUE(nearColour(middleColour(f), RED)) << std::hex << middleColour(f);
    // The sound is taken as the pictures go, or the decoder would wait for room.
    std::vector<int16_t> heard;
    // The steps are one picture long, 0.04 s, so the last `t` is about 1.48 and sound is asked for
    // up to about 1.78 s. The result of `takeFrame` is not checked here; the checks after the loop
    // look at the last picture left in `f`.
    for (double t = 0.04; t < 1.5; t += 0.04) {
        for (auto& s : d->takeSound(t + 0.3)) heard.insert(heard.end(), s.samples.begin(), s.samples.end());
        d->takeFrame(t, f, 5000);
    }
    EXPECT_NEAR(f.time, 1.48, 0.001) << "the last picture that begins at the time or before it";
    EXPECT_TRUE(nearColour(middleColour(f), BLUE)) << std::hex << middleColour(f);
    // `toneOf` counts upward zero crossings over the joined samples, so the pieces must be
    // appended in order. It expects mono, which the channel check above has established.
    EXPECT_NEAR(toneOf(heard, 22050), 1000, 10);
    EXPECT_GT(heard.size(), 22050u);

    // A picture not yet due is not taken.
    EXPECT_FALSE(d->takeFrame(1.0, f, 0));
}

TEST(VideoDecoder, ASeekGivesThePictureShownAtTheTargetAndTheSoundFromIt) {
    DecodedClip clip;
    auto d = platform::VideoDecoder::open(clip.path, {});
    ASSERT_EQ(d->waitOpened(5000), platform::VideoDecoder::State::Decoding);
    platform::VideoFrame f;
    // One decoder serves all three targets, so the seeks go forward, back, then forward to the
    // start of the last picture. With pictures every 0.04 s, 1.23 should give the one at 1.20,
    // which lies above the lower bound of 1.19.
    for (double target : {1.23, 0.5, 1.96}) {
        d->seek(target);
        ASSERT_TRUE(d->takeFrame(target, f, 5000)) << target;
        EXPECT_LE(f.time, target);
        EXPECT_GT(f.time, target - 0.04) << "a picture between key pictures is decoded up to";
        EXPECT_TRUE(nearColour(middleColour(f), target < 1 ? RED : BLUE)) << target;
        std::vector<platform::VideoSamples> sound = d->takeSound(target + 0.2);
        // This has to be an ASSERT, as `front()` on an empty vector is undefined.
        ASSERT_FALSE(sound.empty()) << target;
        // Nothing before the target; after it, at most the piece stored before the key picture.
        EXPECT_GE(sound.front().time, target - 1.0 / 22050) << target;
        // 1024 samples at 22050 Hz last about 0.046 s, so for the target 0.5 the first piece must
        // begin before about 0.546.
        EXPECT_LT(sound.front().time, target + 1024.0 / 22050) << target;
    }
    // Past the end: the last picture, then the end.
    d->seek(5.0);
    EXPECT_TRUE(d->takeFrame(5.0, f, 5000));
    EXPECT_NEAR(f.time, 1.96, 0.001);
    EXPECT_EQ(d->state(), platform::VideoDecoder::State::Ended);
}

TEST(VideoDecoder, RefusesWhatItCannotShow) {
    DecodedClip clip;
    TempFolder tmp;
    const std::string noise = tmp.write("noise.mkv", std::vector<uint8_t>(3000, 0x5A));
    const std::string cut = tmp.file("cut.mkv");
    {
        // The block closes the input, and the unnamed output stream is closed at the end of its
        // statement, so the 200 bytes are on disk before a decoder opens the file.
        std::ifstream in(clip.path, std::ios::binary);
        std::vector<char> head(200);
        in.read(head.data(), 200);
        std::ofstream(cut, std::ios::binary).write(head.data(), 200);
    }
    platform::VideoDecoder::Options small;
    // Both sides of the 64 x 48 picture exceed this limit.
    small.maxSize = 32;
    platform::VideoDecoder::Options web;
    web.protocols = "http,tcp";
    struct Case {
        const char* what;
        std::string name;
        platform::VideoDecoder::Options options;
    } cases[] = {
        {"a missing file", tmp.file("missing.mkv"), {}},
        {"bytes that are no video", noise, {}},
        {"a file cut after its header", cut, {}},
        {"a picture wider than the largest texture", clip.path, small},
        {"a file where only addresses may be opened", clip.path, web},
    };
    for (const Case& c : cases) {
        auto d = platform::VideoDecoder::open(c.name, c.options);
        // Made anew for each case, so that an empty `rgba` at the end shows that this case gave no
        // picture.
        platform::VideoFrame f;
        // A cut file may open: it then ends without a picture or fails while decoding.
        platform::VideoDecoder::State s = d->waitOpened(5000);
        if (s == platform::VideoDecoder::State::Decoding) {
            // A time of 10 s lies far past the 2 s clip, so any picture decoded would be due. The
            // state is read again afterwards, since it may have changed during the wait.
            EXPECT_FALSE(d->takeFrame(10.0, f, 5000)) << c.what;
            s = d->state();
        }
        EXPECT_TRUE(s == platform::VideoDecoder::State::Failed || s == platform::VideoDecoder::State::Ended) << c.what;
        EXPECT_TRUE(f.rgba.empty()) << c.what;
    }
}

TEST(VideoDecoder, PlaysAnAddressAndFailsWhenItsDataStops) {
    DecodedClip clip;
    std::string bytes;
    {
        std::ifstream in(clip.path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The handler holds `bytes` by reference, so `bytes` must be declared before the server and
    // outlive it.
    LoopbackServer server([&](const LoopbackRequest& r) { return r.path == "/clip.mkv" ? httpReply(200, bytes) : ""; });
    platform::VideoDecoder::Options web;
    web.protocols = "http,tcp";
    // Far shorter than the 5 s waits below, so the silent address reaches Failed through this
    // limit before `waitOpened` gives up.
    web.stallSeconds = 0.3;
    auto d = platform::VideoDecoder::open(server.url("/clip.mkv"), web);
    ASSERT_EQ(d->waitOpened(5000), platform::VideoDecoder::State::Decoding) << d->failure();
    platform::VideoFrame f;
    EXPECT_TRUE(d->takeFrame(0.5, f, 5000));
    EXPECT_TRUE(nearColour(middleColour(f), RED));
    // An address that answers nothing: the stall limit fails it.
    auto silent = platform::VideoDecoder::open(server.url("/silent.mkv"), web);
    EXPECT_EQ(silent->waitOpened(5000), platform::VideoDecoder::State::Failed);
    EXPECT_EQ(silent->failure(), "no data");
}

}  // namespace
}  // namespace videotest
