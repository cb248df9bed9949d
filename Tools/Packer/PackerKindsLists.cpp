// The block writers of the list object ("jxlist") and the picture object ("jxpica"), and the files
// a game ships beside its data file for them: text files of lines and PNG pictures of four
// quarters, from the game's top-level "sideFiles" section.
#include <filesystem>
#include <span>

#include "ExtListBlocks.h"
#include "PackerKinds.h"
#include "PackerOutputs.h"

namespace {

using packer::KindFields;

bool writeJxList(KindFields& f, DataWriter& block) {
    gvdwriter::ListBlock b;
    bool sorted = false, hidden = false;
    std::u16string face;
    if (!f.integer("width", 0, 32767, 120, b.width) || !f.integer("height", 0, 32767, 100, b.height) ||
        !f.integer("fontHeight", 1, 400, 12, b.fontHeight) || !f.integer("fontWeight", 0, 1000, 400, b.fontWeight) ||
        !f.text("fontFace", KindFields::Encoding::application, u"Arial", face, 31) ||
        !f.colour("textColour", 0x000000u, b.textColour) || !f.colour("backColour", 0xFFFFFFu, b.backColour) ||
        !f.boolean("sorted", false, sorted) || !f.boolean("hidden", false, hidden) ||
        !f.boolean("oneBased", false, b.oneBased))
        return false;
    b.fontFace = face;
    b.flags = (sorted ? 0x04 : 0) | (hidden ? 0x10 : 0);
    if (const packer::json* lines = f.field("lines")) {
        if (!lines->is_array() || lines->size() > 32767) return f.fail("lines", "is a list of at most 32767 strings");
        for (const packer::json& line : *lines) {
            if (!line.is_string()) return f.fail("lines", "is a list of strings");
            std::u16string t = utf8ToText(line.get<std::string>());
            if (t.find(u'\0') != std::u16string::npos) return f.fail("lines", "holds a line with a NUL character");
            if (!f.unicode() && !encodeWindows1252(t)) return f.fail("lines", "holds a character that Windows-1252 lacks");
            b.lines.push_back(std::move(t));
        }
    }
    gvdwriter::writeListBlock(block, b);
    return true;
}

bool writeJxPica(KindFields& f, DataWriter& block) {
    gvdwriter::PictureBlock b;
    bool fit = false, smooth = false, wrap = true, follow = false;
    if (!f.integer("width", 0, 65535, 64, b.width) || !f.integer("height", 0, 65535, 64, b.height) ||
        !f.boolean("fit", false, fit) || !f.boolean("smooth", false, smooth) || !f.boolean("wrap", true, wrap) ||
        !f.boolean("followDirection", false, follow) ||
        !f.text("picture", KindFields::Encoding::application, u"", b.name, 259))
        return false;
    b.flags = (fit ? 0x1 : 0) | (smooth ? 0x80 : 0) | (wrap ? 0 : 0x100) | (follow ? 0x10000 : 0);
    gvdwriter::writePictureBlock(block, b);
    return true;
}

bool quarterColour(const packer::json& v, uint32_t& out) {
    return v.is_string() && packer::hexColour(v.get_ref<const std::string&>(), out);
}

// The bytes of one side file: {"name", "lines": [...]} joined with "\n", or {"name", "width",
// "height", "quarters": [four colours]}, a PNG of the four quarters from the top left, clockwise.
bool sideFileBytes(const packer::json& entry, std::vector<uint8_t>& bytes, std::string& error) {
    if (const auto lines = entry.find("lines"); lines != entry.end()) {
        if (!lines->is_array()) return error = "a side file's lines are a list of strings", false;
        std::string text;
        for (size_t i = 0; i < lines->size(); i++) {
            if (!(*lines)[i].is_string()) return error = "a side file's lines are a list of strings", false;
            if (i > 0) text.push_back('\n');
            text += (*lines)[i].get<std::string>();
        }
        bytes.assign(text.begin(), text.end());
        return true;
    }
    const auto w = entry.find("width"), h = entry.find("height"), q = entry.find("quarters");
    uint32_t c[4];
    if (w == entry.end() || h == entry.end() || q == entry.end() || !w->is_number_integer() || !h->is_number_integer() ||
        *w < 2 || *w > 1024 || *h < 2 || *h > 1024 || !q->is_array() || q->size() != 4 || !quarterColour((*q)[0], c[0]) ||
        !quarterColour((*q)[1], c[1]) || !quarterColour((*q)[2], c[2]) || !quarterColour((*q)[3], c[3]))
        return error = "a side file has \"lines\", or \"width\" and \"height\" (2 to 1024) and four \"quarters\" colours", false;
    const int width = w->get<int>(), height = h->get<int>();
    bytes = gvdwriter::pngFile(gvdwriter::pictureOf(width, height, [&](int x, int y) {
        const bool right = x >= width / 2, bottom = y >= height / 2;
        return 0xFF000000u | c[bottom ? (right ? 2 : 3) : (right ? 1 : 0)];
    }));
    return !bytes.empty() || (error = "a side picture cannot be encoded", false);
}

}  // namespace

GVDPACK_KIND(u"jxlist", writeJxList);
GVDPACK_KIND(u"jxpica", writeJxPica);

// The game's "sideFiles" made beside the data file among the outputs (only checked without them); nothing without the section. False, with the
// error, for an entry that is not of the forms above, a name that is not a plain file name, or a
// file that cannot be written.
bool writeSideFiles(const packer::json& game, const std::string& dataFile, packer::Outputs* outputs, std::string& error) {
    auto section = game.find("sideFiles");
    if (section == game.end()) return true;
    if (!section->is_array()) return error = "sideFiles is a list of files", false;
    // Every file is made before the first is written.
    std::vector<std::pair<std::filesystem::path, std::vector<uint8_t>>> files;
    for (const packer::json& entry : *section) {
        const auto name = entry.is_object() ? entry.find("name") : entry.end();
        if (name == entry.end() || !name->is_string()) return error = "a side file has a \"name\"", false;
        const std::string file = name->get<std::string>();
        if (file.empty() || file.find('/') != std::string::npos || file.find('\\') != std::string::npos || file == "." ||
            file == "..")
            return error = "a side file's name is a plain file name, not \"" + file + "\"", false;
        std::vector<uint8_t> bytes;
        if (!sideFileBytes(entry, bytes, error)) return error = file + ": " + error, false;
        files.emplace_back(std::filesystem::path(dataFile).parent_path() / file, std::move(bytes));
    }
    if (outputs == nullptr) return true;
    for (const auto& [path, bytes] : files)
        if (!outputs->add(path.string(), bytes, error)) return false;
    return true;
}
