#include "PlatformText.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>
#include <pango/pangoft2.h>
#include <fribidi.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <limits>

#include "Log.h"
#include "PlatformFont.h"
#include "SharedLibrary.h"

namespace platform {

namespace {

// The calls of Pango (and of GLib and FriBidi under it) the layout makes, found in the library
// when it is first opened; the library's dependencies answer for GLib's and FriBidi's.
#define GVD_PANGO_CALLS(X)                        \
    X(g_object_unref)                             \
    X(g_free)                                     \
    X(pango_ft2_font_map_new)                     \
    X(pango_fc_font_map_set_default_substitute)   \
    X(pango_fc_font_map_set_config)               \
    X(pango_font_map_create_context)              \
    X(pango_context_set_round_glyph_positions)    \
    X(pango_context_set_base_dir)                 \
    X(pango_context_get_font_map)                 \
    X(fribidi_get_bidi_type)                      \
    X(pango_font_description_new)                 \
    X(pango_font_description_free)                \
    X(pango_font_description_set_family)          \
    X(pango_font_description_set_weight)          \
    X(pango_font_description_set_style)           \
    X(pango_font_description_set_stretch)         \
    X(pango_font_description_set_absolute_size)   \
    X(pango_attr_list_new)                        \
    X(pango_attr_list_unref)                      \
    X(pango_attr_list_insert)                     \
    X(pango_attr_insert_hyphens_new)              \
    X(pango_attr_allow_breaks_new)                \
    X(pango_layout_new)                           \
    X(pango_layout_set_font_description)          \
    X(pango_layout_set_attributes)                \
    X(pango_layout_set_width)                     \
    X(pango_layout_set_wrap)                      \
    X(pango_layout_set_text)                      \
    X(pango_layout_get_cursor_pos)                \
    X(pango_layout_get_iter)                      \
    X(pango_layout_iter_free)                     \
    X(pango_layout_iter_next_line)                \
    X(pango_layout_iter_get_line_readonly)        \
    X(pango_layout_iter_get_line_extents)         \
    X(pango_layout_line_get_x_ranges)             \
    X(pango_layout_line_x_to_index)               \
    X(pango_layout_line_index_to_x)               \
    X(pango_ft2_render_layout_line_subpixel)

struct PangoCalls {
#define GVD_PANGO_POINTER(name) decltype(&::name) name = nullptr;
    GVD_PANGO_CALLS(GVD_PANGO_POINTER)
#undef GVD_PANGO_POINTER
};

PangoCalls pango;

// Glyphs unhinted at their fractional advances, as the face's metrics give them.
void unhinted(FcPattern* pattern, gpointer) {
    FcPatternDel(pattern, FC_HINTING);
    FcPatternAddBool(pattern, FC_HINTING, FcFalse);
    FcPatternDel(pattern, FC_ANTIALIAS);
    FcPatternAddBool(pattern, FC_ANTIALIAS, FcTrue);
}

// The system's font configuration without the faces whose glyphs are colour bitmaps only (emoji
// strikes of a fixed size, which coverage cannot show): their characters fall back to faces with
// outlines. Null when it cannot be loaded.
FcConfig* outlineConfig() {
    FcConfig* config = FcConfigCreate();
    if (config == nullptr) return nullptr;
    static const char* const rejectColourBitmaps =
        "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig><selectfont><rejectfont>"
        "<pattern><patelt name=\"color\"><bool>true</bool></patelt><patelt name=\"outline\"><bool>false</bool>"
        "</patelt></pattern></rejectfont></selectfont></fontconfig>";
    if (!FcConfigParseAndLoad(config, nullptr, FcTrue) ||
        !FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rejectColourBitmaps), FcTrue) ||
        !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

// The context every layout is made in: null when the library could not be had.
PangoContext* context() {
    static PangoContext* made = [] {
        static SharedLibrary library("libpangoft2-1.0.so.0");
        bool ok = !SharedLibrary::hidden(library.file()) && library.open();
#define GVD_PANGO_BIND(name) ok = ok && library.bind(pango.name, #name);
        GVD_PANGO_CALLS(GVD_PANGO_BIND)
#undef GVD_PANGO_BIND
        PangoContext* c = nullptr;
        if (ok) {
            PangoFontMap* map = pango.pango_ft2_font_map_new();
            if (map != nullptr) {
                if (FcConfig* config = outlineConfig()) {
                    pango.pango_fc_font_map_set_config(reinterpret_cast<PangoFcFontMap*>(map), config);
                    FcConfigDestroy(config);
                }
                pango.pango_fc_font_map_set_default_substitute(reinterpret_cast<PangoFcFontMap*>(map), &unhinted,
                                                               nullptr, nullptr);
                c = pango.pango_font_map_create_context(map);
            }
        }
        if (c == nullptr) {
            logFormat("Text cannot be laid out: %@", library.error().empty() ? library.file() : library.error());
            return static_cast<PangoContext*>(nullptr);
        }
        pango.pango_context_set_round_glyph_positions(c, FALSE);
        return c;
    }();
    return made;
}
#undef GVD_PANGO_CALLS

// The context of a paragraph without a letter of either direction that follows a right-to-left one
// (or, first in its text, comes before one): it runs right to left.
PangoContext* rightToLeftContext() {
    static PangoContext* made = [] {
        PangoContext* c = context();
        if (c == nullptr) return c;
        PangoContext* r = pango.pango_font_map_create_context(pango.pango_context_get_font_map(c));
        if (r == nullptr) return r;
        pango.pango_context_set_round_glyph_positions(r, FALSE);
        pango.pango_context_set_base_dir(r, PANGO_DIRECTION_RTL);
        return r;
    }();
    return made;
}

bool endsLine(char32_t c) { return c == U'\n' || c == U'\r' || c == 0x85 || c == 0x2028 || c == 0x2029; }
// The line ends that end a paragraph for Pango (a line separator and a next line end only a line).
bool endsParagraph(char32_t c) { return c == U'\n' || c == U'\r' || c == 0x2029; }

// The code point as Pango is given it: other control characters take no room and break nothing,
// and a lone surrogate is a replacement character.
char32_t shown(char32_t c) {
    if (c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r') return 0x2060;
    if (c >= 0xD800 && c <= 0xDFFF) return 0xFFFD;
    // A next line ends the line as a line separator does (Pango breaks paragraphs at neither).
    if (c == 0x85) return 0x2028;
    return c;
}

// The direction of the first code point of a direction (a letter, an embedding or an override),
// as Pango finds a paragraph's; neutral when there is none.
PangoDirection firstDirection(const std::vector<char32_t>& chars, size_t from, size_t to) {
    for (size_t i = from; i < to; i++) {
        const FriBidiCharType type = pango.fribidi_get_bidi_type(shown(chars[i]));
        if (FRIBIDI_IS_STRONG(type)) return FRIBIDI_IS_RTL(type) ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR;
    }
    return PANGO_DIRECTION_NEUTRAL;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// UTF-16 to code points; a lone surrogate stands for itself.
std::vector<char32_t> codePoints(std::u16string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            i++;
        }
        out.push_back(c);
    }
    return out;
}

float pixels(double units) { return static_cast<float>(units / PANGO_SCALE); }

int pangoUnits(float px) {
    const double u = std::floor(static_cast<double>(px) * PANGO_SCALE);
    return static_cast<int>(std::clamp(u, -1e9, 1e9));
}

}  // namespace

struct TextLines::Pango {
    // A layout for each paragraph: Pango lays out every paragraph of a layout in time that grows
    // with the whole text.
    std::vector<PangoLayout*> layouts;
    // Each line's line of its paragraph's layout (held by it), where the layout puts its start,
    // and the paragraph's bytes in the text.
    std::vector<PangoLayoutLine*> lines;
    std::vector<int> lineX;
    std::vector<size_t> paragraph;
    std::vector<uint32_t> from, to;
    ~Pango() {
        for (PangoLayout* layout : layouts) pango.g_object_unref(layout);
    }
};

bool TextLines::available() { return context() != nullptr; }

TextLines::~TextLines() = default;

size_t TextLines::pointAt(int byte) const {
    auto it = std::lower_bound(byteOf_.begin(), byteOf_.end(), static_cast<uint32_t>(std::max(byte, 0)));
    return std::min(static_cast<size_t>(it - byteOf_.begin()), chars_.size());
}

namespace {

// The stretch nearest fontconfig's width.
PangoStretch stretchOf(int width) {
    static const int widths[] = {50, 63, 75, 87, 100, 113, 125, 150, 200};
    int best = 0;
    for (int i = 1; i < 9; i++)
        if (std::abs(widths[i] - width) < std::abs(widths[best] - width)) best = i;
    return static_cast<PangoStretch>(PANGO_STRETCH_ULTRA_CONDENSED + best);
}

PangoLayout* newLayout(const std::vector<char32_t>& chars, const Font& font, int width,
                       std::vector<uint32_t>* byteOf, bool rightToLeft = false) {
    PangoContext* c = rightToLeft ? rightToLeftContext() : context();
    if (c == nullptr) return nullptr;
    std::string utf8;
    utf8.reserve(chars.size());
    std::vector<uint32_t> softHyphens;
    std::vector<uint32_t> offsets;
    offsets.reserve(chars.size() + 1);
    for (char32_t ch : chars) {
        offsets.push_back(static_cast<uint32_t>(utf8.size()));
        if (ch == 0xAD) softHyphens.push_back(static_cast<uint32_t>(utf8.size()));
        appendUtf8(utf8, shown(ch));
    }
    offsets.push_back(static_cast<uint32_t>(utf8.size()));
    // The spaces a line starts with after a line end, with the character after them: the line
    // breaks after them only where it would break the word, as when they fill a line of their own
    // before a word wider than the line.
    std::vector<std::pair<uint32_t, uint32_t>> indents;
    for (size_t i = 0; i < chars.size(); i++) {
        if (chars[i] != U' ' || (i > 0 && !endsLine(chars[i - 1]))) continue;
        size_t k = i;
        while (k < chars.size() && chars[k] == U' ') k++;
        if (k < chars.size() && !endsLine(chars[k])) indents.emplace_back(offsets[i], offsets[k + 1]);
        i = k;
    }
    if (byteOf != nullptr) *byteOf = std::move(offsets);
    PangoLayout* layout = pango.pango_layout_new(c);
    PangoFontDescription* d = pango.pango_font_description_new();
    // The face's family and style, which fontconfig resolves to that face.
    const FontFace& face = font.face();
    pango.pango_font_description_set_family(d, face.family.c_str());
    pango.pango_font_description_set_weight(d, static_cast<PangoWeight>(std::clamp(FcWeightToOpenType(face.weight), 100, 1000)));
    pango.pango_font_description_set_style(d, face.slant == FC_SLANT_ITALIC    ? PANGO_STYLE_ITALIC
                                              : face.slant == FC_SLANT_OBLIQUE ? PANGO_STYLE_OBLIQUE
                                                                               : PANGO_STYLE_NORMAL);
    pango.pango_font_description_set_stretch(d, stretchOf(face.width));
    pango.pango_font_description_set_absolute_size(d, static_cast<double>(font.size()) * PANGO_SCALE);
    pango.pango_layout_set_font_description(layout, d);
    pango.pango_font_description_free(d);
    // A word broken between its characters takes no hyphen; one broken at a soft hyphen shows it.
    PangoAttrList* attrs = pango.pango_attr_list_new();
    pango.pango_attr_list_insert(attrs, pango.pango_attr_insert_hyphens_new(FALSE));
    for (uint32_t at : softHyphens) {
        PangoAttribute* shown = pango.pango_attr_insert_hyphens_new(TRUE);
        shown->start_index = at;
        shown->end_index = at + 3;
        pango.pango_attr_list_insert(attrs, shown);
    }
    for (const auto& [from, to] : indents) {
        PangoAttribute* unbroken = pango.pango_attr_allow_breaks_new(FALSE);
        unbroken->start_index = from;
        unbroken->end_index = to;
        pango.pango_attr_list_insert(attrs, unbroken);
    }
    pango.pango_layout_set_attributes(layout, attrs);
    pango.pango_attr_list_unref(attrs);
    pango.pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango.pango_layout_set_width(layout, width);
    pango.pango_layout_set_text(layout, utf8.data(), static_cast<int>(std::min<size_t>(utf8.size(), INT32_MAX)));
    return layout;
}

// Widths are sums of fractional advances: a line fits when it is within this much of the width.
constexpr float kFitSlack = 0.001f;

}  // namespace

std::unique_ptr<TextLines> TextLines::layOut(std::u16string_view text, const Font& font, float maxWidth) {
    if (context() == nullptr) return nullptr;
    std::unique_ptr<TextLines> t(new TextLines());
    t->chars_ = codePoints(text);
    if (t->chars_.empty()) return t;
    if (!(maxWidth > 0)) maxWidth = 0;
    const int width = maxWidth > 1e6f ? -1 : pangoUnits(maxWidth + kFitSlack);
    const std::vector<char32_t>& chars = t->chars_;
    const size_t n = chars.size();
    // The text as Pango is given it, and each code point's place in it.
    std::string utf8;
    utf8.reserve(n);
    t->byteOf_.reserve(n + 1);
    for (char32_t ch : chars) {
        t->byteOf_.push_back(static_cast<uint32_t>(utf8.size()));
        appendUtf8(utf8, shown(ch));
    }
    t->byteOf_.push_back(static_cast<uint32_t>(utf8.size()));
    t->pango_ = std::make_unique<Pango>();
    Pango& p = *t->pango_;
    // A paragraph runs in the direction of its first letter of one; one without takes the
    // direction of the paragraph before, the first ones that of the first letter after them.
    PangoDirection before = PANGO_DIRECTION_NEUTRAL;
    bool lookedAhead = false;
    for (size_t start = 0;;) {
        size_t end = start;
        while (end < n && !endsParagraph(chars[end])) end++;
        const uint32_t from = t->byteOf_[start], to = t->byteOf_[end];
        PangoDirection dir = firstDirection(chars, start, end);
        if (dir == PANGO_DIRECTION_NEUTRAL) {
            if (before == PANGO_DIRECTION_NEUTRAL && !lookedAhead) {
                before = firstDirection(chars, end, n);
                lookedAhead = true;
            }
            dir = before;
        }
        before = dir;
        const std::vector<char32_t> paragraph(chars.begin() + static_cast<ptrdiff_t>(start), chars.begin() + static_cast<ptrdiff_t>(end));
        PangoLayout* layout = newLayout(paragraph, font, width, nullptr, dir == PANGO_DIRECTION_RTL);
        if (layout == nullptr) return nullptr;
        p.layouts.push_back(layout);
        PangoLayoutIter* it = pango.pango_layout_get_iter(layout);
        do {
            PangoLayoutLine* line = pango.pango_layout_iter_get_line_readonly(it);
            Line out;
            out.start = t->pointAt(static_cast<int>(from) + line->start_index);
            out.end = std::max(out.start, t->pointAt(static_cast<int>(from) + line->start_index + line->length));
            while (out.end > out.start && (chars[out.end - 1] == U' ' || endsLine(chars[out.end - 1]))) out.end--;
            // Pango lets one space at a break overflow the line and carries the others over: they go
            // with the line before, so that a line wrapped after a word starts at the next word and
            // spaces alone make no line of their own.
            if (out.start > 0 && !endsLine(chars[out.start - 1])) {
                while (out.start < out.end && chars[out.start] == U' ') out.start++;
                if (out.start == out.end && !t->lines_.empty()) continue;
            }
            int left = 0, right = 0;
            int* ranges = nullptr;
            int count = 0;
            if (out.end > out.start)
                pango.pango_layout_line_get_x_ranges(line, static_cast<int>(t->byteOf_[out.start] - from),
                                                     static_cast<int>(t->byteOf_[out.end] - from), &ranges, &count);
            if (count > 0) {
                left = ranges[0], right = ranges[1];
                for (int i = 1; i < count; i++) left = std::min(left, ranges[2 * i]), right = std::max(right, ranges[2 * i + 1]);
            } else {
                PangoRectangle strong;
                pango.pango_layout_get_cursor_pos(layout, static_cast<int>(t->byteOf_[out.start] - from), &strong, nullptr);
                left = right = strong.x;
            }
            pango.g_free(ranges);
            out.width = pixels(right - left);
            PangoRectangle logical;
            pango.pango_layout_iter_get_line_extents(it, nullptr, &logical);
            t->lines_.push_back(out);
            p.lines.push_back(line);
            p.lineX.push_back(logical.x);
            p.paragraph.push_back(p.layouts.size() - 1);
            p.from.push_back(from);
            p.to.push_back(to);
            t->lineLeft_.push_back(left);
        } while (pango.pango_layout_iter_next_line(it));
        pango.pango_layout_iter_free(it);
        if (end >= n) break;
        start = chars[end] == U'\r' && end + 1 < n && chars[end + 1] == U'\n' ? end + 2 : end + 1;
    }
    // A line end that ends the text starts no further line.
    if (endsLine(chars.back()) && t->lines_.size() > 1 && t->lines_.back().start == n) {
        t->lines_.pop_back();
        p.lines.pop_back();
        p.lineX.pop_back();
        p.paragraph.pop_back();
        p.from.pop_back();
        p.to.pop_back();
        t->lineLeft_.pop_back();
    }
    return t;
}

void TextLines::drawLine(size_t line, float pen, float baseline, uint8_t* coverage, int32_t width, int32_t height,
                         int32_t stride) const {
    if (line >= lines_.size() || coverage == nullptr || width <= 0 || height <= 0) return;
    const double x = static_cast<double>(pen) * PANGO_SCALE + (pango_->lineX[line] - lineLeft_[line]);
    const double y = static_cast<double>(baseline) * PANGO_SCALE;
    if (!(std::fabs(x) < 1e9 && std::fabs(y) < 1e9)) return;
    FT_Bitmap bitmap{};
    bitmap.rows = static_cast<unsigned>(height);
    bitmap.width = static_cast<unsigned>(width);
    bitmap.pitch = stride;
    bitmap.buffer = coverage;
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    pango.pango_ft2_render_layout_line_subpixel(&bitmap, pango_->lines[line], static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

float TextLines::caretX(size_t line, size_t at) const {
    if (line >= lines_.size() || !pango_) return 0;
    at = std::min(at, chars_.size());
    const Pango& p = *pango_;
    const uint32_t from = p.from[line];
    // A position in the spaces carried over from the line stands after its last character.
    const PangoLayoutLine* l = p.lines[line];
    const size_t lineEnd = pointAt(static_cast<int>(from) + l->start_index + l->length);
    const bool carried = at > lineEnd || (at == lineEnd && at < chars_.size() && chars_[at] == U' ');
    if (carried && lineEnd > pointAt(static_cast<int>(from) + l->start_index)) {
        int x = 0;
        pango.pango_layout_line_index_to_x(p.lines[line], static_cast<int>(byteOf_[lineEnd - 1] - from), TRUE, &x);
        return pixels(x + p.lineX[line] - lineLeft_[line]);
    }
    // A position in its paragraph's line end (the line feed of CR LF too) stands at its end.
    const uint32_t byte = std::clamp(byteOf_[at], from, p.to[line]);
    PangoRectangle strong;
    pango.pango_layout_get_cursor_pos(p.layouts[p.paragraph[line]], static_cast<int>(byte - from), &strong, nullptr);
    return pixels(strong.x - lineLeft_[line]);
}

size_t TextLines::positionAt(size_t line, float x, size_t first, size_t last) const {
    if (line >= lines_.size() || !pango_) return first;
    int index = 0, trailing = 0;
    const int local = pangoUnits(std::clamp(x, -1e5f, 1e5f) + 0.5f / PANGO_SCALE) + lineLeft_[line] - pango_->lineX[line];
    pango.pango_layout_line_x_to_index(pango_->lines[line], local, &index, &trailing);
    size_t at = pointAt(static_cast<int>(pango_->from[line]) + index) + static_cast<size_t>(std::max(trailing, 0));
    return std::clamp(at, first, std::max(first, last));
}

float TextLines::unbrokenWidth(std::u16string_view text, const Font& font) {
    if (text.empty() || context() == nullptr) return 0;
    PangoLayout* layout = newLayout(codePoints(text), font, -1, nullptr);
    if (layout == nullptr) return 0;
    int widest = 0;
    PangoLayoutIter* it = pango.pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango.pango_layout_iter_get_line_extents(it, nullptr, &logical);
        widest = std::max(widest, logical.width);
    } while (pango.pango_layout_iter_next_line(it));
    pango.pango_layout_iter_free(it);
    pango.g_object_unref(layout);
    return pixels(widest);
}

}  // namespace platform
