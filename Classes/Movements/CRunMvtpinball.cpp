/*
 * Moves a ball by a velocity vector and an exact position, both kept as doubles, of which the
 * object shows truncated values. Each move() applies gravity, then deceleration, then the step,
 * and passes speed, direction and position on to the object before the collision pass. bounce()
 * backs the ball out of the obstacle and turns the vector, keeping its length. The setters change
 * the vector or the exact position along with the object, because move() works from those and
 * overwrites what the object shows.
 */
#include "CRunMvtpinball.h"

#include <algorithm>
#include <cmath>

#include "CFile.h"
#include "CObject.h"

using namespace mvtext;

namespace {
// Gravity set by a numbered action: any fraction, but held to the range of the data's values so that
// the velocity and the position stay finite.
double boundedGravity(double g) {
    // clamp would let NaN through, since its comparisons with NaN are false.
    if (std::isnan(g)) return 0.0;
    return std::clamp(g, -2147483648.0, 2147483647.0);
}
}  // namespace

double CRunMvtpinball::getVector(double vx, double vy) { return std::sqrt(vx * vx + vy * vy); }

double CRunMvtpinball::getAngle(double vx, double vy) {
    const double length = getVector(vx, vy);
    if (!(length > 0)) return 0.0;
    const double a = std::acos(std::clamp(vx / length, -1.0, 1.0));
    // y grows downward, so a positive vy points into the lower half turn: (0, 10) gives pi/2 from
    // acos, then 3 pi/2.
    return vy > 0 ? TWO_PI - a : a;
}

void CRunMvtpinball::setVelocity(double length, double radians) {
    m_xVector = length * std::cos(radians);
    m_yVector = -length * std::sin(radians);
}

void CRunMvtpinball::setDirOf(double radians) {
    // An angle of 2 pi, or above it, still gives one of the 32 directions.
    if (ho != nullptr && ho->roc) ho->roc->rcDir = truncToInt(radians * 32 / TWO_PI) & 31;
}

void CRunMvtpinball::initialize(CFile& file) {
    readFields(file, {&m_dwInitialSpeed, &m_dwDeceleration, &m_dwGravity, &m_dwInitialDir, &m_dwFlags});
    if (ho == nullptr || !ho->roc) return;
    m_X = ho->hoX, m_Y = ho->hoY;
    ho->roc->rcSpeed = m_dwInitialSpeed;
    // The stored direction is a mask of allowed directions, not a direction number.
    ho->roc->rcDir = dirAtStart(m_dwInitialDir) & 31;
    m_gravity = m_dwGravity;
    m_deceleration = m_dwDeceleration;
    // One direction step is pi/16, so direction 8 is pi/2, straight up.
    setVelocity(ho->roc->rcSpeed, ho->roc->rcDir * PI / 16);
    m_flags = (m_dwFlags & 1) != 0 ? 0u : STOPPED;
}

bool CRunMvtpinball::move() {
    if (ho == nullptr || !ho->roc) return false;
    if ((m_flags & STOPPED) != 0) {
        animations(0);
        collisions();
        return false;
    }
    const double k = timeCoef();
    m_yVector += m_gravity / 10;
    const double a = getAngle(m_xVector, m_yVector);
    // The angle is taken before the length is cut, and the length stops at 0 so that deceleration
    // cannot drive the ball backwards. With k 1 and a deceleration of 100, a length of 50 becomes
    // 48, a step of 4.8 pixels.
    const double l = std::max(getVector(m_xVector, m_yVector) - m_deceleration * k / 50, 0.0);
    setVelocity(l, a);
    m_X += m_xVector * k / 10;
    m_Y += m_yVector * k / 10;
    // Only the displayed speed is capped at 100; the vector keeps its full length.
    ho->roc->rcSpeed = std::min(truncToInt(l), 100);
    setDirOf(a);
    animations(1);
    ho->hoX = truncToInt(m_X);
    ho->hoY = truncToInt(m_Y);
    collisions();
    return true;
}

void CRunMvtpinball::bounce(bool fromCollision) {
    if (!fromCollision || ho == nullptr || !ho->roc) {
        m_xVector = -m_xVector;
        m_yVector = -m_yVector;
        return;
    }
    // Searches from the present place toward the previous one. The exact position must take the
    // result too, or the next move() would start from the blocked place again.
    const CApproach back = approachObject(ho->hoX, ho->hoY, ho->roc->rcOldX, ho->roc->rcOldY, 0, 1);
    ho->hoX = back.point.x, ho->hoY = back.point.y;
    m_X = back.point.x, m_Y = back.point.y;
    const double a = getAngle(m_xVector, m_yVector);
    const double l = getVector(m_xVector, m_yVector);
    // The offsets 0, pi/32, 2 pi/32, ... below 2 pi: 64 directions around the ball.
    for (int i = 0; i < 64; i++) {
        const double o = i * PI / 32;
        const int32_t x = truncToInt(m_X + 16 * std::cos(a + o));
        const int32_t y = truncToInt(m_Y - 16 * std::sin(a + o));
        if (!testPosition(x, y, 0, 1, false)) continue;
        // The first free direction is taken as the line of the surface, and turning by twice its
        // offset mirrors the motion on it: heading right with the first free probe at pi/4, the
        // ball leaves at pi/2, straight up.
        double turned = a + 2 * o;
        if (turned > TWO_PI) turned -= TWO_PI;
        setDirOf(turned);
        setVelocity(l, turned);
        return;
    }
    // No probe was free, so the ball goes back the way it came.
    m_xVector = -m_xVector;
    m_yVector = -m_yVector;
}

void CRunMvtpinball::reverse() {
    m_xVector = -m_xVector;
    m_yVector = -m_yVector;
}

void CRunMvtpinball::setSpeed(int32_t speed) {
    if (ho != nullptr && ho->roc) ho->roc->rcSpeed = speed;
    // A ball at rest has angle 0, so a new speed sends it to the right.
    setVelocity(speed, getAngle(m_xVector, m_yVector));
}

void CRunMvtpinball::setDir(int32_t dir) {
    const int32_t d = dir & 31;
    if (ho != nullptr && ho->roc) ho->roc->rcDir = d;
    setVelocity(getVector(m_xVector, m_yVector), d * PI / 16);
}

void CRunMvtpinball::setXPosition(int32_t x) {
    // Both values are set, since the next move() computes hoX from m_X.
    if (ho != nullptr) ho->hoX = x;
    m_X = x;
}

void CRunMvtpinball::setYPosition(int32_t y) {
    if (ho != nullptr) ho->hoY = y;
    m_Y = y;
}

void CRunMvtpinball::setPosition(int32_t x, int32_t y) {
    setXPosition(x);
    setYPosition(y);
}

double CRunMvtpinball::actionEntry(int32_t) {
    // Every action number sets the gravity.
    m_gravity = boundedGravity(getParamDouble());
    return 0.0;
}

int32_t CRunMvtpinball::getSpeed() { return ho != nullptr && ho->roc ? ho->roc->rcSpeed : 0; }
int32_t CRunMvtpinball::getDeceleration() { return truncToInt(m_deceleration); }
int32_t CRunMvtpinball::getGravity() { return truncToInt(m_gravity); }
