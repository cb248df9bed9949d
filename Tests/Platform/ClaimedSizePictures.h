// Pictures whose headers claim more pixels than their data holds: a whole small picture made by
// the data-file writer, its header then given other sides (and its checksum made again, so only
// the claim is wrong).
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ExtListBlocks.h"

namespace claimedsize {

inline void putBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24), p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8), p[3] = static_cast<uint8_t>(v);
}

// A 1 x 1 PNG picture whose header says width x height.
inline std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = gvdwriter::pngFile(gvdwriter::pictureOf(1, 1, [](int, int) { return 0xFF000000u; }));
    // The header chunk: length at 8, "IHDR" at 12, the sides at 16 and 20, its checksum at 29.
    putBigEndian32(&png[16], width);
    putBigEndian32(&png[20], height);
    putBigEndian32(&png[29], static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), &png[12], 17)));
    return png;
}

// The same, its pixel data's chunk claiming far more bytes than the file holds.
inline std::vector<uint8_t> pngClaimingLongData(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = pngClaiming(width, height);
    const char* data = "IDAT";
    auto at = std::search(png.begin() + 33, png.end(), data, data + 4);
    if (at == png.end()) return {};
    putBigEndian32(&*(at - 4), 0x7FFFFFFF);
    return png;
}

// A small JPEG picture whose frame header says width x height.
inline std::vector<uint8_t> jpegClaiming(uint16_t width, uint16_t height) {
    std::vector<uint8_t> jpeg = gvdwriter::jpegFile(gvdwriter::pictureOf(16, 16, [](int, int) { return 0xFF808080u; }));
    for (size_t i = 2; i + 9 < jpeg.size(); i++)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC1)) {
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8), jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8), jpeg[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    return jpeg;
}

}  // namespace claimedsize
