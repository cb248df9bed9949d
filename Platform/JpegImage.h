// JPEG pictures given as files or fetched (pictures of the picture object), decoded with
// libjpeg-turbo to straight-alpha bytes red, green, blue, alpha (alpha 255), as PngImage.h gives
// PNG pictures; decodePicture takes either.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "PngImage.h"

namespace platform {

// Nothing when the bytes are not a whole JPEG picture (a damaged or cut file included), or, before
// any pixel is decoded, when its header gives a side above maxSide or claims more blocks than its
// data can hold.
std::optional<RgbaImage> decodeJpeg(std::span<const uint8_t> bytes, int maxSide = kMaxPictureSide);
// A PNG or a JPEG picture, told by its first bytes; nothing for other data.
std::optional<RgbaImage> decodePicture(std::span<const uint8_t> bytes, int maxSide = kMaxPictureSide);

}  // namespace platform
