#include "CRunEasing.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CObject.h"
#include "CRCom.h"
#include "CRun.h"
#include "CRunMvtExtension.h"
#include "CValue.h"
#include "DumpSink.h"
#include "MotionExpParams.h"
#include "MotionLive.h"
#include "ObjectSelection.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 6.283185307179586;

// A double stored as a 32-bit float: beyond the float range it becomes an infinity (a plain
// conversion would be undefined there), NaN stays NaN.
float toFloat(double d) {
    if (std::fabs(d) <= static_cast<double>(FLT_MAX) || !std::isfinite(d)) [[likely]]
        return static_cast<float>(d);
    return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

[[gnu::noinline]] double elastic(double t, const CRunEasing::EaseVars& v) {
    double a = v.amplitude;
    const double p = v.period;
    // A period of 0 has no curve: the value is not a number, so the object keeps its place.
    if (p == 0) return std::numeric_limits<double>::quiet_NaN();
    if (a < 1) a = 1;
    const double s = toFloat(p / TWO_PI * std::asin(1 / a));
    return -(a * std::pow(2.0, 10 * (t - 1)) * std::sin(((t - 1) - s) * TWO_PI / p));
}

[[gnu::noinline]] double bounce(double t, const CRunEasing::EaseVars& v) {
    const double u = 1 - t;
    const double a = v.amplitude;
    double p = 0;
    if (u < 0.36363636363636365) return 1 - 7.5625 * u * u;
    if (u < 0.7272727272727273) {
        const double w = u - 0.5454545454545454;
        p = 7.5625 * w * w + 0.75;
    } else if (u < 0.9090909090909091) {
        const double w = u - 0.8181818181818182;
        p = 7.5625 * w * w + 0.9375;
    } else {
        const double w = u - 0.9545454545454546;
        p = 7.5625 * w * w + 0.984375;
    }
    const float rest = 1.0f - v.amplitude;
    return 1 - a * p - rest;
}

using motionexp::paramDouble;
using motionexp::paramInt;

bool easedFilter(void* context, CObject* object) {
    return static_cast<const CRunEasing*>(context)->isEasedObject(object);
}

void markChanged(CObject* o) {
    if (o->roc) o->roc->rcChanged = 1;
}

// Curve n in its ease-in form at t; the polynomials are worked out where this is called.
[[gnu::always_inline]] inline double curveAt(int32_t n, double t, const CRunEasing::EaseVars& vars) {
    switch (n) {
        case CRunEasing::QUADRATIC: return t * t;
        case CRunEasing::CUBIC: return t * t * t;
        case CRunEasing::QUARTIC: return t * t * t * t;
        case CRunEasing::QUINTIC: return t * t * t * t * t;
        case CRunEasing::SINE: return std::sin((1 - t) * -90 * PI / 180) + 1;
        case CRunEasing::EXPONENTIAL: return std::pow(2.0, 10 * t) * 0.0009765625;
        case CRunEasing::CIRCULAR: return 1 - std::sqrt(1 - t * t);
        case CRunEasing::BACK: {
            const double o = vars.overshoot;
            return (o + 1) * t * t * t - o * t * t;
        }
        case CRunEasing::ELASTIC: return elastic(t, vars);
        case CRunEasing::BOUNCE: return bounce(t, vars);
        default: return t;
    }
}

// The curves a and b combined by the mode at t (modes above 3 are mode 0), each curve given by
// curve(n, t).
template <typename Curve>
[[gnu::always_inline]] inline double combined(int32_t mode, int32_t a, int32_t b, double t, Curve curve) {
    switch (mode) {
        case 1: return 1 - curve(a, 1 - t);
        case 2: return t < 0.5 ? 0.5 * curve(a, 2 * t) : 0.5 + 0.5 * (1 - curve(b, 2 - 2 * t));
        case 3: return t < 0.5 ? 0.5 * (1 - curve(a, 1 - 2 * t)) : 0.5 + 0.5 * curve(b, 2 * t - 1);
        default: return curve(a, t);
    }
}

}  // namespace

double CRunEasing::curve(int32_t n, double t, const EaseVars& vars) { return curveAt(n, t, vars); }

double CRunEasing::modeValue(int32_t mode, int32_t a, int32_t b, double t, const EaseVars& vars) {
    return combined(mode, a, b, t, [&vars](int32_t n, double u) { return curve(n, u, vars); });
}

bool CRunEasing::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    removeAll();
    deleted.clear();
    currentMoved = MoveStruct{};
    easingVars = EaseVars{};
    if (file != nullptr) {
        // Three little-endian IEEE floats, their bits as they stand; a short block reads 0 for the rest.
        easingVars.overshoot = std::bit_cast<float>(file->readAInt());
        easingVars.amplitude = std::bit_cast<float>(file->readAInt());
        easingVars.period = std::bit_cast<float>(file->readAInt());
    }
    return true;
}

void CRunEasing::destroyRunObject(bool) {
    removeAll();
    deleted.clear();
}

double CRunEasing::now() const { return rh != nullptr ? rh->clockMilliseconds() : 0.0; }

CObject* CRunEasing::objectOf(const MoveStruct& m) const {
    return m.hasObject ? motionlive::object(rh, m.fixed) : nullptr;
}

int32_t CRunEasing::findMove(const CObject* ho) const {
    if (ho == nullptr) return -1;
    const auto it = byFixed.find(ho->fixedValue());
    return it != byFixed.end() ? static_cast<int32_t>(it->second) : -1;
}

void CRunEasing::removeAt(size_t k) {
    if (k >= controlled.size() || controlled[k].gone) return;
    controlled[k].gone = true;
    goneCount++;
    byFixed.erase(controlled[k].fixed);
    if (goneCount * 2 > controlled.size()) closeUp();
}

void CRunEasing::removeAll() {
    controlled.clear();
    byFixed.clear();
    goneCount = 0;
}

void CRunEasing::closeUp() {
    if (goneCount == 0) return;
    size_t kept = 0;
    for (size_t k = 0; k < controlled.size(); k++) {
        if (controlled[k].gone) continue;
        if (kept != k) {
            controlled[kept] = controlled[k];
            byFixed[controlled[kept].fixed] = kept;
        }
        kept++;
    }
    controlled.resize(kept);
    goneCount = 0;
}

const std::vector<CRunEasing::MoveStruct>& CRunEasing::moves() {
    closeUp();
    return controlled;
}

CRunEasing::MoveStruct* CRunEasing::firstMoveOf(const CObject* ho) {
    const int32_t k = findMove(ho);
    return k >= 0 ? &controlled[static_cast<size_t>(k)] : nullptr;
}

bool CRunEasing::isEasedObject(const CObject* ho) const { return findMove(ho) >= 0; }

namespace {

// The largest magnitude of v, a float, for which from + way * v + 0.5 in float arithmetic surely
// stays inside the 32-bit range: while |from| + |way| * |v| is at most 2^30, the three roundings
// cannot carry it to 2^31. Negative when |from| is past 2^30 already; FLT_MAX at most.
float easingPlainCurve(float from, float way) {
    constexpr double ROOM = 1073741824.0;
    const double room = ROOM - std::fabs(static_cast<double>(from));
    if (room < 0) return -1;
    const double bound = room / std::fabs(static_cast<double>(way));  // +infinity for no way
    if (!(bound < static_cast<double>(FLT_MAX))) return FLT_MAX;
    float v = static_cast<float>(bound);
    if (static_cast<double>(v) > bound) v = std::nextafter(v, 0.0f);
    return v;
}

}  // namespace

void CRunEasing::begin(MoveStruct m) {
    m.fromX = static_cast<float>(m.startX);
    m.fromY = static_cast<float>(m.startY);
    m.wayX = static_cast<float>(int64_t{m.destX} - m.startX);
    m.wayY = static_cast<float>(int64_t{m.destY} - m.startY);
    m.spanTicks = static_cast<float>(m.timespan);
    m.plainCurve = std::min(easingPlainCurve(m.fromX, m.wayX), easingPlainCurve(m.fromY, m.wayY));
    const float seconds = static_cast<float>(m.timespan) / 1000.0f;
    m.spanSeconds = seconds > 0 ? seconds : -std::numeric_limits<double>::infinity();
    byFixed[m.fixed] = controlled.size();
    controlled.push_back(m);
}

namespace {

// The fraction of its span a millisecond move has reached at this tick, with whether it goes on.
// It depends on the move's start and span alone, and the list keeps moves in the order they began,
// so the moves begun together by one action sit side by side: the fraction is worked out again only
// when the start or the span differs (bit for bit) from the last move that went on.
class EasingMillisecondFraction {
public:
    explicit EasingMillisecondFraction(double nowMs) : nowMs(nowMs) {}
    // Whether the move goes on; its fraction in p when it does.
    [[gnu::always_inline]] bool at(const CRunEasing::MoveStruct& m, float& p) {
        uint64_t start, span;
        std::memcpy(&start, &m.starttime, sizeof start);
        std::memcpy(&span, &m.spanSeconds, sizeof span);
        if (start != lastStart || span != lastSpan) [[unlikely]] {
            const double e = (nowMs - m.starttime) / 1000.0;
            if (!(e < m.spanSeconds)) return false;
            lastStart = start;
            lastSpan = span;
            // Below the span (above 0), the quotient is at most 1: only its low end can leave the
            // float range (toFloat's infinity).
            const double q = e / m.spanSeconds;
            fraction = q >= -static_cast<double>(FLT_MAX) ? static_cast<float>(q)
                                                          : -std::numeric_limits<float>::infinity();
        }
        p = fraction;
        return true;
    }

private:
    double nowMs;
    // The start and span of the last move that went on, as bits, and its fraction. At first a span
    // no move has: a span in seconds is above 0 or -infinity, never NaN.
    uint64_t lastStart = 0;
    uint64_t lastSpan = std::bit_cast<uint64_t>(std::numeric_limits<double>::quiet_NaN());
    float fraction = 0;
};

}  // namespace

int32_t CRunEasing::handleRunObject() {
    // Nothing in the walk adds or removes moves: the arrivals' events are raised after it.
    MoveStruct* const list = controlled.data();
    const size_t count = controlled.size();
    // The clock is read once per tick.
    EasingMillisecondFraction milliseconds(count > 0 ? now() : 0.0);
    const motionlive::Table objects(rh);
    size_t kept = 0;
    for (size_t i = 0; i < count; i++) {
        MoveStruct& m = list[i];
        if (m.gone) continue;
        CObject* o = m.hasObject ? objects.object(m.fixed) : nullptr;
        // A move whose object is gone or being destroyed is dropped without an event.
        if (o == nullptr || (o->hoFlags & CObject::HOF_DESTROYED) != 0) {
            byFixed.erase(m.fixed);
            continue;
        }
        bool goesOn = false;
        float p = 0;
        if (m.timeMode == 0) {
            goesOn = milliseconds.at(m, p);
        } else {
            if (m.eventloop_step < INT32_MAX) m.eventloop_step++;
            goesOn = m.eventloop_step < m.timespan;
            if (goesOn) p = static_cast<float>(m.eventloop_step) / m.spanTicks;
        }
        if (!goesOn) [[unlikely]] {
            o->hoX = m.destX;
            o->hoY = m.destY;
            markChanged(o);
            byFixed.erase(m.fixed);
            deleted.push_back(m);
            continue;
        }
        const EaseVars& vars = m.vars;
        const double c = combined(m.easingMode, m.functionA, m.functionB, p,
                                  [&vars](int32_t n, double u) { return curveAt(n, u, vars); });
        if (std::fabs(c) <= static_cast<double>(m.plainCurve)) [[likely]] {
            const auto v = static_cast<float>(c);
            o->hoX = static_cast<int32_t>(m.fromX + m.wayX * v + 0.5f);
            o->hoY = static_cast<int32_t>(m.fromY + m.wayY * v + 0.5f);
            markChanged(o);
        } else if (std::fabs(c) <= static_cast<double>(FLT_MAX)) {
            // A curve value that is not finite as a float leaves the object where it is for this tick.
            const auto v = static_cast<float>(c);
            o->hoX = motionlive::truncated(m.fromX + m.wayX * v + 0.5f);
            o->hoY = motionlive::truncated(m.fromY + m.wayY * v + 0.5f);
            markChanged(o);
        }
        if (kept != i) {
            list[kept] = m;
            byFixed[m.fixed] = kept;
        }
        kept++;
    }
    controlled.resize(kept);
    goneCount = 0;
    // The arrival events, each with its move as the last arrived: event 1, then event 0.
    for (size_t k = 0; k < deleted.size() && ho != nullptr; k++) {
        currentMoved = deleted[k];
        ho->generateEvent(CND_TYPE_ARRIVED, 0);
        ho->generateEvent(CND_ARRIVED, 0);
    }
    deleted.clear();
    return 0;
}

bool CRunEasing::condition(int32_t num, CCndExtension* cnd) {
    switch (num) {
        case CND_ARRIVED: return true;
        case CND_TYPE_ARRIVED: {
            if (cnd == nullptr || rh == nullptr) return false;
            const int16_t oi = cnd->getParamOi(rh, 0);
            CObject* o = objectOf(currentMoved);
            if (o == nullptr || !o->isOfType(oi)) return false;
            if (rh->objectSelection) rh->objectSelection->selectOneObject(o);
            return true;
        }
        case CND_MOVING: {
            if (cnd == nullptr || rh == nullptr || !rh->objectSelection) return false;
            const int16_t oi = cnd->getParamOi(rh, 0);
            return rh->objectSelection->filterObjects(this, oi, cnd->isNegated(), easedFilter);
        }
        default: return false;
    }
}

void CRunEasing::moveObject(CObject* o, int32_t mode, int32_t a, int32_t b, int32_t x, int32_t y, int32_t timeMode,
                            int32_t timeSpan) {
    if (o == nullptr) return;
    const int32_t k = findMove(o);
    if (k >= 0) removeAt(static_cast<size_t>(k));
    MoveStruct m;
    m.hasObject = true;
    m.fixed = o->fixedValue();
    m.startX = o->hoX;
    m.startY = o->hoY;
    m.destX = x;
    m.destY = y;
    m.vars = easingVars;
    m.easingMode = static_cast<uint8_t>(mode);
    m.functionA = static_cast<uint8_t>(a);
    m.functionB = static_cast<uint8_t>(b);
    m.timeMode = static_cast<uint8_t>(timeMode);
    m.timespan = timeSpan;
    m.eventloop_step = 0;
    if (m.timeMode == 0) m.starttime = now();
    begin(m);
}

void CRunEasing::stopObject(CObject* o) {
    const int32_t k = findMove(o);
    if (k >= 0) removeAt(static_cast<size_t>(k));
}

void CRunEasing::reverseObject(CObject* o) {
    if (o == nullptr) return;
    MoveStruct m;
    bool arrived = false;
    const int32_t k = findMove(o);
    if (k >= 0) {
        m = controlled[static_cast<size_t>(k)];
        removeAt(static_cast<size_t>(k));
    } else if (currentMoved.hasObject && currentMoved.fixed == o->fixedValue()) {
        m = currentMoved;
        arrived = true;
    } else {
        return;
    }
    m.destX = m.startX;
    m.destY = m.startY;
    m.startX = o->hoX;
    m.startY = o->hoY;
    if (m.timeMode != 0) {
        m.timespan = m.eventloop_step;
        m.eventloop_step = 0;
    } else {
        // The way back takes the time spent so far; after an arrival, the whole way out's time.
        const double t = now();
        if (!arrived) m.timespan = truncToInt(t - m.starttime);
        m.starttime = t;
    }
    begin(m);
}

void CRunEasing::setObjectAmplitude(CObject* o, float amplitude) {
    if (MoveStruct* m = firstMoveOf(o)) m->vars.amplitude = amplitude;
}
void CRunEasing::setObjectOvershoot(CObject* o, float overshoot) {
    if (MoveStruct* m = firstMoveOf(o)) m->vars.overshoot = overshoot;
}
void CRunEasing::setObjectPeriod(CObject* o, float period) {
    if (MoveStruct* m = firstMoveOf(o)) m->vars.period = period;
}

void CRunEasing::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    switch (num) {
        case 0: {
            CObject* o = act->getParamObject(rh, 0);
            // A parameter without data reads 0 for every byte.
            int32_t mode = 0, a = 0, b = 0, timeMode = 0;
            if (std::unique_ptr<CFile> easing = act->getParamExtension(rh, 1)) {
                easing->readAByte();
                mode = easing->readAByte();
                a = easing->readAByte();
                b = easing->readAByte();
            }
            const int32_t x = act->getParamExpression(rh, 2);
            const int32_t y = act->getParamExpression(rh, 3);
            if (std::unique_ptr<CFile> time = act->getParamExtension(rh, 4)) timeMode = time->readAByte();
            const int32_t span = act->getParamExpression(rh, 5);
            moveObject(o, mode, a, b, x, y, timeMode, span);
            break;
        }
        case 1: stopObject(act->getParamObject(rh, 0)); break;
        case 2: removeAll(); break;
        case 3: reverseObject(act->getParamObject(rh, 0)); break;
        case 4: easingVars.amplitude = toFloat(act->getParamExpDouble(rh, 0)); break;
        case 5: easingVars.overshoot = toFloat(act->getParamExpDouble(rh, 0)); break;
        case 6: easingVars.period = toFloat(act->getParamExpDouble(rh, 0)); break;
        case 7: case 8: case 9: {
            CObject* o = act->getParamObject(rh, 0);
            const float v = toFloat(act->getParamExpDouble(rh, 1));
            if (num == 7) setObjectAmplitude(o, v);
            if (num == 8) setObjectOvershoot(o, v);
            if (num == 9) setObjectPeriod(o, v);
            break;
        }
        default: break;
    }
}

CValue* CRunEasing::expression(int32_t num) {
    if (rh == nullptr) return nullptr;
    switch (num) {
        case 0: return rh->getTempValue(static_cast<int32_t>(moveCount()));
        case 1: return rh->getTempValue(currentMoved.hasObject ? currentMoved.fixed : 0);
        case 2: case 3: case 4: case 5: {
            const int32_t a = paramInt(ho);
            const int32_t b = num >= 4 ? paramInt(ho) : 0;
            const double t = paramDouble(ho);
            return rh->getTempDouble(modeValue(num - 2, a, b, t, easingVars));
        }
        case 6: case 7: case 8: case 9: {
            const double from = paramDouble(ho);
            const double to = paramDouble(ho);
            const int32_t a = paramInt(ho);
            const int32_t b = num >= 8 ? paramInt(ho) : 0;
            const double t = paramDouble(ho);
            return rh->getTempDouble(from + (to - from) * modeValue(num - 6, a, b, t, easingVars));
        }
        case 10: case 11: case 12: {
            const auto it = byFixed.find(paramInt(ho));
            if (it == byFixed.end()) return rh->getTempDouble(0.0);
            const MoveStruct& m = controlled[it->second];
            const float v = num == 10 ? m.vars.amplitude : num == 11 ? m.vars.overshoot : m.vars.period;
            return rh->getTempDouble(v);
        }
        case 13: return rh->getTempDouble(easingVars.amplitude);
        case 14: return rh->getTempValue(truncToInt(easingVars.overshoot));
        case 15: return rh->getTempValue(truncToInt(easingVars.period));
        default: return rh->getTempDouble(0.0);
    }
}

void CRunEasing::dumpFields(DumpSink& sink) {
    sink.real("overshoot", easingVars.overshoot);
    sink.real("amplitude", easingVars.amplitude);
    sink.real("period", easingVars.period);
    sink.integer("lastArrived", currentMoved.hasObject ? currentMoved.fixed : 0);
    sink.openList("moves");
    for (const MoveStruct& m : moves()) {
        sink.openObject("");
        sink.integer("object", m.fixed);
        sink.integer("destX", m.destX);
        sink.integer("destY", m.destY);
        sink.integer("mode", m.easingMode);
        sink.integer("curveA", m.functionA);
        sink.integer("curveB", m.functionB);
        sink.integer("timeMode", m.timeMode);
        sink.integer("timespan", m.timespan);
        sink.integer("step", m.eventloop_step);
        sink.close();
    }
    sink.close();
}
