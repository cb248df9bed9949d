// The inventories of the running program: one list of named items with quantities, flags, a grid
// cell and properties, shared by every inventory object. Each item carries an inventory number;
// items of different numbers share the list and never meet. The order of the list is the display
// order of every inventory. The whole list is saved into, and loaded from, the inventory file:
//
//   file:     i16 item count, 2 reserved bytes, the item records
//   item:     i32 number, flags, quantity, maximum, x, y; name and display string (UTF-8, NUL);
//             i16 property count, 2 reserved bytes, the property records
//   property: name (UTF-8, NUL); i32 value, minimum, maximum
//
// All numbers are little-endian. Items and properties are matched by an exact, case-sensitive
// comparison of their names; the first match in list order wins.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CFile;

class CInventoryProperty {
public:
    CInventoryProperty(std::u16string_view name, int32_t v, int32_t lowest, int32_t highest)
        : pName(name), value(v), maximum(highest), minimum(lowest) {}

    // value + n kept within the minimum and the maximum (the maximum applied first).
    void AddValue(int32_t n);
    void SetMinimum(int32_t n);
    void SetMaximum(int32_t n);
    int32_t GetValue() const { return value; }

    std::u16string pName;
    int32_t value = 0, maximum = 0, minimum = 0;

private:
    void clampValue(int64_t v);
};

class CInventoryItem {
public:
    static constexpr int32_t FLAG_VISIBLE = 0x1;

    // The maximum is at least 1 and the quantity within 0 and it; visible, in cell (0, 0).
    CInventoryItem(int32_t number, std::u16string_view name, int32_t quantity, int32_t maximum,
                   std::u16string_view displayString);

    void Reset() { properties.clear(); }
    void SetFlags(int32_t mask, int32_t bits) { flags = (flags & mask) | bits; }
    const std::u16string& GetName() const { return pName; }
    const std::u16string& GetDisplayString() const { return pDisplayString; }
    int32_t GetQuantity() const { return quantity; }
    int32_t GetMaximum() const { return maximum; }
    int32_t GetNumber() const { return number; }
    int32_t GetFlags() const { return flags; }
    void SetDisplayString(std::u16string_view s) { pDisplayString = s; }
    void SetQuantity(int32_t q) { clampQuantity(q); }
    void AddQuantity(int32_t n) { clampQuantity(static_cast<int64_t>(quantity) + n); }
    void SubQuantity(int32_t n) { clampQuantity(static_cast<int64_t>(quantity) - n); }
    void SetMaximum(int32_t m);

    CInventoryProperty* FindProperty(std::u16string_view name);
    void AddProperty(std::u16string_view name, int32_t value);
    void SetPropertyMinimum(std::u16string_view name, int32_t value);
    void SetPropertyMaximum(std::u16string_view name, int32_t value);
    int32_t GetProperty(std::u16string_view name);

    int32_t number = 0;
    std::u16string pName, pDisplayString;
    int32_t flags = FLAG_VISIBLE;
    int32_t quantity = 0, maximum = 1;
    int32_t x = 0, y = 0;
    std::vector<CInventoryProperty> properties;
    // The item's place in the list as a key: the keys of the list's items ascend in its order
    // (CInventoryList::ensureOrder), so that an inventory object finds an item among those it
    // shows, and where one goes, by comparing keys.
    uint64_t order = 0;

private:
    void clampQuantity(int64_t q);
};

class CInventoryList {
public:
    void Reset();
    CInventoryItem* GetItem(int32_t n, std::u16string_view name) const;
    int32_t GetItemIndex(int32_t n, std::u16string_view name) const;
    CInventoryItem* FirstItem(int32_t n);
    CInventoryItem* NextItem(int32_t n);
    // Adds to an existing item (null when that leaves it at 0: it is destroyed) or appends a new one.
    CInventoryItem* AddItem(int32_t n, std::u16string_view name, int32_t quantity, int32_t maximum,
                            std::u16string_view displayString);
    // Places the item before the first item (of any number) named positionName, or exchanges the
    // places of an existing item and that one (the last item when none is named so).
    CInventoryItem* AddItemToPosition(int32_t n, std::u16string_view positionName, std::u16string_view name,
                                      int32_t quantity, int32_t maximum, std::u16string_view displayString);
    // True, the item destroyed, when the quantity reached 0.
    bool SubQuantity(int32_t n, std::u16string_view name, int32_t count);
    void SetMaximum(int32_t n, std::u16string_view name, int32_t maximum);
    int32_t GetQuantity(int32_t n, std::u16string_view name) const;
    int32_t GetMaximum(int32_t n, std::u16string_view name) const;
    void DelItem(int32_t n, std::u16string_view name);
    void SetFlags(int32_t n, std::u16string_view name, int32_t mask, int32_t bits);
    int32_t GetFlags(int32_t n, std::u16string_view name) const;
    void SetDisplayString(int32_t n, std::u16string_view name, std::u16string_view s);
    const std::u16string* GetDisplayString(int32_t n, std::u16string_view name) const;
    void AddProperty(int32_t n, std::u16string_view name, std::u16string_view property, int32_t value);
    void SetPropertyMinimum(int32_t n, std::u16string_view name, std::u16string_view property, int32_t value);
    void SetPropertyMaximum(int32_t n, std::u16string_view name, std::u16string_view property, int32_t value);
    int32_t GetProperty(int32_t n, std::u16string_view name, std::u16string_view property) const;
    // Removes and destroys the item at the index (nothing outside the list).
    void RemoveAt(size_t index);
    // The item AddItemToPosition would exchange the item (n, name) with (the item itself when it
    // would stay); none when the item is absent, which that call creates.
    CInventoryItem* ExchangePartner(int32_t n, std::u16string_view positionName, std::u16string_view name) const;
    // Whether some number and name has two items (only a file brings them).
    bool hasDuplicates() const {
        makeIndex();
        return duplicates_;
    }
    // The items' order keys made again when the list was changed other than through the
    // operations (its size differs from the one they were made for); the operations keep them.
    void ensureOrder() const {
        if (orderedSize_ != list.size()) renumber();
    }
    // The item's place in the list; -1 when it is not there.
    int32_t indexOf(const CInventoryItem* item) const;

    // The inventory file of the whole list appended to out; with no buffer only its size.
    size_t Save(std::vector<uint8_t>* out) const;
    // The most items of the file, and of properties of an item: their counts are signed 16-bit.
    static constexpr size_t MAX_FILE_COUNT = 32767;
    // The whole file; empty (never a file, which holds 4 bytes at least), with one log line, when
    // the list holds more items, or an item more properties, than the file can count.
    std::vector<uint8_t> saveBytes() const;
    // Replaces the whole list with the file's items, read from the reader's position. A file whose
    // records do not all lie inside its bytes replaces nothing and answers false (with one log line).
    bool Load(CFile& file);

    // The items. Lookups by number and name go through an index of the first item of each, made
    // again whenever the list's size differs from the one it was made for: code that changes the
    // list itself, not through the operations, changes its size. Items leave either end of the
    // list at no cost, so that a list emptied in the order it was filled, or the other, takes a
    // time in proportion to its size.
    std::deque<std::unique_ptr<CInventoryItem>> list;
    int32_t position = 0;

private:
    struct Key {
        int32_t number;
        std::u16string_view name;  // the item's own name
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<std::u16string_view>()(k.name) ^ (static_cast<size_t>(static_cast<uint32_t>(k.number)) * 0x9E3779B97F4A7C15u);
        }
    };
    static constexpr size_t NO_INDEX = SIZE_MAX;
    void forgetIndex() const { indexedSize_ = NO_INDEX; }
    void makeIndex() const;
    // Keys spread evenly over the list; the item just put at `at` a key between its neighbours'.
    static constexpr uint64_t ORDER_GAP = uint64_t{1} << 32;
    void renumber() const;
    void orderInserted(size_t at);
    size_t positionIndex(std::u16string_view positionName) const;
    mutable std::unordered_map<Key, CInventoryItem*, KeyHash> index_;
    mutable size_t indexedSize_ = NO_INDEX;  // the list's size the index was made for
    mutable bool duplicates_ = false;        // some number and name has two items (from a file)
    mutable size_t orderedSize_ = 0;         // the list's size the order keys were made for
};
