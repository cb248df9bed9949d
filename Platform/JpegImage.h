// JPEG pictures given as files or fetched (pictures of the picture object), decoded with
// libjpeg-turbo to straight-alpha bytes red, green, blue, alpha (alpha 255), as PngImage.h gives
// PNG pictures; decodePicture takes either.
//
// What a picture may cost is bounded by what the cap's pixels need, whatever its file claims:
// - its decoded pixels: a texture of at most kMaxDecodedPictureBytes (8192 x 8192; its sides
//   powers of two), and no side past the side asked for (the texture side); a picture past either
//   is decoded smaller, at the largest of 7/8, 6/8 ... 1/8 of its sides that fits, with a line in
//   the log;
// - the coefficients a file of more than one scan holds until its last scan: at most what a
//   picture of the cap's pixels with the same components holds (128 MiB a component), whatever
//   size it is decoded at; a file past that is refused with a line;
// - its time: each scan goes over every block of its components. A file of more than
//   kMaxJpegScans scans is refused with a line before any is decoded; one whose scans go over its
//   blocks more than kMaxJpegPasses times, or whose blocks are more than kMaxJpegPasses times
//   those of a picture of the cap's pixels, with a line once that is seen.
// A picture decoded smaller keeps its own size in fileWidth and fileHeight.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "PngImage.h"

namespace platform {

// The most scans a JPEG file may have, told from its segments before any is decoded. libjpeg's
// progressive coding writes 10 for a picture in colour (6 grey), the scan scripts of image tools
// and the encoders that search for the smallest progression a few dozen at most; 100 leaves room
// above all of them. A valid file may have more (some 2,700 scans for three components, every bit
// of every coefficient in a scan of its own), but none that an encoder writes, and each scan
// costs time for each block of its components: 704 scans of a small picture take seconds. The
// passes below bound that time; this refuses such a file before any of it is spent.
constexpr int kMaxJpegScans = 100;
// The most times the scans may go over the picture's blocks (a scan of every component once,
// one of a single component its share). libjpeg's progression goes over them 4.7 times (colour
// at full sampling) to 6 (grey); a script of a few dozen scans of one component each, 10 to 15
// times; 704 scans of a colour picture, some 240 times. 16 leaves room above the scripts; a
// picture at it costs two to four decodings of the same picture in one scan (each pass some 11
// ns a block, a decoding in one scan 60 to 135).
constexpr uint64_t kMaxJpegPasses = 16;

struct JpegScans {
    size_t bytes = 0;  // the entropy-coded data after each start of scan, up to the next marker other than a restart
    size_t count = 0;  // the starts of scan
};
// The file's scans, walked segment by segment until the end marker; nothing else in the file
// counts.
JpegScans jpegScans(std::span<const uint8_t> bytes);

// Nothing, with a line in the log, when the bytes are not a whole JPEG picture (a damaged file, or
// one cut short anywhere but after its last scan's data), when it claims more blocks than its data
// can hold, when even at an eighth it would not fit (above), or when it costs more than the bounds
// above allow. A file whose only fault is a missing end marker decodes.
std::optional<RgbaImage> decodeJpeg(std::span<const uint8_t> bytes, int maxSide = kMaxPictureSide,
                                    uint64_t maxDecodedBytes = kMaxDecodedPictureBytes);
// A PNG or a JPEG picture, told by its first bytes; nothing, with a line in the log, for other
// data.
std::optional<RgbaImage> decodePicture(std::span<const uint8_t> bytes, int maxSide = kMaxPictureSide,
                                       uint64_t maxDecodedBytes = kMaxDecodedPictureBytes);

}  // namespace platform
