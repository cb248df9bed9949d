// PNG pictures given as files (on-screen joystick images, pictures), decoded with libpng to
// straight-alpha bytes red, green, blue, alpha.
//
// A picture's header is not trusted: one larger than the side asked for, or than the decoded
// budget below, or whose compressed data is too small to hold the pixels its header claims, is
// refused before its pixels are made. The pixels' buffer is not cleared before the decoder fills
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The largest side a picture file may have; a larger one is refused from its header.
constexpr int kMaxPictureSide = 16384;
// The most bytes of a picture file the decoders take.
constexpr size_t kMaxPictureBytes = size_t{128} << 20;
// Whether the decoders take a picture file of that many bytes; a line is logged when they do not.
bool withinPictureBytes(size_t size);
// The most memory any picture may take once decoded, whatever its file: 256 MiB, the pixels of
// an 8192 x 8192 picture. A PNG picture past it is refused from its header with a line in the
// log; a JPEG one is decoded smaller (JpegImage.h).
constexpr uint64_t kMaxDecodedPictureBytes = uint64_t{256} << 20;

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
    std::vector<uint8_t, UnclearedAllocator<uint8_t>> pixels;  // width x height x 4 bytes, rows top to bottom
};

// Nothing when the bytes are not a whole PNG picture, it is larger than maxSide pixels on a side,
// its pixels would take more than kMaxDecodedPictureBytes (a line is logged), or its data is too
// small for the pixels it claims.
std::optional<RgbaImage> decodePng(std::span<const uint8_t> bytes, int maxSide = kMaxPictureSide);
std::optional<RgbaImage> decodePngFile(const std::string& path);

}  // namespace platform
