// A ball on a tilted table: a velocity vector pulled down by gravity and slowed by a deceleration,
// bouncing off obstacles by looking for a free direction around it. The velocity is in tenths of a
// pixel per tick; the object's speed and direction follow it.
#pragma once

#include "CRunMvtExtension.h"

class CRunMvtpinball : public CRunMvtExtension {
public:
    void initialize(CFile& file) override;
    bool move() override;
    void setPosition(int32_t x, int32_t y) override;
    void setXPosition(int32_t x) override;
    void setYPosition(int32_t y) override;
    void stop(bool fromCollision) override { m_flags |= STOPPED; }
    void start() override { m_flags &= ~STOPPED; }
    void bounce(bool fromCollision) override;
    void reverse() override;
    void setSpeed(int32_t speed) override;
    void setDir(int32_t dir) override;
    void setGravity(int32_t gravity) override { m_gravity = gravity; }
    double actionEntry(int32_t action) override;
    int32_t getSpeed() override;
    int32_t getDeceleration() override;
    int32_t getGravity() override;

    // The direction of (vx, vy), counter-clockwise from the x axis, 0 to 2 pi; 0 for a zero vector.
    static double getAngle(double vx, double vy);
    static double getVector(double vx, double vy);

    static constexpr uint32_t STOPPED = 1;
    int32_t m_dwInitialSpeed = 0, m_dwDeceleration = 0, m_dwGravity = 0, m_dwInitialDir = 0, m_dwFlags = 0;
    double m_X = 0, m_Y = 0, m_xVector = 0, m_yVector = 0, m_gravity = 0, m_deceleration = 0;
    uint32_t m_flags = STOPPED;

private:
    void setVelocity(double length, double radians);
    // The object's direction of an angle, one of the 32.
    void setDirOf(double radians);
};
