/*
 * Lets events start and stop the application's touch joystick and accelerometer, and place the
 * stick and the two fire buttons. The coordinates live in this object: a change is passed on at
 * once while its joystick runs, and otherwise waits for startTouchJoystick to apply it. bJoystick
 * and bAccelerometer record what this object started, which is what destroyRunObject stops.
 */
#include "Widgets/CRunJoystickControl.h"

#include "CActExtension.h"
#include "CExtension.h"
#include "CJoystick.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CValue.h"
#include "DumpSink.h"

namespace {

// The order matters: startTouchJoystick uses the same index for the joystick's imagesX and
// imagesY, and action() works the index out from the action number.
constexpr int32_t CONTROLS[3] = {CJoystick::JFLAG_JOYSTICK, CJoystick::JFLAG_FIRE1, CJoystick::JFLAG_FIRE2};

}  // namespace

// UNSET marks a coordinate that no event has given, so that a start can tell it from a chosen
// position.
bool CRunJoystickControl::createRunObject(CFile*, CCreateObjectInfo*, int32_t) {
    xJoystick = yJoystick = xFire1 = yFire1 = xFire2 = yFire2 = UNSET;
    bAccelerometer = bJoystick = false;
    return true;
}

void CRunJoystickControl::destroyRunObject(bool) {
    CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
    if (app == nullptr) return;
    // Only what this object started goes.
    if (bJoystick) app->createJoystick(false, 0);
    if (bAccelerometer) app->createJoystickAcc(false);
    bJoystick = bAccelerometer = false;
}

// The application when a start is allowed, otherwise null: it must be the root one, not a
// sub-application, and the current frame must leave the joystick to events.
CRunApp* CRunJoystickControl::startableApp() const {
    CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
    if (app == nullptr || app->parentApp != nullptr || rh == nullptr || rh->rhFrame == nullptr) return nullptr;
    return rh->rhFrame->joystick == JOYSTICK_BY_EVENTS ? app : nullptr;
}

// Null unless this object started the joystick, even if the application has one.
CJoystick* CRunJoystickControl::startedJoystick() const {
    if (!bJoystick || ho == nullptr) return nullptr;
    CRunApp* app = ho->getApplication();
    return app != nullptr ? app->touchJoystick.get() : nullptr;
}

// Gives a reference, so callers can both read and fill the coordinate. Any control other than the
// two fire buttons means the stick.
int32_t& CRunJoystickControl::field(int32_t control, bool isX) {
    if (control == CJoystick::JFLAG_FIRE1) return isX ? xFire1 : yFire1;
    if (control == CJoystick::JFLAG_FIRE2) return isX ? xFire2 : yFire2;
    return isX ? xJoystick : yJoystick;
}

void CRunJoystickControl::setCoordinate(int32_t control, bool isX, int32_t value) {
    // Stored before the joystick is looked for, so the value is kept for a later start when none
    // is running.
    field(control, isX) = value;
    CJoystick* joystick = startedJoystick();
    if (joystick == nullptr) return;
    if (isX)
        joystick->setXPosition(control, value);
    else
        joystick->setYPosition(control, value);
}

// The reset comes before the loop, so the defaults are read and the chosen positions applied after
// it. A default is written into the object's field, which is then no longer UNSET: the next start
// applies it like a chosen position.
void CRunJoystickControl::startTouchJoystick(CRunApp* app, int32_t flags) {
    app->createJoystick(true, flags);
    CJoystick* joystick = app->touchJoystick.get();
    if (joystick == nullptr) return;
    joystick->reset(flags);
    // Unset coordinates take the defaults; the others are applied, stick x first.
    for (size_t k = 0; k < 3; k++) {
        const int32_t control = CONTROLS[k];
        int32_t& x = field(control, true);
        int32_t& y = field(control, false);
        if (x == UNSET)
            x = joystick->imagesX[k];
        else
            joystick->setXPosition(control, x);
        if (y == UNSET)
            y = joystick->imagesY[k];
        else
            joystick->setYPosition(control, y);
    }
    // Reached only when the application really has a joystick; otherwise later changes of position
    // stay in the fields.
    bJoystick = true;
}

void CRunJoystickControl::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    switch (num) {
        case ACT_STARTACC: {
            CRunApp* app = startableApp();
            // A second start while the accelerometer runs does nothing, so one stop is enough.
            if (app == nullptr || bAccelerometer) return;
            app->createJoystickAcc(true);
            bAccelerometer = true;
            return;
        }
        case ACT_STOPACC: {
            CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
            // Stopping asks for this object's own start, not for the conditions startableApp()
            // checks.
            if (!bAccelerometer || app == nullptr) return;
            app->createJoystickAcc(false);
            bAccelerometer = false;
            return;
        }
        case ACT_STARTSTOP: {
            CRunApp* app = startableApp();
            if (app == nullptr) return;
            const bool stick = act->getParamExpression(rh, 0) != 0;
            const bool fire1 = act->getParamExpression(rh, 1) != 0;
            const bool fire2 = act->getParamExpression(rh, 2) != 0;
            const bool mirrored = act->getParamExpression(rh, 3) != 0;
            if (!stick && !fire1 && !fire2) {
                // The mirrored layout alone starts nothing.
                app->createJoystick(false, 0);
                bJoystick = false;
                return;
            }
            int32_t flags = stick ? CJoystick::JFLAG_JOYSTICK : 0;
            if (fire1) flags |= CJoystick::JFLAG_FIRE1;
            if (fire2) flags |= CJoystick::JFLAG_FIRE2;
            if (mirrored) flags |= CJoystick::JFLAG_LEFTHAND;
            startTouchJoystick(app, flags);
            return;
        }
        case ACT_STICKPOS:
        case ACT_FIRE1POS:
        case ACT_FIRE2POS: {
            bool placed = true;
            const uint32_t packed = act->getParamPosition(rh, 0, &placed);
            if (!placed) return;
            const int32_t control = CONTROLS[num - ACT_STICKPOS];
            // The low half of the word is x and the high half y, each cast to a signed 16-bit
            // value so that negative positions survive: 0xFFF60014 gives x 20 and y -10.
            setCoordinate(control, true, static_cast<int16_t>(packed & 0xFFFF));
            setCoordinate(control, false, static_cast<int16_t>(packed >> 16));
            return;
        }
        case ACT_STICKX:
        case ACT_STICKY:
        case ACT_FIRE1X:
        case ACT_FIRE1Y:
        case ACT_FIRE2X:
        case ACT_FIRE2Y: {
            // Needs the six action numbers to run on in the order of these cases, x before y for
            // each control. ACT_FIRE1Y gives k = 3, so CONTROLS[1] and, as 3 is odd, its y.
            const int32_t k = num - ACT_STICKX;
            setCoordinate(CONTROLS[k / 2], k % 2 == 0, act->getParamExpression(rh, 0));
            return;
        }
        case ACT_MASK:
            // Just the low eight bits are kept: 0x1FF becomes 0xFF.
            rh->rhJoystickMask = static_cast<uint8_t>(static_cast<uint32_t>(act->getParamExpression(rh, 0)) & 0xFF);
            return;
        default: return;
    }
}

// The number is an index into the coordinates, x before y, and others give null. A coordinate
// neither set nor filled by a start is returned as UNSET.
CValue* CRunJoystickControl::expression(int32_t num) {
    if (rh == nullptr || num < 0 || num > 5) return nullptr;
    const int32_t values[6] = {xJoystick, yJoystick, xFire1, yFire1, xFire2, yFire2};
    return rh->getTempValue(values[num]);
}

void CRunJoystickControl::dumpFields(DumpSink& sink) {
    sink.boolean("joystick", bJoystick);
    sink.boolean("accelerometer", bAccelerometer);
    // Names and values are paired by index, so both arrays must keep the same order.
    const char* names[6] = {"stickX", "stickY", "fire1X", "fire1Y", "fire2X", "fire2Y"};
    const int32_t values[6] = {xJoystick, yJoystick, xFire1, yFire1, xFire2, yFire2};
    for (int k = 0; k < 6; k++) sink.integer(names[k], values[k]);
}
