#include "CRunMoveIt.h"

#include <algorithm>
#include <cmath>

#include "CActExtension.h"
#include "CExtension.h"
#include "CObject.h"
#include "CRCom.h"
#include "CRun.h"
#include "CRunMvtExtension.h"
#include "CValue.h"
#include "DumpSink.h"
#include "MotionExpParams.h"
#include "MotionLive.h"

namespace {

constexpr double MOVE_PI = 3.141592653589793;


double distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const double dx = static_cast<double>(x1) - x2;
    const double dy = static_cast<double>(y1) - y2;
    return std::sqrt(dx * dx + dy * dy);
}

// The number of steps of a move given a count: 1 when the count is below 2.
int32_t cyclesOf(int32_t count) { return count < 2 ? 1 : count; }

}  // namespace

int32_t CRunMoveIt::stepPosition(int32_t source, int32_t dest, int32_t step, int32_t cycles) {
    const uint32_t diff = static_cast<uint32_t>(dest) - static_cast<uint32_t>(source);
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(step) * diff);
    // cycles is at least 1, so the division is defined.
    const int32_t q = product / (cycles < 1 ? 1 : cycles);
    return motionlive::wrap32(static_cast<int64_t>(source) + q);
}

int32_t CRunMoveIt::wayAngle(const Item& m) {
    const double a = std::atan2(static_cast<double>(m.destX) - m.sourceX, static_cast<double>(m.destY) - m.sourceY);
    return truncToInt(a * 180 / MOVE_PI + 270);
}

int32_t CRunMoveIt::wayDirection(const Item& m) {
    const double a = std::atan2(static_cast<double>(m.destX) - m.sourceX, static_cast<double>(m.destY) - m.sourceY);
    return truncToInt(a * 16 / MOVE_PI + 24);
}

bool CRunMoveIt::createRunObject(CFile*, CCreateObjectInfo*, int32_t) {
    removeAll();
    queue.clear();
    hasTriggered = false;
    triggeredFixed = 0;
    return true;
}

void CRunMoveIt::destroyRunObject(bool) {
    removeAll();
    queue.clear();
}

CObject* CRunMoveIt::live(int32_t fixed) const { return motionlive::object(rh, fixed); }

void CRunMoveIt::removeAt(size_t k) {
    if (k >= movingObjects.size() || movingObjects[k].gone) return;
    movingObjects[k].gone = true;
    goneCount++;
    byFixed.erase(movingObjects[k].fixed);
    // Gone items are dropped in one pass once they are half the list, whatever stops them.
    if (goneCount * 2 > movingObjects.size()) closeUp();
}

void CRunMoveIt::closeUp() {
    if (goneCount == 0) return;
    size_t kept = 0;
    const size_t n = movingObjects.size();
    // A walk's place k becomes the number of items kept before it.
    for (size_t k = 0; k < n; k++) {
        for (Walk* w : walks) {
            if (w->next == k) w->next = kept;
            if (w->end == k) w->end = kept;
        }
        if (movingObjects[k].gone) continue;
        if (kept != k) {
            movingObjects[kept] = movingObjects[k];
            byFixed[movingObjects[kept].fixed] = kept;
        }
        kept++;
    }
    for (Walk* w : walks) {
        if (w->next >= n) w->next = kept;
        if (w->end >= n) w->end = kept;
    }
    movingObjects.resize(kept);
    goneCount = 0;
}

const std::vector<CRunMoveIt::Item>& CRunMoveIt::moves() {
    closeUp();
    return movingObjects;
}

void CRunMoveIt::removeFixed(int32_t fixed) {
    const auto it = byFixed.find(fixed);
    if (it != byFixed.end()) removeAt(it->second);
}

void CRunMoveIt::removeAll() {
    movingObjects.clear();
    byFixed.clear();
    goneCount = 0;
    for (Walk* w : walks) w->next = w->end = 0;
}

CRunMoveIt::Item* CRunMoveIt::itemFromFixed(int32_t fixed) {
    const auto it = byFixed.find(fixed);
    return it != byFixed.end() ? &movingObjects[it->second] : nullptr;
}

CRunMoveIt::Item* CRunMoveIt::itemFromIndex(int32_t index) {
    closeUp();
    if (index < 0 || static_cast<size_t>(index) >= movingObjects.size()) return nullptr;
    return &movingObjects[static_cast<size_t>(index)];
}

void CRunMoveIt::moveObject(CObject* o, int32_t x, int32_t y, int32_t count) {
    if (o == nullptr) return;
    const int32_t fixed = o->fixedValue();
    // An object has one move at most: a move action restarts it, or appends one.
    if (Item* m = itemFromFixed(fixed)) {
        m->sourceX = o->hoX, m->sourceY = o->hoY;
        m->destX = x, m->destY = y;
        m->cycles = cyclesOf(count);
        m->step = 0;
        return;
    }
    byFixed.emplace(fixed, movingObjects.size());
    movingObjects.push_back({fixed, o->hoX, o->hoY, x, y, cyclesOf(count), 0});
}

void CRunMoveIt::doMoveStep() {
    // The walk visits the items that stood in the list when it began; the removals made meanwhile
    // (by the walk itself or by the events it raises) keep its place, and items added meanwhile wait
    // for the next walk.
    Walk w{0, movingObjects.size()};
    walks.push_back(&w);
    while (w.next < w.end && w.next < movingObjects.size()) {
        // A stretch of items that step without ending: nothing changes the list until an item is
        // dropped or arrives, so the stretch runs on the list as it stands.
        Item* const items = movingObjects.data();
        const size_t end = std::min(w.end, movingObjects.size());
        const motionlive::Table objects(rh);
        size_t k = w.next;
        CObject* o = nullptr;
        for (; k < end; k++) {
            Item& m = items[k];
            if (m.gone) continue;
            o = objects.object(m.fixed);
            if (o == nullptr || (o->hoFlags & CObject::HOF_DESTROYED) != 0) break;
            if (m.step < m.cycles) m.step++;
            o->hoX = stepPosition(m.sourceX, m.destX, m.step, m.cycles);
            o->hoY = stepPosition(m.sourceY, m.destY, m.step, m.cycles);
            if (o->roc) o->roc->rcChanged = 1;
            if (m.step >= m.cycles) break;
        }
        if (k >= end) break;
        w.next = k + 1;
        // Item k is dropped (its object is gone) or has arrived.
        const bool arrived = o != nullptr && (o->hoFlags & CObject::HOF_DESTROYED) == 0;
        const int32_t fixed = items[k].fixed;
        removeAt(k);
        if (!arrived) continue;
        hasTriggered = true;
        triggeredFixed = fixed;
        if (ho != nullptr) ho->generateEvent(0, 0);
    }
    walks.pop_back();
    if (walks.empty()) closeUp();
}

int32_t CRunMoveIt::handleRunObject() {
    if (!movingObjects.empty()) doMoveStep();
    return 0;
}

bool CRunMoveIt::condition(int32_t num, CCndExtension*) { return num == 0; }

void CRunMoveIt::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    switch (num) {
        case 0: case 1: {
            const int32_t x = act->getParamExpression(rh, 0);
            const int32_t y = act->getParamExpression(rh, 1);
            const int32_t p = act->getParamExpression(rh, 2);
            const double s = p / 10.0;
            if (num == 0 && s <= 0) break;  // the queue keeps its objects
            // The queue is taken whole first: a move changes no queue, but the list is the action's.
            std::vector<int32_t> queued;
            queued.swap(queue);
            for (int32_t fixed : queued) {
                CObject* o = live(fixed);
                if (o == nullptr) continue;
                const int32_t count = num == 0 ? truncToInt(distance(o->hoX, o->hoY, x, y) / s) : p;
                moveObject(o, x, y, count);
            }
            break;
        }
        case 2: {
            removeFixed(act->getParamExpression(rh, 0));
            break;
        }
        case 3: {
            const int32_t index = act->getParamExpression(rh, 0);
            closeUp();
            if (index >= 0) removeAt(static_cast<size_t>(index));
            break;
        }
        case 4: {
            CObject* o = act->getParamObject(rh, 0);
            if (o == nullptr) break;
            removeFixed(o->fixedValue());
            break;
        }
        case 5:
            if (CObject* o = act->getParamObject(rh, 0)) queue.push_back(o->fixedValue());
            break;
        case 6: queue.clear(); break;
        case 7: removeAll(); break;
        case 8: doMoveStep(); break;
        default: break;
    }
}

// What 2 to 5 answer for an item (what: 0 whole way, 1 rest of the way, 2 angle, 3 direction).
CValue* CRunMoveIt::itemAnswer(const Item* m, int32_t what) {
    if (m == nullptr) return rh->getTempValue(-1);
    switch (what) {
        case 0: return rh->getTempValue(truncToInt(distance(m->sourceX, m->sourceY, m->destX, m->destY)));
        case 1: {
            // The rest of the way needs the object where it stands.
            CObject* o = live(m->fixed);
            if (o == nullptr) return rh->getTempValue(-1);
            return rh->getTempValue(truncToInt(distance(o->hoX, o->hoY, m->destX, m->destY)));
        }
        case 2: return rh->getTempValue(wayAngle(*m));
        default: return rh->getTempValue(wayDirection(*m));
    }
}

CValue* CRunMoveIt::expression(int32_t num) {
    if (rh == nullptr) return nullptr;
    switch (num) {
        case 0: return rh->getTempValue(static_cast<int32_t>(moveCount()));
        case 1: return rh->getTempValue(0);  // reads no parameter
        case 2: case 3: case 4: case 5: return itemAnswer(itemFromFixed(motionexp::paramInt(ho)), num - 2);
        case 6: {
            const Item* m = itemFromIndex(motionexp::paramInt(ho));
            return rh->getTempValue(m != nullptr ? m->fixed : -1);
        }
        case 7: case 8: case 9: case 10: return itemAnswer(itemFromIndex(motionexp::paramInt(ho)), num - 7);
        case 11: return rh->getTempValue(hasTriggered ? triggeredFixed : -1);
        default: return rh->getTempValue(0);
    }
}

void CRunMoveIt::dumpFields(DumpSink& sink) {
    sink.integer("lastArrived", hasTriggered ? triggeredFixed : -1);
    sink.openList("queue");
    for (int32_t fixed : queue) sink.integer("", fixed);
    sink.close();
    sink.openList("moves");
    for (const Item& m : moves()) {
        sink.openObject("");
        sink.integer("object", m.fixed);
        sink.integer("destX", m.destX);
        sink.integer("destY", m.destY);
        sink.integer("cycles", m.cycles);
        sink.integer("step", m.step);
        sink.close();
    }
    sink.close();
}
