/*
 * Moves an object along the outline of a regular polygon. reset() turns the block values into a
 * start corner, a side length, a heading and a turn per corner, and must run before the first
 * move(). Each move() has advance() spend the tick's distance along the sides, then writes the
 * truncated result to the object. The exact position stays in doubles, so slow speeds add up: a
 * speed of 10 is 0.2 pixels a tick before time scaling.
 */
#include "CRunMvtquandrel_regpolygon.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include "CFile.h"
#include "CObject.h"

using namespace mvtext;

namespace {
// Past this many corners in one tick the sides between the first and the last are summed at once.
constexpr double kCornerLoopLimit = 16.0;
}  // namespace

void CRunMvtquandrel_regpolygon::initialize(CFile& file) {
    readFields(file, {&m_dwCX, &m_dwCY, &m_dwNumSides, &m_dwRadius, &m_dwFlags, &m_dwRotAng, &m_dwVel});
    reset();
    r_Stopped = (m_dwFlags & 1) == 0;
    if (ho != nullptr && ho->roc) ho->roc->rcSpeed = static_cast<int32_t>(std::min<int64_t>(std::llabs(m_dwVel), INT32_MAX));
}

// Rebuilds the path from the block fields, so a centre or speed changed through the setters since
// then is not kept; r_Stopped stays as it is.
void CRunMvtquandrel_regpolygon::reset() {
    r_CX = m_dwCX, r_CY = m_dwCY, r_Sides = m_dwNumSides;
    r_Vel = m_dwVel / 50.0;
    r_Radius = m_dwRadius;
    const double rot = degToRad(m_dwRotAng);
    r_CurrentX = r_CX + r_Radius * std::cos(rot);
    r_CurrentY = r_CY - r_Radius * std::sin(rot);
    const double sides = r_Sides;
    if (r_Sides != 0) {
        r_SideSize = 2.0 * r_Radius * std::sin(PI / sides);
        r_TurnAngle = TWO_PI / sides;
        // With 4 sides, radius 100 and rotation 0 the object starts at (CX + 100, CY), heads at
        // 135 degrees for 141.4 pixels and reaches (CX, CY - 100); y is subtracted because it
        // grows downward.
        r_CurrentAngle = (1.0 / sides + 0.5) * PI + rot;
    } else {
        r_SideSize = std::numeric_limits<double>::quiet_NaN();
        r_TurnAngle = 0;
        r_CurrentAngle = 0.5 * PI + rot;
    }
    r_SideRemainder = r_SideSize;
    if (r_Vel < 0 && r_Sides != 0) {
        // A negative speed walks the outline the other way round: for 4 sides the heading becomes
        // 225 degrees and the turn 270, the same as -90. The speed then turns positive, since
        // advance() counts distance down.
        r_CurrentAngle += (1.0 - 2.0 / sides) * PI;
        r_TurnAngle += (1.0 - 2.0 / sides) * TWO_PI;
        r_Vel = -r_Vel;
    }
}

void CRunMvtquandrel_regpolygon::advance(double d) {
    if (!std::isfinite(d)) return;
    // Whole rounds of the outline bring the object back where it was.
    const double round = r_SideSize * static_cast<double>(r_Sides);
    if (d >= round && round > 0) d = std::fmod(d, round);
    // With sides of 100, 40 left on this one and d at 150, it walks 40, turns, walks 100, turns,
    // then goes 10 along the third side and leaves 90. Landing exactly on a corner turns at once.
    while (d >= r_SideRemainder) {
        r_CurrentX += r_SideRemainder * std::cos(r_CurrentAngle);
        r_CurrentY -= r_SideRemainder * std::sin(r_CurrentAngle);
        d -= r_SideRemainder;
        r_SideRemainder = r_SideSize;
        r_CurrentAngle += r_TurnAngle;
        const double whole = std::floor(d / r_SideSize);
        if (whole > kCornerLoopLimit) {
            // The sides of many small corners: a geometric sum of the side vectors.
            const double k = whole - 1.0;
            // k leaves a whole side and a part for the loop to walk: 20.5 sides give k 19 and
            // leave 1.5.
            const std::complex<double> turn = std::polar(1.0, r_TurnAngle);
            const std::complex<double> sum =
                std::polar(r_SideSize, r_CurrentAngle) * (1.0 - std::polar(1.0, k * r_TurnAngle)) / (1.0 - turn);
            r_CurrentX += sum.real();
            r_CurrentY -= sum.imag();
            r_CurrentAngle += k * r_TurnAngle;
            d -= k * r_SideSize;
        }
    }
    r_CurrentX += d * std::cos(r_CurrentAngle);
    r_CurrentY -= d * std::sin(r_CurrentAngle);
    r_SideRemainder -= d;
}

bool CRunMvtquandrel_regpolygon::move() {
    if (ho == nullptr) return false;
    if (r_Stopped || degenerate()) {
        animations(0);
        collisions();
        return false;
    }
    advance(r_Vel * timeCoef());
    animations(1);
    ho->hoX = truncToInt(r_CurrentX);
    ho->hoY = truncToInt(r_CurrentY);
    collisions();
    return true;
}

void CRunMvtquandrel_regpolygon::reverse() {
    // Going back covers the part of the side already walked: of 100 with 30 left, 70 remain. A
    // turn of 90 degrees becomes 270, so the corners bend the opposite way.
    r_CurrentAngle += PI;
    r_TurnAngle = TWO_PI - r_TurnAngle;
    r_SideRemainder = r_SideSize - r_SideRemainder;
}

void CRunMvtquandrel_regpolygon::setXPosition(int32_t x) {
    if (ho == nullptr) return;
    // The centre shifts by the same amount, so the whole outline moves along and the fraction
    // survives: 120.7 shown as 120 and set to 130 becomes 130.7.
    const int64_t dx = int64_t{x} - ho->hoX;
    r_CX = add(r_CX, dx);
    r_CurrentX += static_cast<double>(dx);
    ho->hoX = x;
}

void CRunMvtquandrel_regpolygon::setYPosition(int32_t y) {
    if (ho == nullptr) return;
    const int64_t dy = int64_t{y} - ho->hoY;
    r_CY = add(r_CY, dy);
    r_CurrentY += static_cast<double>(dy);
    ho->hoY = y;
}

void CRunMvtquandrel_regpolygon::setPosition(int32_t x, int32_t y) {
    setXPosition(x);
    setYPosition(y);
}

// The sign is dropped because the direction lies in the heading and turn angles; reverse() changes
// it.
void CRunMvtquandrel_regpolygon::setSpeed(int32_t speed) { r_Vel = std::fabs(static_cast<double>(speed)) / 50.0; }

int32_t CRunMvtquandrel_regpolygon::getSpeed() { return truncToInt(r_Vel * 50.0); }

double CRunMvtquandrel_regpolygon::actionEntry(int32_t action) {
    const int32_t p = param(*this);
    switch (action) {
        case 3445:
            // Shifts the exact position with the centre; the object itself follows at the next
            // move() that advances.
            r_CurrentX += static_cast<double>(int64_t{p} - r_CX);
            r_CX = p;
            break;
        case 3446:
            r_CurrentY += static_cast<double>(int64_t{p} - r_CY);
            r_CY = p;
            break;
        case 3447:
            m_dwNumSides = std::max(p, 0);
            reset();
            break;
        case 3448:
            m_dwRadius = std::max(p, 0);
            reset();
            break;
        case 3449:
            m_dwRotAng = std::max(p, 0);
            reset();
            break;
        case 3450: setSpeed(p); break;
        case 3451: return r_CX;
        case 3452: return r_CY;
        case 3453: return r_Sides;
        case 3454: return r_Radius;
        case 3455: return m_dwRotAng;
        case 3456: return r_Vel * 50.0;
        default: break;
    }
    return 0.0;
}
