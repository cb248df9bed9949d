// The text measurement object ("CalcRect"): how wide and how tall a text becomes word-wrapped at a
// width in a font, measured as the text drawing lays it out. It draws nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CRunExtension.h"
#include "CServices.h"

class CFont;

class CRunCalcRect : public CRunExtension {
public:
    static constexpr int32_t DEFAULT_WIDTH = 1000000;
    // Style bits of the font action.
    static constexpr int32_t STYLE_BOLD = 0x1, STYLE_ITALIC = 0x2, STYLE_UNDERLINE = 0x4;

    CRunCalcRect();
    ~CRunCalcRect() override;

    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;

    void setFont(std::u16string_view name, int32_t height, int32_t style);
    void setMaxWidth(int32_t width) { maxWidth = width > 0 ? width : DEFAULT_WIDTH; }
    // Lays the text out at maxWidth in the font: calcHeight the bottom of its lines (as the text
    // drawing answers it, measuring only), calcWidth the widest line rounded up.
    void calculate();

    std::u16string text;
    std::u16string fontName;
    int32_t fontHeight = 10;
    bool fontBold = false, fontItalic = false, fontUnderline = false;
    int32_t maxWidth = DEFAULT_WIDTH;
    int32_t calcWidth = 0, calcHeight = 0;

private:
    // The font of the description, made again only when the description changed.
    std::unique_ptr<CFont> font_;
    TextLayout layout_;
};
