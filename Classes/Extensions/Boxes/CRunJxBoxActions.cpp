// The actions and expressions both box kinds have (box A's numbers; box B does nothing for check,
// uncheck and reset click state, which CRunJxBoxB handles before these).
#include "Boxes/BoxColors.h"
#include "Boxes/CRunJxBox.h"
#include "Boxes/JxBoxFrameData.h"
#include "CActExtension.h"
#include "CValue.h"
#include "Helpers.h"

#include <iterator>

namespace {

constexpr uint32_t NONE = jxbox::NO_COLOR;
// The palette indices the fixed-colour actions set, in action order.
constexpr uint32_t FILL_COLORS[] = {NONE, 21, 15, 20, 22, 16, 2, 12, 1, 13, 3, 24, 4, 0, 5, 6};  // 6 to 21
// One table serves both borders: action 24 gives index 2 of the first range, action 33 index 2 of
// the second, both palette index 15.
constexpr uint32_t BORDER_COLORS[] = {NONE, 21, 15, 20, 22, 16, 10, 11, 6};                     // 22 to 30, 31 to 39
constexpr uint32_t TEXT_COLORS[] = {NONE, 20, 16, 18, 9, 17, 14, 19, 23, 7, 8};                 // 40 to 50, 65 to 75
// The palette indices of expressions 4 to 28.
constexpr uint32_t EXPRESSION_COLORS[] = {21, 15, 20, 22, 16, 10, 2, 12, 1, 18, 9, 17, 13,
                                          14, 11, 3, 19, 24, 23, 4, 7, 0, 5, 6, 8};

// The FIRST values start ranges as long as their tables: 16 fill entries from 6 end at 21, just
// before 22. Lengthening a table makes its range run into the next action numbers, and the earlier
// test in action then takes them.
enum : int32_t {
    ACT_DIMENSIONS = 0, ACT_POSITION = 1, ACT_ENABLE = 2, ACT_DISABLE = 3, ACT_CHECK = 4, ACT_UNCHECK = 5,
    ACT_FILL_FIRST = 6, ACT_B1_FIRST = 22, ACT_B2_FIRST = 31, ACT_TEXT_FIRST = 40, ACT_FILL_OTHER = 51,
    ACT_B1_OTHER = 52, ACT_B2_OTHER = 53, ACT_TEXT_OTHER = 54, ACT_SET_TEXT = 55, ACT_TOOLTIP = 56, ACT_UNDOCK = 57,
    ACT_DOCK_LEFT = 58, ACT_DOCK_BOTTOM = 61, ACT_SHOW_IMAGE = 62, ACT_HIDE_IMAGE = 63, ACT_LINK_FIRST = 65,
    ACT_LINK_OTHER = 76,
};

template <size_t N>
bool inTable(int32_t num, int32_t first, const uint32_t (&)[N]) {
    // N is deduced from the table passed in, so a number that passes here is also a valid index
    // once first is subtracted.
    return num >= first && num < first + static_cast<int32_t>(N);
}

}  // namespace

// Tries the colour tables first, then the switch, then the docking range. Numbers that match none
// of them do nothing.
void CRunJxBox::action(int32_t num, CActExtension* act) {
    if (ho == nullptr || rh == nullptr) return;
    // Without an action object each numeric parameter reads as 0.
    auto expr = [&](int32_t n) { return act != nullptr ? act->getParamExpression(rh, n) : 0; };
    // A lambda, so the colour parameter is evaluated only by the actions that take one, and
    // converted from its event form to the stored form.
    auto eventColor = [&] { return jxbox::storedFromEvent(static_cast<uint32_t>(expr(0))); };
    // Action 8 gives index 8 - 6 = 2, so the fill becomes palette index 15. The last argument of
    // setColor is true only for the two colours that affect the text.
    if (inTable(num, ACT_FILL_FIRST, FILL_COLORS)) return setColor(rData.fillColor, FILL_COLORS[num - ACT_FILL_FIRST], false);
    if (inTable(num, ACT_B1_FIRST, BORDER_COLORS)) return setColor(rData.borderColor1, BORDER_COLORS[num - ACT_B1_FIRST], false);
    if (inTable(num, ACT_B2_FIRST, BORDER_COLORS)) return setColor(rData.borderColor2, BORDER_COLORS[num - ACT_B2_FIRST], false);
    if (inTable(num, ACT_TEXT_FIRST, TEXT_COLORS)) return setColor(rData.textColor, TEXT_COLORS[num - ACT_TEXT_FIRST], true);
    if (inTable(num, ACT_LINK_FIRST, TEXT_COLORS))
        return setColor(rData1.dwUnderlinedColor, TEXT_COLORS[num - ACT_LINK_FIRST], true);
    switch (num) {
        case ACT_DIMENSIONS: {
            const int32_t w = expr(0), h = expr(1);
            // An unchanged size returns before anything is set, which saves a redraw.
            if (w == ho->getWidth() && h == ho->getHeight()) return;
            ho->setWidth(w);
            ho->setHeight(h);
            askRedraw();
            return;
        }
        case ACT_POSITION: {
            const int32_t x = expr(0), y = expr(1);
            // An unchanged position also skips the update of contained boxes, as their container
            // has not moved.
            if (x == ho->getX() && y == ho->getY()) return;
            ho->setX(x);
            ho->setY(y);
            // Its boxes follow a container in the same event.
            if ((rData.dwFlags & FLAG_CONTAINER) != 0)
                if (JxBoxFrameData* list = frameData()) list->UpdateContainedPos();
            askRedraw();
            return;
        }
        // The redraw is asked for even when the flag already had this value, since the result of
        // setFlags is not looked at.
        case ACT_ENABLE: setFlags(FLAG_DISABLED, false); return askRedraw();
        case ACT_DISABLE: setFlags(FLAG_DISABLED, true); return askRedraw();
        case ACT_CHECK: setFlags(FLAG_CHECKED, true); return askRedraw();
        case ACT_UNCHECK: setFlags(FLAG_CHECKED, false); return askRedraw();
        case ACT_FILL_OTHER: return setColor(rData.fillColor, eventColor(), false);
        case ACT_B1_OTHER: return setColor(rData.borderColor1, eventColor(), false);
        case ACT_B2_OTHER: return setColor(rData.borderColor2, eventColor(), false);
        case ACT_TEXT_OTHER: return setColor(rData.textColor, eventColor(), true);
        case ACT_LINK_OTHER: return setColor(rData1.dwUnderlinedColor, eventColor(), true);
        case ACT_SET_TEXT:
            if (act != nullptr) pText = act->getParamExpString(rh, 0);
            // Marks the text as changed, so that the redraw does not rely on the text surface
            // drawn for the old string.
            updated = true;
            return askRedraw();
        case ACT_TOOLTIP:
            if (act != nullptr) act->getParamExpString(rh, 0);
            return;
        // Clears all four edges at once. The box stays where docking last put it, and no redraw is
        // needed.
        case ACT_UNDOCK: dwRtFlags &= ~DOCKED; return;
        case ACT_SHOW_IMAGE: setFlags(FLAG_IMAGE_HIDDEN, false); return askRedraw();
        case ACT_HIDE_IMAGE: setFlags(FLAG_IMAGE_HIDDEN, true); return askRedraw();
        default: break;
    }
    if (num >= ACT_DOCK_LEFT && num <= ACT_DOCK_BOTTOM) {
        // Actions 58 to 61 give bits 1, 2, 4 and 8: left, right, top, bottom. The numbers must
        // keep the order of the DOCK_ constants. Bits add up, so docking left and then top holds
        // the box in the corner.
        const int32_t bit = 1 << (num - ACT_DOCK_LEFT);
        if ((dwRtFlags & bit) != 0) return;
        dwRtFlags |= bit;
        // Reached only when a new edge is added; repeating a docking request returns above.
        ho->reHandle();
    }
}

// Answers numbers 4 to 28 from the palette table and the rest from the switch. An unknown number
// answers 0, while a box without host or run answers null.
CValue* CRunJxBox::expression(int32_t num) {
    if (ho == nullptr || rh == nullptr) return nullptr;
    // Colours are kept in stored form and converted back here, the reverse of what eventColor does
    // in action.
    auto colorValue = [&](uint32_t word) { return rh->getTempValue(static_cast<int32_t>(jxbox::eventFromStored(word))); };
    constexpr int32_t firstColor = 4, colorCount = static_cast<int32_t>(std::size(EXPRESSION_COLORS));
    // The table has 25 entries, so the range ends at 28, just before case 29. Expression 7 gives
    // index 3, palette index 22, with COLOR_MARK added to tell it from an RGB value.
    if (num >= firstColor && num < firstColor + colorCount)
        return rh->getTempValue(static_cast<int32_t>(jxbox::COLOR_MARK | EXPRESSION_COLORS[num - firstColor]));
    switch (num) {
        case 0: return colorValue(rData.fillColor);
        case 1: return colorValue(rData.borderColor1);
        case 2: return colorValue(rData.borderColor2);
        case 3: return colorValue(rData.textColor);
        case 29: return rh->getTempString(pText);
        case 30: return rh->getTempString(u"");
        case 31: return rh->getTempValue(ho->getWidth());
        case 32: return rh->getTempValue(ho->getHeight());
        case 33: return colorValue(rData1.dwUnderlinedColor);
        case 34: return rh->getTempValue(ho->getX());
        case 35: return rh->getTempValue(ho->getY());
        case 36: {
            CValue* v = ho->getExpParam();
            // A missing parameter is resolved as the value 0. The Marking::event argument says
            // that the number is in the form events use, not the stored one.
            const uint32_t rgb = jxbox::resolveColor(v != nullptr ? static_cast<uint32_t>(v->getInt()) : 0, jxbox::Marking::event);
            // Red in the low byte.
            return rh->getTempValue(static_cast<int32_t>(swapRedBlue(rgb)));
        }
        default: return rh->getTempValue(0);
    }
}
