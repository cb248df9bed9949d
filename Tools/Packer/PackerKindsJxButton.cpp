// The block writer of the button object with switch and bitmap kinds ("jxbutton").
#include <cstdint>
#include <string>

#include "ExtJxButtonBlocks.h"
#include "PackerKinds.h"

namespace {

using packer::KindFields;

// "width", "height", "kind" (0 push button, 1 switch, 2 nothing, 3 images sized to them, 4 images
// with a title), "hidden", "textColour", "backColour", "images" (up to three handles: normal,
// pressed, selected; -1 for none), "fontFace", "fontHeight", "bold", "italic" and "text".
bool writeJxButtonBlock(KindFields& f, DataWriter& block) {
    gvdwriter::JxButtonBlock b;
    uint32_t fore = 0, back = 0;
    bool hidden = false, bold = false, italic = false;
    if (!f.integer("width", 0, 32767, 100, b.width) || !f.integer("height", 0, 32767, 30, b.height) ||
        !f.integer("kind", 0, 4, 0, b.kind) || !f.boolean("hidden", false, hidden) ||
        !f.colour("textColour", 0x000000u, fore) || !f.colour("backColour", 0xFFFFFFu, back) ||
        !f.text("fontFace", KindFields::Encoding::application, std::u16string(u"Arial"), b.font.face, 31) ||
        !f.integer("fontHeight", 1, 255, 12, b.font.height) || !f.boolean("bold", false, bold) ||
        !f.boolean("italic", false, italic) ||
        !f.text("text", KindFields::Encoding::application, std::u16string(), b.text))
        return false;
    b.flags = hidden ? 0x1 : 0;
    b.foreColour = fore;
    b.backColour = back;
    b.font.weight = bold ? 700 : 400;
    b.font.italic = italic ? 1 : 0;
    if (const packer::json* images = f.field("images")) {
        if (!images->is_array() || images->size() > 3) return f.fail("images", "is a list of up to three image handles");
        for (size_t i = 0; i < images->size(); i++) {
            const packer::json& h = (*images)[i];
            long long handle = 0;
            if (!packer::wholeIn(h, -1, 32767, handle))
                return f.fail("images", "is a list of image handles from -1 to 32767, not " + h.dump());
            b.images[i] = static_cast<int16_t>(handle);
        }
    }
    block.raw(b.bytes(f.unicode()));
    return true;
}

}  // namespace

GVDPACK_KIND(u"jxbutton", writeJxButtonBlock);
