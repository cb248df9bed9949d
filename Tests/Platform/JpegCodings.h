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

// How the pixels are given and stored: grey, colour (red, green, blue stored as luminance and
// colour differences), or four inks (cyan, magenta, yellow, black) stored as they are or as
// YCCK, with Adobe's segment (whose inks are held inverted, 0 for full ink) or without it.
enum class Inks { Grey, Colour, Cmyk, CmykWithoutAdobeSegment, Ycck };

struct Encoding {
    Coding coding = Coding::Baseline;
    Inks inks = Inks::Colour;
    int quality = 90;
    int restartRows = 0;
    std::vector<jpeg_scan_info> scans;  // a scan script of its own, when not empty (progressive)
};

inline int componentsOf(Inks inks) { return inks == Inks::Grey ? 1 : inks == Inks::Colour ? 3 : 4; }

// A width x height picture whose pixel (x, y) has the levels the function gives: 0x00RRGGBB in
// colour (grey takes the low byte), 0xCCMMYYKK in inks, full ink 255.
inline std::vector<uint8_t> jpegWith(int width, int height, const Encoding& e,
                                     const std::function<uint32_t(int, int)>& pixel) {
    const int components = componentsOf(e.inks);
    const bool inks = components == 4, adobe = e.inks != Inks::CmykWithoutAdobeSegment;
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
    info.in_color_space = inks ? JCS_CMYK : components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    if (e.inks == Inks::Ycck) jpeg_set_colorspace(&info, JCS_YCCK);
    info.write_Adobe_marker = inks && adobe;
    jpeg_set_quality(&info, e.quality, TRUE);
    if (e.coding == Coding::FittedBaseline) info.optimize_coding = TRUE;
    info.restart_in_rows = e.restartRows;
    if (e.coding == Coding::Progressive || e.coding == Coding::ProgressiveArithmetic) jpeg_simple_progression(&info);
    if (!e.scans.empty()) {
        info.scan_info = e.scans.data();
        info.num_scans = static_cast<int>(e.scans.size());
    }
    if (e.coding == Coding::Arithmetic || e.coding == Coding::ProgressiveArithmetic) info.arith_code = TRUE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; x++) {
            uint32_t p = pixel(x, y);
            if (inks && adobe) p = ~p;  // Adobe's segment: the inks inverted
            for (int c = 0; c < components; c++)
                row[size_t(x) * components + c] = static_cast<uint8_t>(p >> (8 * (components - 1 - c)));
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

inline std::vector<uint8_t> jpegOf(int width, int height, Coding coding, bool colour,
                                   const std::function<uint32_t(int, int)>& pixel, int quality = 90,
                                   int restartRows = 0) {
    return jpegWith(width, height, {coding, colour ? Inks::Colour : Inks::Grey, quality, restartRows, {}}, pixel);
}

// A progressive scan script of `count` scans for a picture of that many components, every
// coefficient sent whole by its end: one scan of every component's first coefficients, then each
// component's other 63 in scans of its own, as many for each component as can be. With at most
// 63 such scans a component, each holds a run of coefficients; with more, each of them alone,
// first with its low bits held back and then in scans of one bit more each, the bits held back
// spread over the coefficients (at most 63 x 11 scans a component).
inline std::vector<jpeg_scan_info> manyScans(int components, int count) {
    std::vector<jpeg_scan_info> script;
    jpeg_scan_info dc{};
    dc.comps_in_scan = components;
    for (int c = 0; c < components; c++) dc.component_index[c] = c;
    script.push_back(dc);
    for (int c = 0; c < components; c++) {
        const int scans = (count - 1) / components + (c < (count - 1) % components ? 1 : 0);
        jpeg_scan_info s{};
        s.comps_in_scan = 1;
        s.component_index[0] = c;
        if (scans <= 63) {
            for (int i = 0; i < scans; i++) {
                s.Ss = 1 + 63 * i / scans;
                s.Se = 63 * (i + 1) / scans;
                script.push_back(s);
            }
            continue;
        }
        const int refinements = scans - 63;
        for (int k = 1; k <= 63; k++) {
            const int held = refinements / 63 + (k - 1 < refinements % 63 ? 1 : 0);  // 0 to 10
            s.Ss = s.Se = k;
            s.Ah = 0;
            s.Al = held;
            script.push_back(s);
            for (int bit = held - 1; bit >= 0; bit--) {
                s.Ah = bit + 1;
                s.Al = bit;
                script.push_back(s);
            }
        }
    }
    return script;
}

// Where each scan's data ends (at the marker after it) in a file libjpeg wrote: the last is where
// the end marker stands.
inline std::vector<size_t> scanEnds(const std::vector<uint8_t>& jpeg) {
    std::vector<size_t> ends;
    for (size_t i = 2; i + 3 < jpeg.size() && jpeg[i] == 0xFF;) {
        const uint8_t marker = jpeg[i + 1];
        if (marker == 0xD9) break;
        i += 2 + ((size_t{jpeg[i + 2]} << 8) | jpeg[i + 3]);
        if (marker != 0xDA) continue;
        while (i + 1 < jpeg.size() && !(jpeg[i] == 0xFF && jpeg[i + 1] != 0 && (jpeg[i + 1] < 0xD0 || jpeg[i + 1] > 0xD7))) i++;
        ends.push_back(i);
    }
    return ends;
}

// A photograph's kind of picture: smooth shades with grain in them, whose data holds every byte
// value (0xFF stuffed among them).
inline uint32_t photo(int x, int y) {
    const uint32_t grain = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 28;  // 0 to 15
    const auto level = [grain](int v) { return uint32_t(std::min(255, 40 + v % 176 + int(grain))); };
    return (level(x / 16) << 16) | (level(y / 12) << 8) | level((x + y) / 24);
}

inline int difference(uint8_t a, uint8_t b) { return a > b ? a - b : b - a; }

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
