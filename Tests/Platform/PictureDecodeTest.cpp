// The picture decoders against headers that claim more than their data: such a picture is refused
// from its header, before its pixels are made, while a whole picture packed as tightly as its
// compression allows still decodes, and a side above the one asked for is refused.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <new>
#include <string>

#include "JpegImage.h"
#include "PngImage.h"
#include "Platform/ClaimedSizePictures.h"
#include "Support/ChildProcess.h"

namespace {

TEST(PictureDecode, AHeaderClaimingMorePixelsThanTheDataHoldsIsRefused) {
    const std::vector<uint8_t> png = claimedsize::pngClaiming(16384, 16384);
    EXPECT_LT(png.size(), 100u) << "a few bytes claim a gigabyte of pixels";
    const std::vector<uint8_t> jpeg = claimedsize::jpegClaiming(16000, 16000);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool decodes;
        int side;
    } cases[] = {
        {"the 1 x 1 picture as it was", claimedsize::pngClaiming(1, 1), true, 1},
        {"a PNG claiming 16384 x 16384", png, false, 0},
        {"a PNG claiming 4096 x 4096", claimedsize::pngClaiming(4096, 4096), false, 0},
        {"a JPEG claiming 16000 x 16000", jpeg, false, 0},
        {"the JPEG as it was", claimedsize::jpegClaiming(16, 16), true, 16},
    };
    for (const Case& c : cases) {
        std::optional<platform::RgbaImage> picture = platform::decodePicture(c.bytes);
        EXPECT_EQ(picture.has_value(), c.decodes) << c.what;
        if (picture && c.decodes) {
            EXPECT_EQ(picture->width, c.side) << c.what;
            EXPECT_EQ(picture->pixels.size(), size_t(c.side) * size_t(c.side) * 4) << c.what;
        }
    }
}

// The data the process holds (its private memory), in bytes; 0 when it cannot tell.
size_t heldData() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmData:", 0) == 0) return static_cast<size_t>(std::stoull(line.substr(7))) * 1024;
    return 0;
}

TEST(PictureDecode, AClaimRefusedFromItsHeaderMakesNoPixels) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own memory does not keep to a lowered limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer's own memory does not keep to a lowered limit";
#endif
#endif
    // In a child allowed 128 MB more than it holds: a gigabyte of pixels made for the claim would
    // not fit.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {{"a PNG claiming 16384 x 16384", claimedsize::pngClaiming(16384, 16384)},
                 {"a PNG claiming as much and a long data chunk", claimedsize::pngClaimingLongData(16384, 16384)},
                 {"a JPEG claiming 16000 x 16000", claimedsize::jpegClaiming(16000, 16000)}};
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        const int status = runInChild([&] {
            const size_t held = heldData();
            if (held == 0) return 2;
            const rlimit limit{held + (size_t{128} << 20), held + (size_t{128} << 20)};
            if (setrlimit(RLIMIT_DATA, &limit) != 0) return 2;
            try {
                return platform::decodePicture(c.bytes) ? 3 : 0;
            } catch (const std::bad_alloc&) {
                return 4;
            }
        });
        EXPECT_EQ(status, 0) << c.what << " (2: no limit set, 3: taken, 4: its pixels were made)";
    }
}

TEST(PictureDecode, AWholePictureAtTheTightestPackingDecodesAndTheSideCapHolds) {
    // One colour over 2048 x 2048: its data is about a thousandth of its pixels.
    const std::vector<uint8_t> plain =
        gvdwriter::pngFile(gvdwriter::pictureOf(2048, 2048, [](int, int) { return 0xFF336699u; }));
    ASSERT_LT(plain.size() * 200, size_t{2048} * 2048 * 4) << "packed tightly";
    std::optional<platform::RgbaImage> picture = platform::decodePng(plain);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 2048);
    EXPECT_EQ(picture->height, 2048);
    ASSERT_EQ(picture->pixels.size(), size_t{2048} * 2048 * 4);
    const size_t last = picture->pixels.size() - 4;
    EXPECT_EQ(std::string(picture->pixels.begin() + last, picture->pixels.end()), std::string("\x33\x66\x99\xFF", 4))
        << "every pixel written by the decoder";
    EXPECT_TRUE(platform::decodePicture(plain, 2048));
    EXPECT_FALSE(platform::decodePicture(plain, 2047));
}

}  // namespace
