// The timer object's conditions, action and expressions (object type -4). The frame timer rhTimer
// counts milliseconds since the frame started; a time parameter is a stored time (code 2) or an
// expression (code 22), in milliseconds.
#include <cmath>
#include <limits>

#include "CEventProgram.h"
#include "SystemTypeRoutines.h"

using namespace sysroutines;

namespace {

int32_t timeParam(CRun* rh, tagEVT cnd) { return storedOrExpression(rh, cnd, 0, PARAM_TIME); }

bool cndTimerGreater(tagEVT cnd, CRun* rh, CObject*) { return rh->rhTimer > timeParam(rh, cnd); }
bool cndTimerLessOrEqual(tagEVT cnd, CRun* rh, CObject*) { return rh->rhTimer <= timeParam(rh, cnd); }

// Holds once when the timer reaches the time; rearmed when the timer is set.
bool cndTimerEquals(tagEVT cnd, CRun* rh, CObject*) {
    if ((cnd.evtFlags() & EVFLAGS_DONE) != 0 || rh->rhTimer < timeParam(rh, cnd)) return false;
    cnd.setEvtFlags(cnd.evtFlags() | EVFLAGS_DONE);
    return true;
}

// The parameter holds the period and the countdown (s32 each); the countdown loses each tick's
// duration and gains the period each time it runs out, so the overshoot carries over.
bool cndEvery(tagEVT cnd, CRun* rh, CObject*) {
    tagEVP p = cnd.param(0);
    if (!p || p.dataSize() < 8) return false;
    int32_t delta = doubleToIntSaturated(rh->rhTimerDelta);
    auto left = static_cast<int32_t>(static_cast<uint32_t>(p.readInt(4)) - static_cast<uint32_t>(delta));
    if (left > 0) {
        p.writeInt(4, left);
        return false;
    }
    p.writeInt(4, static_cast<int32_t>(static_cast<uint32_t>(left) + static_cast<uint32_t>(p.readInt(0))));
    return true;
}

bool cndInactiveFor(tagEVT cnd, CRun* rh, CObject*) { return timeParam(rh, cnd) < rh->rh4TimeOut; }

void actSetTimer(tagEVT act, CRun* rh) {
    int32_t time = storedOrExpression(rh, act, 0, PARAM_TIME);
    rh->rhTimer = time;
    rh->rhTimerOld = rh->clockMilliseconds() - time;
    if (rh->rhEvtProg != nullptr) rh->rhEvtProg->restartTimerEvents();
}

int64_t timer(CRun* rh) {
    double t = std::trunc(rh->rhTimer);
    if (!(t == t)) return 0;
    constexpr double LIMIT = 9.0e18;
    return static_cast<int64_t>(t > LIMIT ? LIMIT : t < -LIMIT ? -LIMIT : t);
}
void setResult(CRun* rh, int64_t v) {
    v = v > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
        : v < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                 : v;
    result(rh).forceInt(static_cast<int32_t>(v));
}
void expTimer(CRun* rh) { setResult(rh, timer(rh)); }
void expHundredths(CRun* rh) { setResult(rh, (timer(rh) / 10) % 100); }
void expSeconds(CRun* rh) { setResult(rh, (timer(rh) / 1000) % 60); }
void expHours(CRun* rh) { setResult(rh, timer(rh) / 3600000); }
void expMinutes(CRun* rh) { setResult(rh, (timer(rh) / 60000) % 60); }

}  // namespace

constinit const std::array<CndRoutine, 5> timerTriggerRoutines = {
    cndTimerGreater, cndTimerLessOrEqual, cndTimerEquals, cndEvery, cndInactiveFor,
};
constinit const std::array<CndRoutine, 5> timerConditionRoutines = {
    cndTimerGreater, cndTimerLessOrEqual, cndFalse, cndEvery, cndInactiveFor,
};
constinit const std::array<ActRoutine, 1> timerActionRoutines = {actSetTimer};
constinit const std::array<ExpRoutine, 5> timerExpressionRoutines = {
    expTimer, expHundredths, expSeconds, expHours, expMinutes,
};
