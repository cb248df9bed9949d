// Block writers of the utility extension kinds: the active backdrop, the INI object and the
// high-score table (README, "Extension objects").
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "ExtUtilityBlocks.h"
#include "PackerKinds.h"

namespace {

using packer::KindFields;

// "width", "height", "visible" (true by default) and "images", a list of image handles shown in
// turn by the object's events.
bool writeActiveBackdropBlock(KindFields& f, DataWriter& block) {
    gvdwriter::ActiveBackdropBlock b;
    bool visible = true;
    if (!f.integer("width", 0, 0xFFFF, 0, b.width) || !f.integer("height", 0, 0xFFFF, 0, b.height) ||
        !f.boolean("visible", true, visible))
        return false;
    b.flags = visible ? 0x1 : 0;
    if (const packer::json* images = f.field("images")) {
        if (!images->is_array() || images->size() > 0x7FFF) return f.fail("images", "is a list of image handles");
        for (const packer::json& h : *images) {
            if (!h.is_number_integer() || h.get<long long>() < 0 || h.get<long long>() > 0x7FFF)
                return f.fail("images", "is a list of image handles from 0 to 32767, not " + h.dump());
            b.images.push_back(static_cast<int16_t>(h.get<long long>()));
        }
    }
    block.raw(b.bytes());
    return true;
}
GVDPACK_KIND(u"ActiveBackdrop", writeActiveBackdropBlock);

// "fileName" (the file of the object, "noname.ini" when empty) and "options" (its 16-bit flags).
bool writeIniBlock(KindFields& f, DataWriter& block) {
    int16_t options = 0;
    std::u16string name;
    if (!f.integer("options", -0x8000, 0x7FFF, 0, options) ||
        !f.text("fileName", KindFields::Encoding::application, std::u16string(), name, 4000))
        return false;
    block.raw(gvdwriter::jxiniBlock(options, name, f.unicode()));
    return true;
}
GVDPACK_KIND(u"jxini", writeIniBlock);

// "entries" (1 to 20 in use), "nameSize" (characters of a name drawn), the layout booleans
// "hidden", "namesFirst", "namesOnly", "checkAtStart" (ask the qualifying players' names when the
// frame starts), the font "fontFace", "fontHeight", "bold", "italic", the "colour", "width",
// "height", "names" and "scores" (up to 20 each, best first) and "fileName" ("hiscores.ini" when
// empty).
bool writeHiScoreBlock(KindFields& f, DataWriter& block) {
    gvdwriter::HiScoreBlock b;
    bool hidden = false, namesFirst = false, namesOnly = false, check = false, bold = false, italic = false;
    if (!f.integer("entries", 1, 20, 10, b.nbScores) || !f.integer("nameSize", 0, 40, 16, b.nameSize) ||
        !f.boolean("hidden", false, hidden) || !f.boolean("namesFirst", false, namesFirst) ||
        !f.boolean("namesOnly", false, namesOnly) || !f.boolean("checkAtStart", false, check) ||
        !f.text("fontFace", KindFields::Encoding::application, std::u16string(u"Arial"), b.fontFace, 31) ||
        !f.integer("fontHeight", 1, 255, 12, b.fontHeight) || !f.boolean("bold", false, bold) ||
        !f.boolean("italic", false, italic) || !f.colour("colour", 0xFFFFFF, b.colour) ||
        !f.integer("width", 1, 1024, 200, b.width) || !f.integer("height", 1, 1024, 200, b.height) ||
        !f.text("fileName", KindFields::Encoding::application, std::u16string(), b.fileName,
                gvdwriter::HiScoreBlock::FILE_FIELD - 1))
        return false;
    b.flags = static_cast<int16_t>((hidden ? 0x1 : 0) | (namesFirst ? 0x2 : 0) | (check ? 0x4 : 0) | (namesOnly ? 0x8 : 0));
    b.fontWeight = bold ? 700 : 400;
    b.fontItalic = italic ? 1 : 0;
    if (const packer::json* names = f.field("names")) {
        if (!names->is_array() || names->size() > b.names.size()) return f.fail("names", "is a list of up to 20 names");
        for (size_t i = 0; i < names->size(); i++) {
            const packer::json& n = (*names)[i];
            std::u16string t = n.is_string() ? utf8ToText(n.get<std::string>()) : std::u16string();
            if (!n.is_string() || t.size() >= gvdwriter::HiScoreBlock::NAME_FIELD ||
                (!f.unicode() && !encodeWindows1252(t)))
                return f.fail("names", "holds names of at most 40 characters of the data file's encoding, not " + n.dump());
            b.names[i] = std::move(t);
        }
    }
    if (const packer::json* scores = f.field("scores")) {
        if (!scores->is_array() || scores->size() > b.scores.size()) return f.fail("scores", "is a list of up to 20 scores");
        for (size_t i = 0; i < scores->size(); i++) {
            const packer::json& s = (*scores)[i];
            long long score = 0;
            if (!packer::wholeIn(s, INT32_MIN, INT32_MAX, score)) return f.fail("scores", "holds 32-bit integers, not " + s.dump());
            b.scores[i] = static_cast<int32_t>(score);
        }
    }
    block.raw(b.bytes(f.unicode()));
    return true;
}
GVDPACK_KIND(u"jxhisc", writeHiScoreBlock);

}  // namespace
