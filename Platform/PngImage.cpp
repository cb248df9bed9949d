#include "PngImage.h"

#include <png.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "Log.h"

namespace platform {

namespace {

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Whether the compressed pixel data of the file could hold the pixels its header claims. The
// compressed stream never packs more than 1,032 bytes into one, so data below that share of the
// pixels' smallest packing (their bits, without the row filters) is damaged or cut short. Only the
// chunks' lengths are read; libpng checks the rest.
bool dataHoldsPixels(std::span<const uint8_t> bytes) {
    constexpr size_t SIGNATURE = 8, IHDR_END = SIGNATURE + 8 + 13;
    constexpr uint64_t MOST_PER_BYTE = 1032, SLACK = 1024;
    if (bytes.size() < IHDR_END) return false;
    const uint64_t width = bigEndian32(&bytes[16]), height = bigEndian32(&bytes[20]);
    const uint64_t depth = bytes[24];
    uint64_t channels = 0;
    switch (bytes[25]) {
        case 0: channels = 1; break;  // grey
        case 2: channels = 3; break;  // red, green, blue
        case 3: channels = 1; break;  // palette
        case 4: channels = 2; break;  // grey, alpha
        case 6: channels = 4; break;  // red, green, blue, alpha
        default: return false;
    }
    uint64_t compressed = 0;
    for (size_t at = SIGNATURE; bytes.size() - at >= 12;) {
        const uint64_t length = bigEndian32(&bytes[at]), there = bytes.size() - at - 12;
        // A chunk cut short counts with the bytes it has.
        if (std::memcmp(&bytes[at + 4], "IDAT", 4) == 0) compressed += std::min(length, there);
        if (std::memcmp(&bytes[at + 4], "IEND", 4) == 0 || length > there) break;
        at += 12 + static_cast<size_t>(length);
    }
    // Sides below 2^31 each: the count of pixels fits, their bits may not.
    const uint64_t count = width * height, bits = depth * channels;
    if (bits == 0 || count > UINT64_MAX / bits) return false;
    return compressed * MOST_PER_BYTE + SLACK >= count * bits / 8;
}

std::string mostBytes(size_t maxBytes) {
    return maxBytes % (size_t{1} << 20) == 0 ? std::to_string(maxBytes >> 20) + " MiB" : std::to_string(maxBytes) + " bytes";
}

bool withinBytes(uintmax_t size, size_t maxBytes) {
    if (size <= maxBytes) return true;
    logLine("A picture file of " + std::to_string(size) + " bytes is refused: the decoders take at most " + mostBytes(maxBytes));
    return false;
}

}  // namespace

bool withinPictureBytes(size_t size) { return withinBytes(size, kMaxPictureBytes); }

PictureFileRead readPictureFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxBytes) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return PictureFileRead::NotOpened;
    const auto refused = [&](const std::string& why) {
        ::close(fd);
        bytes.clear();
        bytes.shrink_to_fit();
        logLine("A picture file '" + path + "' is refused: " + why);
        return PictureFileRead::Refused;
    };
    struct stat info;
    if (::fstat(fd, &info) != 0) return refused(std::string("its size cannot be told (") + std::strerror(errno) + ")");
    if (!S_ISREG(info.st_mode)) return refused("it is not a regular file");
    const uintmax_t claimed = static_cast<uintmax_t>(std::max<off_t>(info.st_size, 0));
    if (!withinBytes(claimed, maxBytes)) {
        ::close(fd);
        return PictureFileRead::Refused;
    }
    // What the size says and more, to tell whether the file holds more, read 64 KiB at a time at
    // least (some files of /proc take no fewer); a file that says less than it holds grows its
    // buffer up to the limit and 64 KiB, and is refused once it has given more than the limit.
    constexpr size_t STEP = 65536;
    const size_t most = maxBytes + STEP;
    bytes.resize(std::min(most, static_cast<size_t>(claimed) + STEP));
    size_t got = 0;
    for (;;) {
        if (got > maxBytes)
            return refused("it holds more than its size says, more than the " + mostBytes(maxBytes) + " the decoders take");
        if (got == bytes.size()) {
            // Doubled, or straight to the end once that reaches the limit: the copy of a step
            // from the limit to the limit and 64 KiB would hold both at once.
            const size_t larger = bytes.size() * 2 >= maxBytes ? most : bytes.size() * 2;
            bytes.reserve(larger);  // no more than that: a resize alone may take twice the size
            bytes.resize(larger);
        }
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refused(std::string("it cannot be read (") + std::strerror(errno) + ")");
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return PictureFileRead::Read;
}

int64_t textureSide(int64_t side) {
    int64_t texture = 8;
    while (texture < side) texture *= 2;
    return texture;
}

uint64_t textureBytes(uint64_t width, uint64_t height) {
    // Sides below 2^31 each: the product of their textures' fits.
    return uint64_t(textureSide(int64_t(std::min<uint64_t>(width, INT32_MAX)))) *
           uint64_t(textureSide(int64_t(std::min<uint64_t>(height, INT32_MAX)))) * 4;
}

namespace {

bool fitsPicture(uint64_t width, uint64_t height, int maxSide, uint64_t maxDecodedBytes) {
    return width <= uint64_t(maxSide) && height <= uint64_t(maxSide) && textureBytes(width, height) <= maxDecodedBytes;
}

std::string sides(uint64_t width, uint64_t height) { return std::to_string(width) + " x " + std::to_string(height); }

}  // namespace

PictureSides fittedPictureSides(uint64_t width, uint64_t height, int maxSide, uint64_t maxDecodedBytes) {
    if (width == 0 || height == 0 || maxSide <= 0) return {};
    width = std::min<uint64_t>(width, INT32_MAX), height = std::min<uint64_t>(height, INT32_MAX);
    if (fitsPicture(width, height, maxSide, maxDecodedBytes)) return {width, height};
    // The scale is the least of what each bound allows, a fraction num / den; each texture width
    // that can be gives the tallest texture the cap leaves with it, and the largest scale wins.
    uint64_t bestNum = 0, bestDen = 1;
    const auto consider = [&](uint64_t num, uint64_t den, uint64_t& n, uint64_t& d) {
        if (num * d < n * den) n = num, d = den;
    };
    for (uint64_t textureWidth = 8; textureWidth <= (uint64_t{1} << 31) && textureWidth * 8 * 4 <= maxDecodedBytes; textureWidth *= 2) {
        uint64_t textureHeight = 8;
        while (textureWidth * textureHeight * 2 * 4 <= maxDecodedBytes && textureHeight < (uint64_t{1} << 31)) textureHeight *= 2;
        uint64_t n = 1, d = 1;
        consider(textureWidth, width, n, d);
        consider(textureHeight, height, n, d);
        consider(uint64_t(maxSide), std::max(width, height), n, d);
        if (n * bestDen > bestNum * d) bestNum = n, bestDen = d;
    }
    if (bestNum == 0) return {};
    PictureSides fitted{std::max<uint64_t>(1, width * bestNum / bestDen), std::max<uint64_t>(1, height * bestNum / bestDen)};
    if (!fitsPicture(fitted.width, fitted.height, maxSide, maxDecodedBytes)) return {};
    return fitted;
}

std::string pictureBytesText(uint64_t bytes) {
    constexpr uint64_t MiB = uint64_t{1} << 20;
    if (bytes >= 10 * 1024 * MiB) return std::to_string((bytes + 512 * MiB) / (1024 * MiB)) + " GiB";
    if (bytes % MiB == 0 || bytes >= 100 * MiB) return std::to_string((bytes + MiB / 2) / MiB) + " MiB";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / MiB);
    return text;
}

std::pair<std::string, std::string> distinctPictureBytesTexts(uint64_t a, uint64_t b) {
    std::pair<std::string, std::string> texts{pictureBytesText(a), pictureBytesText(b)};
    if (a == b || texts.first != texts.second) return texts;
    constexpr double MiB = double(uint64_t{1} << 20);
    for (int figures = 1; figures <= 3; figures++) {
        char first[48], second[48];
        std::snprintf(first, sizeof first, "%.*f MiB", figures, static_cast<double>(a) / MiB);
        std::snprintf(second, sizeof second, "%.*f MiB", figures, static_cast<double>(b) / MiB);
        if (std::strcmp(first, second) != 0) return {first, second};
    }
    return {std::to_string(a) + " bytes", std::to_string(b) + " bytes"};
}

std::string whyPictureIsSmaller(uint64_t width, uint64_t height, int maxSide, uint64_t maxDecodedBytes) {
    std::string why;
    if (width > uint64_t(maxSide) || height > uint64_t(maxSide)) why = "a side may be at most " + std::to_string(maxSide) + " pixels";
    const uint64_t texture = textureBytes(width, height);
    if (texture > maxDecodedBytes) {
        const auto [needed, most] = distinctPictureBytesTexts(texture, maxDecodedBytes);
        why += (why.empty() ? "" : ", and ") + std::string("at its own size its texture of ") +
               sides(uint64_t(textureSide(int64_t(width))), uint64_t(textureSide(int64_t(height)))) + " would take " + needed +
               ", more than the " + most + " a picture may";
    }
    return why;
}

namespace {

void refusePng(const std::string& why) { logLine("A PNG picture is refused: " + why); }

// What the row reader keeps beside libpng's state; libpng's callbacks find it through their
// pointers. An error (which must not return) jumps back to the reader with its text.
struct RowReading {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    std::jmp_buf back;
    char message[200] = {};
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto* r = static_cast<RowReading*>(png_get_error_ptr(png));
    std::snprintf(r->message, sizeof r->message, "%s", message != nullptr ? message : "");
    std::longjmp(r->back, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void readPngBytes(png_structp png, png_bytep into, size_t count) {
    auto* r = static_cast<RowReading*>(png_get_io_ptr(png));
    if (count > r->bytes.size() - r->at) png_error(png, "read beyond end of data");
    std::memcpy(into, r->bytes.data() + r->at, count);
    r->at += count;
}

// Where the pixels of the picture read come from: for each pass of the interlacing (the one pass
// of a file without), the picture's columns it holds, each with its place in the pass's rows.
struct Sampling {
    uint64_t width = 0, height = 0;        // the file's
    uint64_t outWidth = 0, outHeight = 0;  // the picture's
    std::vector<uint32_t> passColumns[7];  // pairs: the picture's column, the pass's
    std::vector<uint8_t> row;              // one row of the file, four bytes a pixel
};

uint64_t sourceOf(uint64_t out, uint64_t outSide, uint64_t side) { return (out * 2 + 1) * side / (outSide * 2); }

// Reads the picture through libpng's row interface into `out`, the sampling's size made before:
// the pixel under each pixel's centre, the passes of an interlaced file placed by the reader itself
// so that it needs no buffer of the file's size. Transparency, palettes, grey and samples of
// fewer bits are made red, green, blue, alpha and 8 bits as the simplified reader makes them, the
// file's gamma (sRGB when it tells none, whatever its depth) made sRGB, 16-bit samples rounded.
// False with the reason in the reading's message. No C++ object that must be destroyed is made
// between the setjmp and the end of the reading.
bool readRows(RowReading& r, Sampling& s, RgbaImage& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, onPngError, onPngWarning);
    if (png == nullptr) {
        std::snprintf(r.message, sizeof r.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(r.message, sizeof r.message, "out of memory");
        return false;
    }
    if (setjmp(r.back) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &r, readPngBytes);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != s.width || png_get_image_height(png, info) != s.height)
        png_error(png, "its header reads otherwise a second time");
    const int colour = png_get_color_type(png, info);
    png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_set_expand(png);
    png_set_scale_16(png);
    if ((colour & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if ((colour & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_channels(png, info) != 4 || png_get_bit_depth(png, info) != 8 || png_get_rowbytes(png, info) != s.width * 4)
        png_error(png, "its rows do not come out as four bytes a pixel");
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    const bool direct = !interlaced && s.outWidth == s.width && s.outHeight == s.height;
    const size_t stride = size_t(s.outWidth) * 4;
    for (int pass = 0; pass < (interlaced ? 7 : 1); pass++) {
        const uint64_t rows = interlaced ? PNG_PASS_ROWS(s.height, pass) : s.height;
        if (rows == 0 || (interlaced && PNG_PASS_COLS(s.width, pass) == 0)) continue;
        const uint64_t firstRow = interlaced ? PNG_PASS_START_ROW(pass) : 0, rowStep = interlaced ? PNG_PASS_ROW_OFFSET(pass) : 1;
        const std::vector<uint32_t>& columns = s.passColumns[pass];
        uint64_t outRow = 0;
        for (uint64_t i = 0; i < rows; i++) {
            const uint64_t y = firstRow + i * rowStep;
            while (outRow < s.outHeight && sourceOf(outRow, s.outHeight, s.height) < y) outRow++;
            const bool taken = outRow < s.outHeight && sourceOf(outRow, s.outHeight, s.height) == y;
            if (direct) {
                png_read_row(png, taken ? out.pixels.data() + stride * outRow : s.row.data(), nullptr);
                continue;
            }
            png_read_row(png, s.row.data(), nullptr);
            if (!taken) continue;
            uint8_t* to = out.pixels.data() + stride * outRow;
            for (size_t c = 0; c + 1 < columns.size(); c += 2)
                std::memcpy(to + size_t(columns[c]) * 4, s.row.data() + size_t(columns[c + 1]) * 4, 4);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The picture read row by row at outWidth x outHeight; nothing, with a line, when libpng fails.
std::optional<RgbaImage> decodeRows(std::span<const uint8_t> bytes, uint64_t width, uint64_t height, bool interlaced,
                                    uint64_t outWidth, uint64_t outHeight) {
    Sampling s;
    s.width = width, s.height = height, s.outWidth = outWidth, s.outHeight = outHeight;
    // Each column of the picture with the column it takes from, in each pass that holds that
    // column: a pixel is in one pass, and each pass row gives those of its columns.
    for (uint64_t x = 0; x < outWidth; x++) {
        const uint64_t sx = sourceOf(x, outWidth, width);
        for (int pass = 0; pass < (interlaced ? 7 : 1); pass++) {
            const uint64_t first = interlaced ? PNG_PASS_START_COL(pass) : 0, step = interlaced ? PNG_PASS_COL_OFFSET(pass) : 1;
            if (sx < first || (sx - first) % step != 0) continue;
            s.passColumns[pass].push_back(uint32_t(x));
            s.passColumns[pass].push_back(uint32_t((sx - first) / step));
        }
    }
    s.row.resize(size_t(width) * 4);
    RgbaImage out;
    out.width = static_cast<int>(outWidth), out.height = static_cast<int>(outHeight);
    out.fileWidth = static_cast<int>(width), out.fileHeight = static_cast<int>(height);
    out.pixels.resize(size_t(outWidth) * size_t(outHeight) * 4);
    RowReading r;
    r.bytes = bytes;
    if (!readRows(r, s, out)) {
        refusePng(std::string("it is damaged (") + r.message + ")");
        return std::nullopt;
    }
    return out;
}

}  // namespace

std::optional<RgbaImage> decodePng(std::span<const uint8_t> bytes, int maxSide, uint64_t maxDecodedBytes) {
    if (bytes.empty() || maxSide <= 0) {
        refusePng("it holds no picture");
        return std::nullopt;
    }
    if (!withinPictureBytes(bytes.size())) return std::nullopt;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        refusePng(std::string("it is damaged (") + image.message + ")");
        png_image_free(&image);
        return std::nullopt;
    }
    const uint64_t width = image.width, height = image.height;
    const uint64_t mostPixels = maxDecodedBytes / 4 * kMaxPngPixelsInCaps;
    const PictureSides fitted = fittedPictureSides(width, height, maxSide, maxDecodedBytes);
    std::string refusal;
    if (width == 0 || height == 0)
        refusal = "it holds no pixels";
    else if (!dataHoldsPixels(bytes))
        refusal = "its data cannot hold the " + sides(width, height) + " pixels its header claims";
    else if (width * height > mostPixels)
        refusal = "its " + sides(width, height) + " pixels are more than the " + std::to_string(mostPixels) +
                  " a picture may take the time of, " + std::to_string(kMaxPngPixelsInCaps) + " times those of a picture of " +
                  pictureBytesText(maxDecodedBytes);
    else if (fitted.width == 0)
        refusal = "even sampled down to a pixel it would not fit: " + whyPictureIsSmaller(1, 1, maxSide, maxDecodedBytes);
    if (!refusal.empty()) {
        refusePng(refusal);
        png_image_free(&image);
        return std::nullopt;
    }
    // The header's bit depth and interlacing, at their places in the file (the simplified reader
    // read it: it is there).
    const bool sixteenBits = bytes[24] == 16, interlaced = bytes[28] != 0;
    if (fitted.width == width && fitted.height == height && !sixteenBits) {
        image.format = PNG_FORMAT_RGBA;  // straight (not premultiplied) alpha
        RgbaImage out;
        out.width = out.fileWidth = static_cast<int>(image.width);
        out.height = out.fileHeight = static_cast<int>(image.height);
        out.pixels.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
            refusePng(std::string("it is damaged (") + image.message + ")");
            png_image_free(&image);
            return std::nullopt;
        }
        return out;
    }
    png_image_free(&image);
    std::optional<RgbaImage> picture = decodeRows(bytes, width, height, interlaced, fitted.width, fitted.height);
    if (picture && (fitted.width != width || fitted.height != height))
        logLine("A PNG picture of " + sides(width, height) + " is sampled down to " + sides(fitted.width, fitted.height) +
                " and shown at its own size: " + whyPictureIsSmaller(width, height, maxSide, maxDecodedBytes));
    return picture;
}

std::optional<RgbaImage> decodePngFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (readPictureFile(path, bytes) != PictureFileRead::Read) return std::nullopt;
    return decodePng(bytes);
}

}  // namespace platform
