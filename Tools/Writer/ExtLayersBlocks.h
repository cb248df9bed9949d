// Data blocks of the layer family's extension kinds: the dead reckoning object's (the layer object
// reads none).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "DataWriter.h"

namespace gvdwriter {

struct DeadReckoningBlock {
    int32_t method = 0;  // 0 linear, 1 cubic
    bool acceleration = false;
    std::array<double, 4> smoothing = {0, 0, 0, 0};  // x, y, direction, angle

    // i32 method, the acceleration byte, 3 bytes not read, four 16.16 smoothings: 24 bytes.
    std::vector<uint8_t> bytes() const {
        DataWriter w;
        w.i32(method).u8(acceleration ? 1 : 0).zeros(3);
        for (double s : smoothing) w.fixed(s);
        return w.bytes;
    }
};

}  // namespace gvdwriter
