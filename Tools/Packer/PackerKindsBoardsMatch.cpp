// The block writers of the match board and the path mover: the board's size, minimum match, grid
// and flags; the mover's host size, speed, offsets and flags.
#include <cmath>

#include "ExtBoardsMatchBlocks.h"
#include "PackerKinds.h"

namespace {

// Bounds are long long so that the limits passed to the integer reader, and the cell product
// compared below, are 64-bit values.
constexpr long long INT32_LO = -2147483648LL, INT32_HI = 2147483647LL;
constexpr long long MOST_CELLS = 1048576;

// The checks are chained with ||, so reading stops at the first field that fails, and nothing
// reaches the block until every field and the cell count have passed.
bool writeGameBoardBlock(packer::KindFields& f, DataWriter& block) {
    gvdwriter::GameBoardBlock b;
    if (!f.integer("width", 0, MOST_CELLS, 0, b.width) || !f.integer("height", 0, MOST_CELLS, 0, b.height) ||
        !f.integer("minConnected", INT32_LO, INT32_HI, 3, b.minConnected) ||
        !f.integer("originX", INT32_LO, INT32_HI, 0, b.originX) || !f.integer("originY", INT32_LO, INT32_HI, 0, b.originY) ||
        !f.integer("cellWidth", INT32_LO, INT32_HI, 32, b.cellWidth) ||
        !f.integer("cellHeight", INT32_LO, INT32_HI, 32, b.cellHeight) || !f.boolean("moveFixed", false, b.moveFixed) ||
        !f.boolean("triggerMoved", false, b.triggerMoved) || !f.boolean("triggerDeleted", false, b.triggerDeleted))
        return false;
    // Each side alone may be 1048576, so the product can reach 2^40; widening one factor first
    // keeps it from overflowing. 1024 by 1024 passes, 1025 by 1024 (1049600) fails, and a zero
    // side passes.
    if (static_cast<long long>(b.width) * b.height > MOST_CELLS)
        return f.fail("height", "makes more than 1048576 cells with the width");
    block.raw(b.bytes());
    return true;
}

bool writePathMoverBlock(packer::KindFields& f, DataWriter& block) {
    gvdwriter::PathMoverBlock b;
    if (!f.integer("width", -32768, 32767, 32, b.width) || !f.integer("height", -32768, 32767, 32, b.height) ||
        !f.integer("xOffset", INT32_LO, INT32_HI, 0, b.xOffset) || !f.integer("yOffset", INT32_LO, INT32_HI, 0, b.yOffset) ||
        !f.boolean("changeX", true, b.changeX) || !f.boolean("changeY", true, b.changeY) ||
        !f.boolean("changeDirection", false, b.changeDirection) || !f.boolean("autoStep", true, b.autoStep))
        return false;
    // The speed is stored in hundredths.
    if (const packer::json* s = f.field("speed")) {
        // Written as !(x >= 0) so that a NaN fails too. The upper limit times 100 is 2147483600,
        // which still fits in int32_t.
        if (!s->is_number() || !(s->get<double>() >= 0) || s->get<double>() > 21474836.0)
            return f.fail("speed", "is a number from 0 to 21474836, not " + s->dump());
        // Rounds instead of truncating: 0.29 * 100 is slightly below 29 in binary floating point
        // and a plain cast would store 28.
        b.speedTimes100 = static_cast<int32_t>(std::lround(s->get<double>() * 100));
    }
    block.raw(b.bytes());
    return true;
}

}  // namespace

GVDPACK_KIND(u"AdvGameBoard", writeGameBoardBlock);
GVDPACK_KIND(u"AdvPathMov", writePathMoverBlock);
