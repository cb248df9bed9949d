// A circle around a centre, or a spiral whose radius grows or shrinks between two limits and then
// stops, restarts, turns back or runs back.
#pragma once

#include "CRunMvtCentred.h"

class CRunMvtquandrel_circular : public CRunMvtCentred {
public:
    void initialize(CFile& file) override;
    bool move() override;
    double actionEntry(int32_t action) override;
    void reset();

    int32_t m_dwCX = 0, m_dwCY = 0, m_dwRadius = 0, m_dwStartAngle = 0, m_dwRmin = 0, m_dwRmax = 0, m_dwFlags = 0,
            m_dwOnEnd = 0, m_dwAngVel = 0, m_dwSpiVel = 0;
    int32_t r_Rmin = 0, r_Rmax = 0, r_OnEnd = 0;
    double r_SpiVel = 0, r_CurrentRadius = 0, r_CurrentAngle = 0;
};
