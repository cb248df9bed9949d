// Data blocks of the match board ("AdvGameBoard") and the path mover ("AdvPathMov"), field by
// field.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "DataWriter.h"

namespace gvdwriter {

struct GameBoardBlock {
    int32_t width = 0, height = 0;
    int32_t minConnected = 3;
    int32_t originX = 0, originY = 0;
    int32_t cellWidth = 32, cellHeight = 32;
    bool moveFixed = false, triggerMoved = false, triggerDeleted = false;

    // 8 bytes not read, seven i32 (sizes, minimum, origin, cell size), three flag bytes: 39 bytes.
    // `length` keeps only the first bytes (a short block).
    std::vector<uint8_t> bytes(std::optional<size_t> length = std::nullopt) const {
        DataWriter w;
        w.zeros(8).i32(width).i32(height).i32(minConnected).i32(originX).i32(originY).i32(cellWidth).i32(cellHeight);
        w.u8(moveFixed ? 1 : 0).u8(triggerMoved ? 1 : 0).u8(triggerDeleted ? 1 : 0);
        if (length && *length < w.bytes.size()) w.bytes.resize(*length);
        return w.bytes;
    }
};

struct PathMoverBlock {
    int16_t width = 32, height = 32;  // the host's size
    int32_t speedTimes100 = 100;
    int32_t xOffset = 0, yOffset = 0;
    bool changeX = true, changeY = true, changeDirection = false, autoStep = true;

    // 4 bytes not read, two i16, three i32, four flag bytes: 24 bytes.
    std::vector<uint8_t> bytes(std::optional<size_t> length = std::nullopt) const {
        DataWriter w;
        w.zeros(4).i16(width).i16(height).i32(speedTimes100).i32(xOffset).i32(yOffset);
        for (bool b : {changeX, changeY, changeDirection, autoStep}) w.u8(b ? 1 : 0);
        if (length && *length < w.bytes.size()) w.bytes.resize(*length);
        return w.bytes;
    }
};

}  // namespace gvdwriter
