// The block writers of the device family: the location object's distance filter and accuracy; the
// web request, application events, device model, rating, accelerometer and multiple touch objects
// have no block.
#include <cstdint>

#include "ExtDeviceBlocks.h"
#include "PackerKinds.h"

namespace {

bool writeLocationBlock(packer::KindFields& f, DataWriter& block) {
    gvdwriter::LocationBlock b;
    if (!f.integer("distance", INT32_MIN, INT32_MAX, 0, b.distance) || !f.integer("accuracy", 0, 4, 0, b.accuracy))
        return false;
    block.raw(b.bytes());
    return true;
}

}  // namespace

GVDPACK_KIND(u"Location", writeLocationBlock);
GVDPACK_KIND(u"get", packer::writeNoBlock);
GVDPACK_KIND(u"iOS", packer::writeNoBlock);
GVDPACK_KIND(u"iOSGetDevice", packer::writeNoBlock);
GVDPACK_KIND(u"RateMe", packer::writeNoBlock);
GVDPACK_KIND(u"Accelerometer", packer::writeNoBlock);
GVDPACK_KIND(u"MultipleTouch", packer::writeNoBlock);
