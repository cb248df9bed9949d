// Flies an object like a ship in space: the player turns it with left and right and fires its
// reactor with a chosen button, a gravity of any direction pulls it and a deceleration slows it; it
// bounces off obstacles. Numbered actions fire the reactor and turn the ship as the player would.
#pragma once

#include "CRunMvtExtension.h"

class CRunMvtspaceship : public CRunMvtExtension {
public:
    void initialize(CFile& file) override;
    bool move() override;
    void setPosition(int32_t x, int32_t y) override;
    void setXPosition(int32_t x) override;
    void setYPosition(int32_t y) override;
    void stop(bool fromCollision) override { m_bStop = true; }
    void start() override { m_bStop = false; }
    void bounce(bool fromCollision) override;
    void reverse() override;
    void setSpeed(int32_t speed) override;
    void setDir(int32_t dir) override;
    void setDec(int32_t dec) override;
    void setRotSpeed(int32_t speed) override;
    void setGravity(int32_t gravity) override;
    double actionEntry(int32_t action) override;
    int32_t getSpeed() override;
    int32_t getAcceleration() override { return truncToInt(m_power); }
    int32_t getDeceleration() override { return truncToInt(m_deceleration); }
    int32_t getGravity() override { return m_gravity; }

    // The length of a velocity.
    static double getVector(double vx, double vy);

    int32_t m_dwPower = 0, m_dwRotationSpeed = 0, m_dwInitialSpeed = 0, m_dwInitialDir = 0, m_dwDeceleration = 0,
            m_dwGravity = 0, m_dwGravityDir = 0, m_dwPlayer = 0, m_dwButton = 0, m_dwFlags = 0;
    double m_X = 0, m_Y = 0, m_xVector = 0, m_yVector = 0;
    int32_t m_gravity = 0, m_gravityAngle = 0;
    double m_xGravity = 0, m_yGravity = 0;
    double m_deceleration = 0, m_power = 0;
    int32_t m_rotationSpeed = 0, m_button = 0, m_rotCounter = 0;
    bool m_bStop = false, m_autoReactor = false, m_autoRotateRight = false, m_autoRotateLeft = false;

private:
    // The gravity vector of `m_gravity` at the direction (any integer, taken modulo 32).
    void gravityAt(int32_t dir);
    // The velocity of the length at the direction.
    void velocityAt(double length, int32_t dir);
};
