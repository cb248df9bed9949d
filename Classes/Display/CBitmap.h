// A 32-bit software bitmap that text is drawn into before it becomes a texture. Each pixel is 4
// bytes in memory, red, green, blue and a fourth byte that drawing takes as coverage and the
// renderer as alpha (a little-endian word 0xAABBGGRR). Rows are stored bottom-up: the picture's
// line y is memory row height - 1 - y, and the image made from the bitmap draws its rows reversed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CBitmap {
public:
    static constexpr int32_t MAX_SIZE = 1024;

    int32_t width = 0, height = 0;
    // The clip rectangle; x2 and y2 are exclusive.
    int32_t clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0;
    // Whether text can be drawn into the bitmap (the graphics context over its pixels).
    bool context = false;
    std::vector<uint32_t> data;

    // Clamps the size to 1..1024 each, clip = the whole bitmap, and fills it with colour 0.
    static std::unique_ptr<CBitmap> initWithWidth(int32_t width, int32_t height);

    // Fills the part of the rectangle inside the clip with the colour 0x00RRGGBB, fourth byte 0.
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t color);
    // The pixels of the picture's line y (from the top); y must be within 0..height - 1.
    uint32_t* line(int32_t y) { return data.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width); }
    // Lays 8-bit coverage rows (from the top, `stride` bytes apart) with their top-left at (x, y)
    // over the bitmap in the colour 0x00RRGGBB, inside the clip: each pixel's fourth byte takes
    // the coverage over what it held.
    void drawCoverage(int32_t x, int32_t y, const uint8_t* coverage, int32_t w, int32_t rows, int32_t stride,
                      int32_t color);
};
