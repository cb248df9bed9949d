/*
 * Simulates a drifting ship: thrust and gravity add to a velocity vector, deceleration shortens
 * it, and the result moves a fractional position that is truncated onto the object. The ship's
 * facing, rcDir, is separate from its travel, so turning alone changes only where the next thrust
 * pushes. setSpeed() and setDir() are different: they rebuild the velocity along the facing and
 * discard the drift. Actions ask for thrust or a turn by setting one-shot flags, which move() acts
 * on and clears. Directions run from 0 to 31, counter-clockwise.
 */
#include "CRunMvtspaceship.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "CFile.h"
#include "CObject.h"

using namespace mvtext;

namespace {
constexpr int32_t INPUT_DIRECTIONS = 0xF, INPUT_LEFT = 0x4, INPUT_RIGHT = 0x8;
constexpr int32_t ANIM_FLYING = 1, ANIM_REACTOR = 7;

double dirAngle(int32_t dir) { return dir * PI / 16.0; }
// The cosine and sine of each of the 32 directions.
struct Unit {
    double cos, sin;
};
const std::array<Unit, 32> kUnits = [] {
    std::array<Unit, 32> u{};
    for (int32_t d = 0; d < 32; d++) u[static_cast<size_t>(d)] = {std::cos(dirAngle(d)), std::sin(dirAngle(d))};
    return u;
}();
// The mask lets any integer serve as a direction: 32 is 0 and -1 is 31.
const Unit& unitOf(int32_t dir) { return kUnits[static_cast<uint32_t>(dir) & 31u]; }
// A direction turned by `steps` (31 is one step clockwise), 0 to 31.
int32_t turned(int32_t dir, uint32_t steps) { return static_cast<int32_t>((static_cast<uint32_t>(dir) + steps) & 31u); }
// Maps the chosen button to its bit in the joystick value; anything but 1 or 2 falls back to 0x1.
int32_t reactorBit(int32_t button) { return button == 2 ? 0x20 : button == 1 ? 0x10 : 0x1; }
}  // namespace

double CRunMvtspaceship::getVector(double vx, double vy) { return std::sqrt(vx * vx + vy * vy); }

// Must be called again whenever m_gravity or the direction changes, as move() uses only the stored
// components. The sine is negated because screen y grows downwards.
void CRunMvtspaceship::gravityAt(int32_t dir) {
    const Unit& u = unitOf(dir);
    m_xGravity = m_gravity * u.cos;
    m_yGravity = -(m_gravity * u.sin);
}

void CRunMvtspaceship::velocityAt(double length, int32_t dir) {
    const Unit& u = unitOf(dir);
    m_xVector = length * u.cos;
    m_yVector = -length * u.sin;
}

void CRunMvtspaceship::initialize(CFile& file) {
    readFields(file, {&m_dwPower, &m_dwRotationSpeed, &m_dwInitialSpeed, &m_dwInitialDir, &m_dwDeceleration,
                      &m_dwGravity, &m_dwGravityDir, &m_dwPlayer, &m_dwButton, &m_dwFlags});
    // Without a movement part nothing below can be set, and the working values keep their
    // defaults.
    if (ho == nullptr || !ho->roc) return;
    m_X = ho->hoX, m_Y = ho->hoY;
    ho->roc->rcSpeed = m_dwInitialSpeed;
    ho->roc->rcDir = dirAtStart(m_dwInitialDir);
    velocityAt(ho->roc->rcSpeed, ho->roc->rcDir);
    // Strength first: gravityAt() multiplies by it.
    m_gravity = m_dwGravity;
    m_gravityAngle = dirAtStart(m_dwGravityDir);
    gravityAt(m_gravityAngle);
    m_deceleration = m_dwDeceleration;
    m_rotationSpeed = m_dwRotationSpeed;
    m_power = m_dwPower;
    m_button = m_dwButton;
    ho->roc->rcPlayer = m_dwPlayer;
    m_rotCounter = 0;
    m_autoReactor = m_autoRotateRight = m_autoRotateLeft = m_bStop = false;
}

bool CRunMvtspaceship::move() {
    if (ho == nullptr || !ho->roc) return false;
    CRCom& rc = *ho->roc;
    int32_t anim = ANIM_FLYING;
    // A stopped ship skips input and physics but still animates, is placed and has its collisions
    // handled. Flags set by actions meanwhile wait until it starts again.
    if (!m_bStop) {
        const double k = timeCoef();
        const int32_t input = getJoystick();
        // Turning: one direction step each time the counter passes 100, at most one each way a tick.
        if ((input & INPUT_DIRECTIONS) != 0 || m_autoRotateLeft || m_autoRotateRight) {
            m_rotCounter = add(m_rotCounter, truncToInt(m_rotationSpeed * k));
            if (m_rotCounter >= 100) {
                // The remainder carries over, so slow turns stay even: at speed 30 the counter
                // goes 30, 60, 90, 120, turns the ship one step and goes on from 20.
                m_rotCounter -= 100;
                // A requested turn is cleared only once it happens, so it can take several ticks.
                // Left and right together cancel out, as 1 + 31 is a full turn.
                if ((input & INPUT_LEFT) != 0 || m_autoRotateLeft) {
                    m_autoRotateLeft = false;
                    rc.rcDir = turned(rc.rcDir, 1);
                }
                if ((input & INPUT_RIGHT) != 0 || m_autoRotateRight) {
                    m_autoRotateRight = false;
                    rc.rcDir = turned(rc.rcDir, 31);
                }
            }
        }
        if ((input & reactorBit(m_button)) != 0 || m_autoReactor) {
            // A power of 75 adds 0.5 to the velocity per tick, or 0.05 pixels per tick.
            const double thrust = m_power * k / 150.0;
            const Unit& u = unitOf(rc.rcDir);
            m_xVector += thrust * u.cos;
            m_yVector -= thrust * u.sin;
            m_autoReactor = false;
            anim = ANIM_REACTOR;
        }
        m_xVector += m_xGravity * k / 150.0;
        m_yVector += m_yGravity * k / 150.0;
        // Slowed along its own direction.
        const double length = getVector(m_xVector, m_yVector);
        // A deceleration of 50 takes 0.2 off the length per tick. Stopping at 0 keeps it from
        // pushing the ship backwards.
        const double l = std::max(length - m_deceleration * k / 250.0, 0.0);
        // Length 0 would divide by zero, and an infinite length would turn the components into
        // NaN.
        if (length > 0 && std::isfinite(length) && l != length) {
            m_xVector *= l / length;
            m_yVector *= l / length;
        }
        // Velocity is in tenths of a pixel, so 50 moves 5 pixels per tick.
        m_X += m_xVector * k / 10.0;
        m_Y += m_yVector * k / 10.0;
        rc.rcSpeed = truncToInt(l);
    }
    // Caps the reported speed only; the velocity itself may grow beyond 100.
    rc.rcSpeed = std::min(rc.rcSpeed, 100);
    animations(anim);
    ho->hoX = truncToInt(m_X);
    ho->hoY = truncToInt(m_Y);
    collisions();
    return true;
}

void CRunMvtspaceship::bounce(bool fromCollision) {
    if (fromCollision && ho != nullptr && ho->roc) {
        // Moves the object to the point found by the approach from its previous position. m_X and
        // m_Y must follow, as the next move() writes them back over hoX and hoY.
        CApproach a = approachObject(ho->hoX, ho->hoY, ho->roc->rcOldX, ho->roc->rcOldY, 0, 1);
        ho->hoX = a.point.x, ho->hoY = a.point.y;
        m_X = a.point.x, m_Y = a.point.y;
    }
    reverse();
}

void CRunMvtspaceship::reverse() {
    m_xVector = -m_xVector;
    m_yVector = -m_yVector;
}

void CRunMvtspaceship::setSpeed(int32_t speed) {
    if (ho == nullptr || !ho->roc) return;
    ho->roc->rcSpeed = std::clamp(speed, 0, 100);
    velocityAt(ho->roc->rcSpeed, ho->roc->rcDir);
}

// Keeps the length of the velocity but points all of it along the new direction.
void CRunMvtspaceship::setDir(int32_t dir) {
    if (ho == nullptr || !ho->roc) return;
    ho->roc->rcDir = static_cast<int32_t>(static_cast<uint32_t>(dir) & 31u);
    velocityAt(getVector(m_xVector, m_yVector), ho->roc->rcDir);
}

void CRunMvtspaceship::setDec(int32_t dec) { m_deceleration = std::clamp(dec, 0, 100); }

void CRunMvtspaceship::setRotSpeed(int32_t speed) { m_rotationSpeed = std::clamp(speed, 0, 100); }

void CRunMvtspaceship::setGravity(int32_t gravity) {
    m_gravity = std::clamp(gravity, 0, 100);
    gravityAt(m_gravityAngle);
}

void CRunMvtspaceship::setXPosition(int32_t x) {
    if (ho == nullptr) return;
    ho->hoX = x;
    // Keeps the fraction so that setting a position does not disturb slow movement: 10.75 moved to
    // 50 becomes 50.75.
    m_X = x + (m_X - std::trunc(m_X));
}

void CRunMvtspaceship::setYPosition(int32_t y) {
    if (ho == nullptr) return;
    ho->hoY = y;
    m_Y = y + (m_Y - std::trunc(m_Y));
}

void CRunMvtspaceship::setPosition(int32_t x, int32_t y) {
    setXPosition(x);
    setYPosition(y);
}

int32_t CRunMvtspaceship::getSpeed() { return ho != nullptr && ho->roc ? ho->roc->rcSpeed : 0; }

double CRunMvtspaceship::actionEntry(int32_t action) {
    const int32_t p = param(*this);
    switch (action) {
        // A negative power becomes 10, while one above 100 becomes 100.
        case 0: m_power = p < 0 ? 10 : std::min(p, 100); break;
        case 1: setSpeed(p); break;
        case 2: setDir(p); break;
        case 3: setDec(p); break;
        case 4: setRotSpeed(p); break;
        case 5: setGravity(p); break;
        case 6:
            // Stored as given, so action 13 returns the same number, while gravityAt() reduces it
            // modulo 32.
            m_gravityAngle = p;
            gravityAt(p);
            break;
        // Lasts for a single moving tick; continuous thrust needs the action on each tick.
        case 7: m_autoReactor = true; break;
        case 10: m_autoRotateRight = true; break;
        case 11: m_autoRotateLeft = true; break;
        case 12: return m_gravity;
        case 13: return m_gravityAngle;
        case 14: return truncToInt(m_deceleration);
        case 15: return m_rotationSpeed;
        case 16: return truncToInt(m_power);
        default: break;
    }
    return 0.0;
}
