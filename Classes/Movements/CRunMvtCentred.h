// What the circular and ellipse movements share: a centre that follows the object when it is placed
// from outside, an angular speed kept in the object's speed, and the stop, start and reverse switches.
#pragma once

#include "CRunMvtExtension.h"

class CRunMvtCentred : public CRunMvtExtension {
public:
    void setPosition(int32_t x, int32_t y) override;
    void setXPosition(int32_t x) override;
    void setYPosition(int32_t y) override;
    void stop(bool fromCollision) override { r_Stopped = true; }
    void start() override { r_Stopped = false; }
    void reverse() override { r_AngVel = -r_AngVel; }
    // speed / 50 degrees a tick, and the object's speed.
    void setSpeed(int32_t speed) override;
    int32_t getSpeed() override;

    int32_t r_CX = 0, r_CY = 0;
    double r_AngVel = 0;
    bool r_Stopped = false;

protected:
    // Not moving: the rest animation and the collision pass.
    bool rest();
};
