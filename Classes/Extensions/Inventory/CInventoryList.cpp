/*
 * Keeps an ordered list of items, each known by a number and a name, and converts it to and from a
 * compact byte form. Lookups go through an index, and places are found by binary search over
 * ascending order keys; both count as current only while their recorded size equals the list's, so
 * code that changes the list must update or forget them. Loading fills a separate list first and
 * replaces the old one only when all its items were read.
 */
#include "Inventory/CInventoryList.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "CFile.h"
#include "Log.h"
#include "StringUtilities.h"

namespace {

// The 64-bit input lets callers pass a sum that would not fit 32 bits. With a minimum of 10 and a
// maximum of 3, a value of 5 gives 3, then 10.
int32_t clamp32(int64_t v, int64_t lo, int64_t hi) {
    // The maximum first, then the minimum: a minimum above the maximum wins.
    return static_cast<int32_t>(std::max(std::min(v, hi), lo));
}

// The UTF-8 bytes a name is written with: up to its first NUL, which would end it in the file.
std::string fileText(std::u16string_view text) {
    std::string bytes = textToUtf8(text);
    // Left in, the bytes after the NUL would be read back as the next field.
    size_t zero = bytes.find('\0');
    if (zero != std::string::npos) bytes.resize(zero);
    return bytes;
}

void putI16(std::vector<uint8_t>& out, int32_t v) {
    auto u = static_cast<uint16_t>(static_cast<uint32_t>(v));
    out.push_back(static_cast<uint8_t>(u));
    out.push_back(static_cast<uint8_t>(u >> 8));
}
// Low byte first; the unsigned copy makes the shifts well defined for negative values: -2 becomes
// FE FF FF FF.
void putI32(std::vector<uint8_t>& out, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; k++) out.push_back(static_cast<uint8_t>(u >> (8 * k)));
}
void putText(std::vector<uint8_t>& out, const std::string& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
    out.push_back(0);
}

// A UTF-8 string ended by a NUL inside the reader's bytes; false when the NUL is missing.
bool readText(CFile& file, std::u16string& out) {
    const int32_t left = file.remaining();
    if (left <= 0 || file.pData == nullptr) return false;
    const uint8_t* start = file.pData + file.getFilePointer();
    const void* zero = std::memchr(start, 0, static_cast<size_t>(left));
    if (zero == nullptr) return false;
    const auto length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - start);
    out = utf8ToText(std::string_view(reinterpret_cast<const char*>(start), length));
    // The NUL is passed over too: "Axe" moves the reader 4 bytes, an empty text 1.
    file.skipBytes(static_cast<int64_t>(length) + 1);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Properties

void CInventoryProperty::clampValue(int64_t v) { value = clamp32(v, minimum, maximum); }
// The sum is formed in 64 bits: 2147483647 plus 1 would overflow in 32, and here is cut to the
// maximum.
void CInventoryProperty::AddValue(int32_t n) { clampValue(static_cast<int64_t>(value) + n); }
void CInventoryProperty::SetMinimum(int32_t n) {
    minimum = n;
    clampValue(value);
}
// A maximum of 4 set under a minimum of 8 leaves the value at 8, since the minimum wins.
void CInventoryProperty::SetMaximum(int32_t n) {
    maximum = n;
    clampValue(value);
}

// ---------------------------------------------------------------------------------------------
// Items

CInventoryItem::CInventoryItem(int32_t n, std::u16string_view name, int32_t q, int32_t m,
                               std::u16string_view displayString)
    : number(n), pName(name), pDisplayString(displayString), maximum(std::max(m, 1)) {
    // Needs maximum, set above to at least 1: a quantity of 5 with a maximum of 0 becomes 1.
    clampQuantity(q);
}

void CInventoryItem::clampQuantity(int64_t q) { quantity = static_cast<int32_t>(std::clamp<int64_t>(q, 0, maximum)); }

void CInventoryItem::SetMaximum(int32_t m) {
    maximum = std::max(m, 1);
    quantity = std::min(quantity, maximum);
}

CInventoryProperty* CInventoryItem::FindProperty(std::u16string_view name) {
    for (CInventoryProperty& p : properties)
        if (p.pName == name) return &p;
    return nullptr;
}

// For a known name the value is added, not set: 5 twice gives 10 if the property's limits allow
// it.
void CInventoryItem::AddProperty(std::u16string_view name, int32_t value) {
    if (CInventoryProperty* p = FindProperty(name))
        p->AddValue(value);
    else
        properties.emplace_back(name, value, INT32_MIN, INT32_MAX);
}

// An unknown name makes a property from the value 0, with no upper limit below INT32_MAX.
void CInventoryItem::SetPropertyMinimum(std::u16string_view name, int32_t value) {
    if (CInventoryProperty* p = FindProperty(name))
        p->SetMinimum(value);
    else
        properties.emplace_back(name, 0, value, INT32_MAX);
}

void CInventoryItem::SetPropertyMaximum(std::u16string_view name, int32_t value) {
    if (CInventoryProperty* p = FindProperty(name))
        p->SetMaximum(value);
    else
        properties.emplace_back(name, 0, INT32_MIN, value);
}

int32_t CInventoryItem::GetProperty(std::u16string_view name) {
    CInventoryProperty* p = FindProperty(name);
    return p != nullptr ? p->GetValue() : 0;
}

// ---------------------------------------------------------------------------------------------
// The list

void CInventoryList::Reset() {
    list.clear();
    // The index holds plain pointers to the items just destroyed.
    forgetIndex();
    orderedSize_ = 0;
    position = 0;
}

// Keys are multiples of the gap, beginning at one gap, which leaves room for later insertions
// before, between and after items without touching the others.
void CInventoryList::renumber() const {
    uint64_t key = 0;
    for (const auto& item : list) item->order = key += ORDER_GAP;
    orderedSize_ = list.size();
}

// Expects the new item already in the list at this place. Between keys 100 and 200 it gets 150;
// between 100 and 101 nothing is free and the whole list is renumbered.
void CInventoryList::orderInserted(size_t at) {
    // The other items' keys were kept: only the new one's is made, unless no key lies between its
    // neighbours' (or past the last one's).
    if (orderedSize_ + 1 != list.size()) {
        renumber();
        return;
    }
    const uint64_t before = at > 0 ? list[at - 1]->order : 0;
    if (at + 1 < list.size()) {
        const uint64_t after = list[at + 1]->order;
        if (after - before >= 2) {
            list[at]->order = before + (after - before) / 2;
            orderedSize_ = list.size();
            return;
        }
    } else if (before <= UINT64_MAX - ORDER_GAP) {
        // The test above keeps the key from wrapping round to a small number, which would break
        // the ascending order.
        list[at]->order = before + ORDER_GAP;
        orderedSize_ = list.size();
        return;
    }
    renumber();
}

// The first of equal items is kept, so a lookup finds the one nearest the front. A change that
// keeps the list's size goes unseen here and has to call forgetIndex itself.
void CInventoryList::makeIndex() const {
    if (indexedSize_ == list.size()) return;
    index_.clear();
    index_.reserve(list.size());
    duplicates_ = false;
    for (const auto& item : list)
        if (!index_.try_emplace(Key{item->number, item->pName}, item.get()).second) duplicates_ = true;
    indexedSize_ = list.size();
}

CInventoryItem* CInventoryList::GetItem(int32_t n, std::u16string_view name) const {
    makeIndex();
    auto it = index_.find(Key{n, name});
    return it != index_.end() ? it->second : nullptr;
}

// The item must still exist, as its key is read. lower_bound finds the first key not below it, and
// the pointer comparison turns an item of another list into -1.
int32_t CInventoryList::indexOf(const CInventoryItem* item) const {
    if (item == nullptr) return -1;
    // By its key: the keys ascend in the list's order.
    ensureOrder();
    auto it = std::lower_bound(list.begin(), list.end(), item->order,
                               [](const std::unique_ptr<CInventoryItem>& a, uint64_t key) { return a->order < key; });
    return it != list.end() && it->get() == item ? static_cast<int32_t>(it - list.begin()) : -1;
}

int32_t CInventoryList::GetItemIndex(int32_t n, std::u16string_view name) const {
    const CInventoryItem* item = GetItem(n, name);
    return item != nullptr ? indexOf(item) : -1;
}

// The list has one cursor, shared by all walks. With item numbers 1, 2, 1, FirstItem(1) gives
// place 0, NextItem(1) place 2, then null.
CInventoryItem* CInventoryList::FirstItem(int32_t n) {
    position = 0;
    return NextItem(n);
}

CInventoryItem* CInventoryList::NextItem(int32_t n) {
    while (position >= 0 && static_cast<size_t>(position) < list.size()) {
        CInventoryItem* item = list[static_cast<size_t>(position)].get();
        position++;
        if (item->number == n) return item;
    }
    return nullptr;
}

void CInventoryList::RemoveAt(size_t index) {
    // This also stops a -1 from indexOf, which becomes a huge number as size_t.
    if (index >= list.size()) return;
    const bool indexed = indexedSize_ == list.size();
    const CInventoryItem* item = list[index].get();
    // The index forgets the item; another of its number and name, which only a file can bring,
    // takes its place when the index is made again.
    if (indexed && !duplicates_) index_.erase(Key{item->number, item->pName});
    const bool ordered = orderedSize_ == list.size();
    // Destroys the item, so its number and name had to be used before this. The remaining keys
    // still ascend, so no renumbering is needed.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    if (ordered) orderedSize_ = list.size();
    if (!indexed || duplicates_)
        forgetIndex();
    else
        indexedSize_ = list.size();
}

// For an item already there only the quantity counts; maximum and display text are ignored. Null
// means the sum came to 0 and the item was removed. A new item is appended whatever its quantity.
CInventoryItem* CInventoryList::AddItem(int32_t n, std::u16string_view name, int32_t quantity, int32_t maximum,
                                        std::u16string_view displayString) {
    if (CInventoryItem* item = GetItem(n, name)) {
        item->AddQuantity(quantity);
        if (item->GetQuantity() != 0) return item;
        RemoveAt(static_cast<size_t>(indexOf(item)));
        return nullptr;
    }
    list.push_back(std::make_unique<CInventoryItem>(n, name, quantity, maximum, displayString));
    orderInserted(list.size() - 1);
    // The index takes the new item: none of its number and name was there.
    index_.try_emplace(Key{n, list.back()->pName}, list.back().get());
    indexedSize_ = list.size();
    return list.back().get();
}

// Compares names only, whatever the number; the list's size means no match.
size_t CInventoryList::positionIndex(std::u16string_view positionName) const {
    for (size_t k = 0; k < list.size(); k++)
        if (list[k]->pName == positionName) return k;
    return list.size();
}

// Tells, without changing the list, which item AddItemToPosition would exchange with; it may be
// the item itself. An unknown position name stands for the last place.
CInventoryItem* CInventoryList::ExchangePartner(int32_t n, std::u16string_view positionName, std::u16string_view name) const {
    if (GetItem(n, name) == nullptr || list.empty()) return nullptr;
    const size_t at = positionIndex(positionName);
    return list[at < list.size() ? at : list.size() - 1].get();
}

// An item already there changes places with the named one, its quantity and maximum untouched: A,
// B, C with C put at A becomes C, B, A. A new one is inserted before the named item, or at the end
// when the name is unknown.
CInventoryItem* CInventoryList::AddItemToPosition(int32_t n, std::u16string_view positionName,
                                                  std::u16string_view name, int32_t quantity, int32_t maximum,
                                                  std::u16string_view displayString) {
    const size_t at = positionIndex(positionName);
    if (CInventoryItem* existing = GetItem(n, name)) {
        size_t other = at < list.size() ? at : list.size() - 1;
        const auto mine = static_cast<size_t>(indexOf(existing));
        // The places' keys stay with the places.
        std::swap(list[mine]->order, list[other]->order);
        std::swap(list[mine], list[other]);
        // Equal items exchanged change which one comes first.
        if (duplicates_) forgetIndex();
        return list[other].get();
    }
    auto item = std::make_unique<CInventoryItem>(n, name, quantity, maximum, displayString);
    CInventoryItem* made = item.get();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    orderInserted(at);
    index_.try_emplace(Key{n, made->pName}, made);
    indexedSize_ = list.size();
    return made;
}

// True only when the quantity came to 0 and the item was removed; a missing item gives false, like
// one with some left.
bool CInventoryList::SubQuantity(int32_t n, std::u16string_view name, int32_t count) {
    CInventoryItem* item = GetItem(n, name);
    if (item == nullptr) return false;
    item->SubQuantity(count);
    if (item->GetQuantity() != 0) return false;
    RemoveAt(static_cast<size_t>(indexOf(item)));
    return true;
}

void CInventoryList::SetMaximum(int32_t n, std::u16string_view name, int32_t maximum) {
    if (CInventoryItem* item = GetItem(n, name)) item->SetMaximum(maximum);
}

int32_t CInventoryList::GetQuantity(int32_t n, std::u16string_view name) const {
    CInventoryItem* item = GetItem(n, name);
    return item != nullptr ? item->GetQuantity() : -1;
}

int32_t CInventoryList::GetMaximum(int32_t n, std::u16string_view name) const {
    CInventoryItem* item = GetItem(n, name);
    return item != nullptr ? item->GetMaximum() : -1;
}

void CInventoryList::DelItem(int32_t n, std::u16string_view name) {
    int32_t i = GetItemIndex(n, name);
    if (i >= 0) RemoveAt(static_cast<size_t>(i));
}

void CInventoryList::SetFlags(int32_t n, std::u16string_view name, int32_t mask, int32_t bits) {
    if (CInventoryItem* item = GetItem(n, name)) item->SetFlags(mask, bits);
}

int32_t CInventoryList::GetFlags(int32_t n, std::u16string_view name) const {
    CInventoryItem* item = GetItem(n, name);
    return item != nullptr ? item->GetFlags() : 0;
}

void CInventoryList::SetDisplayString(int32_t n, std::u16string_view name, std::u16string_view s) {
    if (CInventoryItem* item = GetItem(n, name)) item->SetDisplayString(s);
}

// Null for a missing item, which sets it apart from an empty text. The pointer is into the item
// and ends with it.
const std::u16string* CInventoryList::GetDisplayString(int32_t n, std::u16string_view name) const {
    CInventoryItem* item = GetItem(n, name);
    return item != nullptr ? &item->GetDisplayString() : nullptr;
}

// A missing property is created, but a missing item is not.
void CInventoryList::AddProperty(int32_t n, std::u16string_view name, std::u16string_view property, int32_t value) {
    if (CInventoryItem* item = GetItem(n, name)) item->AddProperty(property, value);
}

void CInventoryList::SetPropertyMinimum(int32_t n, std::u16string_view name, std::u16string_view property,
                                        int32_t value) {
    if (CInventoryItem* item = GetItem(n, name)) item->SetPropertyMinimum(property, value);
}

void CInventoryList::SetPropertyMaximum(int32_t n, std::u16string_view name, std::u16string_view property,
                                        int32_t value) {
    if (CInventoryItem* item = GetItem(n, name)) item->SetPropertyMaximum(property, value);
}

int32_t CInventoryList::GetProperty(int32_t n, std::u16string_view name, std::u16string_view property) const {
    CInventoryItem* item = GetItem(n, name);
    return item != nullptr ? item->GetProperty(property) : 0;
}

// ---------------------------------------------------------------------------------------------
// The inventory file

size_t CInventoryList::Save(std::vector<uint8_t>* out) const {
    // Four bytes for the header: the 16-bit item count and 16 zero bits. With a null out the bytes
    // are only counted.
    size_t size = 4;
    if (out != nullptr) {
        putI16(*out, static_cast<int32_t>(list.size()));
        putI16(*out, 0);
    }
    for (const auto& item : list) {
        const std::string name = fileText(item->pName), display = fileText(item->pDisplayString);
        // 30 is six 32-bit values, two closing NULs and four bytes for the property count: "Axe"
        // shown as "Old axe" takes 30 + 3 + 7 = 40.
        size += 30 + name.size() + display.size();
        if (out != nullptr) {
            // Load reads these in the same order; change both together.
            for (int32_t v : {item->number, item->flags, item->quantity, item->maximum, item->x, item->y}) putI32(*out, v);
            putText(*out, name);
            putText(*out, display);
            putI16(*out, static_cast<int32_t>(item->properties.size()));
            putI16(*out, 0);
        }
        for (const CInventoryProperty& p : item->properties) {
            const std::string pname = fileText(p.pName);
            // 13 is the closing NUL and three 32-bit values, so a property "hp" takes 15.
            size += 13 + pname.size();
            if (out == nullptr) continue;
            putText(*out, pname);
            for (int32_t v : {p.value, p.minimum, p.maximum}) putI32(*out, v);
        }
    }
    return size;
}

// An empty result means refusal: even an empty list gives 4 bytes.
std::vector<uint8_t> CInventoryList::saveBytes() const {
    const bool tooManyProperties = std::any_of(list.begin(), list.end(), [](const auto& item) {
        return item->properties.size() > MAX_FILE_COUNT;
    });
    if (list.size() > MAX_FILE_COUNT || tooManyProperties) {
        platform::logLine(std::string("Inventory: the inventory file counts at most 32767 ") +
                          (tooManyProperties ? "properties of an item" : "items") + "; nothing is saved");
        return {};
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(Save(nullptr));
    Save(&bytes);
    return bytes;
}

bool CInventoryList::Load(CFile& file) {
    auto refuse = [](const char* what) {
        platform::logLine(std::string("Inventory: the inventory file is damaged (") + what + "); the inventories are kept");
        return false;
    };
    // Items gather here, so a refusal leaves the present list as it was.
    std::vector<std::unique_ptr<CInventoryItem>> read;
    if (!file.has(4)) return refuse("no header");
    const int32_t count = file.readAShort();
    file.skipBytes(2);
    for (int32_t k = 0; k < count; k++) {
        auto item = std::make_unique<CInventoryItem>(0, u"", 0, 1, u"");
        item->Reset();
        if (!file.has(24)) return refuse("an item is cut short");
        item->number = file.readAInt();
        item->flags = file.readAInt();
        item->quantity = file.readAInt();
        item->maximum = file.readAInt();
        item->x = file.readAInt();
        item->y = file.readAInt();
        if (!readText(file, item->pName) || !readText(file, item->pDisplayString))
            return refuse("a name runs past the end");
        if (!file.has(4)) return refuse("a property count is cut short");
        const int32_t properties = file.readAShort();
        file.skipBytes(2);
        for (int32_t p = 0; p < properties; p++) {
            std::u16string name;
            if (!readText(file, name)) return refuse("a property name runs past the end");
            if (!file.has(12)) return refuse("a property is cut short");
            // Separate statements fix the reading order; the order in which call arguments are
            // evaluated is not fixed.
            int32_t value = file.readAInt();
            int32_t minimum = file.readAInt();
            int32_t maximum = file.readAInt();
            item->properties.emplace_back(name, value, minimum, maximum);
        }
        read.push_back(std::move(item));
    }
    // Only now, with the last item read, are the old items destroyed and the cursor set back.
    Reset();
    list.assign(std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    forgetIndex();
    renumber();
    return true;
}
