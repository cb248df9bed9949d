// Seeds of the hex map and flocking kinds for the extension fuzz target: their blocks (short,
// negative and huge sizes, a cell size of 0, floats that are not finite), and their conditions,
// actions and expressions with small and extreme numbers, among the actives of the frame around the
// fuzzed objects and its wall.
#include <cmath>
#include <limits>

#include "ExtBoardsHexBlocks.h"
#include "ExtensionSeeds.h"

namespace corpus_extensions_boards_hex {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;
using extfuzz::seed::integer;
using extfuzz::seed::real;
using extfuzz::seed::own;
using extfuzz::seed::object;
using extfuzz::seed::letters;

// Both seed functions below have four blocks, so each flag set meets exactly one block. Adding or
// reordering entries on either side changes the pairs.
constexpr uint8_t FLAGSETS[] = {extfuzz::SURROUNDINGS | extfuzz::SPRITE,
                                extfuzz::SURROUNDINGS | extfuzz::SPRITE | extfuzz::PAUSE | extfuzz::UNICODE,
                                extfuzz::SURROUNDINGS | extfuzz::MOVEMENT, 0};

Seeds hexMapSeeds() {
    Seeds seeds;
    std::vector<uint8_t> shortBlock = gvdwriter::WargameMapBlock{7, 5, true}.bytes();
    shortBlock.resize(5);
    // The last size multiplies to 2^32, which wraps to 0 in 32 bits, and the third has a negative
    // width.
    const std::vector<std::vector<uint8_t>> blocks = {gvdwriter::WargameMapBlock{}.bytes(), shortBlock,
                                                      gvdwriter::WargameMapBlock{-4, 9, false}.bytes(),
                                                      gvdwriter::WargameMapBlock{65536, 65536, true}.bytes()};
    // Nine entries, matching the % 9 below; a new one needs that divisor changed too. The last two
    // are the kind's own expressions, so a parameter may call back into the object.
    const std::vector<Param> values = {integer(1), integer(3), integer(-1), integer(0), integer(99), integer(127),
                                       real(-9), own(0, 0), own(4, 0)};
    size_t b = 0;
    for (uint8_t flags : FLAGSETS) {
        Input in = extfuzz::ofKind("WargameMap");
        in.flags = flags;
        in.block = blocks[b++ % blocks.size()];
        // The first two parameters rotate through `values`, three places apart: condition 4 gets
        // 99, own(0, 0) and the integer 4.
        for (uint8_t n = 0; n <= 10; n++)
            in.records.push_back({true, n == 1, n, {values[n % 9], values[(n + 3) % 9], integer(static_cast<int8_t>(n % 6))}});
        for (uint8_t n = 0; n <= 8; n++) {
            std::vector<Param> params = {values[n % 9], values[(n + 1) % 9], values[(n + 5) % 9], values[(n + 2) % 9]};
            // Without this, action 2 would get -1, 0, an own expression and 99.
            if (n == 2) params = {integer(2), integer(2), integer(99)};
            in.records.push_back({false, false, n, params});
            // Actions 3 and 7 follow each numbered action, so they meet the state it left, and `n`
            // moves through a different parameter of each.
            in.records.push_back({false, false, 3, {integer(1), integer(1), integer(static_cast<int8_t>(n)), integer(3)}});
            in.records.push_back({false, false, 7, {integer(2), integer(1), integer(2), integer(static_cast<int8_t>(n))}});
        }
        // Every expression through an action's parameter, and one past the last.
        for (uint8_t n = 0; n <= 20; n++) in.records.push_back({false, false, 2, {own(n, 2), own(n, 1), own(n, -1)}});
        // The extreme numbers come after the sweep, so that the earlier records have run with the
        // block's own state.
        in.records.push_back({false, false, 0, {integer(-100)}});
        in.records.push_back({false, false, 1, {integer(127)}});
        in.records.push_back({false, false, 4, {}});
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

Seeds flockingSeeds() {
    Seeds seeds;
    gvdwriter::FlockingBlock moving;
    moving.type.avoidObstacles = true;
    moving.type.movementRandomization = 2;
    moving.type.speedDependantTurn = true;
    moving.type.angleDirSetting = 1;
    gvdwriter::FlockingBlock odd;
    // A cell size of 0 makes any division by it fail or give infinity. NaN compares false with
    // every number, so it passes a check written as a rejection of too small or too large.
    odd.cellSize = 0;
    odd.type.viewRadius = std::numeric_limits<float>::infinity();
    odd.type.maxSpeed = std::numeric_limits<float>::quiet_NaN();
    // Finite as a float, but its square, 1e60, is not.
    odd.type.avoidanceRadius = 1e30f;
    gvdwriter::FlockingBlock small;
    small.cellSize = -7;
    // Divided by the cell size of -7, this radius gives about -142857 cells.
    small.type.viewRadius = 1e6f;
    std::vector<uint8_t> shortBlock = moving.bytes();
    shortBlock.resize(23);
    const std::vector<std::vector<uint8_t>> blocks = {moving.bytes(), odd.bytes(), small.bytes(), shortBlock};
    size_t b = 0;
    for (uint8_t flags : FLAGSETS) {
        Input in = extfuzz::ofKind("Flocking");
        in.flags = flags;
        in.block = blocks[b++ % blocks.size()];
        // Action 0 comes first, on several objects, so that the later records have something to
        // work on. Its number runs from 0 and 1 to the far larger 100.
        in.records.push_back({false, false, 0, {object(3, 2), integer(0)}});
        in.records.push_back({false, false, 0, {object(4, 2), integer(1)}});
        in.records.push_back({false, false, 0, {object(5, 2), integer(100)}});
        in.records.push_back({false, false, 0, {object(1, 32), integer(0)}});
        in.records.push_back({true, false, 0, {letters(2), object(3, 2)}});
        // The real runs from -36 at n = 2 to 41 at n = 13; from 14 on, the integer 1 takes its
        // place.
        for (uint8_t n = 2; n <= 16; n++)
            in.records.push_back({false, false, n, {integer(static_cast<int8_t>(n % 3)), n >= 14 ? integer(1) : real(static_cast<int8_t>(n * 7 - 50))}});
        in.records.push_back({false, false, 8, {integer(0), real(127)}});
        // All six numbers get the same six parameters, whether or not each reads them all.
        for (uint8_t n = 17; n <= 22; n++)
            in.records.push_back({false, false, n, {integer(0), integer(40), integer(-8), real(120), real(-4), real(9)}});
        for (uint8_t n = 23; n <= 25; n++) in.records.push_back({false, false, n, {object(4, 2), integer(3), real(2), real(-1)}});
        // Actions 26 to 29 share the string letters(2) with the condition above, so they work on
        // one name in turn. Action 30 takes letters(3), which no other record here uses.
        in.records.push_back({false, false, 26, {letters(2), object(3, 2), real(127)}});
        in.records.push_back({false, false, 27, {letters(2), integer(10), integer(10), real(-128)}});
        in.records.push_back({false, false, 28, {letters(2), integer(-128), integer(-128), integer(127), integer(127)}});
        in.records.push_back({false, false, 29, {letters(2)}});
        in.records.push_back({false, false, 30, {letters(3), integer(1)}});
        // Names the object that opened the list, after the other actions have used it.
        in.records.push_back({false, false, 1, {object(3, 2)}});
        // Every expression through an action's parameter, and one past the last.
        for (uint8_t n = 0; n <= 25; n++) in.records.push_back({false, false, 25, {object(4, 2), own(n, 1), own(n, 0)}});
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

// The name must match the one given to ofKind. seedEntries feeds both extensionSeeds and the whole
// games of fuzz_app, so a seed changed here changes both corpora.
extfuzz::SeedEntry hexMap("WargameMap", hexMapSeeds);
extfuzz::SeedEntry flocking("Flocking", flockingSeeds);

}  // namespace corpus_extensions_boards_hex
