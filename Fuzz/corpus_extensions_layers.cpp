// Seeds of the layer family for the extension fuzz target: the layer object's order, sort, layer
// and expression numbers and the dead reckoning object's blocks, tracking, reports, settings,
// push-out and expressions, among the actives on three layers with backdrops, a hidden active and
// sprites being deleted.
#include "ExtensionSeeds.h"
#include "ExtLayersBlocks.h"

namespace corpus_extensions_layers {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;
using extfuzz::seed::integer;
using extfuzz::seed::real;
using extfuzz::seed::own;
using extfuzz::seed::object;
using extfuzz::seed::letters;

// An object parameter naming a type by handle: the fuzzed kind (1, type 32) or an active (3 still,

constexpr uint8_t FLAGSETS[] = {extfuzz::SURROUNDINGS | extfuzz::SPRITE,
                                extfuzz::SURROUNDINGS | extfuzz::SPRITE | extfuzz::PAUSE | extfuzz::UNICODE,
                                extfuzz::SURROUNDINGS | extfuzz::VIEW | extfuzz::SPRITE, 0};

Seeds layerSeeds() {
    Seeds seeds;
    const std::vector<Param> values = {integer(0), integer(1), integer(-1), integer(3), own(7, 2), own(1, 0)};
    for (uint8_t flags : FLAGSETS) {
        Input in = extfuzz::ofKind("Layer");
        in.flags = flags;
        // Conditions 0 to 4 on fixed values, 5 to 9 on the actives and the kind, 10 and 11 on
        // layers.
        for (uint8_t n = 0; n <= 4; n++) in.records.push_back({true, n == 3, n, {values[n % 6], values[(n + 4) % 6], integer(0)}});
        in.records.push_back({true, false, 5, {object(3, 2)}});
        in.records.push_back({true, true, 6, {object(1, 32)}});
        in.records.push_back({true, false, 7, {object(3, 2), object(4, 2)}});
        in.records.push_back({true, false, 8, {object(4, 2), object(3, 2)}});
        in.records.push_back({true, false, 9, {object(3, 2), object(4, 2), object(5, 2)}});
        in.records.push_back({true, false, 10, {integer(2)}});
        in.records.push_back({true, false, 11, {letters(4)}});
        // Actions 0 to 43.
        for (uint8_t n = 0; n <= 43; n++) {
            std::vector<Param> params;
            if ((n >= 16 && n <= 25) || n == 3)
                params = {object(n % 2 != 0 ? 3 : 4, 2), n == 18 || n == 23 || n == 24 ? object(5, 2) : integer(2)};
            else if (n == 26 || n == 27)
                params = {{14, {static_cast<uint8_t>(n == 26 ? 0 : 30), 0}}, integer(5)};
            else if (n >= 33 && n <= 37)
                params = {letters(n % 3), integer(-7), integer(9)};
            else if (n == 40 || n == 41)
                params = {integer(1), real(2)};
            else if (n >= 42)
                params = {letters(5), real(-3)};
            else
                params = {values[n % 6], values[(n + 1) % 6], integer(static_cast<int8_t>(n % 5))};
            in.records.push_back({false, false, n, params});
        }
        // Expressions through an action's parameter, and past the last number.
        for (uint8_t n = 0; n <= 26; n += 3) in.records.push_back({false, false, 28, {integer(1), own(n, 1)}});
        in.records.push_back({false, false, 200, {}});
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

Seeds reckoningSeeds() {
    Seeds seeds;
    gvdwriter::DeadReckoningBlock cubic;
    cubic.method = 1;
    cubic.acceleration = true;
    cubic.smoothing = {2, 0.5, 4, -1};
    std::vector<uint8_t> shortBlock = cubic.bytes();
    shortBlock.resize(9);
    gvdwriter::DeadReckoningBlock odd;
    odd.method = 7;
    odd.smoothing = {30000, -30000, 1, 1};
    const std::vector<std::vector<uint8_t>> blocks = {gvdwriter::DeadReckoningBlock{}.bytes(), cubic.bytes(), shortBlock,
                                                      odd.bytes()};
    size_t b = 0;
    for (uint8_t flags : FLAGSETS) {
        Input in = extfuzz::ofKind("DeadReckoning");
        in.flags = flags;
        in.block = blocks[b++ % blocks.size()];
        in.records.push_back({false, false, 0, {object(3, 2)}});
        in.records.push_back({false, false, 0, {object(4, 2)}});
        in.records.push_back({false, false, 0, {object(1, 32)}});
        for (uint8_t n = 2; n <= 33; n++) {
            std::vector<Param> params = {object(n % 2 != 0 ? 3 : 4, 2), real(static_cast<int8_t>(n * 9 - 100)),
                                         real(static_cast<int8_t>(40 - n))};
            if (n == 17 || n == 18 || n == 20 || n == 21) params[1] = integer(static_cast<int8_t>(n % 3 - 1));
            in.records.push_back({false, false, n, params});
        }
        in.records.push_back({true, false, 0, {}});
        for (uint8_t n = 0; n <= 16; n += 2) in.records.push_back({false, false, 3, {object(3, 2), own(n, 0)}});
        in.records.push_back({false, false, 1, {object(4, 2)}});
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

extfuzz::SeedEntry layer("Layer", layerSeeds);
extfuzz::SeedEntry reckoning("DeadReckoning", reckoningSeeds);

}  // namespace corpus_extensions_layers
