/*
 * Integrates an acceleration into a velocity and the velocity into a fractional position, which is
 * rounded onto the object each tick. Velocity and acceleration are held as screen components with
 * y downwards, while angles are counter-clockwise, so setVelocity(), setAcceleration() and
 * directionOf() each flip the sign of y. `angle` caches the direction of travel, and setSpeed()
 * and the bounce action start from it, so code that changes the velocity must keep it current.
 * Most changes to the velocity go through limits() for that reason.
 */
#include "CRunMvtquandrel_vector.h"

#include <cmath>

#include "CFile.h"
#include "CObject.h"

using namespace mvtext;

namespace {
// atan2(-y, x), 0 to 2 pi.
double directionOf(double x, double y) {
    // atan2 gives -pi to pi, so negative results gain a full turn. A vector pointing down the
    // screen, (0, 5), gives -pi/2 and so 3 pi/2, or 270 degrees.
    double a = std::atan2(-y, x);
    return a < 0 ? a + TWO_PI : a;
}
}  // namespace

void CRunMvtquandrel_vector::initialize(CFile& file) {
    readFields(file, {&m_dwFlags, &m_dwVel, &m_dwVelAngle, &m_dwAcc, &m_dwAccAngle});
    // Bit 0 starts the object moving and bit 1 makes its displayed direction follow the travel.
    r_Stopped = (m_dwFlags & 1) == 0;
    handleDirection = (m_dwFlags & 2) != 0;
    if (ho != nullptr) posX = ho->hoX, posY = ho->hoY;
    setVelocity(m_dwVel, degToRad(m_dwVelAngle));
    // Acceleration is given in hundredths of a velocity unit per tick, so 250 adds 2.5 to the
    // velocity each tick; gravity() multiplies by 100 to return it in the same unit.
    setAcceleration(m_dwAcc / 100.0, degToRad(m_dwAccAngle));
    angle = 0;
    // -1 stands for no limit; checkSpeed() compares with exactly that value.
    minSpeed = maxSpeed = -1;
}

void CRunMvtquandrel_vector::setVelocity(double length, double radians) {
    velX = length * std::cos(radians);
    velY = -length * std::sin(radians);
}

void CRunMvtquandrel_vector::setAcceleration(double length, double radians) {
    accX = length * std::cos(radians);
    accY = -length * std::sin(radians);
}

double CRunMvtquandrel_vector::speed() const { return std::sqrt(velX * velX + velY * velY); }
double CRunMvtquandrel_vector::gravity() const { return accLength() * 100.0; }
double CRunMvtquandrel_vector::accLength() const { return std::sqrt(accX * accX + accY * accY); }
double CRunMvtquandrel_vector::velocityAngle() const { return directionOf(velX, velY); }

// Compares squares, which spares a root on each tick. The direction is taken before the velocity
// is rebuilt, so only the length changes. A speed equal to the limit is left alone and returns
// false.
bool CRunMvtquandrel_vector::checkSpeed() {
    const double squared = velX * velX + velY * velY;
    if (maxSpeed == -1) {
        if (minSpeed == -1 || !(squared < minSpeed * minSpeed)) return false;
        angle = velocityAngle();
        setVelocity(minSpeed, angle);
        return true;
    }
    if (!(squared > maxSpeed * maxSpeed)) return false;
    angle = velocityAngle();
    setVelocity(maxSpeed, angle);
    return true;
}

void CRunMvtquandrel_vector::limits() {
    if (checkSpeed()) angle = velocityAngle();
}

bool CRunMvtquandrel_vector::move() {
    if (ho == nullptr) return false;
    if (r_Stopped) {
        animations(0);
        collisions();
        return false;
    }
    const double k = timeCoef();
    velX += accX * k;
    velY += accY * k;
    // Velocity is in hundredths of a pixel, so 250 moves 2.5 pixels. The position moves before
    // checkSpeed(), so a limited velocity counts from the next tick.
    posX += velX * k * 0.01;
    posY += velY * k * 0.01;
    checkSpeed();
    angle = velocityAngle();
    if (handleDirection && ho->roc) {
        // Adding half of a 32nd of a turn rounds to the nearest direction: 0.1 radians gives 1.01
        // and so 1. Just under a full turn the result is 32, which the mask brings back to 0.
        const double d = std::trunc((angle + PI / 32) * 32 / TWO_PI);
        ho->roc->rcDir = truncToInt(d) & 31;
    }
    animations(1);
    // Adding a half before truncating rounds positive positions to the nearest pixel: 10.6 becomes
    // 11. The fraction stays in posX, so slow movement still adds up.
    ho->hoX = truncToInt(posX + 0.5);
    ho->hoY = truncToInt(posY + 0.5);
    collisions();
    return true;
}

void CRunMvtquandrel_vector::reverse() {
    velX = -velX;
    velY = -velY;
    angle = velocityAngle();
}

void CRunMvtquandrel_vector::setSpeed(int32_t speed) {
    setVelocity(speed, angle);
    limits();
}

void CRunMvtquandrel_vector::setMaxSpeed(int32_t speed) {
    maxSpeed = speed;
    limits();
}

// Changes the strength and keeps the direction, which is worked out from the present components.
void CRunMvtquandrel_vector::setGravity(int32_t gravity) {
    setAcceleration(gravity * 0.01, directionOf(accX, accY));
}

int32_t CRunMvtquandrel_vector::getSpeed() { return truncToInt(speed()); }
int32_t CRunMvtquandrel_vector::getGravity() { return truncToInt(gravity()); }

void CRunMvtquandrel_vector::setXPosition(int32_t x) {
    if (ho != nullptr) placeAt(posX, ho->hoX, x);
}

void CRunMvtquandrel_vector::setYPosition(int32_t y) {
    if (ho != nullptr) placeAt(posY, ho->hoY, y);
}

void CRunMvtquandrel_vector::setPosition(int32_t x, int32_t y) {
    setXPosition(x);
    setYPosition(y);
}

double CRunMvtquandrel_vector::actionEntry(int32_t action) {
    const int32_t p = param(*this);
    switch (action) {
        case 3845: posX = p; break;
        case 3846: posY = p; break;
        case 3848: posX += p / 100.0; break;
        // Here and in 3858 a positive parameter means up the screen, hence the subtraction; 3846
        // and 3856 take screen values directly.
        case 3849: posY -= p / 100.0; break;
        case 3850:
            angle = degToRad(p);
            setVelocity(speed(), angle);
            break;
        case 3854: setSpeed(p); break;
        case 3855:
            velX = p;
            limits();
            break;
        case 3856:
            velY = p;
            limits();
            break;
        case 3857:
            velX += p / 100.0;
            limits();
            break;
        case 3858:
            velY -= p / 100.0;
            limits();
            break;
        case 3859:
            minSpeed = p;
            limits();
            break;
        case 3860: setMaxSpeed(p); break;
        case 3861: setAcceleration(p / 100.0, directionOf(accX, accY)); break;
        case 3862: setAcceleration(accLength(), degToRad(p)); break;
        case 3864: {
            // Mirrors the travel about a line at p degrees, after stepping back by one tick's
            // travel. Travel at 30 degrees against a line at 90 becomes 2 * 90 - 30 = 150, with
            // the speed kept.
            const double s = speed();
            posX -= velX / 100.0;
            posY -= velY / 100.0;
            angle = 2.0 * degToRad(p) - angle;
            setVelocity(s, angle);
            break;
        }
        case 3865: return posX;
        case 3866: return posY;
        case 3867: {
            // The mirroring above can leave a negative angle, such as -30 for a line at 0, which
            // is reported as 330.
            const double degrees = angle * DEG_PER_RAD;
            return degrees < 0 ? degrees + 360.0 : degrees;
        }
        case 3868: return speed();
        case 3869: return velX;
        case 3870: return velY;
        case 3871: return minSpeed;
        case 3872: return maxSpeed;
        case 3873: return gravity();
        case 3874: return directionOf(accX, accY) * DEG_PER_RAD;
        default: break;  // 3847, 3851 to 3853 and 3863 read their parameter only
    }
    return 0.0;
}
