// Kind-14 movement definitions: the module name with its four-character extension, and each extension
// movement's data block field by field (a skipped byte, then signed 32-bit fields), cut short on
// request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ObjectWriter.h"

namespace gvdwriter {

namespace mvtmodule {
inline constexpr const char16_t* circular = u"quandrel-circular";
inline constexpr const char16_t* regpolygon = u"quandrel-regpolygon";
inline constexpr const char16_t* ellipse = u"quandrel-simple_ellipse";
inline constexpr const char16_t* sinewave = u"quandrel-sinewave";
inline constexpr const char16_t* vector = u"quandrel-vector";
inline constexpr const char16_t* pinball = u"pinball";
}  // namespace mvtmodule

struct CircularMovementData {
    int32_t cx = 0, cy = 0, radius = 0, startAngle = 0, rmin = 0, rmax = 0, flags = 1, onEnd = 0, angVel = 0,
            spiVel = 0;
};
struct PolygonMovementData {
    int32_t cx = 0, cy = 0, sides = 0, radius = 0, flags = 1, rotation = 0, speed = 0;
};
struct EllipseMovementData {
    int32_t cx = 0, cy = 0, radiusX = 0, radiusY = 0, startAngle = 0, flags = 1, angVel = 0, tilt = 0;
};
struct SineWaveMovementData {
    int32_t flags = 1, speed = 0, finalX = 0, finalY = 0, amplitude = 0, angVel = 0, startAngle = 0, onEnd = 0;
};
// Flags: bit 0 moving at start, bit 1 the object turns to its direction of travel.
struct VectorMovementData {
    int32_t flags = 1, speed = 0, speedAngle = 0, acceleration = 0, accelerationAngle = 0;
};
// Flags: bit 0 moving at start.
struct PinballMovementData {
    int32_t initialSpeed = 0, deceleration = 0, gravity = 0, initialDirs = 0, flags = 1;
};

// The block of fields; `length` keeps only its first bytes (a short block).
Bytes mvtExtensionBlock(const std::vector<int32_t>& fields, std::optional<size_t> length = std::nullopt);
Bytes circularBlock(const CircularMovementData& d, std::optional<size_t> length = std::nullopt);
Bytes polygonBlock(const PolygonMovementData& d, std::optional<size_t> length = std::nullopt);
Bytes ellipseBlock(const EllipseMovementData& d, std::optional<size_t> length = std::nullopt);
Bytes sineWaveBlock(const SineWaveMovementData& d, std::optional<size_t> length = std::nullopt);
Bytes vectorBlock(const VectorMovementData& d, std::optional<size_t> length = std::nullopt);
Bytes pinballBlock(const PinballMovementData& d, std::optional<size_t> length = std::nullopt);

// A kind-14 definition of the module (any case), stored as the module name and `extension`.
MovementDefinition mvtExtensionDefinition(const std::u16string& module, const Bytes& block,
                                          const std::u16string& extension = u".mvx");

}  // namespace gvdwriter
