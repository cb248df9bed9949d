// The picture decoders against headers that claim more than their data: such a picture is refused
// from its header, before its pixels are made, while a whole picture packed as tightly as its
// compression allows still decodes, and a side above the one asked for is sampled down to fit. A
// whole PNG whose texture would take more than any picture may is sampled down to fit too.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "JpegImage.h"
#include "PngImage.h"
#include "Platform/ClaimedSizePictures.h"
#include "Platform/LimitedDecode.h"
#include "Support/LogCapture.h"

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
    // A side past the one asked for: sampled down to fit it, its own size kept, with a line.
    LogCapture log;
    std::optional<platform::RgbaImage> fitted = platform::decodePicture(plain, 1000);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->width, 1000);
    EXPECT_EQ(fitted->height, 1000);
    EXPECT_EQ(fitted->fileWidth, 2048);
    EXPECT_EQ(fitted->fileHeight, 2048);
    ASSERT_EQ(fitted->pixels.size(), size_t{1000} * 1000 * 4);
    EXPECT_EQ(std::string(fitted->pixels.end() - 4, fitted->pixels.end()), std::string("\x33\x66\x99\xFF", 4));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("2048 x 2048 is sampled down to 1000 x 1000"), std::string::npos) << log.lines[0];
}

// A whole PNG picture of one bit a pixel, every pixel black: the tightest a picture packs, a
// 16384 x 16384 one in 32 KiB.
std::vector<uint8_t> blackOneBitPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&png](const char* type, const std::vector<uint8_t>& body) {
        std::vector<uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), body.begin(), body.end());
        png.resize(png.size() + 4);
        claimedsize::putBigEndian32(&png[png.size() - 4], static_cast<uint32_t>(body.size()));
        png.insert(png.end(), typed.begin(), typed.end());
        png.resize(png.size() + 4);
        claimedsize::putBigEndian32(&png[png.size() - 4],
                                    static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), typed.data(), static_cast<uInt>(typed.size()))));
    };
    std::vector<uint8_t> header(13, 0);
    claimedsize::putBigEndian32(&header[0], width);
    claimedsize::putBigEndian32(&header[4], height);
    header[8] = 1;  // one bit, grey; the rest 0: deflate, the adaptive filters, not interlaced
    chunk("IHDR", header);
    // Each row: its filter (none) and its bits.
    const std::vector<uint8_t> rows(size_t{height} * (1 + (width + 7) / 8), 0);
    uLongf packed = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> data(packed);
    if (compress2(data.data(), &packed, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK) return {};
    data.resize(packed);
    chunk("IDAT", data);
    chunk("IEND", {});
    return png;
}

TEST(PictureDecode, APngPastTheCapIsSampledDownToTheLargestTextureWithinItWithALogLine) {
    // 256 MiB of texture, 8192 x 8192, is the most; a side up to 16384 taken when the other is
    // short enough. Past it, the picture is sampled down to the largest sides whose texture fits;
    // past 16 times the cap's pixels it is refused from its header.
    const struct {
        uint32_t width, height, shownWidth, shownHeight;  // shown 0: refused
    } cases[] = {
        {8192, 8192, 8192, 8192},   {16384, 1024, 16384, 1024}, {9000, 9000, 8192, 8192},
        {16384, 16384, 8192, 8192}, {8192, 8193, 8191, 8192},   {16384, 4097, 16380, 4096},
        {32768, 32769, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string sides = std::to_string(c.width) + " x " + std::to_string(c.height);
        const std::vector<uint8_t> png = blackOneBitPng(c.width, c.height);
        ASSERT_FALSE(png.empty()) << sides;
        LogCapture log;
        std::optional<platform::RgbaImage> picture = platform::decodePicture(png);
        EXPECT_EQ(picture.has_value(), c.shownWidth != 0) << sides;
        if (!picture) {
            ASSERT_EQ(log.lines.size(), 1u) << sides;
            EXPECT_NE(log.lines[0].find("its " + sides + " pixels are more than the 1073741824 a picture may take the time of"),
                      std::string::npos)
                << log.lines[0];
            continue;
        }
        EXPECT_EQ(picture->width, int(c.shownWidth)) << sides;
        EXPECT_EQ(picture->height, int(c.shownHeight)) << sides;
        EXPECT_EQ(picture->fileWidth, int(c.width)) << sides;
        EXPECT_EQ(picture->fileHeight, int(c.height)) << sides;
        EXPECT_LE(platform::textureBytes(uint64_t(picture->width), uint64_t(picture->height)), platform::kMaxDecodedPictureBytes) << sides;
        ASSERT_EQ(picture->pixels.size(), size_t{c.shownWidth} * c.shownHeight * 4) << sides;
        EXPECT_EQ(std::string(picture->pixels.end() - 4, picture->pixels.end()), std::string("\0\0\0\xFF", 4))
            << sides << ": its last pixel";
        if (c.shownWidth == c.width && c.shownHeight == c.height) {
            EXPECT_TRUE(log.lines.empty()) << sides;
            continue;
        }
        ASSERT_EQ(log.lines.size(), 1u) << sides;
        EXPECT_NE(log.lines[0].find("A PNG picture of " + sides + " is sampled down to " + std::to_string(c.shownWidth) + " x " +
                                    std::to_string(c.shownHeight) + " and shown at its own size"),
                  std::string::npos)
            << log.lines[0];
        EXPECT_NE(log.lines[0].find("more than the 256 MiB a picture may"), std::string::npos) << log.lines[0];
    }
}

TEST(PictureDecode, APngPastTheCapIsSampledDownWithoutItsPixelsAtItsOwnSize) {
    if (!limiteddecode::LIMITS_HOLD) GTEST_SKIP() << "the sanitizer's own memory does not keep to a lowered limit";
    // In a child allowed 64 MB more than the 256 MiB it is shown at: its gigabyte of pixels at
    // its own size would not fit; a picture claiming as much that its data cannot hold makes none.
    EXPECT_EQ(limiteddecode::decodeWithin(blackOneBitPng(16384, 16384), (size_t{256} << 20) + (size_t{64} << 20)),
              limiteddecode::DECODED)
        << "(3: refused, 2: no limit set, 4: its pixels were made at its own size)";
    EXPECT_EQ(limiteddecode::decodeWithin(claimedsize::pngClaiming(16384, 16384), size_t{128} << 20), limiteddecode::REFUSED)
        << "(0: taken, 2: no limit set, 4: its pixels were made)";
}

TEST(PictureDecode, SizesInALineDifferWhereTheyDo) {
    constexpr uint64_t MiB = uint64_t{1} << 20;
    const struct {
        uint64_t a, b;
        const char *first, *second;
    } cases[] = {
        {528 * MiB + 300 * 1024, 528 * MiB, "528.3 MiB", "528.0 MiB"},
        {512 * MiB, 132 * MiB, "512 MiB", "132 MiB"},
        {2163200, 2162688, "2.063 MiB", "2.062 MiB"},
        {256 * MiB + 1, 256 * MiB, "268435457 bytes", "268435456 bytes"},
        {256 * MiB, 256 * MiB, "256 MiB", "256 MiB"},
    };
    for (const auto& c : cases) {
        const auto [first, second] = platform::distinctPictureBytesTexts(c.a, c.b);
        EXPECT_EQ(first, c.first) << c.a;
        EXPECT_EQ(second, c.second) << c.b;
    }
}

}  // namespace
