// The board kinds' data blocks: a 32-bit little-endian number from four bytes.
#pragma once

#include <cstdint>

namespace boardbytes {

inline uint32_t readU32(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}
inline int32_t readI32(const uint8_t* b) { return static_cast<int32_t>(readU32(b)); }

}  // namespace boardbytes
