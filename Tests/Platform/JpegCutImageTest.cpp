// JPEG files that libjpeg only warns about, made from a clean file as cameras and tools leave
// them (stray bytes before a marker, an unknown JFIF revision), against the clean file's picture;
// real damage beside them; and files cut at every row of blocks and at every byte of their last
// ones, in Huffman and arithmetic coding, each refused with one line or shown as the whole file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "JpegImage.h"
#include "Platform/JpegCodings.h"
#include "Support/LogCapture.h"

namespace jpegcut {

using jpegcodings::Coding;
using jpegcodings::Inks;

// Where the first segment of the marker starts, walking the segments before the first scan; 0
// when there is none.
size_t segmentAt(const std::vector<uint8_t>& jpeg, uint8_t marker) {
    for (size_t i = 2; i + 3 < jpeg.size() && jpeg[i] == 0xFF;) {
        if (jpeg[i + 1] == marker) return i;
        if (jpeg[i + 1] == 0xDA) return 0;
        i += 2 + ((size_t{jpeg[i + 2]} << 8) | jpeg[i + 3]);
    }
    return 0;
}

std::vector<uint8_t> inserted(std::vector<uint8_t> jpeg, size_t at, const std::vector<uint8_t>& bytes) {
    jpeg.insert(jpeg.begin() + long(at), bytes.begin(), bytes.end());
    return jpeg;
}

TEST(JpegCutImage, WarningsAfterWhichThePictureIsWholeShowItAsTheCleanFile) {
    for (const Coding coding : {Coding::Baseline, Coding::Progressive, Coding::Arithmetic}) {
        const std::vector<uint8_t> clean = jpegcodings::jpegWith(333, 251, {coding, Inks::Colour, 85, 0, {}}, jpegcodings::photo);
        std::optional<platform::RgbaImage> reference = platform::decodePicture(clean);
        ASSERT_TRUE(reference) << int(coding);
        const size_t tables = segmentAt(clean, 0xDB), frame = segmentAt(clean, 0xC0) + segmentAt(clean, 0xC2) + segmentAt(clean, 0xC9) +
                                                           segmentAt(clean, 0xCA),
                     jfif = segmentAt(clean, 0xE0);
        ASSERT_TRUE(tables != 0 && frame != 0 && jfif != 0) << int(coding);
        std::vector<uint8_t> revision = clean;
        revision[jfif + 11] = 2, revision[jfif + 12] = 1;  // JFIF 2.01: its version after "JFIF\0"
        const struct {
            const char* what;
            std::vector<uint8_t> bytes;
        } cases[] = {
            {"4 extraneous bytes before marker 0xdb", inserted(clean, tables, {0x00, 0x11, 0x22, 0x33})},
            {"bytes before the frame header", inserted(clean, frame, {0x20, 0x20})},
            {"bytes between the last scan's data and its end marker", inserted(clean, clean.size() - 2, {0x00, 0x00, 0x00})},
            {"JFIF revision 2.01", revision},
        };
        for (const auto& c : cases) {
            const std::string what = std::string(c.what) + ", coding " + std::to_string(int(coding));
            LogCapture log;
            std::optional<platform::RgbaImage> picture = platform::decodePicture(c.bytes);
            ASSERT_TRUE(picture) << what << ": " << (log.lines.empty() ? "" : log.lines[0]);
            EXPECT_TRUE(log.lines.empty()) << what;
            EXPECT_TRUE(picture->pixels == reference->pixels) << what;
        }
        // Damage stays refused: bits of all ones in the middle of the scan data, which no Huffman
        // code is.
        if (coding == Coding::Baseline) {
            std::vector<uint8_t> bad = clean;
            for (size_t i = bad.size() / 2; i < bad.size() / 2 + 64; i += 2) bad[i] = 0xFF, bad[i + 1] = 0x00;
            LogCapture log;
            EXPECT_FALSE(platform::decodePicture(bad));
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].find("its data is damaged (Corrupt JPEG data"), std::string::npos) << log.lines[0];
        }
    }
}

// Each cut is refused with one line, or shows the whole file's picture (a cut of what holds no
// pixels: the end marker, the last padding bits).
void expectRefusedOrWhole(const std::vector<uint8_t>& whole, const platform::RgbaImage& reference, size_t cut, const std::string& what,
                          int& refused) {
    LogCapture log;
    std::optional<platform::RgbaImage> picture = platform::decodePicture(std::span(whole.data(), cut));
    if (!picture) {
        refused++;
        ASSERT_EQ(log.lines.size(), 1u) << what;
        EXPECT_NE(log.lines[0].find("refused"), std::string::npos) << what << ": " << log.lines[0];
        return;
    }
    EXPECT_TRUE(picture->pixels == reference.pixels) << what << ": shown, and not as the whole file";
    EXPECT_TRUE(log.lines.empty()) << what;
}

TEST(JpegCutImage, AFileCutAtAnyRowOrInsideItsLastRowIsRefusedOrShownWhole) {
    const struct {
        int width, height;
    } sizes[] = {{333, 251}, {2000, 16}};
    for (const Coding coding : {Coding::Baseline, Coding::Progressive, Coding::Arithmetic, Coding::ProgressiveArithmetic})
        for (const auto& size : sizes) {
            const std::string kind = std::to_string(size.width) + " x " + std::to_string(size.height) + ", coding " + std::to_string(int(coding));
            const std::vector<uint8_t> whole =
                jpegcodings::jpegWith(size.width, size.height, {coding, Inks::Colour, 90, 0, {}}, jpegcodings::photo);
            std::optional<platform::RgbaImage> reference = platform::decodePicture(whole);
            ASSERT_TRUE(reference) << kind;
            const std::vector<size_t> ends = jpegcodings::scanEnds(whole);
            ASSERT_FALSE(ends.empty()) << kind;
            // The last scan's data: from after its header to the end marker.
            size_t start = 0;
            for (size_t i = 2; i + 1 < ends.back(); i++)
                if (whole[i] == 0xFF && whole[i + 1] == 0xDA) start = i + 2 + ((size_t{whole[i + 2]} << 8) | whole[i + 3]);
            ASSERT_GT(ends.back(), start) << kind;
            const size_t length = ends.back() - start, rows = size_t(size.height + 15) / 16;
            int refused = 0, cuts = 0;
            // At each row's share of the data, and in the middle of it.
            for (size_t r = 0; r < rows * 2; r++, cuts++)
                expectRefusedOrWhole(whole, *reference, start + length * r / (rows * 2), kind + ", cut at " + std::to_string(r) + " half rows", refused);
            // At every byte of its last 48.
            for (size_t back = 1; back <= std::min<size_t>(48, length); back++, cuts++)
                expectRefusedOrWhole(whole, *reference, ends.back() - back, kind + ", its last " + std::to_string(back) + " bytes cut", refused);
            EXPECT_GE(refused, cuts - 3) << kind << ": no more than the last few bytes' cuts show the whole picture";
        }
}

TEST(JpegCutImage, AnArithmeticStripCutToAFifthIsRefused) {
    const std::vector<uint8_t> whole = jpegcodings::jpegWith(2000, 16, {Coding::Arithmetic, Inks::Colour, 90, 0, {}}, jpegcodings::photo);
    LogCapture log;
    EXPECT_FALSE(platform::decodePicture(std::span(whole.data(), whole.size() / 5)));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("its data ends inside its last row of blocks, before the picture is whole"), std::string::npos) << log.lines[0];
}

// Flat arithmetic-coded pictures whose coder's last zero bytes, left out of the file, reach back
// before their last row of blocks: without their end marker each is whole, and its picture does
// not depend on what could follow its end, so it is shown as the whole file. Cut at each
// sixteenth of its data or in its last bytes, each is refused with one line or shown whole.
TEST(JpegCutImage, AnArithmeticFileWithoutItsEndMarkerWhoseDataEndsBeforeItsLastRowIsShown) {
    const auto flat = [](int, int) -> uint32_t { return 0x7a3c91; };
    const struct {
        int width, height;
        Coding coding;
        Inks inks;
        int quality;
    } cases[] = {
        {64, 64, Coding::Arithmetic, Inks::Colour, 90},
        {64, 64, Coding::Arithmetic, Inks::Colour, 50},
        {100, 37, Coding::Arithmetic, Inks::Colour, 90},
        {64, 64, Coding::ProgressiveArithmetic, Inks::Colour, 90},
        {31, 1000, Coding::ProgressiveArithmetic, Inks::Colour, 50},
    };
    for (const auto& c : cases) {
        const std::string kind = std::to_string(c.width) + " x " + std::to_string(c.height) + ", coding " + std::to_string(int(c.coding)) +
                                 ", quality " + std::to_string(c.quality);
        const std::vector<uint8_t> whole = jpegcodings::jpegWith(c.width, c.height, {c.coding, c.inks, c.quality, 0, {}}, flat);
        std::optional<platform::RgbaImage> reference = platform::decodePicture(whole);
        ASSERT_TRUE(reference) << kind;
        const std::vector<size_t> ends = jpegcodings::scanEnds(whole);
        ASSERT_FALSE(ends.empty()) << kind;
        {
            LogCapture log;
            std::optional<platform::RgbaImage> picture = platform::decodePicture(std::span(whole.data(), ends.back()));
            ASSERT_TRUE(picture) << kind << ": " << (log.lines.empty() ? "" : log.lines[0]);
            EXPECT_TRUE(picture->pixels == reference->pixels) << kind;
            EXPECT_TRUE(log.lines.empty()) << kind;
        }
        size_t start = 0;
        for (size_t i = 2; i + 1 < ends.back(); i++)
            if (whole[i] == 0xFF && whole[i + 1] == 0xDA) start = i + 2 + ((size_t{whole[i + 2]} << 8) | whole[i + 3]);
        const size_t length = ends.back() - start;
        int refused = 0;
        for (size_t part = 0; part < 16; part++)
            expectRefusedOrWhole(whole, *reference, start + length * part / 16, kind + ", cut at " + std::to_string(part) + " sixteenths", refused);
        for (size_t back = 1; back <= std::min<size_t>(16, length); back++)
            expectRefusedOrWhole(whole, *reference, ends.back() - back, kind + ", its last " + std::to_string(back) + " bytes cut", refused);
    }
}

}  // namespace jpegcut
