// The block writers of the motion family's extension kinds.
#include "ExtMotionBlocks.h"
#include "PackerKinds.h"

namespace {

// {"directions": N}: the number of directions, 1 or more.
bool writeAdvDirBlock(packer::KindFields& f, DataWriter& block) {
    int32_t directions = 0;
    if (!f.integer("directions", 1, 0x7FFFFFFF, std::nullopt, directions)) return false;
    block.raw(gvdwriter::advDirBlock(directions));
    return true;
}
GVDPACK_KIND(u"AdvDir", writeAdvDirBlock);

GVDPACK_KIND(u"jxdirect", packer::writeNoBlock);

}  // namespace
