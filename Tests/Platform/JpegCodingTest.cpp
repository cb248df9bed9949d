// JPEG pictures in every coding libjpeg writes, whole, cut short, with their sides patched and
// with bytes that carry no pixels added: a whole one decodes at its size, the tightest baseline
// one and a photo of twelve million pixels included; one past the cap in pixels is decoded
// smaller, one whose coefficients would pass what the cap needs is refused, and one whose data
// ends before its last row is refused. Files past the decoders' size limit are refused with a
// line in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <span>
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
using jpegcodings::difference;
using jpegcodings::photo;

// A picture with detail in both directions, unlike any flat one.
uint32_t pattern(int x, int y) {
    return (uint32_t(x * 4) << 16) | (uint32_t(y * 5) << 8) | uint32_t((x + y) * 2 & 0xFF);
}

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
    // One grey level with tables fitted to it: two bits a block, 32 MiB of pixels in 32 KiB of
    // scan data; with a restart marker after each row of blocks, the same picture in more bytes.
    const size_t decoded = size_t{4096} * 2048 * 4;
    for (const int restartRows : {0, 1}) {
        const std::vector<uint8_t> file = jpegcodings::jpegOf(4096, 2048, Coding::FittedBaseline, false,
                                                              [](int, int) { return 0x5Au; }, 90, restartRows);
        const size_t scans = platform::jpegScans(file).bytes;
        ASSERT_GE(scans * 1024, decoded) << restartRows << ": no baseline scan packs tighter";
        if (restartRows == 0) {
            ASSERT_LE(scans, decoded / 1024 + 1) << "packed as tightly as baseline allows, to a byte";
        }
        std::optional<platform::RgbaImage> picture = platform::decodePicture(file);
        ASSERT_TRUE(picture) << restartRows;
        EXPECT_EQ(picture->width, 4096) << restartRows;
        EXPECT_EQ(picture->height, 2048) << restartRows;
        ASSERT_EQ(picture->pixels.size(), decoded) << restartRows;
        EXPECT_EQ(std::string(picture->pixels.end() - 4, picture->pixels.end()), std::string("\x5A\x5A\x5A\xFF", 4))
            << restartRows << ": its last row decoded";
    }
}

TEST(JpegCoding, OnlyTheScansDataCounts) {
    // However the scans are coded, and wherever their markers and stuffed bytes fall, every byte
    // of them counts, and nothing else does: not the tables and headers (less than 2,000 bytes
    // here), not application or comment segments, not what follows the end. Each scan is counted
    // once: one for a sequential picture, ten for libjpeg's progression in colour.
    const struct {
        const char* what;
        Coding coding;
        int restartRows;
        size_t scans;
    } cases[] = {
        {"baseline", Coding::Baseline, 0, 1},
        {"baseline with restart markers", Coding::Baseline, 2, 1},
        {"baseline with fitted tables", Coding::FittedBaseline, 0, 1},
        {"progressive", Coding::Progressive, 0, 10},
        {"progressive with restart markers", Coding::Progressive, 1, 10},
        {"arithmetic-coded", Coding::Arithmetic, 0, 1},
        {"arithmetic-coded with restart markers", Coding::Arithmetic, 3, 1},
        {"progressive and arithmetic-coded", Coding::ProgressiveArithmetic, 0, 10},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> file = jpegcodings::jpegOf(640, 480, c.coding, true, photo, 90, c.restartRows);
        const platform::JpegScans scans = platform::jpegScans(file);
        ASSERT_GT(scans.bytes, 10000u) << c.what;
        EXPECT_EQ(scans.count, c.scans) << c.what;
        EXPECT_LT(file.size() - scans.bytes, 2000u) << c.what;
        for (const std::vector<uint8_t>& padded :
             {jpegcodings::withSegments(file, 0xE1, 1300000), jpegcodings::withSegments(file, 0xFE, 70000),
              jpegcodings::withTrailingZeros(file, size_t{1} << 20)}) {
            EXPECT_EQ(platform::jpegScans(padded).bytes, scans.bytes) << c.what;
            EXPECT_EQ(platform::jpegScans(padded).count, scans.count) << c.what;
        }
    }
    // Damaged walks end at the bytes: a segment's length past them, a file that stops in a marker.
    const std::vector<uint8_t> file = jpegcodings::flatJpeg(64, 64, Coding::Baseline);
    for (size_t cut = 0; cut < file.size(); cut++)
        EXPECT_LE(platform::jpegScans(std::span<const uint8_t>(file.data(), cut)).bytes, cut) << cut;
}

TEST(JpegCoding, APhotoOfTwelveMillionPixelsDecodesWhole) {
    // 46 MiB of pixels, in a file with a 64 KiB application segment as a camera writes.
    for (const Coding coding : {Coding::Baseline, Coding::Progressive}) {
        const std::vector<uint8_t> file =
            jpegcodings::withSegments(jpegcodings::jpegOf(4000, 3000, coding, true, photo, 85), 0xE1, 65536);
        std::optional<platform::RgbaImage> picture = platform::decodePicture(file);
        ASSERT_TRUE(picture) << int(coding);
        EXPECT_EQ(picture->width, 4000) << int(coding);
        EXPECT_EQ(picture->height, 3000) << int(coding);
        ASSERT_EQ(picture->pixels.size(), size_t{4000} * 3000 * 4) << int(coding);
        for (const auto& [x, y] : {std::pair{100, 100}, std::pair{2500, 1700}, std::pair{3990, 2990}}) {
            const uint8_t* p = &picture->pixels[(size_t(y) * 4000 + size_t(x)) * 4];
            const uint32_t want = photo(x, y);
            EXPECT_LE(difference(p[0], uint8_t(want >> 16)), 32) << int(coding) << " red at " << x << ", " << y;
            EXPECT_LE(difference(p[1], uint8_t(want >> 8)), 32) << int(coding) << " green at " << x << ", " << y;
            EXPECT_EQ(p[3], 0xFF);
        }
    }
}

// A 64 x 64 grey picture of one level, its sides patched: the decoder cannot tell it from a
// picture of the patched size, whose data would be as short.
std::vector<uint8_t> patched(Coding coding, uint16_t side) {
    return jpegcodings::withSides(jpegcodings::flatJpeg(64, 64, coding), side, side);
}

TEST(JpegCoding, APicturePastTheCapIsDecodedSmallerAndOnePastTheCoefficientsItNeedsIsRefused) {
    const std::vector<uint8_t> damaged = patched(Coding::Arithmetic, 16384);
    ASSERT_FALSE(damaged.empty());
    EXPECT_LT(damaged.size(), 200u) << "a hundred-odd bytes that claim a gigabyte of pixels";
    // With a cap of 4 MiB (1024 x 1024) the same rules as the 256 MiB one, at a sixty-fourth of
    // the cost.
    constexpr uint64_t CAP = uint64_t{4} << 20;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int side;  // 0: refused
        const char* logged;  // in the one line, or nothing
        bool flat = false;  // a whole picture of one level, not a damaged one
    } cases[] = {
        {"a whole arithmetic-coded picture of one level at the cap: whole",
         jpegcodings::flatJpeg(1024, 1024, Coding::Arithmetic), 1024, nullptr, true},
        {"a whole arithmetic-coded 2048 x 2048 picture of one level: a half",
         jpegcodings::flatJpeg(2048, 2048, Coding::Arithmetic), 1024, "2048 x 2048 is decoded at 1024 x 1024", true},
        {"arithmetic-coded, claiming 4096 x 4096: a quarter", patched(Coding::Arithmetic, 4096), 1024, "decoded at 1024 x 1024"},
        // Its blocks, sixty-four times the cap's, would take the time of sixty-four decodings of
        // a picture at the cap.
        {"arithmetic-coded, claiming 16384 x 16384: too many blocks", damaged, 0,
         "its 4194304 blocks are more than the 262144 a picture may take the time of, 16 times those of a picture of 4 MiB"},
        {"arithmetic-coded, claiming 1100 x 1100: seven eighths", patched(Coding::Arithmetic, 1100), 963, "decoded at 963 x 963"},
        {"arithmetic-coded, claiming 1024 x 1024: whole", patched(Coding::Arithmetic, 1024), 1024, nullptr},
        // A file of many scans holds all its coefficients, 128 bytes a block, however small it is
        // decoded: twice the cap's bytes for one component, 2 MiB for a 1024 x 1024 grey one.
        {"progressive, claiming 1024 x 1024: its data runs out", patched(Coding::Progressive, 1024), 0, "damaged"},
        {"progressive and arithmetic-coded, 1024 x 1024 of one level: whole",
         jpegcodings::flatJpeg(1024, 1024, Coding::ProgressiveArithmetic), 1024, nullptr, true},
        {"progressive and arithmetic-coded, 1040 x 1040 of one level: its coefficients past 2 MiB",
         jpegcodings::flatJpeg(1040, 1040, Coding::ProgressiveArithmetic), 0,
         "its scans would hold 2.063 MiB of coefficients, more than the 2.062 MiB a picture of 4 MiB needs"},
        {"progressive and arithmetic-coded, claiming 2048 x 2048", patched(Coding::ProgressiveArithmetic, 2048), 0,
         "its scans would hold 8 MiB of coefficients"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        LogCapture log;
        std::optional<platform::RgbaImage> picture = platform::decodeJpeg(c.bytes, platform::kMaxPictureSide, CAP);
        EXPECT_EQ(picture.has_value(), c.side != 0) << c.what;
        if (c.logged == nullptr) {
            EXPECT_TRUE(log.lines.empty()) << c.what << ": " << (log.lines.empty() ? "" : log.lines[0]);
        } else {
            ASSERT_EQ(log.lines.size(), 1u) << c.what;
            EXPECT_NE(log.lines[0].find(c.logged), std::string::npos) << c.what << ": " << log.lines[0];
        }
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

TEST(JpegCoding, AtTheRealCapAPictureClaimingAGigabyteIsDecodedAtAHalf) {
    // Arithmetic-coded data can hold a picture of one level in a hundred bytes: the decoder cannot
    // tell the damaged claim from such a picture, and decodes it at the largest size within the
    // cap. The progressive one's coefficients (512 MiB) are past what the cap's pixels need.
    LogCapture log;
    std::optional<platform::RgbaImage> picture = platform::decodePicture(patched(Coding::Arithmetic, 16384));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 8192);
    EXPECT_EQ(picture->fileWidth, 16384);
    EXPECT_EQ(picture->pixels.size(), size_t{8192} * 8192 * 4);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("16384 x 16384 is decoded at 8192 x 8192"), std::string::npos) << log.lines[0];
    log.lines.clear();
    EXPECT_FALSE(platform::decodePicture(patched(Coding::Progressive, 16384)));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("512 MiB of coefficients, more than the 132 MiB"), std::string::npos) << log.lines[0];
}

TEST(JpegCoding, DataEndingBeforeTheLastRowIsRefused) {
    const struct {
        Coding coding;
        const char* what;
        // Whether the decoder can tell data cut short and given its end marker again: Huffman
        // codes run out; arithmetic-coded data goes on as zeros, as it does at the end of a whole
        // file (which drops its trailing zeros), and only the cap bounds what it costs. Without
        // the end marker, arithmetic-coded data shows it was cut by running out before its scan's
        // last row of blocks.
        bool toldWithItsEnd;
    } cases[] = {{Coding::Baseline, "baseline", true},
                 {Coding::FittedBaseline, "baseline with fitted tables", true},
                 {Coding::Progressive, "progressive", true},
                 {Coding::Arithmetic, "arithmetic-coded", false},
                 {Coding::ProgressiveArithmetic, "progressive and arithmetic-coded", false}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> whole = jpegcodings::jpegOf(256, 256, c.coding, true, pattern);
        ASSERT_TRUE(platform::decodePicture(whole)) << c.what;
        for (const double share : {0.5, 0.8, 0.9}) {
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() * share));
            LogCapture log;
            EXPECT_FALSE(platform::decodePicture(cut)) << c.what << " cut at " << share;
            ASSERT_EQ(log.lines.size(), 1u) << c.what << " cut at " << share;
            EXPECT_NE(log.lines[0].find("refused"), std::string::npos) << log.lines[0];
            if (!c.toldWithItsEnd) continue;
            cut.push_back(0xFF);
            cut.push_back(0xD9);
            EXPECT_FALSE(platform::decodePicture(cut)) << c.what << " cut at " << share << ", its end marked";
        }
    }
}

TEST(JpegCoding, ADamagedPictureTakesNoMoreThanTheCap) {
    if (!limiteddecode::LIMITS_HOLD) GTEST_SKIP() << "the sanitizer's own memory does not keep to a lowered limit";
    // In a child allowed 40 MiB, or 300 MiB, more than it holds. A claim refused from its header
    // makes nothing: the baseline one's data cannot hold its blocks, the progressive one's 512 MiB
    // of coefficients are past what the cap needs. The arithmetic-coded claim of a gigabyte takes
    // the cap's 256 MiB (a half of its sides), whatever bytes without pixels follow it.
    constexpr size_t MiB = size_t{1} << 20;
    const std::vector<uint8_t> arithmetic = patched(Coding::Arithmetic, 16384);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int status;
        size_t room;
    } cases[] = {
        {"progressive, claiming 16384 x 16384", patched(Coding::Progressive, 16384), limiteddecode::REFUSED, 40 * MiB},
        {"progressive and arithmetic-coded, claiming 16384 x 16384", patched(Coding::ProgressiveArithmetic, 16384),
         limiteddecode::REFUSED, 40 * MiB},
        {"baseline, claiming 16000 x 16000, 1 MiB of zeros after its end: refused from its header",
         jpegcodings::withTrailingZeros(patched(Coding::Baseline, 16000), MiB), limiteddecode::REFUSED, 40 * MiB},
        {"arithmetic-coded, claiming 16384 x 16384", arithmetic, limiteddecode::DECODED, 300 * MiB},
        {"arithmetic-coded, claiming 16384 x 16384, 1 MiB of zeros after its end",
         jpegcodings::withTrailingZeros(arithmetic, MiB), limiteddecode::DECODED, 300 * MiB},
        {"arithmetic-coded, claiming 16384 x 16384, 1.3 MB of application segments",
         jpegcodings::withSegments(arithmetic, 0xE1, 1300000), limiteddecode::DECODED, 300 * MiB},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        EXPECT_EQ(limiteddecode::decodeWithin(c.bytes, c.room), c.status)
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
