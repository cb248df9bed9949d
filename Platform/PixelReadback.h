// Read-back of the current drawing target: RGBA pixels, top row first, and a PNG file of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Pixels of the rectangle (x, y, width, height) of the framebuffer bound now, y counted from the top
// of a target of the given height; 4 bytes per pixel, rows from the top. Empty for an empty rectangle.
std::vector<uint8_t> readPixelsRGBA(int x, int y, int width, int height, int targetHeight);
// The same into `out`, whose storage is reused when it is large enough.
void readPixelsRGBAInto(std::vector<uint8_t>& out, int x, int y, int width, int height, int targetHeight);

// RGBA pixels (rows from the top) as the bytes of a PNG file, into `out`. False, `out` empty, when
// the size does not match the pixels. An opaque picture is written as RGB, the fourth byte of each
// pixel left out.
bool encodePNG(std::vector<uint8_t>& out, int width, int height, const std::vector<uint8_t>& rgba, bool opaque = false);
// The same written to a file, whole or not at all (platform::writeFileWhole). False on failure.
bool writePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, bool opaque = false);

// The whole current target of the given size to a PNG file.
bool saveTargetPNG(const std::string& path, int width, int height);

}  // namespace platform
