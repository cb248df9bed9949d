// The block writers of the kinds that move objects by events: the object mover's size and switch,
// the platform object's nine numbers (written as decimal text in their 16-byte fields) and two
// flags; move-it and move-safely have no block.
#include <climits>
#include <cstdint>

#include "ExtMoversBlocks.h"
#include "PackerKinds.h"

namespace {

bool writeObjectMoverBlock(packer::KindFields& f, DataWriter& block) {
    int32_t width = 0, height = 0;
    bool enabled = true;
    if (!f.integer("width", 1, INT32_MAX, std::nullopt, width) || !f.integer("height", 1, INT32_MAX, std::nullopt, height) ||
        !f.boolean("enabled", true, enabled))
        return false;
    block.raw(gvdwriter::objectMoverBlock(width, height, enabled ? 1 : 0));
    return true;
}

bool writePlatformBlock(packer::KindFields& f, DataWriter& block) {
    static const char* const names[] = {"maxXVelocity", "maxYVelocity", "xAcceleration", "xDeceleration", "gravity",
                                        "jumpStrength", "jumpHoldHeight", "stepUp",       "slopeCorrection"};
    gvdwriter::PlatformBlock b;
    for (size_t i = 0; i < b.numbers.size(); i++)
        if (!f.integer(names[i], INT32_MIN, INT32_MAX, 0, b.numbers[i])) return false;
    if (!f.boolean("jumpThroughColTop", false, b.jumpThroughColTop) || !f.boolean("enableJumpThrough", false, b.enableJumpThrough))
        return false;
    block.raw(b.bytes());
    return true;
}

}  // namespace

GVDPACK_KIND(u"ObjectMover", writeObjectMoverBlock);
GVDPACK_KIND(u"Platform", writePlatformBlock);
GVDPACK_KIND(u"MoveIt", packer::writeNoBlock);
GVDPACK_KIND(u"MoveSafely2", packer::writeNoBlock);
