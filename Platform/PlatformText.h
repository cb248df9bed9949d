// Text laid out and drawn by Pango on fontconfig and FreeType: HarfBuzz shapes it, FriBidi orders
// it, fontconfig falls back to another face for a character the font lacks. One layout of each
// paragraph serves the drawing, the measurement and the caret, so that none of them can drift
// from another.
//
// The library is opened with the first text laid out (a game without text never maps it). Lines
// are placed by the caller: this layout gives each line's characters, its width without the
// spaces it ends with, and draws a line with its first character at a pen position on a baseline.
// Positions count the code points of the text. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Font;

class TextLines {
public:
    struct Line {
        // The line's code points, without the spaces and line end it ends with (nor, on a line
        // wrapped after a word, the spaces it would start with: they go with the line before).
        size_t start = 0, end = 0;
        float width = 0;            // of those code points
    };

    // The text in the font, broken at spaces, at line ends (LF, CR, CR LF, U+0085, U+2028, U+2029)
    // and, for a word wider than the line, between its characters into lines of at most maxWidth
    // pixels (none below 0 or at infinity). A line end that ends the text starts no further line;
    // an empty text has no lines. Null when the text library cannot be had (logged once).
    static std::unique_ptr<TextLines> layOut(std::u16string_view text, const Font& font, float maxWidth);
    ~TextLines();
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;

    const std::vector<char32_t>& chars() const { return chars_; }
    const std::vector<Line>& lines() const { return lines_; }
    // Draws the line as 8-bit coverage into the buffer (width by height, row stride `stride`), its
    // start at x `pen` on the baseline at y; glyphs are clipped to the buffer.
    void drawLine(size_t line, float pen, float baseline, uint8_t* coverage, int32_t width, int32_t height,
                  int32_t stride) const;
    // The caret's x before the code point `at` on its line, from the line's pen (0 at its start
    // for a left-to-right line; bidi text puts it where the character is drawn).
    float caretX(size_t line, size_t at) const;
    // The code point nearest x (from the line's pen) on the line, within first..last.
    size_t positionAt(size_t line, float x, size_t first, size_t last) const;
    // The widest line of the text laid out unbroken, spaces it ends with included.
    static float unbrokenWidth(std::u16string_view text, const Font& font);
    // Whether the library can be had (opening it now if it was not yet).
    static bool available();

private:
    TextLines() = default;
    struct Pango;
    std::unique_ptr<Pango> pango_;
    std::vector<char32_t> chars_;
    std::vector<Line> lines_;
    std::vector<uint32_t> byteOf_;  // each code point's UTF-8 offset, and the text's length at the end
    std::vector<int> lineLeft_;     // where each line's characters start in the layout (Pango units)
    size_t pointAt(int byte) const;
};

}  // namespace platform
