// An on/off switch over the game: a capsule track, green while on and light grey while off, with a
// white knob that lies at its left end when off and at its right end when on. It keeps a size of
// its own (52 x 32) at the top-left of the frame it is placed at. A touch that ends inside a shown
// switch toggles it and then reports the tap. A change may slide the knob: it then moves across the
// track in the given number of steps, one per call of step(); the state itself changes at once.
#pragma once

#include <cstdint>
#include <functional>

#include "CControlLayer.h"

class CSwitchControl : public CControlView {
public:
    static constexpr int32_t WIDTH = 52, HEIGHT = 32;
    static constexpr int32_t KNOB = 28;  // the knob's diameter, 2 pixels inside the track
    static constexpr uint32_t ON_COLOUR = 0x34C759, OFF_COLOUR = 0xE9E9EB, KNOB_COLOUR = 0xFFFFFF;

    bool hidden = false;
    // Called once per tap, after the switch has toggled.
    std::function<void()> clicked;

    bool isOn() const { return on; }
    // Turns the switch on or off; animated, the knob slides there in stepsPerSlide steps.
    void setOn(bool value, bool animated);
    // How many steps a slide takes (at least 1).
    void setStepsPerSlide(int32_t steps) { stepsPerSlide = steps > 0 ? steps : 1; }
    // One step of a running slide.
    void step();
    // Where the knob is: 0 at the left end, 1 at the right end.
    double knob() const { return position; }
    bool sliding() const { return position != (on ? 1.0 : 0.0); }
    // Gives the frame the switch's own size, keeping its top-left.
    void keepOwnSize() {
        frame[2] = WIDTH;
        frame[3] = HEIGHT;
    }

    bool controlShown() const override { return !hidden; }
    void drawControl(CRenderer& renderer) override;
    void controlTouchBegan(const CTouch& touch) override;
    void controlTouchEnded(const CTouch& touch) override;
    void controlTouchCancelled(const CTouch& touch) override;

private:
    bool on = false;
    bool tracking = false;
    double position = 0;
    int32_t stepsPerSlide = 12;
};
