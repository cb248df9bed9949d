// Compression and encoding of byte buffers: zlib and gzip streams (through zlib) and base64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The default ceiling on what one stream may inflate to, so a damaged or hostile stream cannot
// exhaust memory.
constexpr size_t kMaxInflatedLength = size_t(1) << 30;

// Inflates a zlib stream. An empty input answers an empty buffer; anything but a complete, clean
// stream answers nothing. `expectedLength`, when known, sizes the output at once, within what the
// input can give (about 1032 bytes per byte).
std::optional<std::vector<uint8_t>> zlibInflate(std::span<const uint8_t> input, size_t expectedLength = 0,
                                                size_t maxLength = kMaxInflatedLength);
// The same for a gzip or zlib stream (the header is detected).
std::optional<std::vector<uint8_t>> gzipInflate(std::span<const uint8_t> input, size_t maxLength = kMaxInflatedLength);
// Compresses at zlib's default level as a zlib stream, or as a gzip stream.
std::vector<uint8_t> zlibDeflate(std::span<const uint8_t> input);
std::vector<uint8_t> gzipDeflate(std::span<const uint8_t> input);
// RFC 4648 base64 with padding and no line breaks.
std::u16string base64encode(std::span<const uint8_t> input);
