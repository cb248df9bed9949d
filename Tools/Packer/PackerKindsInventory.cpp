// Block writer of the inventory object (README, "An extension kind's fields").
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ExtInventoryBlocks.h"
#include "PackerKinds.h"

namespace {

using packer::KindFields;
using gvdwriter::InventoryBlock;

// A list of names, each standing for bits; false with the field named for an unknown name.
bool namedBits(KindFields& f, const char* field, const std::vector<std::pair<const char*, int32_t>>& names,
               int32_t& out) {
    const packer::json* v = f.field(field);
    if (v == nullptr) return true;
    out = 0;
    std::string known;
    for (const auto& [name, bits] : names) known += std::string(known.empty() ? "" : ", ") + name;
    if (!v->is_array()) return f.fail(field, "is a list of names among " + known);
    for (const packer::json& n : *v) {
        bool found = false;
        for (const auto& [name, bits] : names)
            if (n.is_string() && n.get<std::string>() == name) {
                out |= bits;
                found = true;
            }
        if (!found) return f.fail(field, "holds names among " + known + ", not " + n.dump());
    }
    return true;
}

// One name among several, answered as its value.
bool choice(KindFields& f, const char* field, const std::vector<std::pair<const char*, int32_t>>& names,
            int32_t fallback, int32_t& out) {
    out = fallback;
    const packer::json* v = f.field(field);
    if (v == nullptr) return true;
    std::string known;
    for (const auto& [name, value] : names) {
        known += std::string(known.empty() ? "" : ", ") + name;
        if (v->is_string() && v->get<std::string>() == name) return out = value, true;
    }
    return f.fail(field, "is one of " + known + ", not " + v->dump());
}

// "width", "height", "number" (the inventory shown), "cellWidth", "cellHeight", "display" ("list" or
// "grid"), "options" (names: "activate", "horizontalBar", "verticalBar", "sort", "touch", "cursor",
// "holdCursor", "gridLines"), "alignment" (names: "right", "centre", "above", "middle"), the font
// "fontFace", "fontHeight", "bold", "italic", the colours "textColour", "barColour",
// "barHighlight", "cursorColour", "gridColour", "cursor" ("none", "outline", "filled"),
// "displayQuantity", "showQuantity", "maximum" and "displayString".
bool writeInventoryBlock(KindFields& f, DataWriter& block) {
    InventoryBlock b;
    bool bold = false, italic = false;
    if (!f.integer("width", 1, 0xFFFF, 100, b.width) || !f.integer("height", 1, 0xFFFF, 32, b.height) ||
        !f.integer("number", -0x8000, 0x7FFF, 0, b.number) || !f.integer("cellWidth", 1, 0x7FFF, 32, b.itemSx) ||
        !f.integer("cellHeight", 1, 0x7FFF, 32, b.itemSy) ||
        !choice(f, "display", {{"list", 0}, {"grid", 1}}, 0, b.type) ||
        !namedBits(f, "options",
                   {{"activate", InventoryBlock::ACTIVATE}, {"horizontalBar", InventoryBlock::HSCROLL},
                    {"verticalBar", InventoryBlock::VSCROLL}, {"sort", InventoryBlock::SORT},
                    {"touch", InventoryBlock::MOUSE}, {"cursor", InventoryBlock::CURSOR},
                    {"holdCursor", InventoryBlock::FORCECURSOR}, {"gridLines", InventoryBlock::DISPLAYGRID}},
                   b.flags) ||
        !namedBits(f, "alignment",
                   {{"right", InventoryBlock::RIGHT}, {"centre", InventoryBlock::HCENTER},
                    {"above", InventoryBlock::TOP}, {"middle", InventoryBlock::VCENTER}},
                   b.textAlignment) ||
        !f.text("fontFace", KindFields::Encoding::application, std::u16string(u"Arial"), b.fontFace, 31) ||
        !f.integer("fontHeight", 1, 255, 12, b.fontHeight) || !f.boolean("bold", false, bold) ||
        !f.boolean("italic", false, italic) || !f.colour("textColour", 0xFFFFFF, b.fontColor) ||
        !f.colour("barColour", 0x808080, b.scrollColor) || !f.colour("barHighlight", 0xC0C0C0, b.scrollColor2) ||
        !f.colour("cursorColour", 0xFFFF00, b.cursorColor) || !f.colour("gridColour", 0x404040, b.gridColor) ||
        !choice(f, "cursor", {{"none", 0}, {"outline", 1}, {"filled", 2}}, 1, b.cursorType) ||
        !f.integer("displayQuantity", INT32_MIN, INT32_MAX, 1, b.displayQuantity) ||
        !f.integer("showQuantity", INT32_MIN, INT32_MAX, 1, b.showQuantity) ||
        !f.integer("maximum", INT32_MIN, INT32_MAX, 10, b.maximum) ||
        !f.text("displayString", KindFields::Encoding::application, std::u16string(u"%q"), b.displayString, 4000))
        return false;
    b.fontWeight = bold ? 700 : 400;
    b.fontItalic = italic ? 1 : 0;
    block.raw(b.bytes(f.unicode()));
    return true;
}
GVDPACK_KIND(u"Inventory", writeInventoryBlock);

}  // namespace
