// Data blocks of the hex map and flocking kinds of the board family.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "DataWriter.h"

namespace gvdwriter {

struct WargameMapBlock {
    int32_t width = 10, height = 10;
    bool oddColumnsHigh = false;

    // i32 width, i32 height, the odd-columns-high byte: 9 bytes.
    std::vector<uint8_t> bytes() const {
        DataWriter w;
        w.i32(width).i32(height).u8(oddColumnsHigh ? 1 : 0);
        return w.bytes;
    }
};

// One boid type's settings as the flocking block holds them.
struct BoidTypeRecord {
    float idleSpeed = 0, minSpeed = 0, maxSpeed = 4, acceleration = 0.5f, deceleration = 0.5f, turnSpeed = 10;
    float viewRadius = 64, avoidanceRadius = 24, movementRandomization = 0;
    float separationWeight = 1, alignmentWeight = 1, cohesionWeight = 1;
    int8_t angleDirSetting = 0;
    bool avoidObstacles = false, speedDependantTurn = false;
};

struct FlockingBlock {
    int32_t cellSize = 32;
    BoidTypeRecord type;

    // i32 cell size, then twelve floats bit for bit, three bytes and one not read: 56 bytes.
    std::vector<uint8_t> bytes() const {
        DataWriter w;
        w.i32(cellSize);
        const BoidTypeRecord& t = type;
        for (float f : {t.idleSpeed, t.minSpeed, t.maxSpeed, t.acceleration, t.deceleration, t.turnSpeed, t.viewRadius,
                        t.avoidanceRadius, t.movementRandomization, t.separationWeight, t.alignmentWeight,
                        t.cohesionWeight}) {
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            w.i32(static_cast<int32_t>(bits));
        }
        w.u8(static_cast<uint8_t>(t.angleDirSetting)).u8(t.avoidObstacles ? 1 : 0).u8(t.speedDependantTurn ? 1 : 0).zeros(1);
        return w.bytes;
    }
};

}  // namespace gvdwriter
