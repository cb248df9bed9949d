// The joystick control object ("JoystickControl"): lets the events start and stop the root
// application's on-screen joystick and accelerometer joystick, place the stick and the two fire
// buttons, and mask the player input byte. Starting works only in the root application, in a frame
// whose joystick type leaves the joysticks to the events (type 3); the positions and the mask are
// stored everywhere. The coordinates outlive stops and starts: an unset one takes the joystick's
// default at the first start, a set one is applied at every start. The object removes at its end
// the joysticks it started.
#pragma once

#include <cstdint>

#include "CRunExtension.h"

class CJoystick;
class CRunApp;

class CRunJoystickControl : public CRunExtension {
public:
    // A coordinate not yet set nor filled by a start.
    static constexpr int32_t UNSET = INT32_MIN;
    // The joystick type of a frame whose joysticks the events start.
    static constexpr int16_t JOYSTICK_BY_EVENTS = 3;
    enum : int32_t {
        ACT_STARTACC = 0,
        ACT_STOPACC,
        ACT_STARTSTOP,
        ACT_STICKPOS,
        ACT_FIRE1POS,
        ACT_FIRE2POS,
        ACT_STICKX,
        ACT_STICKY,
        ACT_FIRE1X,
        ACT_FIRE1Y,
        ACT_FIRE2X,
        ACT_FIRE2Y,
        ACT_MASK,
    };

    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    void destroyRunObject(bool fast) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    bool bAccelerometer = false;  // this object started the accelerometer joystick
    bool bJoystick = false;       // this object started the on-screen joystick
    int32_t xJoystick = UNSET, yJoystick = UNSET;
    int32_t xFire1 = UNSET, yFire1 = UNSET;
    int32_t xFire2 = UNSET, yFire2 = UNSET;

private:
    // The object's application when it is the root one and its frame leaves the joysticks to the
    // events; null otherwise.
    CRunApp* startableApp() const;
    // The on-screen joystick the object started, while it still exists (another object may have
    // removed it).
    CJoystick* startedJoystick() const;
    // Stores a coordinate of the control (1 stick, 2 fire 1, 4 fire 2) and applies it to the
    // joystick the object started.
    void setCoordinate(int32_t control, bool isX, int32_t value);
    void startTouchJoystick(CRunApp* app, int32_t flags);
    int32_t& field(int32_t control, bool isX);
};
