// Seeds of the match board and the path mover for the extension fuzz target: whole, short and
// refused blocks, and every condition, action and expression number with small and extreme
// integers, doubles (NaN-prone divisions included) and the actives, over a few ticks.
#include "ExtBoardsMatchBlocks.h"
#include "ExtensionSeeds.h"

namespace corpus_extensions_boards_match {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::seed::integer;
using extfuzz::seed::real;
using extfuzz::seed::own;
using extfuzz::seed::object;

constexpr uint8_t FLAGSETS[] = {extfuzz::SURROUNDINGS | extfuzz::SPRITE, extfuzz::SURROUNDINGS | extfuzz::PAUSE, 0};

// Makes six seeds, two for each flag set. The four blocks are taken in turn across both loops, so
// the last two seeds return to `small` and `thin`. The bricks fill cells (0,0) to (3,0), then
// (0,1) and (1,1): a full row on the board four wide, while on `thin`, one wide, most of them fall
// outside.
Seeds boardSeeds() {
    Seeds seeds;
    gvdwriter::GameBoardBlock small;
    small.width = 4;
    small.height = 3;
    small.minConnected = 2;
    small.cellWidth = 0;
    small.moveFixed = small.triggerMoved = small.triggerDeleted = true;
    // Copied after `small` is filled in, so it keeps the cell width of 0 and the three switches;
    // only its size and its least run differ.
    gvdwriter::GameBoardBlock thin = small;
    thin.width = 1;
    thin.height = 5;
    thin.minConnected = 0;
    gvdwriter::GameBoardBlock huge = small;
    // 100000 * 100000 is 10^10, past what 32 bits hold.
    huge.width = 100000;
    huge.height = 100000;
    const std::vector<std::vector<uint8_t>> blocks = {small.bytes(), thin.bytes(), small.bytes(20), huge.bytes()};
    const std::vector<Param> values = {integer(0), integer(1), integer(-1), integer(2), integer(127), own(3, 0)};
    size_t b = 0;
    for (uint8_t flags : FLAGSETS) {
        for (int round = 0; round < 2; round++) {
            Input in = extfuzz::ofKind("AdvGameBoard");
            in.flags = flags;
            in.block = blocks[b++ % blocks.size()];
            // Bricks first, so that searches find runs.
            for (int8_t i = 0; i < 6; i++)
                in.records.push_back({false, false, 0, {integer(static_cast<int8_t>(i % 4)), integer(static_cast<int8_t>(i / 4)), integer(1)}});
            for (uint8_t n = 0; n <= 45; n++) {
                std::vector<Param> params;
                // Action 19 is given an object, number 3 in the first round and 4 in the second;
                // the others get numbers.
                if (n == 19)
                    params = {object(static_cast<uint8_t>(3 + round), 2)};
                else
                    params = {values[n % 6], values[(n + round + 1) % 6], values[(n + 2) % 6], values[(n + 3) % 6]};
                in.records.push_back({false, false, n, params});
            }
            for (uint8_t n = 0; n <= 11; n++) in.records.push_back({true, n % 3 == 0, n, {values[n % 6], values[(n + 1) % 6]}});
            // Steps through the even expression numbers up to 44, with second arguments from -1 to
            // 3.
            for (uint8_t n = 0; n <= 45; n += 2) in.records.push_back({false, false, 3, {own(n, static_cast<int8_t>(n % 5 - 1))}});
            seeds.push_back(extfuzz::encode(in));
        }
    }
    return seeds;
}

// Makes three seeds, each pairing one flag set with one block. The network is built first and a
// journey set up on it, so that the sweep over all the action numbers meets nodes and connections
// instead of an empty object.
Seeds moverSeeds() {
    Seeds seeds;
    gvdwriter::PathMoverBlock fast;
    fast.speedTimes100 = 7000;
    fast.changeDirection = true;
    // Copied from `fast`, so it keeps the change of direction while its own speed turns negative.
    gvdwriter::PathMoverBlock manual = fast;
    manual.autoStep = false;
    manual.speedTimes100 = -5;
    const std::vector<std::vector<uint8_t>> blocks = {fast.bytes(), manual.bytes(), fast.bytes(10)};
    size_t b = 0;
    for (uint8_t flags : FLAGSETS) {
        Input in = extfuzz::ofKind("AdvPathMov");
        in.flags = flags;
        in.block = blocks[b++ % blocks.size()];
        // A small network with coincident nodes, a journey and a route.
        const int8_t points[][2] = {{0, 0}, {40, 0}, {40, 40}, {40, 40}, {-20, 60}};
        // The third and fourth points coincide, so a connection between them has length 0, and
        // dividing by that length gives no finite direction.
        for (const auto& p : points) in.records.push_back({false, false, 0, {integer(p[0]), integer(p[1])}});
        // Joins numbers of opposite parity, in both directions, the coincident 3 and 4 included.
        // The real is a * c - 4: -2 from 1 to 2, 0 from 1 to 4, 16 from 4 to 5.
        for (int8_t a = 1; a <= 5; a++)
            for (int8_t c = 1; c <= 5; c++)
                if ((a + c) % 2 == 1 || c == a + 1)
                    in.records.push_back({false, false, 3, {integer(a), integer(c), real(static_cast<int8_t>(a * c - 4))}});
        in.records.push_back({false, false, 4, {integer(1)}});
        in.records.push_back({false, false, 8, {integer(5)}});
        in.records.push_back({false, false, 15, {object(3, 2)}});
        in.records.push_back({false, false, 11, {}});
        for (uint8_t n = 0; n <= 28; n++) {
            // The first integer runs from -1 to 4. The real starts at -60 and passes the int8_t
            // range at the end: 129 for n = 27 wraps to -127, and 136 for n = 28 to -120.
            std::vector<Param> params = {integer(static_cast<int8_t>(n % 6 - 1)), integer(static_cast<int8_t>(n % 4)),
                                         real(static_cast<int8_t>(n * 7 - 60))};
            // Gives -2 to action 14 and 4 to action 20, each as the sole parameter.
            if (n == 14 || n == 20) params = {real(static_cast<int8_t>(n - 16))};
            if (n == 15) params = {object(4, 2)};
            in.records.push_back({false, false, n, params});
        }
        for (uint8_t n = 0; n <= 5; n++) in.records.push_back({true, n == 1, n, {integer(1), integer(2)}});
        // Runs after the sweep, so the expressions read whatever state the actions left.
        for (uint8_t n = 0; n <= 21; n++) in.records.push_back({false, false, 16, {own(n, static_cast<int8_t>(n % 4))}});
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

// Each name has to equal the one its function passes to ofKind.
extfuzz::SeedEntry board("AdvGameBoard", boardSeeds);
extfuzz::SeedEntry mover("AdvPathMov", moverSeeds);

}  // namespace corpus_extensions_boards_match
