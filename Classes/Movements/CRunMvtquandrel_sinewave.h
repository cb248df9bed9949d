// From where the object was created to an end point along a straight line, swinging to either side
// of it along a sine wave; at the end it stops, starts again, bounces back or runs the wave back.
#pragma once

#include "CRunMvtExtension.h"

class CRunMvtquandrel_sinewave : public CRunMvtExtension {
public:
    void initialize(CFile& file) override;
    bool move() override;
    void setPosition(int32_t x, int32_t y) override;
    void setXPosition(int32_t x) override;
    void setYPosition(int32_t y) override;
    void stop(bool fromCollision) override { r_Stopped = true; }
    void start() override { r_Stopped = false; }
    void bounce(bool fromCollision) override;
    void reverse() override;
    void setSpeed(int32_t speed) override;
    double actionEntry(int32_t action) override;
    int32_t getSpeed() override;
    void reset();

    int32_t m_dwFlags = 0, m_dwSpeed = 0, m_dwFinalX = 0, m_dwFinalY = 0, m_dwAmp = 0, m_dwAngVel = 0,
            m_dwStartAngle = 0, m_dwOnEnd = 0;
    int32_t r_StartX = 0, r_StartY = 0, r_FinalX = 0, r_FinalY = 0, r_Speed = 0, r_OnEnd = 0;
    double r_CurrentX = 0, r_CurrentY = 0, r_Angle = 0, r_Cx = 0, r_Cy = 0, r_Dx = 0, r_Dy = 0, r_Steps = 0,
           r_Amp = 0, r_AngVel = 0, r_CurrentAngle = 0;
    bool r_Stopped = false;

private:
    // The line's direction and steps from the start point to the end point.
    void aim();
    // Ticks from (x, y) to the end point at the current steps.
    double stepsFrom(double x, double y) const;
    void placeOnWave();
    void turnBack();
};
