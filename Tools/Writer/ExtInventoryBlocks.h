// The inventory object's data block (both encodings) and inventory files, for tests, fuzz seeds
// and the packer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DataWriter.h"
#include "StringUtilities.h"

namespace gvdwriter {

// Serializes an inventory object's settings and inventory files into byte vectors through
// DataWriter. The settings block follows the encoding asked for, while the file takes no such
// choice and stores its texts as UTF-8. Both are plain field sequences, so the order of the writer
// calls is the layout itself.
struct InventoryBlock {
    // Flags of the block.
    static constexpr int32_t ACTIVATE = 0x1, HSCROLL = 0x2, VSCROLL = 0x4, SORT = 0x10, MOUSE = 0x20, CURSOR = 0x40,
                             FORCECURSOR = 0x80, DISPLAYGRID = 0x100;
    // Text alignment.
    static constexpr int32_t RIGHT = 0x1, HCENTER = 0x2, TOP = 0x8, VCENTER = 0x10;

    int32_t width = 100, height = 32;
    int32_t number = 0;
    int32_t itemSx = 32, itemSy = 32;
    // Flags combine by OR: MOUSE | DISPLAYGRID is stored as 0x120.
    int32_t flags = MOUSE;
    int32_t textAlignment = 0;
    int fontHeight = 12, fontWeight = 400, fontItalic = 0;
    std::u16string fontFace = u"Arial";
    uint32_t fontColor = 0xFFFFFF, scrollColor = 0x808080;  // 0x00RRGGBB
    int32_t displayQuantity = 1, showQuantity = 1;
    uint32_t scrollColor2 = 0xC0C0C0;
    int32_t maximum = 10;
    uint32_t cursorColor = 0xFFFF00;
    int32_t cursorType = 1;  // 0 none, 1 outline, 2 filled
    int32_t type = 0;        // 0 list, 1 grid
    uint32_t gridColor = 0x404040;
    std::u16string displayString = u"%q";

    std::vector<uint8_t> bytes(bool unicode) const {
        DataWriter w(unicode);
        // The number, the item sizes and, further down, the type are 32-bit members written as 16
        // bits, so their values must fit that width. The font record therefore starts at offset
        // 22: 8 + 6 + 8.
        w.i32(width).i32(height).i16(number).i16(itemSx).i16(itemSy).i32(flags).i32(textAlignment);
        w.logFont(fontHeight, fontWeight, fontItalic, 0, 0, fontFace);
        w.color(fontColor).color(scrollColor).i32(displayQuantity).i32(showQuantity).color(scrollColor2);
        w.i32(maximum).color(cursorColor).i32(cursorType).i16(type).color(gridColor).string(displayString);
        return w.bytes;
    }
};

// An inventory file written field by field, so that tests can cut and damage it.
struct InventoryFileProperty {
    std::u16string name;
    int32_t value = 0, minimum = 0, maximum = 0;
};
struct InventoryFileItem {
    int32_t number = 0, flags = 1, quantity = 1, maximum = 1, x = 0, y = 0;
    std::u16string name, displayString;
    std::vector<InventoryFileProperty> properties;
};

inline std::vector<uint8_t> inventoryFile(const std::vector<InventoryFileItem>& items) {
    DataWriter w;
    // No length is stored, so the zero byte alone marks where a text ends; a zero inside a name
    // would cut it short for a reader.
    auto utf8 = [&](const std::u16string& s) {
        std::string b = textToUtf8(s);
        w.raw(b.data(), b.size()).u8(0);
    };
    // Counts take 16 bits and are followed by a zero word; an empty list gives a 4-byte file.
    w.i16(static_cast<int>(items.size())).i16(0);
    for (const InventoryFileItem& item : items) {
        w.i32(item.number).i32(item.flags).i32(item.quantity).i32(item.maximum).i32(item.x).i32(item.y);
        utf8(item.name);
        utf8(item.displayString);
        // An item with empty texts and no properties takes 30 bytes: 24 of numbers, two
        // terminators and these 4.
        w.i16(static_cast<int>(item.properties.size())).i16(0);
        for (const InventoryFileProperty& p : item.properties) {
            utf8(p.name);
            w.i32(p.value).i32(p.minimum).i32(p.maximum);
        }
    }
    return w.bytes;
}

}  // namespace gvdwriter
