// The block writer of the text box with text files ("jxedit").
#include <cstdint>
#include <string>

#include "ExtJxEditBlocks.h"
#include "PackerKinds.h"

namespace {

using packer::KindFields;

// "width", "height" (16 bits), "fontFace", "fontHeight", "bold", "italic", "textColour",
// "backColour", "multiline", "scrolling" and "readOnly" (a multi-line box), "border" (0 none,
// 1 line, 2 bezel: a single-line box), "secure" and "hidden".
bool writeJxEditBlock(KindFields& f, DataWriter& block) {
    gvdwriter::JxEditBlock b;
    uint32_t text = 0, back = 0;
    int32_t border = 0;
    bool bold = false, italic = false, multiline = false, scrolling = false, readOnly = false, secure = false,
         hidden = false;
    if (!f.integer("width", 0, 32767, 160, b.width) || !f.integer("height", 0, 32767, 30, b.height) ||
        !f.text("fontFace", KindFields::Encoding::application, std::u16string(u"Arial"), b.face, 31) ||
        !f.integer("fontHeight", 1, 255, 12, b.fontHeight) || !f.boolean("bold", false, bold) ||
        !f.boolean("italic", false, italic) || !f.colour("textColour", 0x000000u, text) ||
        !f.colour("backColour", 0xFFFFFFu, back) || !f.boolean("multiline", false, multiline) ||
        !f.boolean("scrolling", false, scrolling) || !f.boolean("readOnly", false, readOnly) ||
        !f.integer("border", 0, 2, 0, border) || !f.boolean("secure", false, secure) || !f.boolean("hidden", false, hidden))
        return false;
    b.weight = bold ? 700 : 400;
    b.italic = italic ? 1 : 0;
    b.textColor = text;
    b.backColor = back;
    b.flags = (scrolling ? 0x04 : 0) | (readOnly ? 0x10 : 0) | (multiline ? 0x20 : 0) | (secure ? 0x40 : 0) |
              (border == 1 ? 0x80 : 0) | (hidden ? 0x100 : 0) | (border == 2 ? 0x2000 : 0);
    block.raw(b.bytes(f.unicode()));
    return true;
}

}  // namespace

GVDPACK_KIND(u"jxedit", writeJxEditBlock);
