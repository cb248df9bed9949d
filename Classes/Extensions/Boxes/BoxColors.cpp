#include "Boxes/BoxColors.h"

namespace jxbox {

namespace {

constexpr uint32_t PALETTE[PALETTE_SIZE] = {
    0xC8C8C8,  // SCROLLBAR
    0x000000,  // DESKTOP
    0x99B4D1,  // ACTIVECAPTION
    0xBFCDDB,  // INACTIVECAPTION
    0xF0F0F0,  // MENU
    0xFFFFFF,  // WINDOW
    0x646464,  // WINDOWFRAME
    0x000000,  // MENUTEXT
    0x000000,  // WINDOWTEXT
    0x000000,  // CAPTIONTEXT
    0xB4B4B4,  // ACTIVEBORDER
    0xF4F7FC,  // INACTIVEBORDER
    0xABABAB,  // APPWORKSPACE
    0x3399FF,  // HIGHLIGHT
    0xFFFFFF,  // HIGHLIGHTTEXT
    0xF0F0F0,  // 3DFACE
    0xA0A0A0,  // 3DSHADOW
    0x808080,  // GRAYTEXT
    0x000000,  // BTNTEXT
    0x434E54,  // INACTIVECAPTIONTEXT
    0xFFFFFF,  // 3DHIGHLIGHT
    0x696969,  // 3DDKSHADOW
    0xE3E3E3,  // 3DLIGHT
    0x000000,  // INFOTEXT
    0xFFFFE1,  // INFOBK
};

}  // namespace

uint32_t sysColor(uint32_t index) { return index < static_cast<uint32_t>(PALETTE_SIZE) ? PALETTE[index] : 0; }

uint32_t resolveColor(uint32_t word, Marking marking) {
    const bool marked = (word & COLOR_MARK) != 0;
    const bool rgb = marking == Marking::stored ? marked : !marked;
    if (rgb) return word & 0xFFFFFFu;
    return sysColor(marking == Marking::stored ? word : (word & 0xFFFFu));
}

uint32_t storedFromEvent(uint32_t value) { return (value & COLOR_MARK) != 0 ? (value & 0xFFFFu) : (value | COLOR_MARK); }

uint32_t eventFromStored(uint32_t word) { return (word & COLOR_MARK) != 0 ? (word & 0xFFFFFFu) : (word | COLOR_MARK); }

}  // namespace jxbox
