/*
 * Lays out and draws text, formats numbers, and offers small helpers for searching, scaling and
 * sprite boxes. layoutText() turns a string into lines and keeps the platform layout; drawText()
 * places them, gathers them in one coverage buffer and hands that to the bitmap once. For doubles,
 * doubleFormat() builds a printf format from the flags and format() runs it in the C locale.
 */
#include "CServices.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "CBitmap.h"
#include "CSprite.h"
#include "CValue.h"
#include "IFont.h"
#include "PlatformFont.h"
#include "PlatformText.h"
#include "PngImage.h"
#include "StringUtilities.h"

namespace {

// The layout height text is drawn within; a text only measured is laid out whole.
constexpr float kDrawLimit = 100000.0f;
constexpr float kNoLimit = std::numeric_limits<float>::infinity();
// Widths are sums of fractional advances: a line fits when it is within this much of the width.
constexpr float kFitSlack = 0.001f;

// Leaves printf in the C locale's number format whatever the process's locale is.
class CLocale {
public:
    // Without the switch, a locale with a decimal comma would print 1.5 as "1,5". uselocale()
    // affects the calling thread alone, so the object must be destroyed on the thread that made
    // it. The C locale is created once and kept; if that fails, `previous_` is null and nothing is
    // switched or restored.
    CLocale() {
        static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        previous_ = c != static_cast<locale_t>(nullptr) ? uselocale(c) : static_cast<locale_t>(nullptr);
    }
    ~CLocale() {
        if (previous_ != static_cast<locale_t>(nullptr)) uselocale(previous_);
    }

private:
    locale_t previous_;
};

// snprintf answers the full length even when it cuts the text. Up to 63 characters fit `small`
// with the terminator; 1e100 in "%.2f" needs 104 and is printed again into a string of the right
// size.
std::string format(const char* fmt, double value) {
    CLocale c;
    char small[64];
    int n = std::snprintf(small, sizeof small, fmt, value);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), fmt, value);
    big.resize(static_cast<size_t>(n));
    return big;
}

}  // namespace

// `out` is emptied first, so when no layout can be made it has no lines, a null `laid` and a
// height of 0.
void CServices::layoutText(std::u16string_view text, platform::Font& font, float maxWidth, float maxHeight,
                           TextLayout& out) {
    out.chars.clear();
    out.lines.clear();
    out.laid.reset();
    out.lineHeight = font.lineHeight();
    std::shared_ptr<const platform::TextLines> laid = platform::TextLines::layOut(text, font, maxWidth);
    if (!laid) return;
    out.chars = laid->chars();
    // Whole lines are counted: a maxHeight of 100 with lines of 16 gives 6.25, cut to 6. The cap
    // of 1e9 also turns an infinite maxHeight into a number that can be cast to size_t.
    const size_t maxLines = out.lineHeight > 0 ? static_cast<size_t>(std::fmin(maxHeight / out.lineHeight, 1e9)) : 0;
    const size_t n = std::min(maxLines, laid->lines().size());
    out.lines.reserve(n);
    for (size_t i = 0; i < n; i++) {
        const platform::TextLines::Line& l = laid->lines()[i];
        out.lines.push_back({l.start, l.end, l.width});
    }
    out.laid = std::move(laid);
}

int32_t CServices::drawText(CBitmap* bitmap, std::u16string_view text, int16_t flags, const CRect& rect, int32_t color,
                            IFont* fontObject, int32_t, int32_t) {
    if (text.empty()) return 0;
    platform::Font* font = fontObject != nullptr ? fontObject->createFont() : nullptr;
    // The sides are subtracted in 64 bits, since the difference of two int32_t values can
    // overflow.
    float boxWidth = static_cast<float>(int64_t{rect.right} - rect.left);
    int64_t boxHeight = int64_t{rect.bottom} - rect.top;
    TextLayout laid;
    if (font != nullptr) layoutText(text, *font, boxWidth, bitmap == nullptr ? kNoLimit : kDrawLimit, laid);
    float h = laid.height();
    int32_t y;
    if ((flags & DT_VCENTER) != 0) {
        // With top 10, height 21 and a text 16 high, the middle is 10 + 10 = 20 and y is 12. A
        // text taller than the rectangle starts above its top.
        float middle = static_cast<float>(rect.top + static_cast<int32_t>(boxHeight / 2));
        y = doubleToIntSaturated(middle - 0.5f * h);
    } else if ((flags & DT_BOTTOM) != 0) {
        y = doubleToIntSaturated(static_cast<float>(rect.bottom) - h);
    } else {
        y = rect.top;
    }
    if (bitmap != nullptr && bitmap->context && font != nullptr && laid.laid) {
        // The lines drawn as coverage over the bitmap's rows they reach, then put over the bitmap
        // in the colour.
        const float ascender = font->ascender();
        const int32_t w = bitmap->width;
        const int32_t rows = bitmap->height;
        std::vector<uint8_t> coverage;
        for (size_t li = 0; li < laid.lines.size(); li++) {
            const TextLayout::Line& line = laid.lines[li];
            // Only the lines that fit the rectangle's height.
            if (static_cast<float>(li + 1) * laid.lineHeight > static_cast<float>(boxHeight) + kFitSlack) break;
            float pen = static_cast<float>(rect.left);
            if ((flags & DT_CENTER) != 0)
                pen += (boxWidth - line.width) / 2;
            else if ((flags & DT_RIGHT) != 0)
                pen += boxWidth - line.width;
            const double baseline = static_cast<double>(y) + std::lround(static_cast<float>(li) * laid.lineHeight + ascender);
            if (!(baseline > -1e7 && baseline < 1e7)) continue;
            // The buffer, one byte per bitmap pixel, is made at the first line to be drawn; if
            // there is none it stays empty and the bitmap is left alone.
            if (coverage.empty()) coverage.assign(static_cast<size_t>(w) * static_cast<size_t>(rows), 0);
            // `li` fits both lists because layoutText() copies the platform's lines in order from
            // the first.
            laid.laid->drawLine(li, pen, static_cast<float>(baseline), coverage.data(), w, rows, w);
        }
        if (!coverage.empty()) bitmap->drawCoverage(0, 0, coverage.data(), w, rows, w, color);
    }
    // The height covers the laid-out lines, including those left undrawn because the rectangle is
    // too low.
    return doubleToIntSaturated(static_cast<double>(y) + h);
}

std::u16string CServices::intToString(int32_t value, int32_t flags) {
    char digits[16];
    // The longest text, "-2147483648", has 11 characters and fits with its terminator.
    int n = std::snprintf(digits, sizeof digits, "%i", value);
    std::string s(digits, n > 0 ? static_cast<size_t>(n) : 0);
    size_t wanted = static_cast<size_t>(flags & 0xF);
    // With n = 4, 12345 becomes "1234" and 7 becomes "0007".
    if (wanted != 0) {
        if (s.size() > wanted)
            s.resize(wanted);
        else if (s.size() < wanted)
            s.insert(0, wanted - s.size(), '0');
    }
    return asciiToText(s);
}

std::string CServices::doubleFormat(double value, int32_t flags) {
    if ((flags & 0x200) == 0) return "%g";
    // Bits 4 to 7 hold the digit count less one, so it runs from 1 to 16.
    int digits = ((flags >> 4) & 0xF) + 1;
    int decimals;
    // Without 0x400, a value between -1 and 1 gets fixed decimals, which keeps it out of the
    // exponent form of "%g": 0.00001 with 6 digits prints as "0.000010", not "1e-05".
    if ((flags & 0x400) != 0)
        decimals = (flags >> 12) & 0xF;
    else
        decimals = (value > -1.0 && value < 1.0) ? digits : -1;
    std::string fmt = "%";
    // The width has one more place for the decimal point. Flags 0x2E40 mean 5 digits and 2
    // decimals and give "%06.2f", so 3.14159 prints as "003.14".
    if ((flags & 0x800) != 0) fmt += "0" + std::to_string(decimals > 0 ? digits + 1 : digits);
    if (decimals >= 0)
        fmt += "." + std::to_string(decimals) + "f";
    else
        fmt += "g";
    return fmt;
}

std::u16string CServices::doubleToString(double value, int32_t flags) {
    return asciiToText(format(doubleFormat(value, flags).c_str(), value));
}

int32_t CServices::indexOf(std::u16string_view text, char16_t c, int32_t start) {
    if (start < 0) start = 0;
    if (static_cast<size_t>(start) >= text.size()) return -1;
    size_t at = text.find(c, static_cast<size_t>(start));
    return at == std::u16string_view::npos ? -1 : static_cast<int32_t>(at);
}

std::unique_ptr<platform::RgbaImage> CServices::imageWithImage(const platform::RgbaImage& image, int32_t width,
                                                               int32_t height) {
    auto out = std::make_unique<platform::RgbaImage>();
    out->width = std::max(width, 0);
    out->height = std::max(height, 0);
    out->pixels.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height) * 4, 0);
    // A source that is empty, or holds fewer pixels than its size calls for, gives an all-zero
    // image of the requested size.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return out;
    // Each pixel takes the source pixel under its centre.
    for (int32_t y = 0; y < out->height; y++) {
        // Counting in half pixels puts the sample at the centre: from 4 rows to 2, y = 0 gives 1 *
        // 4 / 4 = 1 and y = 1 gives 3 * 4 / 4 = 3. As 2y + 1 stays below twice the output height,
        // the result stays below the source height.
        size_t sy = static_cast<size_t>((int64_t{y} * 2 + 1) * image.height / (int64_t{out->height} * 2));
        for (int32_t x = 0; x < out->width; x++) {
            size_t sx = static_cast<size_t>((int64_t{x} * 2 + 1) * image.width / (int64_t{out->width} * 2));
            const uint8_t* src = &image.pixels[(sy * static_cast<size_t>(image.width) + sx) * 4];
            uint8_t* dst = &out->pixels[(static_cast<size_t>(y) * static_cast<size_t>(out->width) + static_cast<size_t>(x)) * 4];
            std::copy(src, src + 4, dst);
        }
    }
    return out;
}

// A null sprite gives a rectangle of zeros.
FloatRect CServices::CGRectFromSprite(const CSprite* sprite) {
    if (sprite == nullptr) return FloatRect{};
    return FloatRect{static_cast<float>(sprite->sprX1), static_cast<float>(sprite->sprY1),
                     static_cast<float>(int64_t{sprite->sprX2} - sprite->sprX1),
                     static_cast<float>(int64_t{sprite->sprY2} - sprite->sprY1)};
}
