#include "Layers/CRunDeadReckoning.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CMove.h"
#include "CObject.h"
#include "CRMvt.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"
#include "Motion/MotionLive.h"
#include "ObjectSelection.h"

namespace {

// A float or double truncated toward zero into 32 bits, held at the ends of the range; 0 for NaN.
// The usual case is one conversion: the processor's answers INT32_MIN alone for every value out of
// range and for NaN, and only that answer is looked at again.
template <typename Real>
int32_t saturatedTrunc(Real v) {
#if defined(__SSE2__)
    int32_t r;
    if constexpr (std::is_same_v<Real, float>)
        r = _mm_cvttss_si32(_mm_set_ss(v));
    else
        r = _mm_cvttsd_si32(_mm_set_sd(v));
    if (r != INT32_MIN) [[likely]]
        return r;
#else
    if (std::fabs(v) < static_cast<Real>(2147483648.0)) [[likely]]
        return static_cast<int32_t>(v);
#endif
    if (!(v == v)) return 0;
    return v > 0 ? INT32_MAX : INT32_MIN;
}

// A double held as a float: a value past the float's range becomes its largest.
float heldAsFloat(double v) {
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

// The circular difference of a and b for the period, in [-p/2, p/2).
float circularDifference(float a, float b, float period) {
    if (period == 0.0f) return a - b;
    float r = std::fmod(a - b, period);
    if (r >= period / 2) r -= period;
    if (r < -period / 2) r += period;
    return r;
}

// The value truncated and wrapped into 0 to PERIOD - 1 (a power of two keeps the low bits).
template <int32_t PERIOD>
int32_t wrappedTurn(float v) {
    if constexpr ((PERIOD & (PERIOD - 1)) == 0) {
        return static_cast<int32_t>(static_cast<uint32_t>(saturatedTrunc(v)) & static_cast<uint32_t>(PERIOD - 1));
    } else {
        int32_t r = saturatedTrunc(v) % PERIOD;
        return r < 0 ? r + PERIOD : r;
    }
}

// Whether placing the object where it already is would change nothing the caller does not do itself
// (it marks the object to be tested for collisions): without a movement slot the position is only
// stored; with one, the current movement says.
bool unmovedPlacementIsIdle(const CObject& o) {
    return !o.rom || (o.rom->rmMovement && o.rom->rmMovement->ignoresUnchangedPosition());
}

// Places a tracked object at (x, y) as setPosition does, and marks it, with common run data, to be
// tested for collisions and changed; the caller then turns it. Without a movement slot, or with a
// movement of the object whose setters are the plain ones, the position is stored here, with the
// slot's move flag, in place of the calls: the marks that follow are theirs. False when it called
// the movement's setters, which may have done more.
bool placeTracked(CObject& o, int32_t x, int32_t y) {
    CRMvt* slot = o.rom.get();
    CMove* m = slot != nullptr ? slot->rmMovement.get() : nullptr;
    if (slot == nullptr || (m != nullptr && m->plainPosition() && m->hoPtr == &o)) {
        const bool movedX = o.hoX != x, movedY = o.hoY != y;
        if (movedX) o.hoX = x;
        if (movedY) o.hoY = y;
        if (slot != nullptr && (movedX || movedY)) slot->rmMoveFlag = true;
        if (o.roc) o.roc->rcCheckCollides = o.roc->rcChanged = 1;
        return true;
    }
    if (o.roc) o.roc->rcCheckCollides = 1;
    const bool called = x != o.hoX || y != o.hoY || !unmovedPlacementIsIdle(o);
    if (called) o.setPosition(x, y);
    if (o.roc) o.roc->rcChanged = 1;
    return !called;
}

// The bytes of an object that placing it reads, from its start to the end of its movement slot's
// pointer; the same for every object.
uintptr_t placedSpan(const CObject& o) {
    return reinterpret_cast<uintptr_t>(&o.rom + 1) - reinterpret_cast<uintptr_t>(&o);
}

// Fetches the cache lines of the `span` bytes from `object` (a prefetch reads nothing, so a stale
// address does no harm).
void prefetchPlaced(const void* object, uintptr_t span) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(object);
    for (uintptr_t offset = 0; offset < span; offset += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(at + offset));
    __builtin_prefetch(reinterpret_cast<const void*>(at + span - 1));
}

// One tick's step of a channel toward its estimate (DRValue::doStep), in line in the tick's walk.
[[gnu::always_inline]] inline void stepChannel(DRValue& c) {
    if (c.currentStep >= saturatedTrunc(c.averageUpdateInterval)) return;
    c.currentStep++;
    const float u = static_cast<float>(c.currentStep) / c.averageUpdateInterval;
    if (c.extrapolationMode == 0) {
        c.stepPos = c.posAtUpdate + u * (c.nextPos - c.posAtUpdate);
    } else if (c.extrapolationMode == 1) {
        const float y0 = c.prevPos, y1 = c.posAtUpdate, y2 = c.nextPos, y3 = c.nextPos + (c.nextPos - c.oldPos);
        const float a0 = y3 - y2 - y0 + y1, a1 = y0 - y1 - a0, a2 = y2 - y0, a3 = y1;
        c.stepPos = a0 * u * u * u + a1 * u * u + a2 * u + a3;
    }
    if (c.smoothing > 1)
        c.currentPos += (c.stepPos - c.currentPos) / c.smoothing;
    else
        c.currentPos = c.stepPos;
}

int32_t blockI32(const uint8_t* b) {
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Channels

void DRValue::updateAverageInterval(int32_t interval) {
    timeDeltas[timeDeltaIndex] = interval;
    if (numDeltas < DELTAS) numDeltas++;
    double sum = 0;
    for (int32_t i = 0; i < numDeltas; i++) sum += timeDeltas[i];
    averageUpdateInterval = static_cast<float>(sum / numDeltas);
}

void DRValue::updateValue(float v, int32_t t) {
    if (t == lastUpdate) return;
    float d;
    if (wrapMode) {
        d = circularDifference(v, oldPos, wrapValue);
        v = oldPos + d;
    } else {
        d = v - oldPos;
    }
    diffAtUpdate = d;
    const int64_t interval = static_cast<int64_t>(t) - lastUpdate;
    updateAverageInterval(static_cast<int32_t>(std::clamp<int64_t>(interval, INT32_MIN, INT32_MAX)));
    float f;
    if (doSpeedOverride) {
        f = speedOverride;
        oldSpeed = f;
        doSpeedOverride = false;
    } else {
        f = d / static_cast<float>(interval);
    }
    if ((f > 0 && oldSpeed < 0) || (f < 0 && oldSpeed > 0)) oldSpeed = 0;
    float g = f;
    if (useAcceleration) {
        // The ratio of the speeds, truncated: acceleration counts only from a ratio of 1 up.
        int32_t k = oldSpeed == 0 ? 0 : std::clamp(saturatedTrunc(f / oldSpeed), 0, 1);
        g = f + (f - oldSpeed) * static_cast<float>(k);
    }
    nextPos = v + g * averageUpdateInterval;
    currentStep = 0;
    prevPos = oldPos;
    oldPos = v;
    lastUpdate = t;
    oldSpeed = f;
    posAtUpdate = currentPos;
    timeDeltaIndex = (timeDeltaIndex + 1) % DELTAS;
}

void DRValue::doStep() { stepChannel(*this); }

void DRValue::setValue(float v) { oldPos = nextPos = stepPos = posAtUpdate = prevPos = currentPos = v; }

void DRValue::setSpeed(float s) {
    doSpeedOverride = true;
    speedOverride = s;
    oldPos = currentPos;
    nextPos = currentPos + s * averageUpdateInterval;
}

// ---------------------------------------------------------------------------------------------
// The object

bool CRunDeadReckoning::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    // A shorter block reads zeros for what it lacks.
    uint8_t b[BLOCK_SIZE] = {};
    for (int32_t i = 0; file != nullptr && i < BLOCK_SIZE && file->has(1); i++) b[i] = file->readAByte();
    extrapolationMethod = blockI32(b);
    useAcceleration = b[4] != 0;
    float* smoothings[] = {&XSmoothing, &YSmoothing, &DirSmoothing, &AngleSmoothing};
    for (int i = 0; i < 4; i++) *smoothings[i] = static_cast<float>(blockI32(b + 8 + 4 * i) / 65536.0);
    return true;
}

DRObj* CRunDeadReckoning::find(int32_t fixedValue) {
    auto it = places.find(fixedValue);
    return it != places.end() ? &objects[it->second] : nullptr;
}

void CRunDeadReckoning::track(CObject* o) {
    const int32_t fv = o->fixedValue();
    if (find(fv) != nullptr) return;
    DRObj obj;
    DRObj* d = &obj;
    d->fixedValue = fv;
    d->object = o;
    const float values[] = {static_cast<float>(o->hoX), static_cast<float>(o->hoY),
                            static_cast<float>(o->roc ? o->roc->rcDir : 0),
                            static_cast<float>(o->roc ? o->roc->rcAngle : 0)};
    const float smoothings[] = {XSmoothing, YSmoothing, DirSmoothing, AngleSmoothing};
    DRValue* channels[] = {&d->xPosition, &d->yPosition, &d->direction, &d->angle};
    for (int i = 0; i < 4; i++) {
        DRValue& c = *channels[i];
        c.lastUpdate = time;
        c.setValue(values[i]);
        c.extrapolationMode = extrapolationMethod;
        c.useAcceleration = useAcceleration;
        c.smoothing = smoothings[i];
    }
    d->direction.wrapMode = true;
    d->direction.wrapValue = 32;
    d->angle.wrapMode = true;
    d->angle.wrapValue = 360;
    d->oldX = o->hoX;
    d->oldY = o->hoY;
    places[fv] = objects.size();
    objects.push_back(obj);
}

int32_t CRunDeadReckoning::handleRunObject() {
    constexpr size_t AHEAD = 8;
    vanished.clear();
    // The run's table and the tracked objects, read once: placing an object with the plain setters
    // creates and destroys nothing, and after another setter they are read again.
    motionlive::Table table(rh);
    DRObj* all = objects.data();
    size_t count = objects.size();
    for (size_t n = 0; n < count; n++) {
        DRObj& d = all[n];
        // By its fixed value, so that an object made later in the slot of a destroyed one is not
        // taken for it.
        CObject* o = table.object(d.fixedValue);
        if (o == nullptr) {
            vanished.push_back(n);
            continue;
        }
        d.object = o;
        // The objects lie apart in memory: the one held a few places on is fetched meanwhile, as
        // far as its placement reads.
        if (n + AHEAD < count) prefetchPlaced(all[n + AHEAD].object, placedSpan(*o));
        stepChannel(d.xPosition);
        stepChannel(d.yPosition);
        stepChannel(d.direction);
        stepChannel(d.angle);
        d.oldX = o->hoX;
        d.oldY = o->hoY;
        if (!placeTracked(*o, saturatedTrunc(static_cast<double>(d.xPosition.currentPos) + 0.5),
                          saturatedTrunc(static_cast<double>(d.yPosition.currentPos) + 0.5))) {
            table = motionlive::Table(rh);
            all = objects.data();
            count = objects.size();
        }
        if (o->roc) {
            o->roc->rcDir = wrappedTurn<32>(all[n].direction.currentPos);
            o->roc->rcAngle = wrappedTurn<360>(all[n].angle.currentPos);
        }
    }
    if (!vanished.empty()) {
        for (auto it = vanished.rbegin(); it != vanished.rend(); ++it)
            objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(*it));
        places.clear();
        for (size_t n = 0; n < objects.size(); n++) places[objects[n].fixedValue] = n;
    }
    time = static_cast<int32_t>(static_cast<uint32_t>(time) + 1u);
    return 0;
}

float CRunDeadReckoning::heading(DRObj& o) const {
    const float vx = o.xPosition.oldSpeed, vy = o.yPosition.oldSpeed;
    if (std::fabs(vx) <= 0.001f && std::fabs(vy) <= 0.001f) return o.previousAngle;
    double degrees = std::atan2(static_cast<double>(vy), static_cast<double>(vx)) * 180.0 / std::numbers::pi;
    if (degrees < 0) degrees += 360.0;
    o.previousAngle = static_cast<float>(360.0 - degrees);
    return o.previousAngle;
}

void CRunDeadReckoning::pushOut(CObject* o) {
    const int32_t fv = o->fixedValue();
    DRObj* d = find(fv);
    if (d == nullptr || (o->hoX == d->oldX && o->hoY == d->oldY)) return;
    objectToPush = o;
    if (o->roc) o->roc->rcChanged = 1;
    const int64_t oldX = d->oldX, oldY = d->oldY;
    const int64_t dx = static_cast<int64_t>(o->hoX) - oldX, dy = static_cast<int64_t>(o->hoY) - oldY;
    const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    const int64_t n = static_cast<int64_t>(std::ceil(length));
    int64_t lo = 0, hi = n, mid = n / 2;
    double f = 0.5;
    for (int step = 0; step < 20; step++) {
        const int32_t tx = saturatedTrunc(static_cast<double>(oldX) + f * static_cast<double>(dx));
        const int32_t ty = saturatedTrunc(static_cast<double>(oldY) + f * static_cast<double>(dy));
        if (tx == o->hoX && ty == o->hoY) break;
        o->setPosition(tx, ty);
        if (o->roc) o->roc->rcCheckCollides = 1;
        isInObstacle = false;
        if (ho != nullptr) ho->generateEvent(0, 0);
        // The game's events may have destroyed it.
        if (rh == nullptr || rh->getLiveObjectFromFixed(fv) != o) {
            objectToPush = nullptr;
            return;
        }
        if (isInObstacle)
            hi = mid;
        else
            lo = mid;
        mid = (lo + hi) / 2;
        f = n != 0 ? static_cast<double>(mid) / static_cast<double>(n) : 0.0;
    }
    if ((d = find(fv)) != nullptr) {
        d->xPosition.setValue(static_cast<float>(o->hoX));
        d->yPosition.setValue(static_cast<float>(o->hoY));
    }
    objectToPush = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Dispatch

bool CRunDeadReckoning::condition(int32_t num, CCndExtension*) {
    if (num != 0 || objectToPush == nullptr) return false;
    if (rh != nullptr && rh->objectSelection) rh->objectSelection->selectOneObject(objectToPush);
    return true;
}

void CRunDeadReckoning::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    // The game's answer during a push-out step: it names no object.
    if (num == 33) {
        isInObstacle = true;
        return;
    }
    CObject* o = act->getParamObject(rh, 0);
    if (o == nullptr) return;
    if (num == 0) {
        track(o);
        return;
    }
    DRObj* d = find(o->fixedValue());
    if (d == nullptr) return;
    DRValue* channels[] = {&d->xPosition, &d->yPosition, &d->direction, &d->angle};
    auto real = [&](int32_t n) { return heldAsFloat(act->getParamExpDouble(rh, n)); };
    auto mode = [&](int32_t n) { return std::clamp(act->getParamExpression(rh, n), 0, 1); };
    auto flag = [&](int32_t n) { return act->getParamExpression(rh, n) == 1; };
    switch (num) {
        case 1: {
            auto it = places.find(d->fixedValue);
            const size_t at = it->second;
            objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(at));
            places.erase(it);
            for (auto& [key, place] : places)
                if (place > at) place--;
            return;
        }
        case 2: {
            float x = real(1);
            float y = real(2);
            d->xPosition.updateValue(x, time);
            d->yPosition.updateValue(y, time);
            return;
        }
        case 3:
        case 4:
        case 5:
        case 6: channels[num - 3]->updateValue(real(1), time); return;
        case 7:
        case 8:
        case 9:
        case 10: channels[num - 7]->setValue(real(1)); return;
        case 11:
        case 12:
        case 13:
        case 14: channels[num - 11]->setSpeed(real(1)); return;
        case 15:
        case 16:
            d->xPosition.setValue(static_cast<float>(o->hoX));
            d->yPosition.setValue(static_cast<float>(o->hoY));
            if (num == 16 && o->roc) d->direction.setValue(static_cast<float>(o->roc->rcDir));
            return;
        case 17: {
            int32_t m = mode(1);
            for (DRValue* c : channels) c->extrapolationMode = m;
            return;
        }
        case 18: {
            bool a = flag(1);
            for (DRValue* c : channels) c->useAcceleration = a;
            return;
        }
        case 19: {
            float s = real(1);
            for (DRValue* c : channels) c->smoothing = s;
            return;
        }
        case 32: pushOut(o); return;
        default: break;
    }
    if (num >= 20 && num <= 31) {
        DRValue& c = *channels[(num - 20) / 3];
        switch ((num - 20) % 3) {
            case 0: c.extrapolationMode = mode(1); break;
            case 1: c.useAcceleration = flag(1); break;
            default: c.smoothing = real(1); break;
        }
    }
}

CValue* CRunDeadReckoning::expression(int32_t num) {
    if (rh == nullptr || ho == nullptr) return nullptr;
    if (num == 0) return rh->getTempValue(static_cast<int32_t>(objects.size()));
    if (num < 1 || num > 15) return nullptr;
    CValue* param = ho->getExpParam();
    const int32_t fv = param != nullptr ? param->getInt() : 0;
    DRObj* d = rh->getLiveObjectFromFixed(fv) != nullptr ? find(fv) : nullptr;
    if (d == nullptr) return rh->getTempValue(0);
    const DRValue* channels[] = {&d->xPosition, &d->yPosition, &d->direction, &d->angle};
    if (num <= 4) return rh->getTempDouble(channels[num - 1]->nextPos);
    if (num <= 8) return rh->getTempDouble(channels[num - 5]->oldSpeed);
    if (num <= 12) return rh->getTempDouble(channels[num - 9]->smoothing);
    if (num == 13) {
        const double vx = d->xPosition.oldSpeed, vy = d->yPosition.oldSpeed;
        return rh->getTempDouble(std::sqrt(vx * vx + vy * vy));
    }
    const float h = heading(*d);
    if (num == 14) return rh->getTempValue(saturatedTrunc(h / 11.25));
    return rh->getTempDouble(h);
}

void CRunDeadReckoning::dumpFields(DumpSink& sink) {
    sink.integer("time", time);
    sink.integer("method", extrapolationMethod);
    sink.boolean("acceleration", useAcceleration);
    sink.openList("smoothing");
    for (float s : {XSmoothing, YSmoothing, DirSmoothing, AngleSmoothing}) sink.real("", s);
    sink.close();
    sink.openList("tracked");
    for (const DRObj& d : objects) {
        sink.openObject("");
        sink.integer("fixedValue", d.fixedValue);
        sink.real("x", d.xPosition.currentPos);
        sink.real("y", d.yPosition.currentPos);
        sink.real("direction", d.direction.currentPos);
        sink.real("angle", d.angle.currentPos);
        sink.close();
    }
    sink.close();
}
