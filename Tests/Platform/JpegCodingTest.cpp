// JPEG pictures in every coding libjpeg writes, whole, cut short and with their sides patched: a
// whole one decodes at its size, the tightest baseline one included; one that would cost more
// than its budget once decoded is decoded smaller or refused, and one whose data ends before its
// last row is refused. Files past the decoders' size limit are refused with a line in the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <zlib.h>

#include "ExtListBlocks.h"
#include "JpegImage.h"
#include "PngImage.h"
#include "Platform/JpegCodings.h"
#include "Platform/LimitedDecode.h"
#include "Support/LogCapture.h"

namespace {

using jpegcodings::Coding;

// A picture with detail in both directions, unlike any flat one.
uint32_t pattern(int x, int y) {
    return (uint32_t(x * 4) << 16) | (uint32_t(y * 5) << 8) | uint32_t((x + y) * 2 & 0xFF);
}

int difference(uint8_t a, uint8_t b) { return a > b ? a - b : b - a; }

TEST(JpegCoding, EveryCodingDecodesWholeToItsPixels) {
    const struct {
        const char* what;
        Coding coding;
        bool colour;
    } cases[] = {
        {"baseline, in colour", Coding::Baseline, true},
        {"baseline with fitted tables, grey", Coding::FittedBaseline, false},
        {"progressive, in colour", Coding::Progressive, true},
        {"progressive, grey", Coding::Progressive, false},
        {"arithmetic-coded, in colour", Coding::Arithmetic, true},
        {"arithmetic-coded, grey", Coding::Arithmetic, false},
        {"progressive and arithmetic-coded, in colour", Coding::ProgressiveArithmetic, true},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> file = jpegcodings::jpegOf(48, 40, c.coding, c.colour, pattern, 95);
        std::optional<platform::RgbaImage> picture = platform::decodePicture(file);
        ASSERT_TRUE(picture) << c.what;
        EXPECT_EQ(picture->width, 48) << c.what;
        EXPECT_EQ(picture->height, 40) << c.what;
        ASSERT_EQ(picture->pixels.size(), size_t{48} * 40 * 4) << c.what;
        for (const auto& [x, y] : {std::pair{5, 5}, std::pair{30, 12}, std::pair{44, 36}}) {
            const uint8_t* p = &picture->pixels[(size_t(y) * 48 + size_t(x)) * 4];
            const uint32_t want = pattern(x, y);
            if (c.colour) {
                EXPECT_LE(difference(p[0], uint8_t(want >> 16)), 24) << c.what << " red at " << x << ", " << y;
                EXPECT_LE(difference(p[1], uint8_t(want >> 8)), 24) << c.what << " green at " << x << ", " << y;
                EXPECT_LE(difference(p[2], uint8_t(want)), 24) << c.what << " blue at " << x << ", " << y;
            } else {
                EXPECT_LE(difference(p[0], uint8_t(want)), 12) << c.what << " grey at " << x << ", " << y;
                EXPECT_EQ(p[0], p[2]) << c.what;
            }
            EXPECT_EQ(p[3], 0xFF) << c.what;
        }
    }
}

TEST(JpegCoding, TheTightestBaselinePictureDecodesWhole) {
    // One grey level with tables fitted to it: two bits a block, 32 MiB of pixels in 32 KiB.
    const std::vector<uint8_t> file = jpegcodings::flatJpeg(4096, 2048, Coding::FittedBaseline, 0x5A);
    const size_t decoded = size_t{4096} * 2048 * 4;
    ASSERT_GE(file.size() * 1024, decoded) << "no baseline file packs tighter";
    ASSERT_LT(file.size() * 1000, decoded) << "packed as tightly as baseline allows";
    ASSERT_GT(decoded, platform::kDecodedPictureFloor) << "past the budget every file has";
    std::optional<platform::RgbaImage> picture = platform::decodePicture(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 4096);
    EXPECT_EQ(picture->height, 2048);
    ASSERT_EQ(picture->pixels.size(), decoded);
    EXPECT_EQ(std::string(picture->pixels.end() - 4, picture->pixels.end()), std::string("\x5A\x5A\x5A\xFF", 4))
        << "its last row decoded";
}

// A 64 x 64 grey picture of one level, its sides patched: the decoder cannot tell it from a
// picture of the patched size, whose data would be as short.
std::vector<uint8_t> patched(Coding coding, uint16_t side) {
    return jpegcodings::withSides(jpegcodings::flatJpeg(64, 64, coding), side, side);
}

TEST(JpegCoding, APictureOverItsBudgetIsDecodedSmallerOrRefused) {
    const std::vector<uint8_t> damaged = patched(Coding::Arithmetic, 16384);
    ASSERT_FALSE(damaged.empty());
    EXPECT_LT(damaged.size(), 200u) << "a hundred-odd bytes that claim a gigabyte of pixels";
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int side;  // 0: refused
        bool flat = false;  // a whole picture of one level, not a damaged one
    } cases[] = {
        {"a whole arithmetic-coded 4096 x 4096 picture of one level: a half",
         jpegcodings::flatJpeg(4096, 4096, Coding::Arithmetic), 2048, true},
        {"arithmetic-coded, claiming 16384 x 16384: an eighth", damaged, 2048},
        {"arithmetic-coded, claiming 4096 x 4096: a half", patched(Coding::Arithmetic, 4096), 2048},
        {"arithmetic-coded, claiming 5000 x 5000: a quarter", patched(Coding::Arithmetic, 5000), 1250},
        {"arithmetic-coded, claiming 2048 x 2048: whole, within the budget", patched(Coding::Arithmetic, 2048), 2048},
        // A file of many scans holds all its coefficients, 128 bytes a block, however small it is
        // decoded: 512 MiB for this one.
        {"progressive, claiming 16384 x 16384", patched(Coding::Progressive, 16384), 0},
        {"progressive and arithmetic-coded, claiming 16384 x 16384", patched(Coding::ProgressiveArithmetic, 16384), 0},
        {"progressive, claiming 1024 x 1024: its data runs out", patched(Coding::Progressive, 1024), 0},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        std::optional<platform::RgbaImage> picture = platform::decodePicture(c.bytes);
        EXPECT_EQ(picture.has_value(), c.side != 0) << c.what;
        if (!picture || c.side == 0) continue;
        EXPECT_EQ(picture->width, c.side) << c.what;
        EXPECT_EQ(picture->height, c.side) << c.what;
        ASSERT_EQ(picture->pixels.size(), size_t(c.side) * size_t(c.side) * 4) << c.what;
        EXPECT_LE(difference(picture->pixels[0], 0x80), 2) << c.what << ": its first pixel";
        if (c.flat) {
            EXPECT_LE(difference(picture->pixels[picture->pixels.size() - 4], 0x80), 2) << c.what << ": its last pixel";
        }
    }
}

TEST(JpegCoding, ARefusalOverTheBudgetIsLogged) {
    for (const Coding coding : {Coding::Progressive, Coding::ProgressiveArithmetic}) {
        LogCapture log;
        EXPECT_FALSE(platform::decodePicture(patched(coding, 16384))) << int(coding);
        ASSERT_EQ(log.lines.size(), 1u) << int(coding);
        EXPECT_NE(log.lines[0].find("16384 x 16384"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find("refused"), std::string::npos) << log.lines[0];
    }
}

TEST(JpegCoding, DataEndingBeforeTheLastRowIsRefused) {
    const struct {
        Coding coding;
        const char* what;
        // Whether the decoder can tell data cut short and given its end marker again: Huffman
        // codes run out; arithmetic-coded data goes on as zeros, as it does at the end of a whole
        // file (which drops its trailing zeros), and only the budget bounds what it costs.
        bool toldWithItsEnd;
    } cases[] = {{Coding::Baseline, "baseline", true},
                 {Coding::FittedBaseline, "baseline with fitted tables", true},
                 {Coding::Progressive, "progressive", true},
                 {Coding::Arithmetic, "arithmetic-coded", false},
                 {Coding::ProgressiveArithmetic, "progressive and arithmetic-coded", false}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> whole = jpegcodings::jpegOf(256, 256, c.coding, true, pattern);
        ASSERT_TRUE(platform::decodePicture(whole)) << c.what;
        for (const double share : {0.5, 0.9, 0.99}) {
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() * share));
            EXPECT_FALSE(platform::decodePicture(cut)) << c.what << " cut at " << share;
            if (!c.toldWithItsEnd) continue;
            cut.push_back(0xFF);
            cut.push_back(0xD9);
            EXPECT_FALSE(platform::decodePicture(cut)) << c.what << " cut at " << share << ", its end marked";
        }
    }
}

TEST(JpegCoding, ADamagedPictureTakesNoMoreThanItsBudget) {
    if (!limiteddecode::LIMITS_HOLD) GTEST_SKIP() << "the sanitizer's own memory does not keep to a lowered limit";
    // In a child allowed 40 MiB more than it holds: the 16 MiB of the picture at an eighth fit,
    // its gigabyte, or the progressive one's 512 MiB of coefficients, would not.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int status;
    } cases[] = {{"arithmetic-coded, claiming 16384 x 16384", patched(Coding::Arithmetic, 16384), limiteddecode::DECODED},
                 {"progressive, claiming 16384 x 16384", patched(Coding::Progressive, 16384), limiteddecode::REFUSED}};
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        EXPECT_EQ(limiteddecode::decodeWithin(c.bytes, size_t{40} << 20), c.status)
            << c.what << " (0: decoded, 2: no limit set, 3: refused, 4: out of memory)";
    }
}

// A whole 1 x 1 PNG picture with a private chunk of the size before its end.
std::vector<uint8_t> pngWithChunkOf(size_t size) {
    std::vector<uint8_t> png = gvdwriter::pngFile(gvdwriter::pictureOf(1, 1, [](int, int) { return 0xFF000000u; }));
    std::vector<uint8_t> chunk(12 + size, 0);
    const uint32_t length = static_cast<uint32_t>(size);
    chunk[0] = uint8_t(length >> 24), chunk[1] = uint8_t(length >> 16), chunk[2] = uint8_t(length >> 8);
    chunk[3] = uint8_t(length);
    chunk[4] = 'p', chunk[5] = 'r', chunk[6] = 'V', chunk[7] = 't';
    const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), &chunk[4], static_cast<uInt>(4 + size)));
    chunk[8 + size] = uint8_t(crc >> 24), chunk[9 + size] = uint8_t(crc >> 16), chunk[10 + size] = uint8_t(crc >> 8);
    chunk[11 + size] = uint8_t(crc);
    png.insert(png.end() - 12, chunk.begin(), chunk.end());
    return png;
}

TEST(JpegCoding, AFilePastTheSizeLimitIsRefusedWithALogLine) {
    const size_t past = platform::kMaxPictureBytes + 1;
    const std::vector<uint8_t> small = pngWithChunkOf(1000);
    ASSERT_TRUE(platform::decodePicture(small)) << "a private chunk is a valid part of a picture";
    std::vector<uint8_t> jpeg = jpegcodings::flatJpeg(16, 16, Coding::Baseline);
    ASSERT_TRUE(platform::decodePicture(jpeg));
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a PNG with a private chunk", pngWithChunkOf(past - small.size() + 1000)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.bytes.size(), past) << c.what;
        LogCapture log;
        EXPECT_FALSE(platform::decodePicture(c.bytes)) << c.what;
        ASSERT_EQ(log.lines.size(), 1u) << c.what;
        EXPECT_NE(log.lines[0].find(std::to_string(past)), std::string::npos) << log.lines[0];
    }
    // A JPEG with as many bytes after its end: the same line.
    jpeg.resize(past, 0);
    LogCapture log;
    EXPECT_FALSE(platform::decodeJpeg(jpeg));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("128 MiB"), std::string::npos) << log.lines[0];
}

}  // namespace
