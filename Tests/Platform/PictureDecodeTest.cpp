// The picture decoders against headers that claim more than their data: such a picture is refused
// from its header, before its pixels are made, while a whole picture packed as tightly as its
// compression allows still decodes, and a side above the one asked for is refused.
#include <gtest/gtest.h>

#include <string>

#include "JpegImage.h"
#include "PngImage.h"
#include "Platform/ClaimedSizePictures.h"
#include "Platform/LimitedDecode.h"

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

TEST(PictureDecode, AClaimRefusedFromItsHeaderMakesNoPixels) {
    if (!limiteddecode::LIMITS_HOLD) GTEST_SKIP() << "the sanitizer's own memory does not keep to a lowered limit";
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
        EXPECT_EQ(limiteddecode::decodeWithin(c.bytes, size_t{128} << 20), limiteddecode::REFUSED)
            << c.what << " (0: taken, 2: no limit set, 4: its pixels were made)";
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
