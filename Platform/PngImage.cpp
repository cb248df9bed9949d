#include "PngImage.h"

#include <png.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

namespace {

std::string sides(uint64_t width, uint64_t height) { return std::to_string(width) + " x " + std::to_string(height); }

void refusePng(const std::string& why) { logLine("A PNG picture is refused: " + why); }

// The picture sampled down to fit a square of `side` keeping its proportions, each pixel the one
// under its centre.
RgbaImage fitted(const RgbaImage& picture, int side) {
    const int64_t w = picture.width, h = picture.height, longer = std::max(w, h);
    RgbaImage out;
    out.width = static_cast<int>(std::max<int64_t>(1, w * side / longer));
    out.height = static_cast<int>(std::max<int64_t>(1, h * side / longer));
    out.fileWidth = picture.fileWidth;
    out.fileHeight = picture.fileHeight;
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 4);
    for (int64_t y = 0; y < out.height; y++) {
        const int64_t sy = (y * 2 + 1) * h / (int64_t{out.height} * 2);
        for (int64_t x = 0; x < out.width; x++) {
            const int64_t sx = (x * 2 + 1) * w / (int64_t{out.width} * 2);
            std::memcpy(&out.pixels[size_t(y * out.width + x) * 4], &picture.pixels[size_t(sy * w + sx) * 4], 4);
        }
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
    std::string refusal;
    if (width == 0 || height == 0)
        refusal = "it holds no pixels";
    else if (width * height * 4 > maxDecodedBytes)
        refusal = "its " + sides(width, height) + " pixels would take more than the " +
                  std::to_string(maxDecodedBytes >> 20) + " MiB a picture may";
    else if (!dataHoldsPixels(bytes))
        refusal = "its data cannot hold the " + sides(width, height) + " pixels its header claims";
    if (!refusal.empty()) {
        refusePng(refusal);
        png_image_free(&image);
        return std::nullopt;
    }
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
    if (out.width <= maxSide && out.height <= maxSide) return out;
    RgbaImage small = fitted(out, maxSide);
    logLine("A PNG picture of " + sides(width, height) + " is sampled down to " + sides(uint64_t(small.width), uint64_t(small.height)) +
            " and shown at its own size: a side may be at most " + std::to_string(maxSide) + " pixels");
    return small;
}

std::optional<RgbaImage> decodePngFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (readPictureFile(path, bytes) != PictureFileRead::Read) return std::nullopt;
    return decodePng(bytes);
}

}  // namespace platform
