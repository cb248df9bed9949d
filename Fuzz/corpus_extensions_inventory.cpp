// Seeds of the inventory object for fuzz_extensions: list and grid blocks in both encodings, whole,
// cut short and with sizes and types that do not fit, each with its actions, conditions and
// expressions called with names, numbers and object parameters.
#include <algorithm>
#include <string>
#include <vector>

#include "ExtInventoryBlocks.h"
#include "ExtensionSeeds.h"

namespace corpus_extensions_inventory {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;

Param inventoryExpression(std::vector<uint8_t> program, uint8_t comparison = 0) {
    program.insert(program.begin(), comparison);
    return {22, std::move(program)};
}
Param inventoryInteger(int8_t v) { return inventoryExpression({0, static_cast<uint8_t>(v), 0}); }
// The string "a" (code 45, the expression's string form).
const Param inventoryName = {45, {2, 1, 0, 0}};
const Param inventoryObject = {1, {0, 0, 1, 0, 32, 0}};
// The kind's own expression 3 of ("a", "b"), plus its expression 0, plus its expression 5 of ("a", "b").
const Param inventoryOwnExpressions =
    inventoryExpression({3, 3, 2, 2, 1, 0, 0, 2, 1, 1, 0, 1, 3, 0, 0, 1, 3, 5, 2, 2, 1, 0, 0, 2, 1, 1, 0, 0});

std::vector<Record> inventoryRoutines(const std::vector<Param>& params) {
    std::vector<Record> records;
    for (int n = 0; n <= 41; n++) records.push_back({false, false, static_cast<uint8_t>(n), params});
    for (int n = 0; n <= 10; n++) records.push_back({true, n % 2 == 1, static_cast<uint8_t>(n), params});
    records.push_back({false, false, 0, {inventoryOwnExpressions}});
    return records;
}

extfuzz::SeedEntry inventory("Inventory", [] {
    gvdwriter::InventoryBlock list;
    list.flags = 0x1 | 0x4 | 0x10 | 0x20 | 0x40;
    gvdwriter::InventoryBlock grid = list;
    grid.type = 1;
    grid.flags = 0x20 | 0x40 | 0x100;
    grid.width = 96;
    grid.height = 64;
    gvdwriter::InventoryBlock tiny = list, huge = grid, odd = list;
    tiny.itemSx = tiny.itemSy = -3;
    huge.itemSx = huge.itemSy = 1;
    huge.width = huge.height = 0x7FFF;
    odd.type = 7;
    Seeds seeds;
    const std::vector<std::vector<Param>> paramSets = {
        {inventoryName, inventoryInteger(1), inventoryInteger(0), inventoryInteger(0)},
        {inventoryObject, inventoryInteger(-1), inventoryInteger(2), inventoryInteger(1)},
        {}};
    for (bool unicode : {false, true}) {
        for (const gvdwriter::InventoryBlock& b : {list, grid, tiny, huge, odd}) {
            std::vector<uint8_t> whole = b.bytes(unicode);
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(whole.size(), 30)));
            for (const std::vector<uint8_t>* block : {&whole, &cut})
                for (const std::vector<Param>& params : paramSets) {
                    Input in = extfuzz::ofKind("Inventory");
                    in.flags = static_cast<uint8_t>((unicode ? extfuzz::UNICODE : 0) | extfuzz::SURROUNDINGS | extfuzz::VIEW);
                    in.block = *block;
                    in.records = inventoryRoutines(params);
                    seeds.push_back(extfuzz::encode(in));
                }
        }
    }
    return seeds;
});

}  // namespace corpus_extensions_inventory
