// PNG pictures of 16 bits a sample, written here with libpng's own writer, against their 8-bit
// twins (the same picture with each sample rounded to 8 bits) and against the samples as stored:
// grey, grey and alpha, colour and colour with alpha, with a gAMA chunk and without, plain and
// interlaced. And pictures sampled down as their rows are read, against the whole picture decoded
// by libpng's simplified reader with the pixel under each centre taken.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "PngImage.h"
#include "Support/LogCapture.h"

namespace pngdepth {

struct Written {
    int colourType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    bool interlaced = false;
    int gamma = 0;  // the gAMA chunk's value (100000 times the file's gamma), 0 for none
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;  // tRNS of a palette picture
    int transparentGrey = -1;            // tRNS of a grey picture, at the file's depth
};

int channelsOf(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        default: return 1;  // a palette index
    }
}

void appendBytes(png_structp png, png_bytep data, size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

void flushNothing(png_structp) {}

// A width x height PNG whose sample c of pixel (x, y) is sample(x, y, c), of the file's depth
// (below 8 bits packed as libpng packs them).
std::vector<uint8_t> pngWith(int width, int height, const Written& w, const std::function<unsigned(int, int, int)>& sample) {
    std::vector<uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &file, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), w.depth, w.colourType,
                 w.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (w.gamma != 0) png_set_gAMA_fixed(png, info, w.gamma);
    if (!w.palette.empty()) png_set_PLTE(png, info, w.palette.data(), int(w.palette.size()));
    if (!w.paletteAlpha.empty()) png_set_tRNS(png, info, w.paletteAlpha.data(), int(w.paletteAlpha.size()), nullptr);
    png_color_16 key{};
    key.gray = png_uint_16(w.transparentGrey);
    if (w.transparentGrey >= 0) png_set_tRNS(png, info, nullptr, 0, &key);
    png_write_info(png, info);
    if (w.depth < 8) png_set_packing(png);
    const int channels = channelsOf(w.colourType), bytes = w.depth == 16 ? 2 : 1;
    std::vector<std::vector<uint8_t>> rows(size_t(height), std::vector<uint8_t>(size_t(width) * channels * bytes));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++)
            for (int c = 0; c < channels; c++) {
                const unsigned v = sample(x, y, c);
                uint8_t* at = &rows[size_t(y)][(size_t(x) * channels + c) * bytes];
                if (bytes == 2)
                    at[0] = uint8_t(v >> 8), at[1] = uint8_t(v);  // big-endian, as stored
                else
                    at[0] = uint8_t(v);
            }
        pointers.push_back(rows[size_t(y)].data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

// A 16-bit sample that rounds to neither of its neighbours' 8-bit levels alike: shades across
// the picture with an odd offset from the levels' own 16-bit values.
unsigned sample16(int x, int y, int c) {
    const unsigned level = unsigned(x * 7 + y * 3 + c * 61) % 256;
    const int offset = int((unsigned(x) * 2654435761u ^ unsigned(y + c) * 40503u) % 257) - 128;  // -128 to 128
    return unsigned(std::clamp(int(level * 257) + offset, 0, 65535));
}

unsigned eightBitsOf(unsigned v) { return (v * 2 + 257) / (2 * 257); }  // v / 257, rounded

int biggestDifference(const platform::RgbaImage& a, const platform::RgbaImage& b) {
    if (a.pixels.size() != b.pixels.size()) return 256;
    int most = 0;
    for (size_t i = 0; i < a.pixels.size(); i++) most = std::max(most, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return most;
}

// The RGBA pixel a decoder makes of the stored samples (grey made colour, alpha 255 without).
uint32_t expected(int colourType, const std::function<unsigned(int, int, int)>& sample, int x, int y) {
    const auto v = [&](int c) { return eightBitsOf(sample(x, y, c)); };
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY: return v(0) << 24 | v(0) << 16 | v(0) << 8 | 0xFF;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return v(0) << 24 | v(0) << 16 | v(0) << 8 | v(1);
        case PNG_COLOR_TYPE_RGB: return v(0) << 24 | v(1) << 16 | v(2) << 8 | 0xFF;
        default: return v(0) << 24 | v(1) << 16 | v(2) << 8 | v(3);
    }
}

uint32_t pixelAt(const platform::RgbaImage& p, int x, int y) {
    const uint8_t* at = &p.pixels[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

TEST(PngDepthImage, SixteenBitSamplesShowAsStoredAsTheirEightBitTwinsDoPlainOrInterlaced) {
    constexpr int W = 61, H = 37;  // sides that leave every pass of the interlacing a part row
    const struct {
        const char* what;
        int colourType;
    } kinds[] = {{"grey", PNG_COLOR_TYPE_GRAY},
                 {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA},
                 {"colour", PNG_COLOR_TYPE_RGB},
                 {"colour and alpha", PNG_COLOR_TYPE_RGB_ALPHA}};
    const auto twin = [](int x, int y, int c) { return eightBitsOf(sample16(x, y, c)); };
    for (const auto& kind : kinds)
        for (const int gamma : {0, 45455, 50000, 100000})
            for (const bool interlaced : {false, true}) {
                const std::string what = std::string(kind.what) + ", gAMA " + std::to_string(gamma) + (interlaced ? ", interlaced" : "");
                const std::vector<uint8_t> deep = pngWith(W, H, {kind.colourType, 16, interlaced, gamma, {}, {}}, sample16);
                const std::vector<uint8_t> shallow = pngWith(W, H, {kind.colourType, 8, interlaced, gamma, {}, {}}, twin);
                const std::vector<uint8_t> plain = pngWith(W, H, {kind.colourType, 16, false, gamma, {}, {}}, sample16);
                ASSERT_FALSE(deep.empty() || shallow.empty() || plain.empty()) << what;
                LogCapture log;
                std::optional<platform::RgbaImage> picture = platform::decodePng(deep);
                std::optional<platform::RgbaImage> eight = platform::decodePng(shallow);
                std::optional<platform::RgbaImage> whole = platform::decodePng(plain);
                ASSERT_TRUE(picture && eight && whole) << what;
                EXPECT_TRUE(log.lines.empty()) << what << ": " << (log.lines.empty() ? "" : log.lines[0]);
                ASSERT_EQ(picture->width, W) << what;
                ASSERT_EQ(picture->height, H) << what;
                EXPECT_TRUE(picture->pixels == whole->pixels) << what << ": against the same picture not interlaced";
                // A twin in linear light (gAMA 1.0) has lost the dark shades' steps that the 16-bit
                // picture keeps: it is compared with the samples made sRGB instead.
                if (gamma != 100000) {
                    EXPECT_LE(biggestDifference(*picture, *eight), 2) << what << ": against its 8-bit twin";
                }
                int wrong = 0, most = 0;
                for (int y = 0; y < H; y++)
                    for (int x = 0; x < W; x++) {
                        const uint32_t got = pixelAt(*picture, x, y), stored = expected(kind.colourType, sample16, x, y);
                        if (got != stored) wrong++;
                        if (gamma != 100000) continue;
                        for (int c = 0; c < 3; c++) {
                            const double linear = sample16(x, y, kind.colourType == PNG_COLOR_TYPE_GRAY || kind.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 0 : c) / 65535.0;
                            const int want = int(std::lround(255 * std::pow(linear, 1 / 2.2)));
                            most = std::max(most, std::abs(int((got >> (24 - 8 * c)) & 0xFF) - want));
                        }
                    }
                // Without a gAMA chunk (or with sRGB's) the samples are shown as stored.
                if (gamma == 0 || gamma == 45455) {
                    EXPECT_EQ(wrong, 0) << what << ": pixels not value / 257 of those stored";
                }
                // libpng's gamma tables index 16-bit samples by their high bits: within 6 levels in
                // the darkest shades, where its twin is off by up to 12.
                EXPECT_LE(most, 6) << what << ": against the samples made sRGB";
            }
}

TEST(PngDepthImage, ASampleOfAHundredTimes257ShowsAsAHundred) {
    for (const bool interlaced : {false, true}) {
        const std::vector<uint8_t> png =
            pngWith(16, 16, {PNG_COLOR_TYPE_RGB, 16, interlaced, 0, {}, {}}, [](int x, int, int c) { return unsigned(100 + x + c) * 257; });
        std::optional<platform::RgbaImage> picture = platform::decodePng(png);
        ASSERT_TRUE(picture) << interlaced;
        for (int x = 0; x < 16; x++) EXPECT_EQ(pixelAt(*picture, x, 9), uint32_t(100 + x) << 24 | uint32_t(101 + x) << 16 | uint32_t(102 + x) << 8 | 0xFF) << x;
    }
}

TEST(PngDepthImage, ATransparentGreyOfSixteenBitsIsClearAsInItsTwin) {
    // Grey 0x1234 is transparent; its twin's transparent grey is 0x12 (0x1212 in 16 bits is not).
    const auto deep = [](int x, int, int) { return x % 3 == 0 ? 0x1234u : x % 3 == 1 ? 0x1212u : 0x8080u; };
    const auto shallow = [](int x, int, int) { return x % 3 == 0 ? 0x12u : x % 3 == 1 ? 0x11u : 0x80u; };
    for (const bool interlaced : {false, true}) {
        Written sixteen{PNG_COLOR_TYPE_GRAY, 16, interlaced, 0, {}, {}, 0x1234}, eight{PNG_COLOR_TYPE_GRAY, 8, interlaced, 0, {}, {}, 0x12};
        std::optional<platform::RgbaImage> picture = platform::decodePng(pngWith(30, 9, sixteen, deep));
        std::optional<platform::RgbaImage> twin = platform::decodePng(pngWith(30, 9, eight, shallow));
        ASSERT_TRUE(picture && twin) << interlaced;
        EXPECT_EQ(pixelAt(*picture, 3, 4), 0x12121200u) << interlaced;
        EXPECT_EQ(pixelAt(*picture, 4, 4), 0x121212FFu) << interlaced;
        EXPECT_EQ(pixelAt(*picture, 5, 4), 0x808080FFu) << interlaced;
        EXPECT_EQ(pixelAt(*twin, 3, 4), 0x12121200u) << interlaced;
    }
}

// The whole picture's pixel under the centre of each pixel of a picture of w x h.
platform::RgbaImage underEachCentre(const platform::RgbaImage& whole, int w, int h) {
    platform::RgbaImage out;
    out.width = w, out.height = h;
    out.pixels.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int64_t sx = (int64_t{x} * 2 + 1) * whole.width / (int64_t{w} * 2), sy = (int64_t{y} * 2 + 1) * whole.height / (int64_t{h} * 2);
            std::copy_n(&whole.pixels[size_t(sy * whole.width + sx) * 4], 4, &out.pixels[(size_t(y) * size_t(w) + size_t(x)) * 4]);
        }
    return out;
}

TEST(PngDepthImage, APictureSampledDownAsItsRowsAreReadHoldsTheWholePicturesPixelsUnderEachCentre) {
    constexpr int W = 203, H = 157;
    std::vector<png_color> palette;
    std::vector<uint8_t> alphas;
    for (int i = 0; i < 16; i++) {
        palette.push_back({uint8_t(i * 17), uint8_t(255 - i * 13), uint8_t(i * 5)});
        alphas.push_back(uint8_t(i * 16));
    }
    const auto shades = [](int x, int y, int c) { return unsigned(x * 5 + y * 3 + c * 70) % 256; };
    const struct {
        const char* what;
        Written written;
        std::function<unsigned(int, int, int)> sample;
    } cases[] = {
        {"colour", {PNG_COLOR_TYPE_RGB, 8, false, 0, {}, {}}, shades},
        {"colour, interlaced", {PNG_COLOR_TYPE_RGB, 8, true, 0, {}, {}}, shades},
        {"colour with gAMA 1.0", {PNG_COLOR_TYPE_RGB, 8, false, 100000, {}, {}}, shades},
        {"grey and alpha, interlaced", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, true, 0, {}, {}}, shades},
        {"grey of 4 bits", {PNG_COLOR_TYPE_GRAY, 4, false, 0, {}, {}}, [](int x, int y, int) { return unsigned(x + y) % 16; }},
        {"palette with transparency, interlaced", {PNG_COLOR_TYPE_PALETTE, 4, true, 0, palette, alphas},
         [](int x, int y, int) { return unsigned(x / 3 + y) % 16; }},
        {"colour and alpha of 16 bits, interlaced", {PNG_COLOR_TYPE_RGB_ALPHA, 16, true, 0, {}, {}}, sample16},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> png = pngWith(W, H, c.written, c.sample);
        ASSERT_FALSE(png.empty()) << c.what;
        std::optional<platform::RgbaImage> whole = platform::decodePng(png);
        ASSERT_TRUE(whole) << c.what;
        for (const int side : {202, 100, 37, 1}) {
            const std::string what = std::string(c.what) + ", sides at most " + std::to_string(side);
            LogCapture log;
            std::optional<platform::RgbaImage> small = platform::decodePng(png, side);
            ASSERT_TRUE(small) << what;
            const int w = std::max(1, W * side / W), h = std::max(1, H * side / W);
            ASSERT_EQ(small->width, w) << what;
            ASSERT_EQ(small->height, h) << what;
            EXPECT_EQ(small->fileWidth, W) << what;
            EXPECT_EQ(small->fileHeight, H) << what;
            EXPECT_TRUE(small->pixels == underEachCentre(*whole, w, h).pixels) << what;
            ASSERT_EQ(log.lines.size(), 1u) << what;
            EXPECT_NE(log.lines[0].find("is sampled down to " + std::to_string(w) + " x " + std::to_string(h)), std::string::npos)
                << log.lines[0];
        }
        // The same within a cap of 64 KiB: a texture of 128 x 128 at most.
        LogCapture log;
        std::optional<platform::RgbaImage> capped = platform::decodePng(png, platform::kMaxPictureSide, 65536);
        ASSERT_TRUE(capped) << c.what;
        EXPECT_LE(platform::textureBytes(uint64_t(capped->width), uint64_t(capped->height)), 65536u) << c.what;
        EXPECT_EQ(capped->width, 128) << c.what;
        EXPECT_EQ(capped->height, 98) << c.what;
        EXPECT_TRUE(capped->pixels == underEachCentre(*whole, capped->width, capped->height).pixels) << c.what;
    }
}

TEST(PngDepthImage, ADamagedSixteenBitPictureIsRefusedWithOneLine) {
    const std::vector<uint8_t> whole = pngWith(64, 64, {PNG_COLOR_TYPE_RGB, 16, true, 0, {}, {}}, sample16);
    ASSERT_FALSE(whole.empty());
    for (const double share : {0.3, 0.6, 0.95}) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(double(whole.size()) * share));
        LogCapture log;
        EXPECT_FALSE(platform::decodePng(cut)) << share;
        ASSERT_EQ(log.lines.size(), 1u) << share;
        EXPECT_NE(log.lines[0].find("A PNG picture is refused"), std::string::npos) << log.lines[0];
    }
    std::vector<uint8_t> flipped = whole;
    flipped[flipped.size() / 2] ^= 0x55;  // inside the pixel data: its checksum no longer holds
    LogCapture log;
    EXPECT_FALSE(platform::decodePng(flipped));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("damaged"), std::string::npos) << log.lines[0];
}

}  // namespace pngdepth
