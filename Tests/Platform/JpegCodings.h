// JPEG pictures made with libjpeg in each of its codings: baseline with the standard tables or
// with tables fitted to the picture (the tightest a baseline file packs), progressive, and
// arithmetic-coded, sequential or progressive; grey or in colour; with restart markers or without.
// The sides of a frame header patched, whatever its coding, to make a damaged picture that claims
// more than its data holds. And bytes that carry no pixels added: segments after the start of the
// picture, bytes after its end.
#pragma once

#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace jpegcodings {

enum class Coding { Baseline, FittedBaseline, Progressive, Arithmetic, ProgressiveArithmetic };

// A width x height picture whose pixel (x, y) has the grey level, or the red, green and blue
// levels, the function gives (0x00RRGGBB; grey takes the low byte).
inline std::vector<uint8_t> jpegOf(int width, int height, Coding coding, bool colour,
                                   const std::function<uint32_t(int, int)>& pixel, int quality = 90,
                                   int restartRows = 0) {
    const int components = colour ? 3 : 1;
    std::vector<uint8_t> row(static_cast<size_t>(width) * components);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);  // encoding valid pixels in memory does not fail
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (coding == Coding::FittedBaseline) info.optimize_coding = TRUE;
    info.restart_in_rows = restartRows;
    if (coding == Coding::Progressive || coding == Coding::ProgressiveArithmetic) jpeg_simple_progression(&info);
    if (coding == Coding::Arithmetic || coding == Coding::ProgressiveArithmetic) info.arith_code = TRUE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; x++) {
            const uint32_t p = pixel(x, y);
            if (colour) {
                row[size_t(x) * 3] = static_cast<uint8_t>(p >> 16);
                row[size_t(x) * 3 + 1] = static_cast<uint8_t>(p >> 8);
                row[size_t(x) * 3 + 2] = static_cast<uint8_t>(p);
            } else {
                row[size_t(x)] = static_cast<uint8_t>(p);
            }
        }
        JSAMPROW rows = row.data();
        jpeg_write_scanlines(&info, &rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> file(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return file;
}

// One grey level over the whole picture.
inline std::vector<uint8_t> flatJpeg(int width, int height, Coding coding, uint8_t grey = 0x80) {
    return jpegOf(width, height, coding, false, [grey](int, int) { return uint32_t{grey}; });
}

// The picture with the sides of its frame header (any coding's) set to width x height; empty
// when it has no frame header.
inline std::vector<uint8_t> withSides(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height) {
    // The segments before the scans: a marker, its length (which counts itself), its bytes.
    for (size_t i = 2; i + 9 < jpeg.size() && jpeg[i] == 0xFF;) {
        const uint8_t m = jpeg[i + 1];
        // Frame headers are 0xC0 to 0xCF less the table (0xC4, 0xCC) and extension (0xC8) markers.
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8), jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8), jpeg[i + 8] = static_cast<uint8_t>(width);
            return jpeg;
        }
        i += 2 + ((size_t{jpeg[i + 2]} << 8) | jpeg[i + 3]);
    }
    return {};
}

// The picture with segments of the marker (0xE0 to 0xEF for application data, 0xFE for a
// comment) right after its start, `total` bytes in all (4 more at most), each at most as long as a
// segment may be.
inline std::vector<uint8_t> withSegments(std::vector<uint8_t> jpeg, uint8_t marker, size_t total) {
    std::vector<uint8_t> segments;
    while (segments.size() < total) {
        const size_t body = std::clamp<size_t>(total - segments.size(), 4, 65537) - 4;  // its marker, its length
        segments.insert(segments.end(), {0xFF, marker, static_cast<uint8_t>((body + 2) >> 8), static_cast<uint8_t>(body + 2)});
        segments.insert(segments.end(), body, 'x');
    }
    jpeg.insert(jpeg.begin() + 2, segments.begin(), segments.end());
    return jpeg;
}

// The picture followed by that many zero bytes after its end marker.
inline std::vector<uint8_t> withTrailingZeros(std::vector<uint8_t> jpeg, size_t count) {
    jpeg.resize(jpeg.size() + count, 0);
    return jpeg;
}

}  // namespace jpegcodings
