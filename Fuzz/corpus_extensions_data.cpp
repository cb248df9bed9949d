// Seeds of the data extensions for the extension fuzz target: the array, clock and parser blocks in
// both encodings, with actions, conditions and expressions of each.
#include "ExtDataBlocks.h"
#include "ExtensionSeeds.h"

namespace corpus_extensions_data {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;
using extfuzz::seed::integer;

// A string expression of lower-case letters (0 for a, 1 for b, ...).
Param text(std::vector<uint8_t> letters) {
    // The leading 0 is the comparison code, 2 marks a string, and a closing 0 ends the program:
    // text({0, 1, 2}) gives 0, 2, 3, 0, 1, 2, 0. The count is a single byte, so it holds for at
    // most 255 letters.
    std::vector<uint8_t> p = {0, 2, static_cast<uint8_t>(letters.size())};
    p.insert(p.end(), letters.begin(), letters.end());
    p.push_back(0);
    return {45, p};
}
// The object's own expression n with integer arguments, as an integer expression parameter.
Param own(uint8_t n, std::vector<int8_t> args) {
    std::vector<uint8_t> p = {0, 3, n, static_cast<uint8_t>(args.size())};
    // Each argument is a small integer program closed by its own 0, so the -1 in own(10, {-1, 0,
    // 0}) is written as 0, 255, 0.
    for (size_t i = 0; i < args.size(); i++) {
        p.push_back(0);
        p.push_back(static_cast<uint8_t>(args[i]));
        p.push_back(0);
    }
    p.push_back(0);
    return {22, p};
}
// Plain character codes up to a 0, with no comparison code in front. It is defined above the
// entries so that it is initialised before them.
const Param fileName = {40, {'a', '.', 'a', 'r', 'r', 0}};

// Pairs each block with both flag values and the same records, so three blocks give six seeds. The
// flag does not re-encode the block, so a block written in one encoding also appears under the
// flag of the other.
Seeds seedsOf(const std::string& name, const std::vector<std::vector<uint8_t>>& blocks, const std::vector<Record>& records) {
    Seeds seeds;
    for (uint8_t flags : {uint8_t(0), uint8_t(extfuzz::UNICODE)})
        for (const std::vector<uint8_t>& block : blocks) {
            Input in = extfuzz::ofKind(name);
            in.flags = flags;
            in.block = block;
            in.records = records;
            seeds.push_back(extfuzz::encode(in));
        }
    return seeds;
}

extfuzz::SeedEntry array("jxarray", [] {
    // Among these are a zero and a negative argument, a pair of 1 << 20 whose product, 2 to the
    // 40th, does not fit 32 bits, and a block of just two bytes.
    const std::vector<std::vector<uint8_t>> blocks = {
        gvdwriter::jxArrayBlock(2, 2, 1, 0x1), gvdwriter::jxArrayBlock(0, -5, 3, 0x2 | 0x4),
        gvdwriter::jxArrayBlock(1 << 20, 1 << 20, 1, 0x1), gvdwriter::jxArrayBlock(1, 1, 1, 0x8 | 0x1), {1, 0}};
    const std::vector<Record> records = {
        {false, false, 6, {integer(7)}},
        {false, false, 15, {integer(9), integer(4), integer(1), integer(0)}},
        {false, false, 18, {text({0, 1, 2}), integer(3), integer(0), integer(0)}},
        {false, false, 11, {fileName}},
        {false, false, 9, {fileName}},
        {true, false, 0, {}},
        {false, false, 0, {own(7, {4, 1, 0})}},
        {false, false, 1, {own(10, {-1, 0, 0})}},
        {false, false, 40, {}},
    };
    return seedsOf("jxarray", blocks, records);
});

extfuzz::SeedEntry clock("jxclock", [] {
    std::vector<std::vector<uint8_t>> blocks;
    for (int16_t type = 0; type < 4; type++)
        for (bool unicode : {false, true}) {
            gvdwriter::ClockBlock c;
            c.type = type;
            // Types 0 to 3 get modes 0, 2, 2 and 3, so no block here has mode 1.
            c.mode = type == 1 ? 2 : type;
            c.countdownMinutes = 1;
            c.countdownSeconds = 30;
            c.markerType = type == 0 ? 1 : 0;
            blocks.push_back(gvdwriter::clockBlock(c, unicode));
        }
    const std::vector<Record> records = {
        {false, false, 9, {}},         {false, false, 15, {}},  {true, false, 1, {}},
        {false, false, 19, {integer(40)}}, {false, false, 10, {}}, {false, false, 3, {own(8, {})}},
        {false, false, 7, {own(7, {})}},  {false, false, 12, {}}, {true, false, 8, {}},
    };
    return seedsOf("jxclock", blocks, records);
});

extfuzz::SeedEntry parser("parser", [] {
    const std::vector<std::vector<uint8_t>> blocks = {gvdwriter::parserBlock(u"xbybbz", false, false, false),
                                                      gvdwriter::parserBlock(u"a\tb", true, true, true),
                                                      gvdwriter::parserBlock(u"", false, true, false)};
    // Expressions have no record form of their own, so 36 and 5 are reached as parameters of
    // action 6.
    const std::vector<Record> records = {
        {false, false, 6, {text({1})}},
        {false, false, 21, {}},
        {false, false, 7, {text({}), integer(1)}},
        {false, false, 0, {text({0, 1, 0, 1})}},
        {false, false, 8, {integer(0)}},
        {true, false, 0, {}},
        {false, false, 6, {own(36, {})}},
        {false, false, 6, {own(5, {})}},
    };
    return seedsOf("parser", blocks, records);
});

}  // namespace corpus_extensions_data
