// Seeds of the kinds that move objects by events for the extension fuzz target: move-it's queue,
// moves, stops and expressions; move-safely's records, walks, stops and resets; the object mover's
// blocks and actions; the platform object's blocks, settings, keys and tests answered by the
// raised events; among the actives of the frame's surroundings.
#include "ExtMoversBlocks.h"
#include "ExtensionSeeds.h"

namespace corpus_extensions_movers {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;
using extfuzz::seed::integer;
using extfuzz::seed::object;

// The kind's own expression n of one integer argument.
Param own(uint8_t n, int8_t argument) { return {22, {0, 3, n, 1, 0, static_cast<uint8_t>(argument), 0}}; }

// The last set has no surroundings, yet the records made under it still name objects 3 and 4. The
// values of the flags also steer some parameters and records below, so changing a set changes more
// than the frame.
constexpr uint8_t FLAGSETS[] = {extfuzz::SURROUNDINGS, extfuzz::SURROUNDINGS | extfuzz::PAUSE | extfuzz::MOVERS,
                                extfuzz::SURROUNDINGS | extfuzz::SPRITE | extfuzz::MOVEMENT, 0};

// Here count is the last expression number, not how many there are: 12 adds thirteen records. The
// argument cycles through -1, 0 and 1, so expression 5 gets 1. Keep count below 255, or n wraps to
// 0 and the loop never ends.
void expressions(Input& in, uint8_t count, uint8_t action) {
    for (uint8_t n = 0; n <= count; n++) in.records.push_back({false, false, action, {own(n, static_cast<int8_t>(n % 3 - 1))}});
}

Seeds moveItSeeds() {
    Seeds seeds;
    for (uint8_t flags : FLAGSETS) {
        Input in = extfuzz::ofKind("MoveIt");
        in.flags = flags;
        in.records.push_back({false, false, 5, {object(3, 2)}});
        in.records.push_back({false, false, 5, {object(4, 2)}});
        // Type 32 with number 1 is the fuzzed object itself, so it is handed to its own action
        // after the two actives.
        in.records.push_back({false, false, 5, {object(1, 32)}});
        in.records.push_back({false, false, 0, {integer(50), integer(-20), integer(25)}});
        in.records.push_back({false, false, 5, {object(4, 2)}});
        // The last parameter is 0, 1 or 2 depending on the flag bits, and 0 for the empty set.
        in.records.push_back({false, false, 1, {integer(-100), integer(90), integer(static_cast<int8_t>(flags % 3))}});
        in.records.push_back({false, false, 0, {integer(5), integer(5), integer(0)}});
        in.records.push_back({true, false, 0, {}});
        in.records.push_back({false, false, 8, {}});
        // Both actions take the result of expression 6 instead of a fixed number, so the value
        // depends on what the earlier records left behind.
        for (uint8_t n : {2, 3}) in.records.push_back({false, false, n, {own(6, 0)}});
        in.records.push_back({false, false, 4, {object(3, 2)}});
        in.records.push_back({false, false, 6, {}});
        // Expressions 0 to 12 through the action that reads an integer (stop by index).
        expressions(in, 12, 3);
        // Only the seed without flags sends action 7, and as its last record, so the others run to
        // their end without it.
        if (flags == 0) in.records.push_back({false, false, 7, {}});
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

Seeds moveSafelySeeds() {
    Seeds seeds;
    for (uint8_t flags : FLAGSETS) {
        Input in = extfuzz::ofKind("MoveSafely2");
        in.flags = flags;
        in.records.push_back({false, false, 3, {object(3, 2), integer(1)}});
        // The number runs from -3 to 1 with the flags; the empty set gives -3.
        in.records.push_back({false, false, 3, {object(4, 2), integer(static_cast<int8_t>(-3 + flags % 5))}});
        in.records.push_back({false, false, 3, {object(1, 32), integer(0)}});
        in.records.push_back({false, false, 0, {}});
        in.records.push_back({false, false, 5, {integer(4)}});
        in.records.push_back({false, false, 1, {}});
        // The step event's handler: Stop (condition 0 answers with action 1, Start, when negated
        // 0 still), and Stop2 and Stop from outside a walk.
        in.records.push_back({true, (flags & extfuzz::PAUSE) != 0, 0, {}});
        in.records.push_back({false, false, 2, {}});
        in.records.push_back({false, false, 4, {}});
        // Action 5, given a plain 4 above, now takes the results of expressions 0 to 6.
        expressions(in, 6, 5);
        if (flags == 0) in.records.push_back({false, false, 6, {}});
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

Seeds objectMoverSeeds() {
    Seeds seeds;
    const std::vector<std::vector<uint8_t>> blocks = {gvdwriter::objectMoverBlock(200, 150, 1),
                                                      gvdwriter::objectMoverBlock(-1, 0, 1),
                                                      gvdwriter::objectMoverBlock(60, 60, 1, 7), {}};
    // Four blocks and four flag sets advance together, so each block is tried under just one set.
    // Reordering either list changes the pairs, and the remainder keeps the index valid if a set
    // is added.
    size_t b = 0;
    for (uint8_t flags : FLAGSETS) {
        Input in = extfuzz::ofKind("ObjectMover");
        in.flags = flags;
        in.block = blocks[b++ % blocks.size()];
        // The five numbers are -60, -20, 20, 60 and 100.
        for (uint8_t n = 0; n <= 4; n++) in.records.push_back({false, false, n, {integer(static_cast<int8_t>(n * 40 - 60))}});
        in.records.push_back({true, false, 0, {}});
        // Action 2 took 20 in the loop above; here it comes without its parameter.
        in.records.push_back({false, false, 2, {}});
        expressions(in, 2, 0);
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

Seeds platformSeeds() {
    Seeds seeds;
    gvdwriter::PlatformBlock hero;
    hero.numbers = {800, 1000, 60, 40, 90, 700, 20, 4, 3};
    hero.jumpThroughColTop = true;
    hero.enableJumpThrough = true;
    // A copy of hero, so the nine numbers and jumpThroughColTop stay the same and only the texts
    // and enableJumpThrough differ.
    gvdwriter::PlatformBlock odd = hero;
    // Texts that are awkward to read as numbers: blanks before and letters after the digits,
    // nothing at all, a value too large for 64 signed bits, a lone sign. The explicit length 3
    // keeps the zero byte and the 9 behind it; without it the string would end after the 7.
    odd.texts = {std::string("  -25xy"), std::string(), std::string("99999999999999999999"), std::string("+"),
                 std::string("7\0" "9", 3), std::nullopt, std::nullopt, std::string("-3"), std::string("0")};
    odd.enableJumpThrough = false;
    std::vector<uint8_t> cut = hero.bytes();
    // Keeps 8 + 64 + 3 = 75 bytes, three past offset 72, so the length is not a multiple of four.
    cut.resize(8 + 16 * 4 + 3);
    const std::vector<std::vector<uint8_t>> blocks = {hero.bytes(), odd.bytes(), cut, {}};
    size_t b = 0;
    for (uint8_t flags : FLAGSETS) {
        Input in = extfuzz::ofKind("Platform");
        in.flags = flags;
        in.block = blocks[b++ % blocks.size()];
        // The line above has already advanced b, so the first seed sees 1 and names object 4, the
        // second names object 3, and so on in turn.
        in.records.push_back({false, false, 2, {object(b % 2 != 0 ? 4 : 3, 2)}});
        // The tests, answered by the other's action (0 by "platform found", 1 by "obstacle found").
        in.records.push_back({true, false, 0, {}});
        in.records.push_back({true, (flags & extfuzz::PAUSE) != 0, 1, {}});
        in.records.push_back({false, false, 3, {}});
        in.records.push_back({false, false, 4, {}});
        in.records.push_back({false, false, 5, {}});
        // The numbers rise by 7, from -18 for action 6 to 87 for action 21, and stay within a
        // signed byte. Action 17 is left out.
        for (uint8_t n = 6; n <= 21; n++)
            if (n != 17) in.records.push_back({false, false, n, {integer(static_cast<int8_t>(n * 7 - 60))}});
        // Conditions 2, 4 and 6 are negated, 3, 5 and 7 are not. They follow the actions, so they
        // are asked once the settings have been changed.
        for (uint8_t n = 2; n <= 7; n++) in.records.push_back({true, n % 2 == 0, n, {}});
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

extfuzz::SeedEntry moveIt("MoveIt", moveItSeeds);
extfuzz::SeedEntry moveSafely("MoveSafely2", moveSafelySeeds);
extfuzz::SeedEntry objectMover("ObjectMover", objectMoverSeeds);
extfuzz::SeedEntry platform("Platform", platformSeeds);

}  // namespace corpus_extensions_movers
