// Seeds of the logic extension kinds for the extension fuzz target: each kind's actions,
// conditions and expressions among the actives around the fuzzed objects, with the Mersenne Twister
// object's block whole, short and empty.
#include "ExtensionSeeds.h"

namespace corpus_extensions_logic {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;
using extfuzz::seed::integer;

constexpr uint8_t STILL = 3;  // the actives of the fuzz frame's surroundings
constexpr uint8_t FUZZED = 1;

// An expression parameter: an integer, a string of letters (a = 0), or the extension's own
Param letters(std::vector<uint8_t> chars) {
    std::vector<uint8_t> b = {0, 2, static_cast<uint8_t>(chars.size())};
    b.insert(b.end(), chars.begin(), chars.end());
    b.push_back(0);
    return {45, b};
}
Param ownOf(uint8_t n, std::vector<int8_t> args) {
    std::vector<uint8_t> b = {0, 3, n, static_cast<uint8_t>(args.size())};
    for (int8_t a : args) b.insert(b.end(), {0, static_cast<uint8_t>(a), 0});
    b.push_back(0);
    return {22, b};
}
Param object(uint8_t oi) { return {1, {0, 0, oi, 0, 2, 0}}; }
Param position() { return {9, {0xFF, 0xFF, 0, 0, 10, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}; }

Input around(const char* kind, std::vector<uint8_t> block = {}) {
    Input in = extfuzz::ofKind(kind);
    in.flags = extfuzz::SURROUNDINGS | extfuzz::SPRITE;
    in.block = std::move(block);
    return in;
}
Record act(uint8_t n, std::vector<Param> params) { return {false, false, n, std::move(params)}; }
Record cnd(uint8_t n, std::vector<Param> params, bool negated = false) { return {true, negated, n, std::move(params)}; }

Seeds logicSeeds() {
    Seeds seeds;
    const Param L = letters({11}), G = letters({6});
    {
        Input in = around("CreateByName");
        in.records = {act(0, {letters({18, 19, 8, 11, 11}), position(), integer(1)}),  // "still"
                      act(1, {letters({0}), integer(5), integer(-5), integer(9)}),
                      act(2, {letters({22, 0, 11, 11}), position(), integer(1), integer(0)}),
                      act(3, {L, integer(1), integer(2), integer(3), integer(-1)}),
                      act(9, {}),
                      // Names the program can give in capitals: those of the objects in slots 1 and 2.
                      act(0, {ownOf(0, {1}), position(), integer(0)}),
                      act(1, {ownOf(0, {2}), integer(30), integer(40), integer(1)})};
        seeds.push_back(extfuzz::encode(in));
    }
    {
        Input in = around("IIF");
        for (uint8_t n = 0; n < 17; n++) in.records.push_back(act(0, {ownOf(n, {1, 2, 3, 4, 5})}));
        seeds.push_back(extfuzz::encode(in));
    }
    {
        Input in = around("jxrandom");
        in.records = {act(1, {integer(7)}), act(2, {integer(0)}), act(3, {G, integer(-4)}), act(0, {}),
                      cnd(0, {integer(50)}), cnd(1, {integer(100)}), cnd(2, {G, integer(30)}, true),
                      act(4, {ownOf(1, {9, 2})}), act(4, {ownOf(6, {0})}), act(4, {ownOf(8, {})})};
        for (uint8_t n = 0; n < 11; n++) in.records.push_back(act(5, {ownOf(n, {-3, 40})}));
        seeds.push_back(extfuzz::encode(in));
    }
    // The Mersenne Twister: ten seeds, a block cut short, no block.
    std::vector<uint8_t> whole(49, 0);
    whole[8] = 1;
    for (size_t k = 0; k < 10; k++) whole[9 + 4 * k] = static_cast<uint8_t>(k * 37 + 1);
    for (const std::vector<uint8_t>& block : {whole, std::vector<uint8_t>(whole.begin(), whole.begin() + 15),
                                              std::vector<uint8_t>{}}) {
        Input in = around("MTRandom", block);
        for (uint8_t n = 0; n < 11; n++)
            in.records.push_back(act(n, {integer(3), integer(-2), integer(100), integer(1), integer(0), integer(5),
                                         integer(6), integer(7), integer(8), integer(9)}));
        for (uint8_t n = 0; n < 7; n++) in.records.push_back(act(12, {ownOf(n, {-5, 5})}));
        seeds.push_back(extfuzz::encode(in));
    }
    {
        Input in = around("StringTokenizer");
        in.records = {act(0, {letters({0, 2, 1, 2, 2}), letters({2})}), act(1, {letters({0, 1, 0, 2, 0}), letters({0}), letters({})}),
                      act(2, {}), act(3, {ownOf(1, {-1})})};
        for (uint8_t n = 0; n < 6; n++) in.records.push_back(act(3, {ownOf(n, {0, 1})}));
        seeds.push_back(extfuzz::encode(in));
    }
    {
        // Loops over the actives and over groups, paused, resumed, repositioned and nested.
        Input in = around("ForEach");
        in.records = {act(5, {object(STILL), G}),       act(6, {integer(9), G}),          act(0, {L, object(STILL)}),
                      act(4, {L, G}),                    act(1, {L}),                      act(2, {L}),
                      act(3, {L, integer(-2)}),          cnd(0, {L}),                      cnd(1, {L}),
                      cnd(2, {object(STILL), L}),        cnd(3, {object(STILL), G}, true), cnd(4, {L}),
                      act(7, {object(STILL), G}),        act(8, {integer(9), G}),          act(0, {L, object(FUZZED)}),
                      act(9, {ownOf(0, {}), ownOf(1, {}), ownOf(2, {}), ownOf(3, {})})};
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

extfuzz::SeedEntry logic("logic", logicSeeds);

}  // namespace corpus_extensions_logic
