// JPEG pictures as encoders write them, made in the test: backgrounds, drawings and photos at
// ordinary sizes in every coding, decoded whole at their own size; pictures past the cap or the
// side asked for, decoded smaller with their own size kept; files of many scans; CMYK and YCCK
// inks; files without their end marker or cut between two scans; and the line each refusal logs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "JpegImage.h"
#include "PngImage.h"
#include "Platform/JpegCodings.h"
#include "Platform/LimitedDecode.h"
#include "Support/ChildProcess.h"
#include "Support/LogCapture.h"

namespace {

using jpegcodings::Coding;
using jpegcodings::difference;
using jpegcodings::photo;
using jpegcodings::Encoding;
using jpegcodings::Inks;

// A background: smooth shades over the whole picture, 25 KB as a progressive 2560 x 1440 file.
uint32_t background(int x, int y) {
    return (uint32_t(40 + x / 24 % 176) << 16) | (uint32_t(60 + y / 16 % 160) << 8) | uint32_t(90 + (x + y) / 48 % 140);
}
// A drawing: bands of flat colour, the smallest files a coding allows.
uint32_t drawing(int x, int y) {
    static const uint32_t colours[] = {0xE04030, 0x30A050, 0x2040C0, 0xF0F0F0};
    return colours[(x / 256 + y / 384) % 4];
}
const Coding EVERY_CODING[] = {Coding::Baseline, Coding::FittedBaseline, Coding::Progressive, Coding::Arithmetic,
                               Coding::ProgressiveArithmetic};

// Whether the decoded pixel at (x, y) is within `tolerance` of what the function gave.
::testing::AssertionResult near(const platform::RgbaImage& picture, int x, int y, uint32_t want, int tolerance) {
    const uint8_t* p = &picture.pixels[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
    for (int c = 0; c < 3; c++)
        if (difference(p[c], uint8_t(want >> (16 - 8 * c))) > tolerance)
            return ::testing::AssertionFailure() << "at " << x << ", " << y << ": " << int(p[0]) << " " << int(p[1]) << " "
                                                 << int(p[2]) << " for " << std::hex << want;
    if (p[3] != 0xFF) return ::testing::AssertionFailure() << "at " << x << ", " << y << ": not opaque";
    return ::testing::AssertionSuccess();
}

TEST(JpegPictures, OrdinaryPicturesInEveryCodingDecodeWholeAtTheirOwnSize) {
    const struct {
        const char* what;
        int width, height;
        uint32_t (*pixel)(int, int);
        int quality;
    } pictures[] = {
        {"a 2560 x 1440 background", 2560, 1440, background, 75},
        {"a 2048 x 2048 drawing", 2048, 2048, drawing, 90},
        {"a 4000 x 3000 photo", 4000, 3000, photo, 85},
    };
    for (const auto& p : pictures)
        for (const Coding coding : EVERY_CODING) {
            const std::string what = std::string(p.what) + ", coding " + std::to_string(int(coding));
            const std::vector<uint8_t> file = jpegcodings::jpegWith(p.width, p.height, {coding, Inks::Colour, p.quality, 0, {}}, p.pixel);
            if (coding == Coding::Progressive && p.pixel != photo) {
                EXPECT_LT(file.size(), 30000u) << what << ": as small as such a picture is";
            }
            LogCapture log;
            std::optional<platform::RgbaImage> picture = platform::decodePicture(file);
            ASSERT_TRUE(picture) << what;
            EXPECT_TRUE(log.lines.empty()) << what << ": " << log.lines[0];
            EXPECT_EQ(picture->width, p.width) << what;
            EXPECT_EQ(picture->height, p.height) << what;
            EXPECT_EQ(picture->fileWidth, p.width) << what;
            EXPECT_EQ(picture->fileHeight, p.height) << what;
            ASSERT_EQ(picture->pixels.size(), size_t(p.width) * size_t(p.height) * 4) << what;
            for (const auto& [x, y] : {std::pair{100, 100}, std::pair{p.width / 2 + 7, p.height / 3 + 5},
                                       std::pair{p.width - 3, p.height - 3}})
                EXPECT_TRUE(near(*picture, x, y, p.pixel(x, y), 40)) << what;
        }
}

TEST(JpegPictures, PhotosUpToTheCapDecodeWholeAndLargerOnesAtTheLargestSizeWithinIt) {
    // 8000 x 6000 (183 MiB of pixels, an 8192 x 8192 texture) is within the cap in either
    // coding; 12000 x 9000 (412 MiB) is past it and decodes at five eighths (7500 x 5625, whose
    // texture of 8192 x 8192 takes the cap's 256 MiB; at six eighths, 9000 x 6750, it would take a
    // texture of 16384 x 8192), progressive as baseline: its coefficients (309 MiB, the colour
    // differences at a quarter) are within the 396 MiB a picture of the cap's pixels in three
    // components needs.
    const struct {
        int width, height, decodedWidth, decodedHeight;
    } cases[] = {{8000, 6000, 8000, 6000}, {12000, 9000, 7500, 5625}};
    // Under the sanitizer, making their 300 million pixels takes a minute; the same rules at a cap
    // of 4 MiB run there in JpegCoding.APicturePastTheCapIsDecodedSmallerAndOnePastTheCoefficientsItNeedsIsRefused.
    if (!limiteddecode::LIMITS_HOLD) GTEST_SKIP() << "too slow under the sanitizer";
    for (const auto& c : cases)
        for (const Coding coding : {Coding::Baseline, Coding::Progressive}) {
            const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) + ", coding " + std::to_string(int(coding));
            const std::vector<uint8_t> file = jpegcodings::jpegWith(c.width, c.height, {coding, Inks::Colour, 80, 0, {}}, background);
            LogCapture log;
            std::optional<platform::RgbaImage> picture = platform::decodePicture(file);
            ASSERT_TRUE(picture) << what;
            EXPECT_EQ(picture->width, c.decodedWidth) << what;
            EXPECT_EQ(picture->height, c.decodedHeight) << what;
            EXPECT_EQ(picture->fileWidth, c.width) << what;
            EXPECT_EQ(picture->fileHeight, c.height) << what;
            EXPECT_EQ(log.lines.size(), c.width == c.decodedWidth ? 0u : 1u) << what;
            if (c.width != c.decodedWidth) {
                EXPECT_NE(log.lines[0].find("is decoded at 7500 x 5625 and shown at its own size"), std::string::npos) << log.lines[0];
                EXPECT_NE(log.lines[0].find("its texture of 16384 x 16384 would take 1024 MiB, more than the 256 MiB"), std::string::npos)
                    << log.lines[0];
            }
            const int x = c.decodedWidth / 2 + 11, y = c.decodedHeight / 2 + 13;
            EXPECT_TRUE(near(*picture, x, y, background(x * c.width / c.decodedWidth, y * c.height / c.decodedHeight), 40)) << what;
        }
}

TEST(JpegPictures, APictureWiderThanTheSideAskedForIsDecodedSmallerToFitIt) {
    // A 20000 x 2000 panorama, red on its left half and green on its right: at six eighths within
    // 16384 pixels a side, at an eighth within 4096; never past an eighth.
    const auto halves = [](int x, int) { return x < 10000 ? 0xFF0000u : 0x00FF00u; };
    const struct {
        int side, width, height;
    } cases[] = {{platform::kMaxPictureSide, 15000, 1500}, {4096, 2500, 250}, {2500, 2500, 250}, {2499, 0, 0}};
    for (const Coding coding : {Coding::Baseline, Coding::Progressive}) {
        const std::vector<uint8_t> file = jpegcodings::jpegWith(20000, 2000, {coding, Inks::Colour, 85, 0, {}}, halves);
        for (const auto& c : cases) {
            const std::string what = std::to_string(c.side) + ", coding " + std::to_string(int(coding));
            LogCapture log;
            std::optional<platform::RgbaImage> picture = platform::decodeJpeg(file, c.side);
            ASSERT_EQ(log.lines.size(), 1u) << what;
            EXPECT_NE(log.lines[0].find("20000 x 2000"), std::string::npos) << log.lines[0];
            ASSERT_EQ(picture.has_value(), c.width != 0) << what << ": " << log.lines[0];
            if (!picture) {
                EXPECT_NE(log.lines[0].find("refused: even at an eighth"), std::string::npos) << log.lines[0];
                continue;
            }
            EXPECT_NE(log.lines[0].find("a side may be at most " + std::to_string(c.side)), std::string::npos) << log.lines[0];
            EXPECT_EQ(picture->width, c.width) << what;
            EXPECT_EQ(picture->height, c.height) << what;
            EXPECT_EQ(picture->fileWidth, 20000) << what;
            EXPECT_EQ(picture->fileHeight, 2000) << what;
            EXPECT_TRUE(near(*picture, c.width / 4, c.height / 2, 0xFF0000, 24)) << what;
            EXPECT_TRUE(near(*picture, c.width * 3 / 4, c.height / 2, 0x00FF00, 24)) << what;
        }
    }
}

TEST(JpegPictures, CmykAndYcckPicturesDecodeToTheirColours) {
    // Inks 0xCCMMYYKK: red (magenta and yellow), blue (cyan and magenta), black (black ink),
    // white (none), in four bands.
    const auto inks = [](int x, int) {
        static const uint32_t bands[] = {0x00FFFF00, 0xFFFF0000, 0x000000FF, 0x00000000};
        return bands[x / 16 % 4];
    };
    const uint32_t colours[] = {0xFF0000, 0x0000FF, 0x000000, 0xFFFFFF};
    const Inks kinds[] = {Inks::Cmyk, Inks::CmykWithoutAdobeSegment, Inks::Ycck};
    for (const Inks kind : kinds)
        for (const Coding coding : {Coding::Baseline, Coding::Progressive}) {
            const std::string what = "inks " + std::to_string(int(kind)) + ", coding " + std::to_string(int(coding));
            const std::vector<uint8_t> file = jpegcodings::jpegWith(64, 32, {coding, kind, 95, 0, {}}, inks);
            LogCapture log;
            std::optional<platform::RgbaImage> picture = platform::decodePicture(file);
            ASSERT_TRUE(picture) << what << ": " << (log.lines.empty() ? "" : log.lines[0]);
            EXPECT_TRUE(log.lines.empty()) << what;
            ASSERT_EQ(picture->width, 64) << what;
            for (int band = 0; band < 4; band++) EXPECT_TRUE(near(*picture, band * 16 + 8, 16, colours[band], 24)) << what;
        }
}

// A 256 x 256 photo in a progression of that many scans.
std::vector<uint8_t> ofScans(Inks inks, int count) {
    return jpegcodings::jpegWith(256, 256, {Coding::Progressive, inks, 90, 0, jpegcodings::manyScans(jpegcodings::componentsOf(inks), count)},
                                 photo);
}

TEST(JpegPictures, AFileWhoseScansCostMoreThanAnEncoderWritesIsRefused) {
    // At the most passes over the blocks: the same picture as in one scan, every coefficient sent
    // whole. A grey scan goes over all the blocks; in colour a scan of the brightness over two
    // thirds, one of a colour difference over a sixth.
    const struct {
        const char* what;
        Inks inks;
        int scans;
        const char* logged;  // nothing: decoded
    } cases[] = {
        {"grey, 16 scans", Inks::Grey, 16, nullptr},
        {"grey, 17 scans", Inks::Grey, 17, "its scans go over its blocks more than 16 times"},
        {"colour, 46 scans of a component's share each", Inks::Colour, 46, nullptr},
        {"colour, 47 scans", Inks::Colour, 47, "its scans go over its blocks more than 16 times"},
        {"colour, 101 scans: refused from its segments", Inks::Colour, 101, "it has 101 scans, more than the 100 an encoder writes"},
        {"colour, 704 scans", Inks::Colour, 704, "it has 704 scans"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> file = ofScans(c.inks, c.scans);
        ASSERT_EQ(platform::jpegScans(file).count, size_t(c.scans)) << c.what;
        LogCapture log;
        std::optional<platform::RgbaImage> picture = platform::decodePicture(file);
        EXPECT_EQ(picture.has_value(), c.logged == nullptr) << c.what;
        if (c.logged != nullptr) {
            ASSERT_EQ(log.lines.size(), 1u) << c.what;
            EXPECT_NE(log.lines[0].find(c.logged), std::string::npos) << log.lines[0];
            EXPECT_NE(log.lines[0].find("256 x 256"), std::string::npos) << log.lines[0];
            continue;
        }
        EXPECT_TRUE(log.lines.empty()) << c.what;
        std::optional<platform::RgbaImage> reference =
            platform::decodePicture(jpegcodings::jpegWith(256, 256, {Coding::Baseline, c.inks, 90, 0, {}}, photo));
        ASSERT_TRUE(reference && picture);
        ASSERT_EQ(picture->pixels.size(), reference->pixels.size()) << c.what;
        for (size_t i = 0; i < picture->pixels.size(); i += 4099)
            EXPECT_LE(difference(picture->pixels[i], reference->pixels[i]), 2) << c.what << " at " << i;
    }
}

// The file with its last scan (the tables before it, its header and its data) repeated `times`
// more times before its end marker.
std::vector<uint8_t> withLastScanRepeated(const std::vector<uint8_t>& jpeg, int times) {
    const std::vector<size_t> ends = jpegcodings::scanEnds(jpeg);
    const size_t from = ends[ends.size() - 2], to = ends.back();
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + static_cast<long>(to));
    for (int i = 0; i < times; i++) out.insert(out.end(), jpeg.begin() + static_cast<long>(from), jpeg.begin() + static_cast<long>(to));
    out.insert(out.end(), jpeg.begin() + static_cast<long>(to), jpeg.end());
    return out;
}

TEST(JpegPictures, ScansThatRefineWhatIsWholeAreRefused) {
    // A refinement of bits already sent is no progression an encoder writes: libjpeg tells it by
    // its first repeat; repeated past the scan limit, the file is refused before any is decoded.
    const std::vector<uint8_t> whole = jpegcodings::jpegWith(256, 256, {Coding::Progressive, Inks::Colour, 90, 0, {}}, photo);
    ASSERT_TRUE(platform::decodePicture(whole));
    const struct {
        int times;
        const char* logged;
    } cases[] = {{1, "damaged"}, {20, "damaged"}, {2000, "it has 2010 scans"}};
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_FALSE(platform::decodePicture(withLastScanRepeated(whole, c.times))) << c.times;
        ASSERT_EQ(log.lines.size(), 1u) << c.times;
        EXPECT_NE(log.lines[0].find(c.logged), std::string::npos) << log.lines[0];
    }
}

TEST(JpegPictures, AFileWithoutItsEndMarkerDecodesAsTheWholeFile) {
    // Huffman-coded data always. Arithmetic-coded data reads past its end as zeros, and a whole
    // file leaves its last zero bytes out: without its end marker it is taken when its picture is
    // the same whatever follows, and refused when other bits after its end (ones, then its end
    // marker) would show another picture, as a cut file is.
    for (const Coding coding : EVERY_CODING)
        for (const int restartRows : {0, 2}) {
            const std::string what = "coding " + std::to_string(int(coding)) + ", restarts " + std::to_string(restartRows);
            const std::vector<uint8_t> whole = jpegcodings::jpegWith(320, 200, {coding, Inks::Colour, 90, restartRows, {}}, photo);
            ASSERT_EQ(whole[whole.size() - 2], 0xFF);
            ASSERT_EQ(whole.back(), 0xD9);
            std::optional<platform::RgbaImage> reference = platform::decodePicture(whole);
            ASSERT_TRUE(reference) << what;
            LogCapture log;
            std::optional<platform::RgbaImage> picture = platform::decodePicture(std::span(whole.data(), whole.size() - 2));
            const bool arithmetic = coding == Coding::Arithmetic || coding == Coding::ProgressiveArithmetic;
            if (!picture && arithmetic) {
                ASSERT_EQ(log.lines.size(), 1u) << what;
                EXPECT_NE(log.lines[0].find("its data ends inside its last row of blocks"), std::string::npos) << log.lines[0];
                std::vector<uint8_t> other(whole.begin(), whole.end() - 2);
                for (int i = 0; i < 8; i++) other.insert(other.end(), {0xFF, 0x00});
                other.insert(other.end(), {0xFF, 0xD9});
                std::optional<platform::RgbaImage> shown = platform::decodePicture(other);
                EXPECT_TRUE(!shown || shown->pixels != reference->pixels) << what << ": refused, yet the bits after its end change nothing";
                continue;
            }
            ASSERT_TRUE(picture) << what << ": " << (log.lines.empty() ? "" : log.lines[0]);
            EXPECT_TRUE(log.lines.empty()) << what;
            EXPECT_TRUE(picture->pixels == reference->pixels) << what;
        }
}

TEST(JpegPictures, AProgressiveFileCutBetweenTwoScansIsRefusedUnlessItsEndIsMarked) {
    // Cut after any scan but its last, the file is refused with a line: its scans do not make the
    // whole picture. Given its end marker there, it is a whole file of fewer scans.
    for (const Coding coding : {Coding::Progressive, Coding::ProgressiveArithmetic})
        for (const Inks inks : {Inks::Grey, Inks::Colour}) {
            const std::vector<uint8_t> whole = jpegcodings::jpegWith(128, 96, {coding, inks, 90, 0, {}}, photo);
            const std::vector<size_t> ends = jpegcodings::scanEnds(whole);
            ASSERT_EQ(ends.size(), inks == Inks::Grey ? 6u : 10u);
            for (size_t scan = 0; scan + 1 < ends.size(); scan++) {
                const std::string what = "coding " + std::to_string(int(coding)) + ", " + std::to_string(ends.size()) +
                                         " scans, cut after " + std::to_string(scan + 1);
                std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(ends[scan]));
                LogCapture log;
                EXPECT_FALSE(platform::decodePicture(cut)) << what;
                ASSERT_EQ(log.lines.size(), 1u) << what;
                EXPECT_NE(log.lines[0].find("its data ends after " + std::to_string(scan + 1) + " scan"), std::string::npos)
                    << log.lines[0];
                cut.push_back(0xFF);
                cut.push_back(0xD9);
                EXPECT_TRUE(platform::decodePicture(cut)) << what << ", its end marked";
            }
        }
}

TEST(JpegPictures, AFrameHeaderClaimingTheLargestSidesIsRefusedFromItsHeader) {
    // 65500 x 65500, the most libjpeg decodes, on a 64 x 64 picture of one grey: the baseline
    // file's data cannot hold its blocks; in the other codings, which can hold a picture of one
    // grey in a hundred bytes, its 67 million blocks would take the time of 64 decodings of a
    // picture at the cap. Past 65500, libjpeg refuses the header itself.
    const char* tooMany = "its 67043344 blocks are more than the 16777216 a picture may take the time of";
    const struct {
        Coding coding;
        uint16_t side;
        const char* logged;
    } cases[] = {{Coding::Baseline, 65500, "cannot hold the 65500 x 65500"},
                 {Coding::FittedBaseline, 65500, "cannot hold the 65500 x 65500"},
                 {Coding::Progressive, 65500, tooMany},
                 {Coding::ProgressiveArithmetic, 65500, tooMany},
                 {Coding::Arithmetic, 65500, tooMany},
                 {Coding::Arithmetic, 65535, "Maximum supported image dimension is 65500 pixels"}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> file = jpegcodings::withSides(jpegcodings::flatJpeg(64, 64, c.coding), c.side, c.side);
        LogCapture log;
        EXPECT_FALSE(platform::decodeJpeg(file)) << int(c.coding);
        ASSERT_EQ(log.lines.size(), 1u) << int(c.coding);
        EXPECT_NE(log.lines[0].find(c.logged), std::string::npos) << log.lines[0];
    }
}

// The file with its frame header's marker and sample precision replaced: codings libjpeg does not
// decode (12 bits a sample, lossless, hierarchical).
std::vector<uint8_t> withFrame(std::vector<uint8_t> jpeg, uint8_t marker, uint8_t precision) {
    for (size_t at = 2; at + 4 < jpeg.size(); at++)
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC0) {
            jpeg[at + 1] = marker;
            jpeg[at + 4] = precision;
            break;
        }
    return jpeg;
}

TEST(JpegPictures, EveryRefusalLogsOneLine) {
    const std::vector<uint8_t> whole = jpegcodings::jpegOf(64, 64, Coding::Baseline, true, photo);
    std::vector<uint8_t> cut = whole;
    cut.resize(cut.size() * 2 / 3);
    const char* const other = "it is coded in a way this decoder does not take";
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* logged;
    } cases[] = {
        {"no picture", {'G', 'I', 'F', '8', '9', 'a'}, "neither a PNG nor a JPEG"},
        {"a JPEG of no more than its start", {0xFF, 0xD8}, "holds no picture"},
        {"a JPEG cut short", cut, "its data is damaged (Corrupt JPEG data: premature end of data segment)"},
        {"a PNG of its signature alone", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, "A PNG picture is refused"},
        {"12 bits a sample", withFrame(whole, 0xC0, 12), other},
        {"12 bits a sample, extended", withFrame(whole, 0xC1, 12), other},
        {"lossless", withFrame(whole, 0xC3, 8), other},
        {"lossless, 16 bits", withFrame(whole, 0xC3, 16), other},
        {"hierarchical", withFrame(whole, 0xC5, 8), other},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_FALSE(platform::decodePicture(c.bytes)) << c.what;
        ASSERT_EQ(log.lines.size(), 1u) << c.what;
        EXPECT_NE(log.lines[0].find(c.logged), std::string::npos) << c.what << ": " << log.lines[0];
        EXPECT_NE(log.lines[0].find("refused"), std::string::npos) << c.what << ": " << log.lines[0];
    }
}

TEST(JpegPictures, AFilePastTheSizeLimitIsRefusedFromItsSizeBeforeItIsRead) {
    // A sparse file of 1 GiB, read in a child allowed 64 MiB more than it holds: the read would
    // not fit.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("pictures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "huge.png").string();
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::vector<uint8_t> start = jpegcodings::flatJpeg(8, 8, Coding::Baseline);
    ASSERT_EQ(::write(fd, start.data(), start.size()), ssize_t(start.size()));
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
    {
        LogCapture log;
        std::vector<uint8_t> bytes;
        EXPECT_EQ(platform::readPictureFile(path, bytes), platform::PictureFileRead::Refused);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("1073741824 bytes is refused"), std::string::npos) << log.lines[0];
        EXPECT_EQ(platform::readPictureFile((folder / "missing.png").string(), bytes), platform::PictureFileRead::NotOpened)
            << "a file that is not there is not refused";
        EXPECT_EQ(log.lines.size(), 1u);
    }
    if (limiteddecode::LIMITS_HOLD) {
        const int status = runInChild([&] {
            const size_t held = limiteddecode::heldData();
            const rlimit limit{held + (size_t{64} << 20), held + (size_t{64} << 20)};
            if (held == 0 || setrlimit(RLIMIT_DATA, &limit) != 0) return int{limiteddecode::NO_LIMIT};
            try {
                return platform::decodePngFile(path) ? int{limiteddecode::DECODED} : int{limiteddecode::REFUSED};
            } catch (const std::bad_alloc&) {
                return int{limiteddecode::OUT_OF_MEMORY};
            }
        });
        EXPECT_EQ(status, limiteddecode::REFUSED) << "(0: decoded, 2: no limit set, 3: refused, 4: out of memory)";
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
