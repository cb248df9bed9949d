// Seeds of the device family for the extension fuzz target: the web request object's fields,
// requests refused and started and its expressions; the application events object's conditions,
// actions and names; the device model table; the rating prompt's texts and alerts; the
// accelerometer's readings; the location object's blocks whole, short and empty; the multiple
// touch object's slots in and out of range.
#include "ExtensionSeeds.h"
#include "ExtDeviceBlocks.h"

namespace corpus_extensions_device {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;
using extfuzz::seed::integer;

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

Input around(const char* kind, uint8_t flags, std::vector<uint8_t> block = {}) {
    Input in = extfuzz::ofKind(kind);
    in.flags = flags;
    in.block = std::move(block);
    return in;
}
Record act(uint8_t n, std::vector<Param> params) { return {false, false, n, std::move(params)}; }
Record cnd(uint8_t n, std::vector<Param> params, bool negated = false) { return {true, negated, n, std::move(params)}; }

// Every expression of the kind up to `last`, each with the arguments.
void allExpressions(Input& in, uint8_t last, std::vector<int8_t> args) {
    for (uint8_t n = 0; n <= last; n++) in.records.push_back(act(0, {ownOf(n, args)}));
}

Seeds deviceSeeds() {
    Seeds seeds;
    constexpr uint8_t AROUND = extfuzz::SURROUNDINGS | extfuzz::SPRITE;
    const Param word = letters({0, 1, 2, 25});
    {
        // Fields, then a request for letters (no web address: refused), then its expressions.
        Input in = around("get", AROUND);
        in.records = {act(1, {word, letters({3, 3})}), act(1, {word, letters({})}), act(0, {word}),
                      cnd(0, {}),  cnd(1, {}, true), act(7, {ownOf(1, {5})}), act(7, {ownOf(0, {})})};
        seeds.push_back(extfuzz::encode(in));
    }
    {
        Input in = around("iOS", AROUND | extfuzz::PAUSE);
        for (uint8_t n = 0; n <= 5; n++) in.records.push_back(cnd(n, {}, n == 2));
        in.records.push_back(act(1, {}));
        in.records.push_back(act(2, {integer(-1)}));
        in.records.push_back(act(0, {word}));
        for (int8_t index : {-1, 0, 1, 100}) in.records.push_back(act(9, {ownOf(6, {index})}));
        allExpressions(in, 8, {});
        seeds.push_back(extfuzz::encode(in));
    }
    {
        Input in = around("iOSGetDevice", AROUND);
        for (uint8_t n = 0; n <= 14; n++) in.records.push_back(cnd(n, {}));
        allExpressions(in, 2, {});
        seeds.push_back(extfuzz::encode(in));
    }
    {
        Input in = around("RateMe", AROUND | extfuzz::VIEW);
        for (uint8_t n = 1; n <= 5; n++) in.records.push_back(act(n, {letters({n, 4})}));
        in.records.push_back(act(7, {integer(-3)}));
        in.records.push_back(act(0, {}));
        in.records.push_back(act(0, {}));
        in.records.push_back(act(6, {}));
        in.records.push_back(cnd(9, {}, true));
        seeds.push_back(extfuzz::encode(in));
    }
    {
        Input in = around("Accelerometer", AROUND);
        in.records = {cnd(0, {}), cnd(1, {})};
        allExpressions(in, 11, {});
        seeds.push_back(extfuzz::encode(in));
    }
    const std::vector<uint8_t> whole = gvdwriter::LocationBlock{50, 4}.bytes();
    for (const std::vector<uint8_t>& block :
         {whole, std::vector<uint8_t>(whole.begin(), whole.begin() + 5), std::vector<uint8_t>{}}) {
        Input in = around("Location", AROUND, block);
        in.records = {act(0, {}), act(1, {integer(0)}), act(1, {integer(-7)}), act(2, {integer(5)}), act(2, {integer(2)}),
                      cnd(0, {}), cnd(1, {}, true), cnd(2, {})};
        allExpressions(in, 8, {});
        seeds.push_back(extfuzz::encode(in));
    }
    {
        Input in = around("MultipleTouch", AROUND | extfuzz::VIEW);
        for (int8_t slot : {-1, 0, 9, 10, 127, -128}) {
            for (uint8_t n = 0; n <= 6; n++) in.records.push_back(cnd(n, {integer(slot)}));
            in.records.push_back(act(0, {integer(slot), integer(-100)}));
            in.records.push_back(act(1, {integer(slot), integer(100)}));
            for (uint8_t n = 2; n <= 12; n++) in.records.push_back(act(2, {ownOf(n, {slot})}));
        }
        allExpressions(in, 1, {});
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

extfuzz::SeedEntry device("device", deviceSeeds);

}  // namespace corpus_extensions_device
