// Seeds of the utility extension kinds for fuzz_extensions: their data blocks whole, cut short and
// with counts that do not fit, each with its actions, conditions and expressions called with
// parameters of every form they read.
#include "ExtUtilityBlocks.h"
#include "ExtensionSeeds.h"

#include <algorithm>
#include <string>
#include <vector>

namespace corpus_extensions_utility {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;

// An expression parameter (code 22) of the comparison code and the program bytes.
Param expression(std::vector<uint8_t> program, uint8_t comparison = 0) {
    program.insert(program.begin(), comparison);
    return {22, std::move(program)};
}
Param integer(int8_t v) { return expression({0, static_cast<uint8_t>(v), 0}); }
// A string of `length` letters from 'a'.
Param text(uint8_t length) {
    std::vector<uint8_t> p = {2, length};
    for (uint8_t i = 0; i < length; i++) p.push_back(i);
    p.push_back(0);
    return {45, std::move(p)};
}
const Param fileName = {40, {'a', '.', 'i', 'n', 'i', 0}};
const Param player = {5, {1, 0}};
const Param object = {1, {0, 0, 1, 0, 32, 0}};
const Param position = {9, {0xFF, 0xFF, 0, 0, 10, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0}};
// The kind's own expression 3 of ("a", "b"), plus its expression 0, plus its expression 5 of ("a", "b").
const Param ownExpressions =
    expression({3, 3, 2, 2, 1, 0, 0, 2, 1, 1, 0, 1, 3, 0, 0, 1, 3, 5, 2, 2, 1, 0, 0, 2, 1, 1, 0, 0});

// One action record per number from 0 to `actions` - 1, each with the parameters given, then the
// conditions, and an expression parameter calling the kind's own expressions.
std::vector<Record> everyRoutine(int actions, int conditions, const std::vector<Param>& params) {
    std::vector<Record> records;
    for (int n = 0; n < actions; n++) records.push_back({false, false, static_cast<uint8_t>(n), params});
    for (int n = 0; n < conditions; n++) records.push_back({true, n % 2 == 1, static_cast<uint8_t>(n), params});
    records.push_back({false, false, 0, {ownExpressions}});
    return records;
}

Seeds seedsOf(const std::string& name, const std::vector<std::vector<uint8_t>>& blocks, int actions, int conditions,
              const std::vector<std::vector<Param>>& paramSets) {
    Seeds seeds;
    for (size_t b = 0; b < blocks.size(); b++) {
        for (const std::vector<Param>& params : paramSets) {
            Input in = extfuzz::ofKind(name);
            in.flags = b % 2 == 0 ? 0 : extfuzz::UNICODE | extfuzz::VIEW;
            in.block = blocks[b];
            in.records = everyRoutine(actions, conditions, params);
            seeds.push_back(extfuzz::encode(in));
        }
    }
    return seeds;
}

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t keep) {
    bytes.resize(std::min(bytes.size(), keep));
    return bytes;
}

extfuzz::SeedEntry activeBackdrop("ActiveBackdrop", [] {
    gvdwriter::ActiveBackdropBlock whole;
    whole.width = whole.height = 16;
    whole.images = {0, 1, 2};
    gvdwriter::ActiveBackdropBlock negative = whole, beyond = whole;
    negative.count = -4;
    beyond.count = 300;
    return seedsOf("ActiveBackdrop", {whole.bytes(), negative.bytes(), beyond.bytes(), cut(whole.bytes(), 9)}, 6, 2,
                   {{integer(1)}, {integer(-1)}, {}});
});

extfuzz::SeedEntry calcRect("CalcRect", [] {
    return seedsOf("CalcRect", {{}, {1, 2, 3}}, 5, 1,
                   {{text(5), integer(12), integer(7)}, {text(0), integer(-3), integer(-1)}, {}});
});

extfuzz::SeedEntry iniObject("jxini", [] {
    std::vector<uint8_t> unterminated = {0, 0, 'x', '.', 'i'};
    return seedsOf("jxini", {gvdwriter::jxiniBlock(0, u"f.ini", false), gvdwriter::jxiniBlock(1, u"g.ini", true),
                             unterminated, gvdwriter::jxiniBlock(0, u"../up.ini", true)},
                   15, 1, {{text(3), text(2), integer(7)}, {object}, {fileName, text(1)}, {text(0), text(0), text(0)}});
});

extfuzz::SeedEntry hiScore("jxhisc", [] {
    gvdwriter::HiScoreBlock whole;
    whole.names[0] = u"Ann";
    whole.scores[0] = 100;
    gvdwriter::HiScoreBlock odd = whole;
    odd.nbScores = 0;
    odd.nameSize = -2;
    odd.flags = 0xF;
    odd.width = -5;
    odd.fileName = u"C:\\dir\\";
    gvdwriter::HiScoreBlock many = whole;
    many.nbScores = 30;
    many.flags = 0x6;
    return seedsOf("jxhisc", {whole.bytes(false), odd.bytes(true), many.bytes(false), cut(whole.bytes(true), 40)}, 12, 3,
                   {{player, text(2)}, {integer(1), text(3)}, {position}, {fileName}, {integer(25), integer(-1)}});
});

// The file of the INI object and the high-score table (fuzz_ext_utility_files): the operations byte,
// then the file's bytes.
std::vector<uint8_t> fileSeed(uint8_t ops, const std::string& text) {
    std::vector<uint8_t> seed = {ops};
    seed.insert(seed.end(), text.begin(), text.end());
    return seed;
}

CorpusRegistration files("fuzz_ext_utility_files", [] {
    return Seeds{fileSeed(0, ""),
                 fileSeed(0x1F, "[HiScore]\nN0=Ann\nS0=99999\nS1=-5\nN3=\xc3\xa9\n[Group]\nItem=3\npos.Hero=4,5"),
                 fileSeed(0x0A, "[HiScore]\r\nS0=99999999999\r\nN19=" + std::string(300, 'n') + "\r\n[HiScore]\nS0=1"),
                 fileSeed(0x15, std::string("\xff\xfe[\0H\0]\0", 8)),
                 fileSeed(0x04, "no group\n=\n[\n]\n[ Group ]\n Item = 7 ")};
});

}  // namespace corpus_extensions_utility
