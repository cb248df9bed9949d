#include "PngImage.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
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

}  // namespace

bool withinPictureBytes(size_t size) {
    if (size <= kMaxPictureBytes) return true;
    logLine("A picture file of " + std::to_string(size) + " bytes is refused: the decoders take at most " +
            std::to_string(kMaxPictureBytes >> 20) + " MiB");
    return false;
}

std::optional<RgbaImage> decodePng(std::span<const uint8_t> bytes, int maxSide) {
    if (bytes.empty() || maxSide <= 0 || !withinPictureBytes(bytes.size())) return std::nullopt;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    const auto side = static_cast<png_uint_32>(maxSide);
    if (image.width == 0 || image.height == 0 || image.width > side || image.height > side || !dataHoldsPixels(bytes)) {
        png_image_free(&image);
        return std::nullopt;
    }
    if (uint64_t{image.width} * image.height * 4 > kMaxDecodedPictureBytes) {
        logLine("A PNG picture of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " is refused: decoded it would take more than the " + std::to_string(kMaxDecodedPictureBytes >> 20) +
                " MiB a picture may");
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;  // straight (not premultiplied) alpha
    RgbaImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

std::optional<RgbaImage> decodePngFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodePng(bytes);
}

}  // namespace platform
