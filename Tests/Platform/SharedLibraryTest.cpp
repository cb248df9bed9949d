// Libraries opened on first use: a missing one is told, not fatal; the video decoder and the web
// service without their libraries fail as with media or an address they cannot reach, with a line
// that says why, and work again once the library is there.
#include <gtest/gtest.h>

#include "Extensions/Widgets/VideoFixture.h"
#include "Player/PlayerSupport.h"
#include "NetworkService.h"
#include "SharedLibrary.h"
#include "Support/LogCapture.h"
#include "VideoDecoder.h"

namespace {

TEST(SharedLibrary, OpensByNameAndTellsWhatIsMissing) {
    platform::SharedLibrary present("libz.so.1");
    const char* (*version)() = nullptr;
    EXPECT_TRUE(present.bind(version, "zlibVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::string(version()), "");
    void (*none)() = nullptr;
    EXPECT_FALSE(present.bind(none, "noSuchFunctionHere"));
    EXPECT_NE(present.error().find("noSuchFunctionHere"), std::string::npos);

    platform::SharedLibrary missing("libgvd-not-installed.so.1");
    EXPECT_FALSE(missing.open());
    EXPECT_FALSE(missing.bind(version, "zlibVersion"));
    EXPECT_EQ(version, nullptr);
    EXPECT_NE(missing.error().find("libgvd-not-installed.so.1"), std::string::npos);
}

// Hides a library for the life of the object.
struct Hidden {
    explicit Hidden(std::string f) : file(std::move(f)) { platform::SharedLibrary::setHidden(file, true); }
    ~Hidden() { platform::SharedLibrary::setHidden(file, false); }
    std::string file;
};

TEST(SharedLibrary, WithoutItsLibrariesAVideoFailsAndSaysWhy) {
    TempFolder tmp;
    const std::string path = tmp.file("clip.mkv");
    std::string error;
    ASSERT_TRUE(videotest::testClip().write(path, &error)) << error;
    {
        Hidden hidden("libavformat.so");
        LogCapture log;
        auto d = platform::VideoDecoder::open(path, {});
        EXPECT_EQ(d->waitOpened(1000), platform::VideoDecoder::State::Failed);
        EXPECT_EQ(d->failure(), "no decoder");
        EXPECT_TRUE(log.contains("Video cannot be played, its decoder cannot be loaded: libavformat.so."));
    }
    auto d = platform::VideoDecoder::open(path, {});
    EXPECT_EQ(d->waitOpened(5000), platform::VideoDecoder::State::Decoding) << d->failure();
}

struct NoListener : platform::WebTransferListener {
    void transferHeader(std::string_view) override {}
    bool transferData(std::string_view) override { return true; }
    void transferEnded(bool, const std::string&) override {}
};

TEST(SharedLibrary, WithoutItsLibraryAWebRequestStartsNothingAndSaysWhy) {
    platform::NetworkService service;
    NoListener listener;
    Hidden hidden("libcurl");
    LogCapture log;
    EXPECT_EQ(service.start({"http://127.0.0.1:9/", false, "", 1}, &listener), 0u);
    EXPECT_TRUE(log.contains("Web request cannot be made, the web client cannot be loaded: libcurl"));
    EXPECT_EQ(service.running(), 0u);
}

}  // namespace
