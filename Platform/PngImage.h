// PNG pictures given as files (on-screen joystick images, pictures), decoded with libpng to
// straight-alpha bytes red, green, blue, alpha.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width x height x 4 bytes, rows top to bottom
};

// Nothing when the bytes are not a PNG picture or it is larger than 16384 pixels on a side.
std::optional<RgbaImage> decodePng(std::span<const uint8_t> bytes);
std::optional<RgbaImage> decodePngFile(const std::string& path);

}  // namespace platform
