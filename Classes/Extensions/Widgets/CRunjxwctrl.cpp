/*
 * Answers questions about the window and screen from the application, which is looked up through
 * the object's holder on each call. The object keeps no state of its own: its one action stores
 * the border colour in the application, and expression 10 reads it back from there.
 */
#include "Widgets/CRunjxwctrl.h"

#include <cmath>

#include "CActExtension.h"
#include "CExtension.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"

// Of the six condition numbers, 0 and 5 answer false.
bool CRunjxwctrl::condition(int32_t num, CCndExtension*) {
    // The window is always there, shown, active and in front; it is never minimised.
    return num >= 1 && num <= 4;
}

void CRunjxwctrl::action(int32_t num, CActExtension* act) {
    if (num != ACT_SETBORDERCOLOUR || act == nullptr || rh == nullptr) return;
    const int32_t colour = act->getParamColour(rh, 0);
    if (CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr) app->gaBorderColour = colour;
}

CValue* CRunjxwctrl::expression(int32_t num) {
    CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
    if (rh == nullptr || app == nullptr) return nullptr;
    switch (num) {
        case 2:
        case 7:
        case 13: return rh->getTempValue(app->gaCxWin);
        case 3:
        case 8:
        case 14: return rh->getTempValue(app->gaCyWin);
        case 4:
        case 5: {
            // The screen is the root application's, for a sub-application's object too.
            CRunApp* root = app;
            while (root->parentApp != nullptr) root = root->parentApp;
            // Starting from zero makes a size that is left unset answer 0.
            double width = 0, height = 0;
            root->screenSize(width, height);
            // The fraction is dropped, not rounded: 1079.9 answers 1079.
            return rh->getTempValue(doubleToIntSaturated(std::trunc(num == 4 ? width : height)));
        }
        case 6: return rh->getTempValue(32);
        case 9: return rh->getTempString(u"");
        case 10: return rh->getTempValue(app->gaBorderColour);
        default: return nullptr;
    }
}
