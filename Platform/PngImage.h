// PNG pictures given as files (on-screen joystick images, pictures), decoded with libpng to
// straight-alpha bytes red, green, blue, alpha.
//
// A picture's header is not trusted: one whose compressed data is too small to hold the pixels
// its header claims, or with more pixels than a picture may take the time of, is refused before
// its pixels are made, with a line in the log. One with a side past the side asked for (the
// texture side), or whose texture would take more than the cap below, is sampled down to fit as
// its rows are read, with a line, no buffer of its own size made. Samples of 16 bits are taken as
// stored (sRGB unless a gAMA or sRGB chunk says otherwise), rounded to 8 bits. The pixels' buffer
// is not cleared before the decoder fills it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The largest side a decoded picture has unless a smaller one is asked for; a larger picture is
// decoded smaller to fit it.
constexpr int kMaxPictureSide = 16384;
// The most bytes of a picture file the decoders take.
constexpr size_t kMaxPictureBytes = size_t{128} << 20;
// Whether the decoders take a picture file of that many bytes; a line is logged when they do not.
bool withinPictureBytes(size_t size);
// What readPictureFile found.
enum class PictureFileRead { Read, NotOpened, Refused };
// The bytes of the picture file at the path, read without trusting its size: opened without
// waiting (a FIFO or a device put there is refused, never waited on), its size asked first, and
// no more than maxBytes taken should it hold more than it says (a /proc file, one that grows as it
// is read). NotOpened (nothing logged) when it cannot be opened; Refused, with a line in the log,
// when it is no regular file, holds more than maxBytes or cannot be read.
PictureFileRead readPictureFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxBytes = kMaxPictureBytes);
// The most memory any picture may take once decoded, whatever its file: 256 MiB, the pixels of
// an 8192 x 8192 picture. It bounds the texture the picture is drawn from, whose sides are powers
// of two: a picture whose texture would take more is decoded smaller (a PNG sampled down, a JPEG
// at a smaller scale, JpegImage.h).
constexpr uint64_t kMaxDecodedPictureBytes = uint64_t{256} << 20;
// The most pixels a PNG picture may have, in pictures of the cap's pixels: each row is inflated
// and unfiltered whatever size it is shown at, some 4 ns a pixel, so a picture at it takes a few
// seconds.
constexpr uint64_t kMaxPngPixelsInCaps = 16;

// The side of the texture a picture's side is drawn from (CImage's): the least power of two that
// holds it, at least 8.
int64_t textureSide(int64_t side);
// The bytes of the texture a picture of these sides is drawn from, four a texel.
uint64_t textureBytes(uint64_t width, uint64_t height);
struct PictureSides {
    uint64_t width = 0, height = 0;
};
// The largest sides, in the picture's proportions (each its side times one scale, rounded down,
// at least 1), at which no side is past maxSide and the texture takes no more than
// maxDecodedBytes: the picture's own when they fit; 0 x 0 when none does.
PictureSides fittedPictureSides(uint64_t width, uint64_t height, int maxSide, uint64_t maxDecodedBytes);
// Why a picture of these sides is not decoded at them, as the decoders' log lines say it: "a side
// may be at most N pixels", "at its own size its texture would take ..., more than the ... a
// picture may", or both.
std::string whyPictureIsSmaller(uint64_t width, uint64_t height, int maxSide, uint64_t maxDecodedBytes);
// A count of bytes as the log lines give it ("256 MiB", "2.1 MiB", "1 GiB").
std::string pictureBytesText(uint64_t bytes);
// Two counts of bytes as pictureBytesText gives them, with more figures where those read alike
// though the counts differ.
std::pair<std::string, std::string> distinctPictureBytesTexts(uint64_t a, uint64_t b);

// Leaves the elements a buffer grows by as they are (no clearing), for buffers written whole
// right after.
template <typename T>
struct UnclearedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnclearedAllocator<U>;
    };
    UnclearedAllocator() = default;
    template <typename U>
    UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

struct RgbaImage {
    int width = 0;
    int height = 0;
    // The picture's own size, as its file gives it, when a decoder made it; it is larger than
    // width x height when the pixels were decoded smaller than the picture. 0 when unknown.
    int fileWidth = 0;
    int fileHeight = 0;
    std::vector<uint8_t, UnclearedAllocator<uint8_t>> pixels;  // width x height x 4 bytes, rows top to bottom
};

// Nothing, with a line in the log, when the bytes are not a whole PNG picture, its data is too
// small for the pixels it claims, or it has more than kMaxPngPixelsInCaps times the pixels of
// maxDecodedBytes. A picture with a side past maxSide or whose texture would take more than
// maxDecodedBytes is sampled down to fittedPictureSides (each pixel the one under its centre),
// with a line.
std::optional<RgbaImage> decodePng(std::span<const uint8_t> bytes, int maxSide = kMaxPictureSide,
                                   uint64_t maxDecodedBytes = kMaxDecodedPictureBytes);
// The PNG file at the path, its size asked first; nothing when it cannot be read or decoded.
std::optional<RgbaImage> decodePngFile(const std::string& path);

}  // namespace platform
