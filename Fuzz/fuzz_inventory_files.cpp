// Any bytes as an inventory file: the shared inventory list loads them or refuses them whole (the
// list it held then stays as it was); a list that loads is saved, and its file loads again into the
// same list and saves to the same bytes. No read beyond the bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "CFile.h"
#include "Inventory/CInventoryList.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool sameItems(const CInventoryList& a, const CInventoryList& b) {
    if (a.list.size() != b.list.size()) return false;
    for (size_t i = 0; i < a.list.size(); i++) {
        const CInventoryItem& x = *a.list[i];
        const CInventoryItem& y = *b.list[i];
        if (x.number != y.number || x.pName != y.pName || x.pDisplayString != y.pDisplayString || x.flags != y.flags ||
            x.quantity != y.quantity || x.maximum != y.maximum || x.x != y.x || x.y != y.y ||
            x.properties.size() != y.properties.size())
            return false;
        for (size_t k = 0; k < x.properties.size(); k++) {
            const CInventoryProperty& p = x.properties[k];
            const CInventoryProperty& q = y.properties[k];
            if (p.pName != q.pName || p.value != q.value || p.minimum != q.minimum || p.maximum != q.maximum) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    CInventoryList list;
    list.AddItem(7, u"Before", 1, 2, u"%q");
    auto file = CFile::initWithBytes(data, static_cast<int32_t>(size));
    if (!list.Load(*file)) {
        check(list.list.size() == 1 && list.list[0]->pName == u"Before");
        return 0;
    }
    const std::vector<uint8_t> saved = list.saveBytes();
    check(saved.size() == list.Save(nullptr));
    CInventoryList again;
    auto back = CFile::initWithBytes(saved.data(), static_cast<int32_t>(saved.size()));
    check(again.Load(*back));
    check(sameItems(list, again));
    check(again.saveBytes() == saved);
    return 0;
}
