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
Bytes presentationBlock(const PresentationMovementData& d, std::optional<size_t> length = std::nullopt);

// A kind-14 definition of the module (any case), stored as the module name and `extension`.
MovementDefinition mvtExtensionDefinition(const std::u16string& module, const Bytes& block,
                                          const std::u16string& extension = u".mvx");

}  // namespace gvdwriter
