// An ellipse around a centre, optionally tilted.
#pragma once

#include "CRunMvtCentred.h"

// Keeps the loaded settings (m_dw) apart from the working values (r_), which reset() refills from
// them; angles are held in radians once working.
class CRunMvtquandrel_simple_ellipse : public CRunMvtCentred {
public:
    void initialize(CFile& file) override;
    bool move() override;
    double actionEntry(int32_t action) override;
    void reset();

    int32_t m_dwCX = 0, m_dwCY = 0, m_dwRadiusX = 0, m_dwRadiusY = 0, m_dwStartAngle = 0, m_dwFlags = 0,
            m_dwAngVel = 0, m_dwOffset = 0;
    int32_t r_radiusX = 0, r_radiusY = 0;
    double r_Offset = 0, r_CurrentAngle = 0;
};
