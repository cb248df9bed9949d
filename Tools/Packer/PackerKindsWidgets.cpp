// The block writers of the widget family's native controls: the button and the two edit boxes.
#include <cstdint>
#include <string>

#include "ExtWidgetsBlocks.h"
#include "PackerKinds.h"

namespace {

using packer::KindFields;

bool readWidgetFont(KindFields& f, gvdwriter::WidgetFont& font) {
    bool bold = false, italic = false;
    if (!f.text("fontFace", KindFields::Encoding::application, std::u16string(u"Arial"), font.face, 31) ||
        !f.integer("fontHeight", 1, 255, 12, font.height) || !f.boolean("bold", false, bold) ||
        !f.boolean("italic", false, italic))
        return false;
    font.weight = bold ? 700 : 400;
    font.italic = italic ? 1 : 0;
    return true;
}

// "width", "height", "kind" (0 rounded rectangle, 1 detail disclosure, 2 info light, 3 info dark,
// 4 contact add), "textColour", "verticalAlign" and "horizontalAlign" (0 centre, 1 top or left,
// 2 bottom or right, 3 fill), "images" (up to four handles: normal, highlighted, selected,
// disabled; -1 for none), the font and "text". The definition's "version" above 0 adds the flags.
bool writeNativeButtonBlock(KindFields& f, DataWriter& block) {
    gvdwriter::NativeButtonBlock b;
    uint32_t colour = 0;
    if (!f.integer("width", 0, 32767, 100, b.width) || !f.integer("height", 0, 32767, 30, b.height) ||
        !f.integer("kind", 0, 4, 0, b.type) || !f.colour("textColour", 0x000000u, colour) ||
        !f.integer("verticalAlign", 0, 3, 0, b.vAlign) || !f.integer("horizontalAlign", 0, 3, 0, b.hAlign) ||
        !readWidgetFont(f, b.font) || !f.text("text", KindFields::Encoding::application, std::u16string(), b.text))
        return false;
    b.textColor = colour;
    if (const packer::json* images = f.field("images")) {
        if (!images->is_array() || images->size() > 4) return f.fail("images", "is a list of up to four image handles");
        for (size_t i = 0; i < images->size(); i++) {
            const packer::json& h = (*images)[i];
            long long handle = 0;
            if (!packer::wholeIn(h, -1, 32767, handle))
                return f.fail("images", "is a list of image handles from -1 to 32767, not " + h.dump());
            b.images[i] = static_cast<int16_t>(handle);
        }
    }
    const packer::json* version = f.field("version");
    b.version = version != nullptr && version->is_number_integer() && version->get<long long>() > 0 ? 1 : 0;
    block.raw(b.bytes(f.unicode()));
    return true;
}

// The fields of both edit boxes: "width", "height", "backColour", "textColour", "keyboard" (4 the
// number pad), "returnKey", "alignment" (0 left, 1 centre, 2 right), "visible" (true by default),
// "slide" with "gotoX", "gotoY" (-1 automatic) and "gotoSpeed" (50 by default), the font and "text".
bool readEditCommon(KindFields& f, gvdwriter::NativeEditCommon& b, bool& visible, bool& slide) {
    uint32_t back = 0, text = 0;
    if (!f.integer("width", 0, 32767, 160, b.width) || !f.integer("height", 0, 32767, 30, b.height) ||
        !f.colour("backColour", 0xFFFFFFu, back) || !f.colour("textColour", 0x000000u, text) ||
        !f.integer("keyboard", 0, 32767, 0, b.keyboard) || !f.integer("returnKey", 0, 32767, 0, b.returnKey) ||
        !f.integer("alignment", 0, 2, 0, b.align) || !f.boolean("visible", true, visible) ||
        !f.boolean("slide", false, slide) || !f.integer("gotoX", -1, INT32_MAX, -1, b.gotoX) ||
        !f.integer("gotoY", -1, INT32_MAX, -1, b.gotoY) || !f.integer("gotoSpeed", 0, 99, 50, b.gotoSpeed) ||
        !readWidgetFont(f, b.font) || !f.text("text", KindFields::Encoding::application, std::u16string(), b.text))
        return false;
    b.backColor = back;
    b.textColor = text;
    return true;
}

// With "border" (0 none, 1 line, 2 bezel, 3 rounded, the default), "correction" (0 to 2),
// "clearButton" (0 to 3), "secure" and "placeholder".
bool writeNativeSingleEditBlock(KindFields& f, DataWriter& block) {
    gvdwriter::NativeSingleEditBlock b;
    bool visible = true, slide = false, secure = false;
    if (!readEditCommon(f, b, visible, slide) || !f.integer("border", 0, 3, 3, b.border) ||
        !f.integer("correction", 0, 2, 0, b.correction) || !f.integer("clearButton", 0, 3, 0, b.clear) ||
        !f.boolean("secure", false, secure) ||
        !f.text("placeholder", KindFields::Encoding::application, std::u16string(), b.placeholder))
        return false;
    b.flags = static_cast<int16_t>((slide ? 0x01 : 0) | (visible ? 0x02 : 0) | (secure ? 0x08 : 0));
    block.raw(b.bytes(f.unicode()));
    return true;
}

// With "scrolling", "editable" (true by default) and "secure".
bool writeNativeMultipleEditBlock(KindFields& f, DataWriter& block) {
    gvdwriter::NativeMultipleEditBlock b;
    bool visible = true, slide = false, scrolling = false, editable = true, secure = false;
    if (!readEditCommon(f, b, visible, slide) || !f.boolean("scrolling", false, scrolling) ||
        !f.boolean("editable", true, editable) || !f.boolean("secure", false, secure))
        return false;
    b.flags = static_cast<int16_t>((slide ? 0x01 : 0) | (visible ? 0x02 : 0) | (scrolling ? 0x04 : 0) |
                                   (editable ? 0x08 : 0) | (secure ? 0x20 : 0));
    block.raw(b.bytes(f.unicode()));
    return true;
}

}  // namespace

GVDPACK_KIND(u"iOSButton", writeNativeButtonBlock);
GVDPACK_KIND(u"iOSSingleEdit", writeNativeSingleEditBlock);
GVDPACK_KIND(u"iOSMultipleEdit", writeNativeMultipleEditBlock);
