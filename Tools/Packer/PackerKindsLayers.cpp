// The block writers of the layer family: the dead reckoning object's method, acceleration and four
// smoothings (x, y, direction, angle); the layer object has no block.
#include "ExtLayersBlocks.h"
#include "PackerKinds.h"

namespace {

bool writeDeadReckoningBlock(packer::KindFields& f, DataWriter& block) {
    gvdwriter::DeadReckoningBlock b;
    if (!f.integer("method", 0, 1, 0, b.method) || !f.boolean("acceleration", false, b.acceleration)) return false;
    if (const packer::json* s = f.field("smoothing")) {
        if (!s->is_array() || s->size() != 4) return f.fail("smoothing", "is a list of four numbers, not " + s->dump());
        for (size_t i = 0; i < 4; i++) {
            const packer::json& v = (*s)[i];
            // 16.16 fixed point holds -32768 to below 32768.
            if (!v.is_number() || v.get<double>() < -32768.0 || v.get<double>() >= 32768.0)
                return f.fail("smoothing", "is a list of four numbers from -32768 to 32767, not " + s->dump());
            b.smoothing[i] = v.get<double>();
        }
    }
    block.raw(b.bytes());
    return true;
}

}  // namespace

GVDPACK_KIND(u"DeadReckoning", writeDeadReckoningBlock);
GVDPACK_KIND(u"Layer", packer::writeNoBlock);
