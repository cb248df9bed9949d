// Data blocks of the device family's extension kinds: the location object's (the web request,
// application events, device model, rating, accelerometer and multiple touch objects read none).
#pragma once

#include <cstdint>
#include <vector>

#include "DataWriter.h"

namespace gvdwriter {

struct LocationBlock {
    int32_t distance = 0;  // distance filter in metres
    int32_t accuracy = 0;  // desired accuracy, 0 to 4

    // i32 distance filter, i32 accuracy: 8 bytes.
    std::vector<uint8_t> bytes() const {
        DataWriter w;
        w.i32(distance).i32(accuracy);
        return w.bytes;
    }
};

}  // namespace gvdwriter
