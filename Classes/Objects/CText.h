// The text object (type 3): one of its paragraphs, or a text set by an action, in a box, drawn
// through an owner-drawn sprite with a cached text surface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CFontInfo.h"
#include "CObject.h"
#include "CTextSurface.h"

class CDefTexts;

class CText : public CObject {
public:
    // The alignment flags of the paragraphs' drawing flags.
    static constexpr uint16_t ALIGNMENT_FLAGS = 0x2F;

    uint16_t rsFlag = 0;
    int32_t rsBoxCx = 0, rsBoxCy = 0;
    int32_t rsMaxi = 0;                 // paragraph count
    int32_t rsMini = 0;                 // paragraph shown, -1 for rsTextBuffer
    uint8_t rsHidden = 0;
    std::u16string rsTextBuffer;
    int16_t rsFont = -1;                // set at run time; -1: the first paragraph's font
    int32_t rsTextColor = 0;            // 0x00RRGGBB
    std::unique_ptr<CTextSurface> textSurface;

    void initObject(CObjectCommon* oc, CCreateObjectInfo* cob) override;
    void handle() override;
    void modif() override;
    void display() override;
    void draw(CRenderer* renderer) override;
    CFontInfo* getFont() override;
    void setFont(const CFontInfo* font, const CRect* rect) override;
    int32_t getFontColor() const { return rsTextColor; }
    void setFontColor(int32_t color);
    // Shows paragraph n (held to -1 .. rsMaxi - 1); answers whether it changed and is shown.
    bool txtChange(int32_t n);
    void txtSetString(std::u16string_view text);
    // The text shown: the paragraph rsMini, else rsTextBuffer.
    std::u16string_view shownText() const;

    void spriteDraw(CRenderer* renderer, CSprite* sprite, CImageBank* bank, int32_t x, int32_t y) override;

private:
    CDefTexts* texts() const;
    int16_t fontHandle() const;
    CFontInfo fontInfo_;  // what getFont answers
};
