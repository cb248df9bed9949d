// Block writer of the drawn boxes ("JxBoxA", "JxBoxB"): size, style flags by name, colours as
// "#RRGGBB" or system colour names, margins, font, text and image (README, "An extension kind's
// fields").
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "ExtBoxesBlocks.h"
#include "PackerKinds.h"

namespace {

using packer::KindFields;

// Each name stands for one bit. No entry may be 0, because writeBoxBlock takes 0 to mean that a
// name was not found.
constexpr std::pair<std::string_view, uint32_t> STYLE_FLAGS[] = {
    {"centerVertically", 0x2}, {"bottom", 0x4},          {"centerHorizontally", 0x20},  {"right", 0x40},
    {"multiline", 0x100},      {"container", 0x1000},    {"followContainer", 0x2000},   {"hyperlink", 0x4000},
    {"imageTopLeft", 0x10000}, {"imageCenter", 0x20000}, {"imageTile", 0x40000},       {"button", 0x100000},
    {"toggle", 0x200000},      {"showBorders", 0x400000}, {"imageWhenDown", 0x800000}, {"imageHidden", 0x1000000},
    {"disabled", 0x40000000},  {"checked", 0x80000000},
};

// The position in this table is the stored value ("3DFACE" is 15), so reordering or inserting
// names changes the colours that get written.
constexpr std::array<std::string_view, 25> SYSTEM_COLORS = {
    "SCROLLBAR", "DESKTOP",       "ACTIVECAPTION", "INACTIVECAPTION", "MENU",     "WINDOW",
    "WINDOWFRAME", "MENUTEXT",    "WINDOWTEXT",    "CAPTIONTEXT",     "ACTIVEBORDER", "INACTIVEBORDER",
    "APPWORKSPACE", "HIGHLIGHT",  "HIGHLIGHTTEXT", "3DFACE",          "3DSHADOW", "GRAYTEXT",
    "BTNTEXT", "INACTIVECAPTIONTEXT", "3DHIGHLIGHT", "3DDKSHADOW",    "3DLIGHT",  "INFOTEXT",
    "INFOBK",
};

// A stored colour word: "#RRGGBB" (bit 31 set), a system colour name (its index) or "none".
bool boxColour(KindFields& f, const char* name, uint32_t fallback, uint32_t& out) {
    // An absent field takes the fallback as it stands, so callers pass it in stored form: 0xFFFF
    // for none, or a colour with bit 31 already set.
    const packer::json* v = f.field(name);
    if (v == nullptr) return out = fallback, true;
    // A value that is not a string becomes empty text, which matches no name below and so ends at
    // the hex colour check and its error.
    const std::string s = v->is_string() ? v->get<std::string>() : std::string();
    // 0xFFFF has bit 31 clear and lies beyond the last table index, 24, so it cannot be confused
    // with either other form.
    if (s == "none") return out = 0xFFFF, true;
    for (size_t i = 0; i < SYSTEM_COLORS.size(); i++)
        if (s == SYSTEM_COLORS[i]) return out = static_cast<uint32_t>(i), true;
    uint32_t rgb = 0;
    if (!f.colour(name, std::nullopt, rgb))
        return f.fail(name, "is \"#RRGGBB\", a system colour name such as \"3DFACE\", or \"none\", not " + v->dump());
    // Bit 31 separates a literal colour from an index: without it "#000000" would be stored as 0,
    // which is "SCROLLBAR".
    out = rgb | 0x80000000u;
    return true;
}

// Fills a BoxBlock from the fields and serialises it only at the end, so a refused field leaves
// the output block untouched.
bool writeBoxBlock(KindFields& f, DataWriter& block) {
    gvdwriter::BoxBlock b;
    bool bold = false, italic = false, underline = false;
    // Text defaults to literal black (0x80000000), while the fill, borders and hyperlink colour
    // default to none.
    if (!f.integer("width", 0, 0x7FFF, 0, b.width) || !f.integer("height", 0, 0x7FFF, 0, b.height) ||
        !boxColour(f, "fill", 0xFFFF, b.fillColor) || !boxColour(f, "border1", 0xFFFF, b.borderColor1) ||
        !boxColour(f, "border2", 0xFFFF, b.borderColor2) || !boxColour(f, "textColour", 0x80000000u, b.textColor) ||
        !boxColour(f, "hyperlinkColour", 0xFFFF, b.hyperlinkColor) || !f.integer("image", -1, 0x7FFF, -1, b.image) ||
        !f.text("fontFace", KindFields::Encoding::application, std::u16string(u"Arial"), b.fontFace, 31) ||
        !f.integer("fontHeight", 1, 255, 12, b.fontHeight) || !f.boolean("bold", false, bold) ||
        !f.boolean("italic", false, italic) || !f.boolean("underline", false, underline) ||
        !f.text("text", KindFields::Encoding::application, std::u16string(), b.text, 0x3FFF))
        return false;
    b.fontWeight = bold ? 700 : 400;
    b.fontItalic = italic;
    b.fontUnderline = underline;
    if (const packer::json* style = f.field("style")) {
        if (!style->is_array()) return f.fail("style", "is a list of style names");
        for (const packer::json& s : *style) {
            const std::string n = s.is_string() ? s.get<std::string>() : std::string();
            // Stays 0 when no table name matches, which also covers list items that are not
            // strings.
            uint32_t bit = 0;
            for (const auto& [flagName, flag] : STYLE_FLAGS)
                if (n == flagName) bit = flag;
            if (bit == 0) return f.fail("style", "holds unknown style " + s.dump());
            // Bits accumulate, so order and repeats do not matter: "bottom" and "right" give 0x4 |
            // 0x40 = 0x44.
            b.flags |= bit;
        }
    }
    if (const packer::json* m = f.field("margins")) {
        if (!m->is_array() || m->size() != 4) return f.fail("margins", "is a list of four integers: left, top, right, bottom");
        // The order of these pointers fixes the meaning of the list: left, top, right, bottom.
        int16_t* out[4] = {&b.marginLeft, &b.marginTop, &b.marginRight, &b.marginBottom};
        for (size_t i = 0; i < 4; i++) {
            const packer::json& v = (*m)[i];
            long long margin = 0;
            // The range is checked on the wide value before the cast to 16 bits, so a margin such
            // as 40000 is refused and not wrapped.
            if (!packer::wholeIn(v, -0x8000, 0x7FFF, margin))
                return f.fail("margins", "holds integers from -32768 to 32767, not " + v.dump());
            *out[i] = static_cast<int16_t>(margin);
        }
    }
    gvdwriter::writeBoxBlock(block, b);
    return true;
}

}  // namespace

// Both kinds share one writer, so a change to the fields or the layout affects both.
GVDPACK_KIND(u"JxBoxA", writeBoxBlock);
GVDPACK_KIND(u"JxBoxB", writeBoxBlock);
