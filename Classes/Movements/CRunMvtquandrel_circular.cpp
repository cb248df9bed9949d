/*
 * Places the object on a circle from a centre, a radius and an angle, and lets the radius drift
 * for a spiral. The m_dw fields keep the values as read, while move() works on the r_ fields,
 * which actions may change and reset() fills again from the data. Each move() shows the present
 * angle and radius first and advances them afterwards, so the starting point itself is shown.
 */
#include "CRunMvtquandrel_circular.h"

#include <algorithm>
#include <cmath>

#include "CFile.h"
#include "CObject.h"

using namespace mvtext;

void CRunMvtquandrel_circular::initialize(CFile& file) {
    readFields(file, {&m_dwCX, &m_dwCY, &m_dwRadius, &m_dwStartAngle, &m_dwRmin, &m_dwRmax, &m_dwFlags, &m_dwOnEnd,
                      &m_dwAngVel, &m_dwSpiVel});
    reset();
    r_OnEnd = m_dwOnEnd;
    r_Stopped = (m_dwFlags & 1) == 0;
    if (ho != nullptr && ho->roc) ho->roc->rcSpeed = m_dwAngVel;
}

void CRunMvtquandrel_circular::reset() {
    r_CX = m_dwCX, r_CY = m_dwCY, r_Rmin = m_dwRmin, r_Rmax = m_dwRmax;
    // Velocities are stored as fifty times the step: 100 turns the object by 2 degrees for a time
    // coefficient of 1.
    r_AngVel = degToRad(m_dwAngVel / 50.0);
    r_SpiVel = m_dwSpiVel / 50.0;
    r_CurrentAngle = degToRad(m_dwStartAngle);
    r_CurrentRadius = m_dwRadius;
}

bool CRunMvtquandrel_circular::move() {
    if (ho == nullptr) return false;
    if (r_Stopped) return rest();
    animations(1);
    ho->hoX = truncToInt(r_CX + r_CurrentRadius * std::cos(r_CurrentAngle));
    ho->hoY = truncToInt(r_CY - r_CurrentRadius * std::sin(r_CurrentAngle));
    collisions();
    const double k = timeCoef();
    r_CurrentAngle = wrapOnce(r_CurrentAngle + r_AngVel * k);
    // A negligible drift counts as a plain circle, for which the radius limits are not tested.
    if (std::fabs(r_SpiVel) > 1e-5) {
        r_CurrentRadius += r_SpiVel * k;
        if (r_CurrentRadius < r_Rmin || r_CurrentRadius > r_Rmax) {
            // The radius is not pulled back to the limit. With a limit of 100 and a step of 2, it
            // reaches 102, and after case 2 or 3 the next step brings it back to 100.
            switch (r_OnEnd) {
                case 0: r_Stopped = true; break;
                case 1: reset(); break;
                case 2: r_SpiVel = -r_SpiVel; break;
                case 3:
                    r_AngVel = -r_AngVel;
                    r_SpiVel = -r_SpiVel;
                    break;
                default: break;
            }
        }
    }
    return true;
}

double CRunMvtquandrel_circular::actionEntry(int32_t action) {
    // Read for every action, though the numbers from 3354 on only answer a value.
    const int32_t p = param(*this);
    switch (action) {
        case 3345: r_CX = p; break;
        case 3346: r_CY = p; break;
        case 3347: setSpeed(p); break;
        case 3348: r_CurrentAngle = degToRad(p); break;
        case 3349: r_CurrentRadius = std::max(p, 0); break;
        case 3350: r_SpiVel = p / 50.0; break;
        case 3351: r_Rmin = std::max(p, 0); break;
        case 3352: r_Rmax = std::max(p, 0); break;
        case 3353:
            if (p >= 0 && p <= 3) r_OnEnd = p;
            break;
        case 3354: return r_CX;
        case 3355: return r_CY;
        // Undoes the scaling of reset(), giving degrees in the unit of the data.
        case 3356: return r_AngVel * 50.0 * DEG_PER_RAD;
        case 3357: return r_CurrentAngle * DEG_PER_RAD;
        case 3358: return r_CurrentRadius;
        case 3359: return r_SpiVel * 50.0;
        case 3360: return r_Rmin;
        case 3361: return r_Rmax;
        default: break;
    }
    return 0.0;
}
