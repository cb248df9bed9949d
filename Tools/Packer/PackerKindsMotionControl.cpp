// The blocks of the movement controllers (none: they read nothing from their block, so an object
// of theirs takes no fields) and of the easing object (its default overshoot, amplitude and period,
// stored as 32-bit floats).
#include <bit>
#include <cfloat>
#include <cmath>

#include "PackerKinds.h"

namespace {

// A finite number within the float range, stored as its float's bits.
bool writeFloat(packer::KindFields& f, const char* name, DataWriter& block) {
    const packer::json* v = f.field(name);
    if (v == nullptr) return f.fail(name, "is missing");
    if (!v->is_number() || !std::isfinite(v->get<double>()) || std::fabs(v->get<double>()) > FLT_MAX)
        return f.fail(name, "is a number within the range of a 32-bit float, not " + v->dump());
    block.i32(std::bit_cast<uint32_t>(static_cast<float>(v->get<double>())));
    return true;
}

bool writeEasingBlock(packer::KindFields& f, DataWriter& block) {
    return writeFloat(f, "overshoot", block) && writeFloat(f, "amplitude", block) && writeFloat(f, "period", block);
}

}  // namespace

GVDPACK_KIND(u"quandrel-movement-controller", packer::writeNoBlock);
GVDPACK_KIND(u"InAndOutController", packer::writeNoBlock);
GVDPACK_KIND(u"Easing", writeEasingBlock);
