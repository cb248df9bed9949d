// The flocking object's condition, actions, expressions and named loops.
#include <cmath>

#include "Boards/CRunFlocking.h"
#include "Boards/CRunFlockingMath.h"
#include "CActExtension.h"
#include "CCndExtension.h"
#include "CEventProgram.h"
#include "CExtension.h"
#include "CObject.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"
#include "Helpers.h"
#include "ObjectSelection.h"

using namespace flockmath;

namespace {

// Guards each index into boidtypes. The actions read their parameters first and test the type
// afterwards, so a type outside 0 to 99 still has its other parameters evaluated and then changes
// nothing.
bool validType(int32_t type) { return type >= 0 && type < CRunFlocking::TYPES; }

// Force of attraction (sign 1) or repulsion (-1) towards the point, by the reciprocal distance.
void attract(Boid& b, float x, float y, float strength, float sign) {
    // The reciprocal length turns the offset into a unit vector, so the force has about the length
    // of strength at any distance. A boid at (0, 0), a point at (30, 40) and strength 2 give k
    // near 1/50 and a force near (1.2, 1.6), or (-1.2, -1.6) with sign -1.
    const float dx = b.x - x, dy = b.y - y;
    const float k = fastInverseSqrt(dx * dx + dy * dy);
    b.forceX += strength * k * (sign * (x - b.x));
    b.forceY += strength * k * (sign * (y - b.y));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Loops

void CRunFlocking::runLoop(const std::u16string& name, std::vector<BoidRef> list, int32_t onlyType) {
    // Loops nest when an event raised here starts another one. Ten names fit, so a loop started
    // inside ten running ones is skipped whole, leaving loopedBoid as it was.
    if (numLoops >= MAX_LOOPS || ho == nullptr || rh == nullptr) return;
    boidLoops[static_cast<size_t>(numLoops)] = name;
    // Counted before any event is raised, because the condition compares its name with the entry
    // at numLoops - 1. The list is this call's own copy, so events may add or remove boids without
    // disturbing the walk, and a boid added meanwhile is not visited.
    numLoops++;
    for (const BoidRef& b : list) {
        if (onlyType >= 0 && b->boidType != onlyType) continue;
        loopedBoid = b.get();
        ho->generateEvent(0, 0);
    }
    // Inner loops have given back their entries by now, so the last entry is the one this call
    // took.
    numLoops--;
    boidLoops[static_cast<size_t>(numLoops)].clear();
    // Also after an inner loop: the outer loop's step goes on without a looped boid.
    loopedBoid = nullptr;
}

// Collects before any event runs, as the cell lists must not change under the scan. With cells of
// 32, radius 40 around x = 100 scans columns floor(60 / 32) = 1 up to but not including ceil(140 /
// 32) = 5, and the distance test then trims the corners. A boid can appear twice in the result
// when scanned cells share a slot.
std::vector<BoidRef> CRunFlocking::boidsNear(float x, float y, float radius, int32_t type, const Boid* except) const {
    std::vector<BoidRef> out;
    const float r2 = radius * radius;
    scanAround(x, y, radius, [&](Boid& u) {
        // The exception is matched by fixed value, not by address; a type of -1 accepts all types.
        if (except != nullptr && u.fixedValue == except->fixedValue) return;
        if (type >= 0 && u.boidType != type) return;
        const float dx = u.x - x, dy = u.y - y;
        // Strictly less, so a boid exactly at the radius is left out and a radius of 0 finds none.
        if (dx * dx + dy * dy < r2) out.push_back(refOf(&u));
    });
    return out;
}

void CRunFlocking::loopActions(int32_t num, CActExtension* act) {
    const std::u16string name = act->getParamExpString(rh, 0);
    switch (num) {
        case 26: {
            CObject* object = act->getParamObject(rh, 1);
            const float radius = toFloat(act->getParamExpDouble(rh, 2));
            Boid* centre = findBoid(object);
            // Without a centre no loop runs and centerBoid keeps its former value; clearing
            // loopedBoid makes expressions 19 to 24 answer 0.
            if (centre == nullptr) {
                loopedBoid = nullptr;
                return;
            }
            // Events of the loop may remove the centre, and centerBoid is only a weak reference,
            // so this one keeps the boid alive until the loop is over.
            BoidRef keep = refOf(centre);
            centerBoid = keep;
            runLoop(name, boidsNear(centre->x, centre->y, radius, -1, centre));
            return;
        }
        case 27: {
            const int32_t x = act->getParamExpression(rh, 1), y = act->getParamExpression(rh, 2);
            const float radius = toFloat(act->getParamExpDouble(rh, 3));
            runLoop(name, boidsNear(static_cast<float>(x), static_cast<float>(y), radius, -1, nullptr));
            return;
        }
        case 28: {
            const int32_t x = act->getParamExpression(rh, 1), y = act->getParamExpression(rh, 2);
            const int32_t w = act->getParamExpression(rh, 3), h = act->getParamExpression(rh, 4);
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // Added in 64 bits because x + w can pass the 32-bit range. A negative width or height
            // finds nothing, since no coordinate can then pass both comparisons.
            const float right = static_cast<float>(static_cast<int64_t>(x) + w);
            const float bottom = static_cast<float>(static_cast<int64_t>(y) + h);
            const float cs = static_cast<float>(cellsize);
            std::vector<BoidRef> list;
            scanCells(std::floor(fx / cs), std::ceil(right / cs), std::floor(fy / cs), std::ceil(bottom / cs), [&](Boid& u) {
                if (fx <= u.x && u.x <= right && fy <= u.y && u.y <= bottom) list.push_back(refOf(&u));
            });
            runLoop(name, std::move(list));
            return;
        }
        case 29: runLoop(name, boids()); return;
        case 30: {
            const int32_t type = act->getParamExpression(rh, 1);
            // The test also keeps a type of -1 from reaching runLoop, where it would mean all
            // types.
            if (validType(type)) runLoop(name, boids(), type);
            return;
        }
        default: return;
    }
}

// ---------------------------------------------------------------------------------------------
// Dispatch

bool CRunFlocking::condition(int32_t num, CCndExtension* cnd) {
    if (num != 0 || cnd == nullptr || rh == nullptr || numLoops == 0) return false;
    // Only the innermost running loop answers: while an inner loop runs, the outer loop's name
    // does not match.
    if (cnd->getParamExpString(rh, 0) != boidLoops[static_cast<size_t>(numLoops - 1)]) return false;
    const int16_t oi = cnd->getParamOi(rh, 1);
    // Looked up afresh from the fixed value, since an earlier event of the loop may have destroyed
    // the object and left bObject stale.
    CObject* object = loopedBoid != nullptr ? rh->getLiveObjectFromFixed(loopedBoid->fixedValue) : nullptr;
    if (rh->objectSelection) {
        if (object != nullptr && object->isOfType(oi)) {
            rh->objectSelection->selectOneObject(object);
        } else {
            rh->objectSelection->selectNone(oi);
        }
    }
    // True even when nothing was selected: a looped object of another type empties the selection
    // for oi but does not stop the event.
    return true;
}

void CRunFlocking::forceActions(int32_t num, CActExtension* act) {
    auto real = [&](int32_t n) { return toFloat(act->getParamExpDouble(rh, n)); };
    // 23 to 25 act on one object's boid. Parameters 1 and 2 are a point for 23 (towards) and 24
    // (away), but the force itself for 25.
    if (num >= 23) {
        CObject* object = act->getParamObject(rh, 0);
        const float a = real(1), b = real(2);
        Boid* boid = findBoid(object);
        if (boid == nullptr) return;
        if (num == 25) {
            boid->forceX += a;
            boid->forceY += b;
            return;
        }
        const float strength = real(3);
        attract(*boid, a, b, strength, num == 23 ? 1.0f : -1.0f);
        return;
    }
    const int32_t type = act->getParamExpression(rh, 0);
    if (num == 19) {
        const int32_t fx = act->getParamExpression(rh, 1), fy = act->getParamExpression(rh, 2);
        if (!validType(type)) return;
        for (const BoidRef& b : boids()) {
            if (b->boidType != type) continue;
            b->forceX += static_cast<float>(fx);
            b->forceY += static_cast<float>(fy);
        }
        return;
    }
    const float x = static_cast<float>(act->getParamExpression(rh, 1));
    const float y = static_cast<float>(act->getParamExpression(rh, 2));
    if (num == 17 || num == 18) {
        const float strength = real(3);
        if (!validType(type)) return;
        for (const BoidRef& b : boids())
            if (b->boidType == type) attract(*b, x, y, strength, num == 17 ? 1.0f : -1.0f);
        return;
    }
    // 20 to 22: the boids of the type near the point, weighted by their nearness.
    const float radius = real(3);
    // For 20 and 21 p is a strength; for 22 p and q are the force's two components.
    const float p = real(4);
    const float q = num == 22 ? real(5) : 0.0f;
    if (!validType(type)) return;
    const float r2 = radius * radius;
    for (const BoidRef& b : boidsNear(x, y, radius, type, nullptr)) {
        const float dx = b->x - x, dy = b->y - y;
        // Falls from 1 at the point to 0 at the radius: at distance 50 of radius 100 it is 1 -
        // 2500 / 10000 = 0.75. A radius of 0 never divides here, because boidsNear then returns an
        // empty list.
        const float f = 1.0f - (dx * dx + dy * dy) / r2;
        if (num == 22) {
            b->forceX += p * f;
            b->forceY += q * f;
        } else {
            const float sign = num == 20 ? 1.0f : -1.0f;
            // Unlike attract, the offset is not normalised, so distance counts twice: with p =
            // 0.1, a boid 50 away of radius 100 gets 0.1 * 0.75 * 50 = 3.75.
            b->forceX += p * f * (sign * (x - b->x));
            b->forceY += p * f * (sign * (y - b->y));
        }
    }
}

void CRunFlocking::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    if (num == 0) {
        CObject* object = act->getParamObject(rh, 0);
        const int32_t type = act->getParamExpression(rh, 1);
        addBoid(object, type);
        return;
    }
    if (num == 1) {
        removeBoid(findBoid(act->getParamObject(rh, 0)));
        return;
    }
    if (num >= 2 && num <= 16) {
        const int32_t type = act->getParamExpression(rh, 0);
        if (num >= 14) {
            const int32_t value = act->getParamExpression(rh, 1);
            if (!validType(type)) return;
            BoidType& t = boidtypes[static_cast<size_t>(type)];
            // Only the low byte counts, so 256 acts as 0 and switches a flag off, while 255
            // becomes an angleDirSetting of -1.
            const uint8_t low = static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFF);
            if (num == 14) t.angleDirSetting = static_cast<int8_t>(low);
            if (num == 15) t.speedDependantTurn = low != 0;
            if (num == 16) t.avoidObstacles = low != 0;
            return;
        }
        const float value = toFloat(act->getParamExpDouble(rh, 1));
        if (!validType(type)) return;
        BoidType& t = boidtypes[static_cast<size_t>(type)];
        // The order is that of the action numbers, from 2 for idleSpeed to 13 for cohesionWeight;
        // a field moved here changes which action sets it.
        float* fields[] = {&t.idleSpeed,     &t.minSpeed,         &t.maxSpeed,         &t.acceleration,
                           &t.deceleration,  &t.turnSpeed,        &t.viewRadius,       &t.avoidanceRadius,
                           &t.movementRandomization, &t.separationWeight, &t.alignmentWeight, &t.cohesionWeight};
        *fields[num - 2] = value;
        // The squared radii are stored separately, so they must be renewed whenever a radius is
        // set.
        if (num == 8) t.viewRadiusSquared = value * value;
        if (num == 9) t.avoidanceRadiusSquared = value * value;
        return;
    }
    if (num >= 17 && num <= 25) {
        forceActions(num, act);
        return;
    }
    if (num >= 26 && num <= 30) loopActions(num, act);
}

CValue* CRunFlocking::expression(int32_t num) {
    if (rh == nullptr || ho == nullptr) return nullptr;
    auto answer = [&](double v) { return rh->getTempDouble(v); };
    if (num >= 0 && num <= 12) {
        CValue* p = ho->getExpParam();
        const int32_t type = p != nullptr ? p->getInt() : 0;
        if (!validType(type)) return answer(0);
        const BoidType& t = boidtypes[static_cast<size_t>(type)];
        const float fields[] = {t.idleSpeed,    t.minSpeed,   t.maxSpeed,        t.acceleration,
                                t.deceleration, t.turnSpeed,  t.viewRadius,      t.avoidanceRadius,
                                t.movementRandomization, t.viewRadius, t.separationWeight, t.alignmentWeight,
                                t.cohesionWeight};
        return answer(fields[num]);
    }
    const Boid* boid = nullptr;
    if (num >= 13 && num <= 18) {
        CValue* p = ho->getExpParam();
        const int32_t fixed = p != nullptr ? p->getInt() : 0;
        boid = findBoid(rh->getLiveObjectFromFixed(fixed));
    } else if (num >= 19 && num <= 24) {
        // Null outside a loop and after an inner loop has ended, which answers 0 below.
        boid = loopedBoid;
    } else {
        return answer(0);
    }
    if (boid == nullptr) return answer(0);
    const float fields[] = {boid->dirAngle, boid->speed, boid->forceX, boid->forceY, boid->targetX, boid->targetY};
    // Both groups of six share the table: 15 and 21 both give index 2, the force's x.
    return answer(fields[(num - 13) % 6]);
}

void CRunFlocking::dumpFields(DumpSink& sink) {
    sink.integer("cellSize", cellsize);
    sink.integer("loops", numLoops);
    sink.openList("boids");
    for (const BoidRef& b : boids()) {
        sink.openObject("");
        // Only the low 16 bits of the fixed value are written, so 0x00030005 shows as 5.
        sink.integer("object", static_cast<int64_t>(static_cast<uint32_t>(b->fixedValue) & 0xFFFF));
        sink.real("x", b->x);
        sink.real("y", b->y);
        sink.real("heading", b->dirAngle);
        sink.real("speed", b->speed);
        sink.close();
    }
    sink.close();
}
