// Seeds of fuzz_inventory_files: empty and small inventory files, every number and properties,
// names outside ASCII, negative counts, and files cut short.
#include "Corpora.h"
#include "ExtInventoryBlocks.h"

namespace corpus_inventory_files {

CorpusRegistration registration("fuzz_inventory_files", [] {
    using gvdwriter::InventoryFileItem;
    Seeds seeds;
    const std::vector<std::vector<InventoryFileItem>> files = {
        {},
        {{0, 1, 1, 1, 0, 0, u"A", u"%q", {}}},
        {{0, 1, 3, 10, 2, 1, u"Sword", u"%q/%m", {{u"edge", 5, 0, 10}, {u"weight", -2, -5, 5}}},
         {4, 0, 1, 1, 0, 0, u"\u00c9p\u00e9e", u"", {}}, {-1, 0x7F, 50, -3, -1, 9, u"\u76fe", u"x", {{u"", 0, 0, 0}}}},
    };
    for (const auto& items : files) {
        std::vector<uint8_t> bytes = gvdwriter::inventoryFile(items);
        seeds.push_back(bytes);
        if (bytes.size() > 6) seeds.push_back(std::vector<uint8_t>(bytes.begin(), bytes.end() - 3));
    }
    seeds.push_back({0xFF, 0xFF, 0, 0});
    std::vector<uint8_t> negative = gvdwriter::inventoryFile({{0, 1, 1, 1, 0, 0, u"A", u"", {}}});
    negative[negative.size() - 4] = 0x00;
    negative[negative.size() - 3] = 0x80;
    seeds.push_back(negative);
    return seeds;
});

}  // namespace corpus_inventory_files
