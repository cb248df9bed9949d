/*
 * Measures a text without drawing it: font, text and maximum width are set separately, then one
 * calculate action lays the text out and keeps a width and a height for the expressions. Setting
 * an input leaves both results as they are, so the expressions answer for the last calculation,
 * not for the current settings. The font object is built by the first calculation that needs it
 * and reused until the font is set again.
 */
#include "CRunCalcRect.h"

#include <cmath>
#include <limits>

#include "CActExtension.h"
#include "CFont.h"
#include "CFontInfo.h"
#include "CRun.h"
#include "CValue.h"

namespace {

enum CalcRectAction : int32_t { ACT_SETFONT = 0, ACT_SETTEXT, ACT_SETMAXWIDTH, ACT_CALCULATE };
enum CalcRectExpression : int32_t { EXP_WIDTH = 0, EXP_HEIGHT };

}  // namespace

CRunCalcRect::CRunCalcRect() = default;
CRunCalcRect::~CRunCalcRect() = default;

bool CRunCalcRect::createRunObject(CFile*, CCreateObjectInfo*, int32_t) { return true; }

void CRunCalcRect::setFont(std::u16string_view name, int32_t height, int32_t style) {
    fontName = name;
    fontHeight = height;
    fontBold = (style & STYLE_BOLD) != 0;
    fontItalic = (style & STYLE_ITALIC) != 0;
    fontUnderline = (style & STYLE_UNDERLINE) != 0;
    // Dropping the font is what makes calculate() build one from the new description; without this
    // the old font would still be measured.
    font_.reset();
}

void CRunCalcRect::calculate() {
    if (!font_) {
        CFontInfo info;
        info.lfFaceName = fontName;
        info.lfHeight = fontHeight;
        info.lfWeight = fontBold ? 700 : 400;
        info.lfItalic = fontItalic ? 1 : 0;
        info.lfUnderline = fontUnderline ? 1 : 0;
        font_ = CFont::createFromFontInfo(info);
    }
    // Cleared before the early returns, so an empty text or a font that can't be made measures 0
    // by 0 instead of keeping the previous result.
    calcWidth = calcHeight = 0;
    if (text.empty()) return;
    platform::Font* font = font_->createFont();
    if (font == nullptr) return;
    // The layout CServices::drawText makes of the rectangle (0, 0, maxWidth, ...) when it draws
    // nothing: its lines give both the bottom it answers and the widest line.
    CServices::layoutText(text, *font, static_cast<float>(maxWidth), std::numeric_limits<float>::infinity(), layout_);
    calcHeight = doubleToIntSaturated(layout_.height());
    float widest = 0;
    for (const TextLayout::Line& line : layout_.lines) widest = std::fmax(widest, line.width);
    // Rounded up so that the whole line fits: a widest line of 41.2 gives 42.
    calcWidth = doubleToIntSaturated(std::ceil(static_cast<double>(widest)));
}

void CRunCalcRect::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    switch (num) {
        case ACT_SETFONT: {
            std::u16string name(act->getParamExpString(rh, 0));
            int32_t height = act->getParamExpression(rh, 1);
            setFont(name, height, act->getParamExpression(rh, 2));
            break;
        }
        case ACT_SETTEXT:
            text = act->getParamExpString(rh, 0);
            break;
        case ACT_SETMAXWIDTH:
            setMaxWidth(act->getParamExpression(rh, 0));
            break;
        case ACT_CALCULATE:
            calculate();
            break;
        default:
            break;
    }
}

CValue* CRunCalcRect::expression(int32_t num) {
    if (rh == nullptr) return nullptr;
    if (num == EXP_WIDTH) return rh->getTempValue(calcWidth);
    if (num == EXP_HEIGHT) return rh->getTempValue(calcHeight);
    return nullptr;
}
