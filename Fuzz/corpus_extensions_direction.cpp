// Seeds of the direction arithmetic kinds ("jxdirect" and "AdvDir") for fuzz_extensions: their
// actions on the moving active of the surrounding frame, positions in the frame and relative to
// present and absent objects, their expressions inside action parameters, AdvDir's conditions and
// blocks of every form, over a few ticks.
#include <cstdint>
#include <string>
#include <vector>

#include "ExtMotionBlocks.h"
#include "ExtensionSeeds.h"

namespace corpus_extensions_direction {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;

constexpr uint8_t MOVING = 4, ABSENT = 9, ACTIVE = 2;  // object-info handles of the fuzz frame; type

// The kind's own expression n of small integer arguments, in the target's expression program.
std::vector<uint8_t> own(uint8_t n, const std::vector<int8_t>& args) {
    std::vector<uint8_t> p = {3, n, static_cast<uint8_t>(args.size())};
    for (int8_t v : args) p.insert(p.end(), {0, static_cast<uint8_t>(v), 0});
    p.push_back(0);
    return p;
}
Param expression(std::vector<uint8_t> program) {
    program.insert(program.begin(), 0);  // comparison code
    return {22, std::move(program)};
}
Param integer(int8_t v) { return expression({0, static_cast<uint8_t>(v), 0}); }
// 2 to the 30th, made with the power operator.
Param large() { return expression({0, 2, 4 * 5 + 1, 0, 30, 0}); }
Param object(uint8_t oi) { return {1, {0, 0, oi, 0, ACTIVE, 0}}; }
// A position record: in the frame (parent -1) or relative to an object type.
Param position(int16_t parent, int16_t x, int16_t y) {
    auto lo = [](int v) { return static_cast<uint8_t>(v & 0xFF); };
    auto hi = [](int v) { return static_cast<uint8_t>((v >> 8) & 0xFF); };
    const int type = parent < 0 ? 0 : ACTIVE;
    return {9, {lo(parent), hi(parent), 0, 0, lo(x), hi(x), lo(y), hi(y), 0, 0, 0, 0, 0, 0, 0, 0, lo(type), hi(type),
                0, 0, 0, 0}};
}

Input surrounded(const char* name, std::vector<uint8_t> block, uint8_t extraFlags = 0) {
    Input in = extfuzz::ofKind(name);
    in.flags = extfuzz::SURROUNDINGS | extfuzz::MOVEMENT | extraFlags;
    in.block = std::move(block);
    return in;
}

Seeds jxdirectSeeds() {
    Seeds seeds;
    const std::vector<Param> places = {position(-1, 200, 10), position(-1, -5, -7), position(MOVING, 10, -10),
                                       position(ABSENT, 0, 0)};
    for (size_t k = 0; k < places.size(); k++) {
        Input in = surrounded("jxdirect", {}, k % 2 == 0 ? 0 : extfuzz::VIEW | extfuzz::SPRITE);
        in.records = {
            {false, false, 0, {expression(own(4, {0, 31}))}},                 // SetTurn by TurnToward
            {false, false, 1, {integer(static_cast<int8_t>(5 * k - 9)), object(MOVING)}},
            {false, false, 2, {object(MOVING), places[k]}},
            {false, false, 4, {expression(own(0, {100, 1}))}},                // AngleSet by XYtoDir
            {false, false, 3, {integer(static_cast<int8_t>(40 - 30 * static_cast<int>(k))), object(MOVING)}},
            {false, false, 1, {large(), object(ABSENT)}},
            {false, false, 0, {expression(own(1, {127, -128}))}},
            {false, false, 0, {expression(own(2, {-8, 100}))}},
            {false, false, 0, {expression(own(3, {24, -100}))}},
            {false, false, 3, {large(), object(MOVING)}},
            {false, false, 7, {integer(1)}},                                  // a number it lacks
        };
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

Seeds advDirSeeds() {
    Seeds seeds;
    const std::vector<std::vector<uint8_t>> blocks = {
        gvdwriter::advDirBlock(32),  gvdwriter::advDirBlock(360),  gvdwriter::advDirBlock("  -5"),
        gvdwriter::advDirBlock(""),  gvdwriter::advDirBlock(std::string(32, '9')), {0, 0, 0, 0, 0, 0, 0, 0, '8'},
    };
    for (size_t k = 0; k < blocks.size(); k++) {
        Input in = surrounded("AdvDir", blocks[k], k % 2 == 0 ? 0 : extfuzz::PAUSE);
        const Param here = position(-1, static_cast<int16_t>(10 * k), -3), there = position(MOVING, 4, 4);
        in.records = {
            {false, false, 1, {object(MOVING), here}},
            {false, false, 1, {object(ACTIVE + 1), position(-1, -5, 20)}},    // the still actives
            {false, false, 2, {object(ACTIVE + 1)}},
            {false, false, 1, {object(MOVING), position(ABSENT, 0, 0)}},
            {false, false, 0, {expression(own(8, {static_cast<int8_t>(k)}))}},  // SetNumDir by the nearest
            {false, false, 0, {expression(own(9, {-1}))}},
            {false, false, 0, {expression(own(5, {30, 2, -3}))}},
            {false, false, 0, {expression(own(1, {0, -10, 5}))}},
            {false, false, 0, {expression(own(10, {8, 100}))}},
            {false, false, 0, {expression(own(11, {-24, 100}))}},
            {false, false, 0, {expression(own(12, {127, 127}))}},
            {false, false, 0, {expression(own(7, {1, 31}))}},
            {true, false, 0, {here, there, integer(static_cast<int8_t>(k))}},
            {true, true, 1, {here, there, large(), integer(2)}},
            {true, false, 1, {position(-1, 0, 0), {9, {1, 2, 3}}, integer(8), integer(1)}},  // a short record
            {false, false, k % 3 == 0 ? uint8_t{3} : uint8_t{0}, {integer(static_cast<int8_t>(-static_cast<int>(k)))}},
        };
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

extfuzz::SeedEntry jxdirect("jxdirect", jxdirectSeeds);
extfuzz::SeedEntry advDir("AdvDir", advDirSeeds);

}  // namespace corpus_extensions_direction
