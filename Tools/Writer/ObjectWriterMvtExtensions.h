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
inline constexpr const char16_t* inandout = u"inandout";
inline constexpr const char16_t* spaceship = u"spaceship";
inline constexpr const char16_t* dragdrop = u"quandrel-dragdrop";
inline constexpr const char16_t* invaders = u"quandrel-invaders";
inline constexpr const char16_t* vector = u"quandrel-vector";
inline constexpr const char16_t* pinball = u"pinball";
inline constexpr const char16_t* presentation = u"quandrel-presentation";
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
// Type 0 linear, 1 eased; direction in degrees; duration in milliseconds; flags 0x1 start outside,
// 0x2 move at once; an outer point of (0, 0) is found outside the frame.
struct InAndOutMovementData {
    int32_t type = 0, direction = 0, duration = 1000, flags = 0, destX = 0, destY = 0;
};
// Masks of start and gravity directions (bit d for direction d); button 1 fire 1, 2 fire 2, else up.
struct SpaceshipMovementData {
    int32_t power = 0, rotationSpeed = 0, initialSpeed = 0, initialDirs = 1, deceleration = 0, gravity = 0,
            gravityDirs = 0, player = 0, button = 0, flags = 0;
};
// Flags: 0x1 limit to the rectangle, 0x2 snap to the grid, 0x4 drop at the limits, 0x8 keep inside
// the limits when not dragged. Drag mode 0 while the button is held, 2 click to pick up and to drop.
struct DragDropMovementData {
    int32_t flags = 0, dragWith = 0, limitX = 0, limitY = 0, limitWidth = 0, limitHeight = 0, gridOriginX = 0,
            gridOriginY = 0, gridDx = 0, gridDy = 0;
};
// firstDirection: 0 left, else right; speed 0 to 100; the last field is read and not used.
struct InvadersMovementData {
    int32_t moving = 1, autoSpeed = 0, firstDirection = 1, dx = 0, dy = 0, speed = 0, unused = 0;
};
// Flags: bit 0 moving at start, bit 1 the object turns to its direction of travel.
struct VectorMovementData {
    int32_t flags = 1, speed = 0, speedAngle = 0, acceleration = 0, accelerationAngle = 0;
};
// Flags: bit 0 moving at start.
struct PinballMovementData {
    int32_t initialSpeed = 0, deceleration = 0, gravity = 0, initialDirs = 0, flags = 1;
};
// Effects 0 none, 1 at once, 2 bottom, 3 left, 4 right, 5 top; speed codes 0 to 4; settings bit 0
// automatic control, bit 1 automatic frame jump, bit 2 automatic completion.
struct PresentationMovementData {
    int32_t entranceType = 0, entranceSpeed = 0, entranceOrder = 0, exitType = 0, exitSpeed = 0, exitOrder = 0,
            settings = 7;
};

// The block of fields; `length` keeps only its first bytes (a short block).
Bytes mvtExtensionBlock(const std::vector<int32_t>& fields, std::optional<size_t> length = std::nullopt);
Bytes circularBlock(const CircularMovementData& d, std::optional<size_t> length = std::nullopt);
Bytes polygonBlock(const PolygonMovementData& d, std::optional<size_t> length = std::nullopt);
Bytes ellipseBlock(const EllipseMovementData& d, std::optional<size_t> length = std::nullopt);
Bytes sineWaveBlock(const SineWaveMovementData& d, std::optional<size_t> length = std::nullopt);
Bytes inAndOutBlock(const InAndOutMovementData& d, std::optional<size_t> length = std::nullopt);
Bytes spaceshipBlock(const SpaceshipMovementData& d, std::optional<size_t> length = std::nullopt);
Bytes dragDropBlock(const DragDropMovementData& d, std::optional<size_t> length = std::nullopt);
Bytes invadersBlock(const InvadersMovementData& d, std::optional<size_t> length = std::nullopt);
Bytes vectorBlock(const VectorMovementData& d, std::optional<size_t> length = std::nullopt);
Bytes pinballBlock(const PinballMovementData& d, std::optional<size_t> length = std::nullopt);
Bytes presentationBlock(const PresentationMovementData& d, std::optional<size_t> length = std::nullopt);

// A kind-14 definition of the module (any case), stored as the module name and `extension`.
MovementDefinition mvtExtensionDefinition(const std::u16string& module, const Bytes& block,
                                          const std::u16string& extension = u".mvx");

}  // namespace gvdwriter
