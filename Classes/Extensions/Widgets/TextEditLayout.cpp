#include "Widgets/TextEditLayout.h"

#include <algorithm>
#include <cmath>

#include "PlatformFont.h"
#include "PlatformText.h"

namespace texteditlayout {

// As deep as the text drawing lays out.
constexpr float MEASURE_LIMIT = 100000.0f;

// The ends after which a text's last line is an empty one: every line end the layout breaks at.
bool isLineEnd(char32_t c) { return c == U'\n' || c == U'\r' || c == 0x85 || c == 0x2028 || c == 0x2029; }

int32_t toPixel(double v) { return static_cast<int32_t>(std::lround(std::clamp(v, -1e9, 1e9))); }

}  // namespace texteditlayout

bool TextEditLayout::layOut(platform::Font* font, std::u16string_view shown, const CRect& rect, int16_t flags, size_t first) {
    const float width = static_cast<float>(int64_t{rect.right} - rect.left);
    if (font == nullptr) {
        font_ = nullptr;
        laid_ = TextLayout();
        text_.clear();
        laidWidth_ = -1;
        return false;
    }
    // The breaks depend only on the text, the font and the width.
    if (font != font_ || width != laidWidth_ || shown != text_) {
        CServices::layoutText(shown, *font, width, texteditlayout::MEASURE_LIMIT, laid_);
        text_.assign(shown);
        laidWidth_ = width;
        font_ = font;
    }
    rect_ = rect;
    flags_ = flags;
    const float lh = laid_.lineHeight;
    if ((flags & CServices::DT_VCENTER) != 0) {
        const int64_t boxHeight = int64_t{rect.bottom} - rect.top;
        const float middle = static_cast<float>(rect.top + static_cast<int32_t>(boxHeight / 2));
        // An empty text's caret stands where one line would.
        const float h = laid_.lines.empty() ? lh : laid_.height();
        top_ = static_cast<double>(static_cast<int32_t>(std::clamp(middle - 0.5f * h, -1e9f, 1e9f)));
    } else if ((flags & CServices::DT_BOTTOM) != 0) {
        top_ = static_cast<double>(static_cast<int32_t>(std::clamp(static_cast<float>(rect.bottom) - laid_.height(), -1e9f, 1e9f)));
    } else {
        top_ = rect.top;
    }
    top_ -= static_cast<double>(std::min(first, lineCount())) * lh;
    return true;
}

size_t TextEditLayout::unitsBefore(size_t at) const {
    size_t units = 0;
    for (size_t k = 0; k < at && k < laid_.chars.size(); k++) units += laid_.chars[k] >= 0x10000 ? 2 : 1;
    return units;
}

size_t TextEditLayout::lineCount() const {
    const std::vector<char32_t>& s = laid_.chars;
    if (laid_.lines.empty() || (!s.empty() && texteditlayout::isLineEnd(s.back()))) return laid_.lines.size() + 1;
    return laid_.lines.size();
}

size_t TextEditLayout::lineStart(size_t line) const {
    return line < laid_.lines.size() ? laid_.lines[line].start : laid_.chars.size();
}

size_t TextEditLayout::lineLimit(size_t line) const {
    if (line + 1 >= lineCount()) return laid_.chars.size();
    // Up to the line break, or the spaces at a wrap; a word broken between its characters ends
    // one character before the next line.
    return std::max(lineStart(line), lineStart(line + 1) - 1);
}

size_t TextEditLayout::lineOf(size_t at) const {
    const size_t n = lineCount();
    size_t line = 0;
    while (line + 1 < n && lineStart(line + 1) <= at) line++;
    return line;
}

double TextEditLayout::pen(size_t line) const {
    const float boxWidth = static_cast<float>(int64_t{rect_.right} - rect_.left);
    const float width = line < laid_.lines.size() ? laid_.lines[line].width : 0.0f;
    float x = static_cast<float>(rect_.left);
    if ((flags_ & CServices::DT_CENTER) != 0)
        x += (boxWidth - width) / 2;
    else if ((flags_ & CServices::DT_RIGHT) != 0)
        x += boxWidth - width;
    return x;
}

TextEditLayout::Caret TextEditLayout::caret(size_t at) const {
    Caret c;
    if (font_ == nullptr) return c;
    at = std::min(at, laid_.chars.size());
    c.line = lineOf(at);
    // Where the drawing puts the character: the line's pen and the layout's place for it.
    float x = static_cast<float>(pen(c.line));
    if (laid_.laid && c.line < laid_.lines.size()) x += laid_.laid->caretX(c.line, at);
    c.x = texteditlayout::toPixel(x);
    const double top = top_ + static_cast<double>(c.line) * laid_.lineHeight;
    c.top = texteditlayout::toPixel(std::floor(top));
    c.bottom = texteditlayout::toPixel(std::ceil(top + laid_.lineHeight));
    return c;
}

size_t TextEditLayout::positionAt(double x, double y) const {
    if (font_ == nullptr) return 0;
    const size_t lines = lineCount();
    const double lh = laid_.lineHeight;
    size_t line = 0;
    if (lh > 0 && y > top_) line = static_cast<size_t>(std::min((y - top_) / lh, static_cast<double>(lines - 1)));
    const size_t from = lineStart(line), to = lineLimit(line);
    if (!laid_.laid || line >= laid_.lines.size()) return from;
    const double local = std::clamp(x - pen(line), -1e6, 1e6);
    return laid_.laid->positionAt(line, static_cast<float>(local), from, to);
}

double TextEditLayout::lineWidth(platform::Font& font, std::u16string_view text) {
    return std::min(static_cast<double>(platform::TextLines::unbrokenWidth(text, font)), 1e6);
}
