// JPEG pictures given as files or fetched (pictures of the picture object), decoded with
// libjpeg-turbo to straight-alpha bytes red, green, blue, alpha (alpha 255), as PngImage.h gives
// PNG pictures; decodePicture takes either.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "PngImage.h"

namespace platform {

// The most a JPEG picture may take once decoded (its pixels, and the coefficients a file of more
// than one scan holds until its last scan): 16 MiB, or 1,024 times the bytes of its scans when that
// is more, and never more than kMaxDecodedPictureBytes. Only the scans' data carries pixels: the
// file's other segments (its application and comment segments among them) and what follows its
// end buy nothing. A baseline scan packs no tighter; progressive and arithmetic-coded ones can,
// and a damaged one (its sides patched, its data run out early) can claim a gigabyte in a hundred
// bytes.
constexpr uint64_t kDecodedPictureFloor = uint64_t{16} << 20;
constexpr uint64_t kDecodedBytesPerScanByte = 1024;
inline uint64_t decodedPictureBudget(size_t scanBytes) {
    if (scanBytes <= kDecodedPictureFloor / kDecodedBytesPerScanByte) return kDecodedPictureFloor;
    if (scanBytes >= kMaxDecodedPictureBytes / kDecodedBytesPerScanByte) return kMaxDecodedPictureBytes;
    return uint64_t{scanBytes} * kDecodedBytesPerScanByte;
}
// The bytes of the file's scans: the entropy-coded data after each start of scan, up to the next
// marker other than a restart, counted until the end marker. Nothing else in the file counts.
size_t jpegScanBytes(std::span<const uint8_t> bytes);

// Nothing when the bytes are not a whole JPEG picture (a damaged or cut file included), or, before
// any pixel is decoded, when its header gives a side above maxSide or claims more blocks than its
// data can hold. A picture over its budget (above) is decoded at a half, a quarter or an eighth
// of its sides, the largest that fits, and refused with a line in the log when none does.
std::optional<RgbaImage> decodeJpeg(std::span<const uint8_t> bytes, int maxSide = kMaxPictureSide);
// A PNG or a JPEG picture, told by its first bytes; nothing for other data.
std::optional<RgbaImage> decodePicture(std::span<const uint8_t> bytes, int maxSide = kMaxPictureSide);

}  // namespace platform
