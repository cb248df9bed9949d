// Where a text control's characters lie, on the layout the text drawing draws (CServices'
// layoutText and drawText: the same breaks, alignments and line tops, and the same shaped and
// ordered glyphs): the caret's place between two characters and the position nearest a point. Positions count code points of the text shown; the
// rectangle is the one handed to the drawing, so a scrolled text is laid out where it is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "CServices.h"
#include "Helpers.h"

namespace platform {
class Font;
}

class TextEditLayout {
public:
    struct Caret {
        int32_t x = 0, top = 0, bottom = 0;
        size_t line = 0;
    };

    // Lays the text out in the rectangle with the alignment flags (DT_ flags of CServices), its
    // line `first` at the rectangle's top (those before it above); false, and no lines, without a
    // font.
    bool layOut(platform::Font* font, std::u16string_view shown, const CRect& rect, int16_t flags, size_t first = 0);
    // The lines the caret can stand on: those drawn, and an empty one after a final line break or
    // for an empty text.
    size_t lineCount() const;
    size_t lineOf(size_t at) const;
    // The first character of the line, and the 16-bit units of the text before a character.
    size_t lineStart(size_t line) const;
    size_t unitsBefore(size_t at) const;
    float lineHeight() const { return laid_.lineHeight; }
    size_t length() const { return laid_.chars.size(); }
    // The caret before the character at `at` (clamped to the text's end).
    Caret caret(size_t at) const;
    // The position nearest the point: on the line under it, the nearest gap between characters.
    size_t positionAt(double x, double y) const;
    // The width of the text laid out on one line, trailing spaces too.
    static double lineWidth(platform::Font& font, std::u16string_view text);

private:
    // The last position on the line.
    size_t lineLimit(size_t line) const;
    double pen(size_t line) const;  // the x where the line's first character is drawn

    platform::Font* font_ = nullptr;
    std::u16string text_;
    float laidWidth_ = -1;
    TextLayout laid_;
    CRect rect_{};
    int16_t flags_ = 0;
    double top_ = 0;  // the top of the first line
};
