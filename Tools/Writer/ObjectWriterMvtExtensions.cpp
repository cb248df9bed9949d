/*
 * Builds the data blocks of kind-14 movements and wraps them in a MovementDefinition. Each typed
 * function lists its struct's fields in stored order and leaves the writing and cutting to
 * mvtExtensionBlock. The resulting block goes to mvtExtensionDefinition, whose result is ready for
 * movementBlock.
 */
#include "ObjectWriterMvtExtensions.h"

#include "DataWriter.h"

namespace gvdwriter {

// The block takes 1 + 4 bytes for each field, and a length can only shorten it; one beyond the end
// is ignored. The cut may fall inside a field: ten fields give 41 bytes, and a length of 10 keeps
// the leading byte, two fields and one byte of the third.
Bytes mvtExtensionBlock(const std::vector<int32_t>& fields, std::optional<size_t> length) {
    DataWriter w;
    w.u8(0);
    for (int32_t f : fields) w.i32(f);
    Bytes b = w.bytes;
    if (length && *length < b.size()) b.resize(*length);
    return b;
}

// The order in the braces is the stored layout, here and in the functions below, so moving an
// entry changes the data.
Bytes circularBlock(const CircularMovementData& d, std::optional<size_t> length) {
    return mvtExtensionBlock({d.cx, d.cy, d.radius, d.startAngle, d.rmin, d.rmax, d.flags, d.onEnd, d.angVel, d.spiVel},
                             length);
}

Bytes polygonBlock(const PolygonMovementData& d, std::optional<size_t> length) {
    return mvtExtensionBlock({d.cx, d.cy, d.sides, d.radius, d.flags, d.rotation, d.speed}, length);
}

Bytes ellipseBlock(const EllipseMovementData& d, std::optional<size_t> length) {
    return mvtExtensionBlock({d.cx, d.cy, d.radiusX, d.radiusY, d.startAngle, d.flags, d.angVel, d.tilt}, length);
}

Bytes sineWaveBlock(const SineWaveMovementData& d, std::optional<size_t> length) {
    return mvtExtensionBlock(
        {d.flags, d.speed, d.finalX, d.finalY, d.amplitude, d.angVel, d.startAngle, d.onEnd}, length);
}

Bytes inAndOutBlock(const InAndOutMovementData& d, std::optional<size_t> length) {
    return mvtExtensionBlock({d.type, d.direction, d.duration, d.flags, d.destX, d.destY}, length);
}

Bytes spaceshipBlock(const SpaceshipMovementData& d, std::optional<size_t> length) {
    return mvtExtensionBlock({d.power, d.rotationSpeed, d.initialSpeed, d.initialDirs, d.deceleration, d.gravity,
                              d.gravityDirs, d.player, d.button, d.flags},
                             length);
}

Bytes dragDropBlock(const DragDropMovementData& d, std::optional<size_t> length) {
    return mvtExtensionBlock({d.flags, d.dragWith, d.limitX, d.limitY, d.limitWidth, d.limitHeight, d.gridOriginX,
                              d.gridOriginY, d.gridDx, d.gridDy},
                             length);
}

Bytes invadersBlock(const InvadersMovementData& d, std::optional<size_t> length) {
    return mvtExtensionBlock({d.moving, d.autoSpeed, d.firstDirection, d.dx, d.dy, d.speed, d.unused}, length);
}

Bytes vectorBlock(const VectorMovementData& d, std::optional<size_t> length) {
    return mvtExtensionBlock({d.flags, d.speed, d.speedAngle, d.acceleration, d.accelerationAngle}, length);
}

Bytes pinballBlock(const PinballMovementData& d, std::optional<size_t> length) {
    return mvtExtensionBlock({d.initialSpeed, d.deceleration, d.gravity, d.initialDirs, d.flags}, length);
}

Bytes presentationBlock(const PresentationMovementData& d, std::optional<size_t> length) {
    return mvtExtensionBlock(
        {d.entranceType, d.entranceSpeed, d.entranceOrder, d.exitType, d.exitSpeed, d.exitOrder, d.settings}, length);
}

// Fields not set here keep their defaults, so the movement starts at once with id 0. The length
// stays unset and movementBlock works it out: a full circular block of 41 bytes becomes 55 with
// the 14 zeros in front, and the stored length is 67.
MovementDefinition mvtExtensionDefinition(const std::u16string& module, const Bytes& block,
                                          const std::u16string& extension) {
    MovementDefinition def;
    def.kind = 14;
    def.name = module + extension;
    def.kindData = extensionMovementData(block);
    return def;
}

}  // namespace gvdwriter
