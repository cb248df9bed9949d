/*
 * Carries a point along a straight line and draws the object beside it, offset at right angles by
 * a sine of a running phase. aim() derives the direction, the step per tick and the number of
 * ticks left, and move() uses these up until the end point is reached. There r_OnEnd chooses
 * between stopping, restarting, bouncing and running the wave back. r_CurrentX and r_CurrentY are
 * the point on the line, not the object's position; placeOnWave() turns one into the other.
 */
#include "CRunMvtquandrel_sinewave.h"

#include <algorithm>
#include <cmath>

#include "CFile.h"
#include "CObject.h"

using namespace mvtext;

void CRunMvtquandrel_sinewave::initialize(CFile& file) {
    readFields(file, {&m_dwFlags, &m_dwSpeed, &m_dwFinalX, &m_dwFinalY, &m_dwAmp, &m_dwAngVel, &m_dwStartAngle,
                      &m_dwOnEnd});
    // The start is wherever the object stands now, so this must come before the current point is
    // set and before aim() measures the line.
    if (ho != nullptr) r_StartX = ho->hoX, r_StartY = ho->hoY;
    r_FinalX = m_dwFinalX, r_FinalY = m_dwFinalY;
    r_CurrentX = r_StartX, r_CurrentY = r_StartY;
    r_Amp = m_dwAmp;
    r_AngVel = degToRad(m_dwAngVel / 50.0);
    r_CurrentAngle = degToRad(m_dwStartAngle);
    r_Stopped = (m_dwFlags & 1) == 0;
    r_OnEnd = m_dwOnEnd;
    r_Speed = m_dwSpeed;
    if (ho != nullptr && ho->roc) ho->roc->rcSpeed = r_Speed;
    if (r_Speed != 0) {
        aim();
    } else {
        r_Dx = r_Dy = r_Steps = 0;
    }
}

// Either axis gives the same count on a straight line, so the first one with a usable step is
// taken, which avoids dividing by almost zero on vertical or horizontal lines. A step of 2 pixels
// over 101 pixels gives 50.5 ticks. With no step on either axis the result is 0, which move()
// treats as at rest.
double CRunMvtquandrel_sinewave::stepsFrom(double x, double y) const {
    if (std::fabs(r_Dx) > 1e-4) return std::fabs((r_FinalX - x) / r_Dx);
    if (std::fabs(r_Dy) > 1e-4) return std::fabs((r_FinalY - y) / r_Dy);
    return 0;
}

// Needs the start, end and speed to be set. r_Cx and r_Cy form the unit vector a quarter turn from
// the line, along which the wave swings. Speed is in fiftieths of a pixel per tick, so 100 moves 2
// pixels.
void CRunMvtquandrel_sinewave::aim() {
    r_Angle = std::atan2(static_cast<double>(r_FinalY) - r_StartY, static_cast<double>(r_FinalX) - r_StartX);
    r_Cx = std::cos(r_Angle + PI / 2);
    r_Cy = std::sin(r_Angle + PI / 2);
    r_Dx = r_Speed / 50.0 * std::cos(r_Angle);
    r_Dy = r_Speed / 50.0 * std::sin(r_Angle);
    r_Steps = stepsFrom(r_StartX, r_StartY);
}

// Returns to the start point and start phase and aims again, which also picks up end points
// changed by actions. After turnBack() has swapped the ends, the start is the former end point.
// The object is put on the line itself, without the swing.
void CRunMvtquandrel_sinewave::reset() {
    r_CurrentX = r_StartX, r_CurrentY = r_StartY;
    if (ho != nullptr) ho->hoX = r_StartX, ho->hoY = r_StartY;
    r_CurrentAngle = degToRad(m_dwStartAngle);
    if (r_Speed != 0)
        aim();
    else
        r_Steps = 0;
}

void CRunMvtquandrel_sinewave::placeOnWave() {
    if (ho == nullptr) return;
    const double w = r_Amp * std::sin(r_CurrentAngle);
    ho->hoX = truncToInt(r_CurrentX + r_Cx * w);
    ho->hoY = truncToInt(r_CurrentY + r_Cy * w);
}

// Places the object first, as move() relies on this for the tick that reaches the end. The ends
// are then swapped and the remaining ticks counted from the current point, so turning halfway also
// works. r_Cx and r_Cy stay as they were, so the wave keeps its sides.
void CRunMvtquandrel_sinewave::turnBack() {
    placeOnWave();
    std::swap(r_StartX, r_FinalX);
    std::swap(r_StartY, r_FinalY);
    r_Angle += PI;
    if (r_Speed != 0) {
        r_Dx = -r_Dx, r_Dy = -r_Dy;
        r_Steps = stepsFrom(r_CurrentX, r_CurrentY);
    } else {
        r_Dx = r_Dy = r_Steps = 0;
    }
}

void CRunMvtquandrel_sinewave::bounce(bool) { turnBack(); }

// With the phase running backwards as well, the object retraces its own curve; bounce() lets the
// phase run on, so the way back may differ.
void CRunMvtquandrel_sinewave::reverse() {
    turnBack();
    r_AngVel = -r_AngVel;
}

bool CRunMvtquandrel_sinewave::move() {
    if (ho == nullptr) return false;
    if (r_Speed == 0 || r_Stopped || !(r_Steps > 0)) {
        animations(0);
        collisions();
        return false;
    }
    if (r_CurrentAngle < 0)
        r_CurrentAngle += TWO_PI;
    else if (r_CurrentAngle >= TWO_PI)
        r_CurrentAngle -= TWO_PI;
    const double k = timeCoef();
    const double angVel = r_AngVel * k, dx = r_Dx * k, dy = r_Dy * k;
    if (r_Steps > 1) {
        r_CurrentX += dx, r_CurrentY += dy;
        r_CurrentAngle -= angVel;
        // Kept above 0 because move() takes 0 as nothing left to do and would never reach the end
        // handling below.
        r_Steps = std::max(r_Steps - k, 0.1);
        animations(1);
        placeOnWave();
        collisions();
        return true;
    }
    // One tick or less remains, so only that share is moved: with 0.5 left and a time factor of 1,
    // half a step lands on the end point.
    const double part = r_Steps;
    r_CurrentX += part * dx, r_CurrentY += part * dy;
    r_CurrentAngle -= part * angVel;
    r_Steps = std::max(r_Steps - k, 0.1);
    animations(1);
    switch (r_OnEnd) {
        case 0:
            placeOnWave();
            r_Stopped = true;
            break;
        case 1: reset(); break;
        case 2: bounce(false); break;
        case 3: reverse(); break;
        default: break;
    }
    collisions();
    return true;
}

void CRunMvtquandrel_sinewave::setXPosition(int32_t x) {
    if (ho != nullptr) placeAt(r_CurrentX, ho->hoX, x);
}

void CRunMvtquandrel_sinewave::setYPosition(int32_t y) {
    if (ho != nullptr) placeAt(r_CurrentY, ho->hoY, y);
}

void CRunMvtquandrel_sinewave::setPosition(int32_t x, int32_t y) {
    setXPosition(x);
    setYPosition(y);
}

void CRunMvtquandrel_sinewave::setSpeed(int32_t speed) {
    r_Speed = std::max(speed, 0);
    if (ho != nullptr && ho->roc) ho->roc->rcSpeed = r_Speed;
    // Speed 0 clears the steps, which makes move() rest. A later speed above 0 rebuilds them from
    // r_Angle and the current point, so the object goes on from where it was.
    if (r_Speed == 0) {
        r_Dx = r_Dy = r_Steps = 0;
        return;
    }
    r_Dx = r_Speed / 50.0 * std::cos(r_Angle);
    r_Dy = r_Speed / 50.0 * std::sin(r_Angle);
    r_Steps = stepsFrom(r_CurrentX, r_CurrentY);
}

int32_t CRunMvtquandrel_sinewave::getSpeed() { return ho != nullptr && ho->roc ? ho->roc->rcSpeed : 0; }

double CRunMvtquandrel_sinewave::actionEntry(int32_t action) {
    const int32_t p = param(*this);
    switch (action) {
        case 3545: setSpeed(p); break;
        // End points are only stored here; the line's direction follows at the next reset().
        case 3546: r_StartX = p; break;
        case 3547: r_StartY = p; break;
        case 3548: r_FinalX = p; break;
        case 3549: r_FinalY = p; break;
        case 3550: r_Amp = std::max(p, 0); break;
        case 3551: r_AngVel = degToRad(p / 50.0); break;
        case 3552: m_dwStartAngle = std::max(p, 0); break;
        case 3553: r_CurrentAngle = std::max(std::trunc(p * PI / 180.0), 0.0); break;
        case 3554: return ho != nullptr && ho->roc ? ho->roc->rcSpeed : 0;
        case 3555: return r_StartX;
        case 3556: return r_StartY;
        case 3557: return r_FinalX;
        case 3558: return r_FinalY;
        case 3559: return r_Amp;
        case 3560: return r_AngVel * 50.0 * DEG_PER_RAD;
        case 3561: return m_dwStartAngle;
        case 3562: return r_CurrentAngle * DEG_PER_RAD;
        case 3563: reset(); break;
        case 3564:
            if (p >= 0 && p <= 3) r_OnEnd = p;
            break;
        default: break;
    }
    return 0.0;
}
