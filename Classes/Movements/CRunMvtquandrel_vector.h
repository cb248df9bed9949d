// A velocity vector to which an acceleration vector (a gravity of any direction) is added every
// tick, between optional lower and upper speed limits: projectiles, falling and drifting objects.
// Speeds are in hundredths of a pixel per tick; angles in whole degrees, counter-clockwise from the
// positive x axis, y growing downwards.
#pragma once

#include "CRunMvtExtension.h"

class CRunMvtquandrel_vector : public CRunMvtExtension {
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
    void setMaxSpeed(int32_t speed) override;
    void setGravity(int32_t gravity) override;
    double actionEntry(int32_t action) override;
    int32_t getSpeed() override;
    int32_t getGravity() override;

    // Applies the speed limits; true when it changed the velocity.
    bool checkSpeed();
    double speed() const;
    double gravity() const;
    double accLength() const;
    // The direction of travel from the velocity, 0 to 2 pi.
    double velocityAngle() const;

    int32_t m_dwFlags = 0, m_dwVel = 0, m_dwVelAngle = 0, m_dwAcc = 0, m_dwAccAngle = 0;
    bool r_Stopped = true, handleDirection = false;
    double posX = 0, posY = 0, velX = 0, velY = 0, accX = 0, accY = 0, angle = 0;
    double minSpeed = -1, maxSpeed = -1;

private:
    void setVelocity(double length, double radians);
    void setAcceleration(double length, double radians);
    // The speed limits, and the direction of travel again when they changed the velocity.
    void limits();
};
