// Class operations every part uses: word-wrapped text drawing into a software bitmap (the only way
// text reaches the screen, through text surfaces) and its measurement, the number formatting of
// counters and scores, a character search, image scaling and a sprite's rectangle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Helpers.h"

class CBitmap;
class CSprite;
class IFont;
namespace platform {
class Font;
class TextLines;
struct RgbaImage;
}  // namespace platform

struct FloatRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// Text laid out in lines: the characters as code points, each line a range of them with its width
// (without the spaces it ends with), and the layout that draws them and places the caret in them.
struct TextLayout {
    struct Line {
        size_t start = 0, end = 0;
        float width = 0;
    };
    std::vector<char32_t> chars;
    std::vector<Line> lines;
    float lineHeight = 0;
    std::shared_ptr<const platform::TextLines> laid;  // null when the text could not be laid out
    // The height of all lines.
    float height() const { return lineHeight * static_cast<float>(lines.size()); }
};

class CServices {
public:
    // Alignment flags of the text drawing: 1 centre, else 2 right, else left; 4 centred in the
    // rectangle's height, else 8 at its bottom, else at its top.
    static constexpr int16_t DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8;

    // Draws the text word-wrapped to the rectangle's width into the bitmap (none: measures only, the
    // whole text however tall) in
    // the colour 0x00RRGGBB with the font object's platform font, each line aligned by the flags;
    // lines that do not fit the rectangle's height are not drawn. Answers the bottom y of the text;
    // an empty text draws nothing and answers 0. The ink effect and its parameter are ignored.
    static int32_t drawText(CBitmap* bitmap, std::u16string_view text, int16_t flags, const CRect& rect, int32_t color,
                            IFont* font, int32_t effect, int32_t effectParam);
    // The decimal text of the integer; with n = flags & 0xF not 0, cut to its first n characters or
    // preceded by "0"s up to n characters.
    static std::u16string intToString(int32_t value, int32_t flags);
    // "%g", or with flag 0x200 the format the flags build (digits, decimals, leading zeros).
    static std::u16string doubleToString(double value, int32_t flags);
    // The printf format doubleToString uses for the flags and the value.
    static std::string doubleFormat(double value, int32_t flags);
    // Index of the first c at or after start; -1 when there is none.
    static int32_t indexOf(std::u16string_view text, char16_t c, int32_t start);
    // The image drawn into an image of that size.
    static std::unique_ptr<platform::RgbaImage> imageWithImage(const platform::RgbaImage& image, int32_t width,
                                                               int32_t height);
    // The bounding box of the sprite (x1, y1, x2 - x1, y2 - y1).
    static FloatRect CGRectFromSprite(const CSprite* sprite);

    // Breaks the text into lines of at most maxWidth pixels: at spaces and line ends, a word wider
    // than the line between its characters; lines past maxHeight are left out. Shaped, ordered and
    // falling back to other faces as the desktop's text layout does (platform::TextLines).
    static void layoutText(std::u16string_view text, platform::Font& font, float maxWidth, float maxHeight,
                           TextLayout& out);
};
