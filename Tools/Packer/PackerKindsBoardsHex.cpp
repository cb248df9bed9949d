// The block writers of the hex map (its size and which columns are high) and of the flocking object
// (its cell size and the settings every boid type starts with, the numbers as 32-bit floats).
#include <cfloat>
#include <cmath>

#include "ExtBoardsHexBlocks.h"
#include "PackerKinds.h"

namespace {

bool writeWargameMapBlock(packer::KindFields& f, DataWriter& block) {
    gvdwriter::WargameMapBlock b;
    // The engine holds at most 1,048,576 tiles.
    if (!f.integer("width", 0, 1048576, 10, b.width) || !f.integer("height", 0, 1048576, 10, b.height) ||
        !f.boolean("oddColumnsHigh", false, b.oddColumnsHigh))
        return false;
    if (static_cast<int64_t>(b.width) * b.height > 1048576)
        return f.fail("height", "makes more than 1048576 tiles with the width");
    block.raw(b.bytes());
    return true;
}

// A finite number within the float range, or the fallback.
bool floatField(packer::KindFields& f, const char* name, float& out) {
    const packer::json* v = f.field(name);
    if (v == nullptr) return true;
    if (!v->is_number() || !std::isfinite(v->get<double>()) || std::fabs(v->get<double>()) > FLT_MAX)
        return f.fail(name, "is a number within the range of a 32-bit float, not " + v->dump());
    out = static_cast<float>(v->get<double>());
    return true;
}

bool writeFlockingBlock(packer::KindFields& f, DataWriter& block) {
    gvdwriter::FlockingBlock b;
    gvdwriter::BoidTypeRecord& t = b.type;
    struct Named {
        const char* name;
        float* field;
    };
    const Named floats[] = {{"idleSpeed", &t.idleSpeed},
                            {"minSpeed", &t.minSpeed},
                            {"maxSpeed", &t.maxSpeed},
                            {"acceleration", &t.acceleration},
                            {"deceleration", &t.deceleration},
                            {"turnSpeed", &t.turnSpeed},
                            {"viewRadius", &t.viewRadius},
                            {"avoidanceRadius", &t.avoidanceRadius},
                            {"wander", &t.movementRandomization},
                            {"separation", &t.separationWeight},
                            {"alignment", &t.alignmentWeight},
                            {"cohesion", &t.cohesionWeight}};
    if (!f.integer("cellSize", 1, 65536, 32, b.cellSize)) return false;
    for (const Named& n : floats)
        if (!floatField(f, n.name, *n.field)) return false;
    int32_t writes = 0;
    if (!f.integer("writes", 0, 2, 0, writes) || !f.boolean("avoidObstacles", false, t.avoidObstacles) ||
        !f.boolean("speedDependentTurn", false, t.speedDependantTurn))
        return false;
    t.angleDirSetting = static_cast<int8_t>(writes);
    block.raw(b.bytes());
    return true;
}

}  // namespace

GVDPACK_KIND(u"WargameMap", writeWargameMapBlock);
GVDPACK_KIND(u"Flocking", writeFlockingBlock);
