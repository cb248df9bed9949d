// Seeds of the movement controller, the in-and-out controller and the easing object: moves and
// settings over the actives on each extension movement, with the fixed values of live, destroyed
// and reused objects, whole, short and damaged easing blocks, and their expressions.
#include <bit>
#include <cmath>

#include "ExtensionSeeds.h"

namespace corpus_extensions_motioncontrol {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;

// Each set has MOVERS because the programs below name their objects by numbers counted from
// FIRST_MOVER. The position in this array also takes part in choosing the block in seedsOf.
constexpr uint8_t CONTROL_FLAGS[] = {extfuzz::MOVERS, extfuzz::MOVERS | extfuzz::PAUSE,
                                     extfuzz::MOVERS | extfuzz::SURROUNDINGS | extfuzz::UNICODE,
                                     extfuzz::MOVERS | extfuzz::MOVEMENT | extfuzz::SPRITE};

// An expression parameter of a program (see ExpressionProgram in fuzz_extensions.cpp).
Param expression(std::vector<uint8_t> program) {
    // Puts the zero byte that opens the parameter's data before the program, so callers write only
    // the program itself. The vector is taken by value, so the caller's copy stays as it was.
    program.insert(program.begin(), 0);
    return {22, std::move(program)};
}
// An integer is a 0 and one signed byte, which limits it to -128 to 127. For -7 the parameter's
// data is 0, 0, 249.
Param small(int8_t v) { return expression({0, static_cast<uint8_t>(v)}); }
// (creation << 16) | slot as 16 x 64 x 64 x creation + slot.
Param fixedValue(uint8_t creation, uint8_t slot) {
    // One signed byte cannot hold 65536, so it is built as 16 x 64 x 64, with 9 as the
    // multiplication and 1 as the addition. Creation 1 and slot 2 give 65536 + 2 = 65538. Both
    // arguments must stay below 128 or they turn negative.
    return expression({0, 16, 9, 0, 64, 9, 0, 64, 9, 0, creation, 1, 0, slot});
}
// The object number is stored low byte first, so 300 becomes 44, 1. The type keeps only its low
// byte.
Param object(int oi, int type = 2) {
    return {1, {0, 0, static_cast<uint8_t>(oi), static_cast<uint8_t>(oi >> 8), static_cast<uint8_t>(type), 0}};
}
// The first byte is the size of the whole data, its six header bytes included: four bytes of
// content give 10, none gives 6. More than 249 bytes of content would wrap it. Parameters meant to
// have a wrong size are written as type 55 by hand, such as the one that claims 200 and holds
// eight bytes.
Param extensionData(std::vector<uint8_t> bytes) {
    const auto n = static_cast<uint8_t>(bytes.size() + 6);
    std::vector<uint8_t> data = {n, 0, 0, 0, 0, 0};
    data.insert(data.end(), bytes.begin(), bytes.end());
    return {55, std::move(data)};
}
// The extension's own expression n with integer arguments.
Param ownExpression(uint8_t n, std::vector<int8_t> args) {
    // Expression 12 with the argument 3 becomes 3, 12, 1, then 0, 3, 0 for the argument and a last
    // 0 that ends the outer expression.
    std::vector<uint8_t> p = {3, n, static_cast<uint8_t>(args.size())};
    for (size_t i = 0; i < args.size(); i++) {
        p.insert(p.end(), {0, static_cast<uint8_t>(args[i]), 0});  // an integer, and its end
    }
    p.push_back(0);
    return expression(p);
}
// Writes each float's bits low byte first whatever the host's byte order: 1.0f is 0x3F800000 and
// gives 0, 0, 128, 63. Copying the bits also carries NAN and INFINITY through unchanged.
std::vector<uint8_t> floats(std::initializer_list<float> values) {
    std::vector<uint8_t> out;
    for (float f : values)
        for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(std::bit_cast<uint32_t>(f) >> (8 * i)));
    return out;
}

// Makes one seed for each pair of program and flag set. The block index is p + k, so a flag set
// moves on to the next block with each program; with seven programs and five blocks, each set
// meets all the blocks. An empty list of blocks gives an empty block and avoids a division by
// zero.
Seeds seedsOf(const std::string& kind, const std::vector<std::vector<uint8_t>>& blocks,
              const std::vector<std::vector<Record>>& programs) {
    Seeds seeds;
    for (size_t p = 0; p < programs.size(); p++)
        for (size_t k = 0; k < std::size(CONTROL_FLAGS); k++) {
            Input in = extfuzz::ofKind(kind);
            in.flags = CONTROL_FLAGS[k];
            in.block = blocks.empty() ? std::vector<uint8_t>{} : blocks[(p + k) % blocks.size()];
            in.records = programs[p];
            seeds.push_back(extfuzz::encode(in));
        }
    return seeds;
}

Seeds easingSeeds() {
    const int first = extfuzz::FIRST_MOVER;
    // In order: three whole floats, two of the three, five bytes that end inside the second float,
    // values that are not finite, and nothing.
    const std::vector<std::vector<uint8_t>> blocks = {
        floats({1.70158f, 1.5f, 0.3f}), floats({1.0f, 2.0f}), {1, 2, 3, 4, 5},
        floats({NAN, INFINITY, 0.0f}), {},
    };
    std::vector<std::vector<Record>> programs;
    for (uint8_t curve : {0, 6, 8, 9, 10, 200}) {
        std::vector<Record> r;
        for (int m = 0; m < 3; m++)
            r.push_back({false, false, 0,
                         {object(first + m * 4), extensionData({0, static_cast<uint8_t>(m), curve, 10}), small(100),
                          small(-20), extensionData({static_cast<uint8_t>(m & 1)}), small(static_cast<int8_t>(m * 2))}});
        r.push_back({false, false, 3, {object(first)}});
        r.push_back({false, false, 7, {object(first + 4), small(0)}});
        r.push_back({false, false, 9, {object(first), small(0)}});
        r.push_back({false, false, 4, {expression({1, 0x80, 13, 0, 0, 0})}});  // -32.0 / 0
        r.push_back({true, false, 1, {object(first)}});
        // No action 0 of this program names first + 1, unlike first, first + 4 and first + 8, so
        // this condition asks about an object the program has not moved.
        r.push_back({true, true, 2, {object(first + 1)}});
        r.push_back({false, false, 1, {object(first + 8)}});
        r.push_back({false, false, 5, {ownExpression(10, {0}), ownExpression(1, {})}});
        r.push_back({false, false, 6, {ownExpression(12, {3})}});
        programs.push_back(r);
    }
    // Short and empty parameters, stopping everything while arrivals run.
    programs.push_back({{false, false, 0, {object(first), extensionData({}), small(5), small(5), {55, {1, 0}}, small(1)}},
                        {true, false, 0, {}},
                        {false, false, 2, {}},
                        {false, false, 0, {object(first + 3), {55, {200, 0, 0, 0, 0, 0, 1, 9}}, small(1)}}});
    return seedsOf("Easing", blocks, programs);
}

Seeds controllerSeeds() {
    const int first = extfuzz::FIRST_MOVER;
    std::vector<std::vector<Record>> programs;
    for (int m = 0; m < 10; m++) {
        std::vector<Record> r = {{false, false, 74, {object(first + m)}}};
        // The same three parameters go to each of these actions, whatever it takes: its own
        // number, -7 and an object. The largest number, 108, still fits the signed byte.
        for (uint8_t a : {0, 8, 12, 18, 27, 32, 39, 46, 47, 48, 49, 51, 53, 54, 55, 66, 68, 70, 76, 83, 86, 97, 104, 108})
            r.push_back({false, false, a, {small(static_cast<int8_t>(a)), small(-7), object(first + 5)}});
        // Action 97 again, now with a parameter of type 47 holding four 16-bit numbers, low byte
        // first: 10, 20, 110 and 70.
        r.push_back({false, false, 97, {{47, {10, 0, 20, 0, 0x6E, 0, 70, 0}}}});
        // The creation number alternates between 0 and 1 while the slot climbs from 2 to 11: m = 3
        // gives creation 1 and slot 5, which is 65541.
        r.push_back({false, false, 75, {fixedValue(static_cast<uint8_t>(m & 1), static_cast<uint8_t>(m + 2))}});
        r.push_back({false, false, 4, {ownExpression(static_cast<uint8_t>(m * 7), {0})}});
        r.push_back({false, false, 5, {ownExpression(55, {0, static_cast<int8_t>(m)}), ownExpression(59, {-20})}});
        programs.push_back(r);
    }
    return seedsOf("quandrel-movement-controller", {}, programs);
}

Seeds inAndOutSeeds() {
    const int first = extfuzz::FIRST_MOVER;
    std::vector<std::vector<Record>> programs;
    // Action 1 comes twice in each program: first with the fixed value 65538, then with a plain 3,
    // which is the fixed value of creation 0 in slot 3.
    for (int m : {9, 0}) {
        programs.push_back({{false, false, 0, {object(first + m)}},
                            {false, false, 4, {}},
                            {false, false, 5, {}},
                            {false, false, 1, {fixedValue(1, 2)}},
                            {false, false, 2, {}},
                            {false, false, 3, {}},
                            {false, false, 1, {small(3)}}});
    }
    return seedsOf("InAndOutController", {}, programs);
}

extfuzz::SeedEntry easing("Easing", easingSeeds);
extfuzz::SeedEntry controller("quandrel-movement-controller", controllerSeeds);
extfuzz::SeedEntry inAndOut("InAndOutController", inAndOutSeeds);

}  // namespace corpus_extensions_motioncontrol
