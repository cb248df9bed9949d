// The outline of a regular polygon around a centre, walked side by side at a constant speed.
#pragma once

#include "CRunMvtExtension.h"

class CRunMvtquandrel_regpolygon : public CRunMvtExtension {
public:
    void initialize(CFile& file) override;
    bool move() override;
    void setPosition(int32_t x, int32_t y) override;
    void setXPosition(int32_t x) override;
    void setYPosition(int32_t y) override;
    void stop(bool fromCollision) override { r_Stopped = true; }
    void start() override { r_Stopped = false; }
    void reverse() override;
    void setSpeed(int32_t speed) override;
    double actionEntry(int32_t action) override;
    int32_t getSpeed() override;
    void reset();
    // A side shorter than a thousandth of a pixel, or none (0 or 1 side, radius 0): the object stays.
    bool degenerate() const { return !(r_SideSize >= 0.001); }

    int32_t m_dwCX = 0, m_dwCY = 0, m_dwNumSides = 0, m_dwRadius = 0, m_dwFlags = 0, m_dwRotAng = 0, m_dwVel = 0;
    int32_t r_CX = 0, r_CY = 0, r_Sides = 0;
    double r_Vel = 0, r_Radius = 0, r_CurrentX = 0, r_CurrentY = 0, r_CurrentAngle = 0, r_SideSize = 0,
           r_TurnAngle = 0, r_SideRemainder = 0;
    bool r_Stopped = false;

private:
    void advance(double distance);
};
