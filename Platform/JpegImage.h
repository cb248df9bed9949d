// JPEG pictures given as files or fetched (pictures of the picture object), decoded with
// libjpeg-turbo to straight-alpha bytes red, green, blue, alpha (alpha 255), as PngImage.h gives
// PNG pictures; decodePicture takes either.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "PngImage.h"

namespace platform {

// The largest side a picture file may have; a larger one is refused from its header.
constexpr int kMaxPictureSide = 16384;

// Nothing when the bytes are not a whole JPEG picture (a damaged or cut file included) or its
// header gives a side above maxSide, before any pixel is decoded.
std::optional<RgbaImage> decodeJpeg(std::span<const uint8_t> bytes, int maxSide = kMaxPictureSide);
// A PNG or a JPEG picture, told by its first bytes; nothing for other data.
std::optional<RgbaImage> decodePicture(std::span<const uint8_t> bytes);

}  // namespace platform
