/*
 * Moves an object along a straight line between an inner point, where it stands when move() first
 * runs, and an outer point, by the run's clock. initialize() only chooses the first state. The
 * first move() fixes both points, and from then on move() steps the state in m_moveStatus: a start
 * state stamps the clock, a sliding state works out the position from the elapsed time, and the
 * end of a slide leads to a waiting state. start() and actionEntry() change only the state, the
 * flags and the times, so their effect shows at the next move().
 */
#include "CRunMvtinandout.h"

#include <algorithm>
#include <cmath>

#include "CFile.h"
#include "CObject.h"
#include "CRun.h"

using namespace mvtext;

namespace {
// The search for the outer point samples the line every 5 pixels and gives up below 100000, so it
// ends even when no sample lies outside the frame.
constexpr int32_t kWalkStep = 5, kWalkLimit = 100000;

// The remainder of a negative number is negative in C++, hence the added 32: -3 gives 29, and 40
// gives 8.
int32_t mod32(int64_t d) { return static_cast<int32_t>(((d % 32) + 32) % 32); }
}  // namespace

void CRunMvtinandout::initialize(CFile& file) {
    readFields(file, {&m_type, &m_direction, &m_speed, &m_flags, &m_destX, &m_destY});
    m_angle = degToRad(m_direction);
    // Zero tells move() that the path is not fixed yet, so fixPath() uses the position the object
    // has by then.
    m_maxPente = 0;
    if ((m_flags & FLAG_MOVE_AT_START) != 0) {
        m_moveStatus = (m_flags & FLAG_START_OUTSIDE) != 0 ? START_IN : START_OUT;
        m_flags &= ~FLAG_PAUSED;
    } else {
        m_moveStatus = (m_flags & FLAG_START_OUTSIDE) != 0 ? WAITING_OUTSIDE : WAITING_INSIDE;
    }
}

int32_t CRunMvtinandout::now() const { return rh != nullptr ? truncToInt(rh->rhTimer) : 0; }

void CRunMvtinandout::placeAt(int32_t x, int32_t y) {
    ho->hoX = x;
    ho->hoY = y;
}

void CRunMvtinandout::fixPath() {
    m_startX = ho->hoX;
    m_startY = ho->hoY;
    // A destination of (0, 0) counts as none given.
    if (m_destX == 0 && m_destY == 0) {
        const double c = std::cos(m_angle), s = std::sin(m_angle);
        const int64_t sx = rh != nullptr ? rh->rhLevelSx : 0, sy = rh != nullptr ? rh->rhLevelSy : 0;
        int32_t x = m_startX, y = m_startY, d = 0;
        // y grows downward, so the sine is subtracted. From x 600 at angle 0 in a frame 640 wide,
        // the first sample past the edge is 645, which makes the length 45.
        for (int32_t dist = 0; dist < kWalkLimit; dist += kWalkStep) {
            d = dist;
            x = truncToInt(m_startX + c * dist);
            y = truncToInt(m_startY - s * dist);
            if (x > sx || y > sy || int64_t{x} + ho->hoImgWidth < 0 || int64_t{y} + ho->hoImgHeight < 0) break;
        }
        m_destX = x, m_destY = y;
        m_maxPente = d;
    } else {
        const double dx = static_cast<double>(m_destX) - m_startX, dy = static_cast<double>(m_destY) - m_startY;
        m_maxPente = std::sqrt(dx * dx + dy * dy);
        if (m_maxPente > 0) {
            // acos covers only the upper half turn, so a target below the start is mirrored:
            // straight down gives pi/2, then 3 pi/2. The clamp keeps a rounding error out of acos.
            m_angle = std::acos(std::clamp(dx / m_maxPente, -1.0, 1.0));
            if (m_destY > m_startY) m_angle = TWO_PI - m_angle;
        } else {
            m_angle = 0;
        }
    }
    // A length of zero would make move() fix the path again at every call.
    if (m_maxPente == 0) m_maxPente = kWalkStep;
}

bool CRunMvtinandout::slide(bool out) {
    const int32_t t = truncToInt(static_cast<double>(now()) - m_moveTimerStart);
    // m_speed is the duration of the slide. Zero or less ends it at once, which also keeps the
    // division below from a zero divisor.
    if (!(m_speed > 0 && t < m_speed)) return false;
    const double L = m_maxPente, f = static_cast<double>(t) / m_speed;
    double dist = 0;
    // With L 200 and a quarter of the time gone, type 0 is at 50 going out and at 150 coming in.
    // Type 1 leaves the inner point slowly and also slows down on its way back to it.
    switch (m_type) {
        case 0: dist = out ? L * f : L - L * f; break;
        case 1: dist = out ? L - L * std::cos(f * PI / 2) : L - L * std::sin(f * PI / 2); break;
        default: return true;  // the object stays where it is until the time is over
    }
    placeAt(truncToInt(m_startX + std::cos(m_angle) * dist), truncToInt(m_startY - std::sin(m_angle) * dist));
    return true;
}

bool CRunMvtinandout::move() {
    if (ho == nullptr || !ho->roc) return false;
    if (m_maxPente == 0) fixPath();
    bool jumped = false;
    // Done once, and even while paused. It must follow fixPath(), which takes the inner point from
    // the object's position.
    if ((m_flags & FLAG_START_OUTSIDE) != 0) {
        m_flags &= ~FLAG_START_OUTSIDE;
        placeAt(m_destX, m_destY);
        jumped = true;
    }
    if ((m_flags & FLAG_PAUSED) != 0) {
        animations(0);
        collisions();
        return ho->roc->rcChanged != 0;
    }
    bool answer = jumped;
    switch (m_moveStatus) {
        case START_OUT:
            placeAt(m_startX, m_startY);
            m_moveTimerStart = now();
            m_moveStatus = SLIDING_OUT;
            break;
        case START_IN:
            placeAt(m_destX, m_destY);
            m_moveTimerStart = now();
            m_moveStatus = SLIDING_IN;
            break;
        case SLIDING_OUT:
        case SLIDING_IN: {
            const bool out = m_moveStatus == SLIDING_OUT;
            // The last step places the object exactly on the end point, whatever the last
            // interpolated position was.
            if (!slide(out)) {
                if (out)
                    placeAt(m_destX, m_destY), m_moveStatus = WAITING_OUTSIDE;
                else
                    placeAt(m_startX, m_startY), m_moveStatus = WAITING_INSIDE;
            }
            // Degrees become one of 32 directions, and coming in faces the opposite way: 90 gives
            // 8 going out and 24 coming in.
            const int64_t dir = int64_t{m_direction} * 32 / 360;
            ho->roc->rcDir = mod32(out ? dir : dir + 16);
            ho->roc->rcSpeed = 100;
            animations(1);
            answer = true;
            break;
        }
        case WAITING_OUTSIDE:
        case WAITING_INSIDE:
            animations(0);
            answer = ho->roc->rcChanged != 0;
            break;
        case PUT_INSIDE:
            placeAt(m_startX, m_startY);
            m_moveStatus = WAITING_INSIDE;
            answer = true;
            break;
        case PUT_OUTSIDE:
            placeAt(m_destX, m_destY);
            m_moveStatus = WAITING_OUTSIDE;
            answer = true;
            break;
        default: return answer;
    }
    collisions();
    return answer;
}

void CRunMvtinandout::stop(bool) {
    m_flags |= FLAG_PAUSED;
    m_stopTimer = now();
}

void CRunMvtinandout::start() {
    if ((m_flags & FLAG_PAUSED) != 0) {
        m_flags &= ~FLAG_PAUSED;
        // The start time moves on by the length of the pause, so the slide resumes where it was:
        // started at 1000, stopped at 1300 and resumed at 1800, it becomes 1500 and 300 have still
        // elapsed.
        m_moveTimerStart = add(m_moveTimerStart, int64_t{now()} - m_stopTimer);
    }
    if (m_moveStatus == WAITING_INSIDE)
        m_moveStatus = START_OUT;
    else if (m_moveStatus == WAITING_OUTSIDE)
        m_moveStatus = START_IN;
}

double CRunMvtinandout::actionEntry(int32_t action) {
    static constexpr int32_t kStates[] = {PUT_INSIDE, PUT_OUTSIDE, START_IN, START_OUT};
    if (action >= 0 && action < 4) {
        // The start time needs no shift here, unlike in start(): the two start states stamp a new
        // one and the two others do not use it.
        m_flags &= ~FLAG_PAUSED;
        m_moveStatus = kStates[action];
    }
    return 0.0;
}

int32_t CRunMvtinandout::getSpeed() { return ho != nullptr && ho->roc ? ho->roc->rcSpeed : 0; }
