// Data blocks of the logic extension kinds, given to gvdwriter::extensionBlock as its data. Only
// the Mersenne Twister object has one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "DataWriter.h"
#include "ObjectWriter.h"

namespace gvdwriter {

// The MTRandom block: 8 bytes the object skips, the flag byte (1 when seeds are given) and ten
// signed 32-bit seeds; without seeds the object seeds itself from the clock.
inline Bytes mtRandomBlock(const std::optional<std::array<int32_t, 10>>& seeds) {
    DataWriter w;
    w.zeros(8).u8(seeds ? 1 : 0);
    for (int i = 0; i < 10; i++) w.i32(seeds ? (*seeds)[static_cast<size_t>(i)] : 0);
    return w.bytes;
}

}  // namespace gvdwriter
