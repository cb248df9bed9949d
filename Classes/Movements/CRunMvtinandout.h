// Slides an object between its place in the frame and a point outside it (or a given point), in a
// given time, linearly or eased, and waits at either end until told to move again. Timed by the
// run's clock, not by ticks.
#pragma once

#include "CRunMvtExtension.h"

class CRunMvtinandout : public CRunMvtExtension {
public:
    // States of `m_moveStatus`.
    enum : int32_t {
        START_OUT = 0,
        SLIDING_OUT = 1,
        WAITING_OUTSIDE = 2,
        START_IN = 3,
        SLIDING_IN = 4,
        WAITING_INSIDE = 5,
        PUT_INSIDE = 6,
        PUT_OUTSIDE = 7,
    };
    // Bits of `m_flags`.
    static constexpr int32_t FLAG_START_OUTSIDE = 0x1, FLAG_MOVE_AT_START = 0x2, FLAG_PAUSED = 0x4;

    void initialize(CFile& file) override;
    bool move() override;
    void stop(bool fromCollision) override;
    void start() override;
    double actionEntry(int32_t action) override;
    int32_t getSpeed() override;

    int32_t m_type = 0, m_direction = 0, m_speed = 0, m_flags = 0, m_destX = 0, m_destY = 0;
    double m_angle = 0, m_maxPente = 0;
    int32_t m_startX = 0, m_startY = 0, m_moveStatus = 0, m_moveTimerStart = 0, m_stopTimer = 0;

private:
    // The inner point is the object's position; the outer point is the given one, or the first point
    // outside the frame along the slide direction.
    void fixPath();
    void placeAt(int32_t x, int32_t y);
    // The slide from the inner point at the run time: true while it lasts, false once it is over.
    bool slide(bool out);
    int32_t now() const;
};
