/*
 * Moves an object round an ellipse by advancing an angle and computing the position afresh each
 * tick, so no rounding error builds up. initialize() reads the settings into the m_dw fields, and
 * reset() copies them into the working r_ fields that move() uses. Numbered actions change or read
 * the working fields only, so a later reset() brings the loaded values back.
 */
#include "CRunMvtquandrel_simple_ellipse.h"

#include <cmath>

#include "CFile.h"
#include "CObject.h"

using namespace mvtext;

void CRunMvtquandrel_simple_ellipse::initialize(CFile& file) {
    readFields(file, {&m_dwCX, &m_dwCY, &m_dwRadiusX, &m_dwRadiusY, &m_dwStartAngle, &m_dwFlags, &m_dwAngVel,
                      &m_dwOffset});
    reset();
    // Bit 0 of the flags means moving from the start. reset() leaves r_Stopped alone, so it is set
    // here.
    r_Stopped = (m_dwFlags & 1) == 0;
    if (ho != nullptr && ho->roc) ho->roc->rcSpeed = m_dwAngVel;
}

void CRunMvtquandrel_simple_ellipse::reset() {
    r_CX = m_dwCX, r_CY = m_dwCY, r_radiusX = m_dwRadiusX, r_radiusY = m_dwRadiusY;
    // Speed is in fiftieths of a degree per tick: 100 gives 2 degrees, and action 3656 multiplies
    // by 50 to report 100 again.
    r_AngVel = degToRad(m_dwAngVel / 50.0);
    r_Offset = degToRad(m_dwOffset);
    r_CurrentAngle = degToRad(m_dwStartAngle);
}

bool CRunMvtquandrel_simple_ellipse::move() {
    if (ho == nullptr) return false;
    if (r_Stopped) return rest();
    double x = r_radiusX * std::cos(r_CurrentAngle);
    double y = r_radiusY * std::sin(r_CurrentAngle);
    // Turns the point about the centre by the tilt. With radii 100 and 50, angle 0 and a tilt of
    // 90 degrees, (100, 0) becomes (0, 100).
    if (std::fabs(r_Offset) > 1e-4) {
        const double c = std::cos(r_Offset), s = std::sin(r_Offset);
        const double tx = c * x - s * y;
        y = s * x + c * y;
        x = tx;
    }
    // Advanced after x and y were taken, so the first tick shows the start angle itself.
    r_CurrentAngle = wrapOnce(r_CurrentAngle + r_AngVel * timeCoef());
    animations(1);
    ho->hoX = truncToInt(r_CX + x);
    // Subtracted because screen y grows downwards while the angle runs counter-clockwise.
    ho->hoY = truncToInt(r_CY - y);
    collisions();
    return true;
}

double CRunMvtquandrel_simple_ellipse::actionEntry(int32_t action) {
    const int32_t p = param(*this);
    switch (action) {
        case 3645: r_CX = p; break;
        case 3646: r_CY = p; break;
        case 3647: r_radiusX = p; break;
        case 3648: r_radiusY = p; break;
        case 3649: setSpeed(p); break;
        case 3650: r_CurrentAngle = degToRad(p); break;
        case 3651: r_Offset = degToRad(p); break;
        case 3652: return r_CX;
        case 3653: return r_CY;
        case 3654: return r_radiusX;
        case 3655: return r_radiusY;
        case 3656: return r_AngVel * 50.0 * DEG_PER_RAD;
        case 3657: return r_CurrentAngle * DEG_PER_RAD;
        case 3658: return r_Offset * DEG_PER_RAD;
        default: break;
    }
    return 0.0;
}
