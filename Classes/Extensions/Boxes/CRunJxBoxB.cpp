/*
 * Moves a following box to its container's place on each pass and answers the conditions and
 * actions of the plain kind. Both the move and the conditions work from the shared record and
 * flags, with no mouse state kept between passes.
 */
#include "Boxes/CRunJxBoxB.h"

namespace {

// Check, uncheck and reset click state.
constexpr int32_t ACT_B_CHECK = 4, ACT_B_UNCHECK = 5, ACT_RESET_CLICK = 64;

}  // namespace

void CRunJxBoxB::askRedraw() {
    if (ho != nullptr) ho->redisplay();
}

int32_t CRunJxBoxB::handleRunObject() {
    JxBoxFrameData* list = frameData();
    if (ho == nullptr || list == nullptr || (rData.dwFlags & FLAG_FOLLOWS) == 0) return 0;
    int32_t x = ho->getX(), y = ho->getY();
    // Returning 0 for an unchanged place avoids a display request on every pass.
    if (!list->followPlace(this, x, y) || (x == ho->getX() && y == ho->getY())) return 0;
    ho->setX(x);
    ho->setY(y);
    return REFLAG_DISPLAY;
}

bool CRunJxBoxB::condition(int32_t num, CCndExtension*) {
    switch (num) {
        case CND_ISENABLED: return isEnabled();
        case CND_MOUSEOVER: return pointerOver();
        case CND_ISIMAGESHOWN: return (rData.dwFlags & FLAG_IMAGE_HIDDEN) == 0;
        default: return false;
    }
}

void CRunJxBoxB::action(int32_t num, CActExtension* act) {
    if (num == ACT_B_CHECK || num == ACT_B_UNCHECK || num == ACT_RESET_CLICK) return;
    CRunJxBox::action(num, act);
}
