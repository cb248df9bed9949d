#include "CRunMoveSafely2.h"

#include <algorithm>
#include <cstdlib>

#include "CActExtension.h"
#include "CExtension.h"
#include "CObject.h"
#include "CRCom.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"
#include "MotionLive.h"

namespace {

// from + (to - from) x index / length, exact (length is at least 1 and at least |to - from|;
// index lies within -length .. length), the result wrapped to 32 bits.
int32_t along(int32_t from, int32_t to, int64_t index, int64_t length) {
    const __int128 d = static_cast<__int128>(static_cast<int64_t>(to) - from) * index;
    return motionlive::wrap32(static_cast<int64_t>(from) + static_cast<int64_t>(d / (length < 1 ? 1 : length)));
}

void markChanged(CObject* o) {
    if (o != nullptr && o->roc) o->roc->rcChanged = 1;
}

}  // namespace

bool CRunMoveSafely2::createRunObject(CFile*, CCreateObjectInfo*, int32_t) {
    Dist = 1;
    records.clear();
    hasCurrent = false;
    return true;
}

void CRunMoveSafely2::destroyRunObject(bool) {
    records.clear();
    hasCurrent = false;
}

CObject* CRunMoveSafely2::live(int32_t fixed) const {
    return rh != nullptr ? rh->getLiveObjectFromFixed(fixed) : nullptr;
}

void CRunMoveSafely2::dropGone() {
    std::erase_if(records, [this](const Record& r) { return live(r.fixed) == nullptr; });
}

void CRunMoveSafely2::prepare() {
    dropGone();
    for (Record& r : records) {
        CObject* o = live(r.fixed);
        r.oldX = o->hoX;
        r.oldY = o->hoY;
    }
}

void CRunMoveSafely2::setObject(CObject* o, int32_t dist) {
    if (o == nullptr) return;
    Record r;
    r.fixed = o->fixedValue();
    r.dist = dist < 1 ? 1 : dist;
    r.oldX = r.oldY = r.newX = r.newY = 0;
    records.push_back(r);
}

void CRunMoveSafely2::reset() {
    records.clear();
    hasCurrent = false;
}

bool CRunMoveSafely2::turn() {
    // The run's budget of loop turns (unlimited but where a host sets one): a way of any length ends.
    return motionlive::turn(rh);
}

void CRunMoveSafely2::raiseStep() {
    if (ho != nullptr) ho->generateEvent(0, ho->getEventParam());
}

void CRunMoveSafely2::placeAt(int64_t index) {
    X = along(current.oldX, NewX, index, Temp);
    Y = along(current.oldY, NewY, index, Temp);
    if (CObject* o = live(current.fixed)) {
        o->hoX = X;
        o->hoY = Y;
    }
}

void CRunMoveSafely2::start() {
    // A Start from a step event takes effect when the running walk returns, so walks never nest;
    // those asked for during that second walk belong to it and walk no further.
    if (walking) {
        startAsked = true;
        return;
    }
    walking = true;
    walk();
    if (startAsked) walk();
    startAsked = false;
    walking = false;
}

void CRunMoveSafely2::walk() {
    dropGone();
    if (records.empty()) return;
    // Every object back where Prepare found it before any walks.
    for (Record& r : records) {
        CObject* o = live(r.fixed);
        current = r;
        hasCurrent = true;
        r.newX = o->hoX;
        r.newY = o->hoY;
        X = r.oldX;
        Y = r.oldY;
        o->hoX = r.oldX;
        o->hoY = r.oldY;
    }
    // The walks, over the records as they stand now.
    walkRecords = records;
    for (const Record& r : walkRecords) {
        Loopindex = 0;
        current = r;
        hasCurrent = true;
        NewX = r.newX;
        NewY = r.newY;
        Temp = std::max(std::llabs(static_cast<int64_t>(r.oldX) - r.newX),
                        std::llabs(static_cast<int64_t>(r.oldY) - r.newY));
        if (Temp != 0) {
            Temp2 = 1;
            last = false;
            while (turn()) {
                if (Temp2 >= Temp) {
                    if (last) break;
                    last = true;
                    Temp2 = Temp;
                }
                placeAt(Temp2);
                Debug = motionlive::wrap32(static_cast<int64_t>(Debug) + 1);
                raiseStep();
                Loopindex = motionlive::wrap32(static_cast<int64_t>(Loopindex) + 1);
                Temp2 += r.dist;
            }
        }
        hasstopped = false;
    }
}

void CRunMoveSafely2::stop() {
    if (hasstopped) {
        inobstacle = true;  // the back-out goes one step further
        return;
    }
    hasstopped = true;
    inobstacle = true;
    if (!hasCurrent) return;
    // One index back at a time while the step event's handlers call Stop again, no further back
    // than a way's length behind the old position.
    const int64_t from = Temp2;
    for (int64_t k = 1;; k++) {
        inobstacle = false;
        const int64_t index = from - k;
        placeAt(index);
        raiseStep();
        if (!inobstacle || index <= -Temp || !turn()) break;
    }
    Temp2 = Temp;
    last = true;
    markChanged(live(current.fixed));
}

void CRunMoveSafely2::stop2() {
    if (hasstopped) {
        inobstacle = true;
        return;
    }
    Temp2 = Temp;
    if (hasCurrent) markChanged(live(current.fixed));
}

bool CRunMoveSafely2::condition(int32_t num, CCndExtension*) { return num == 0; }

void CRunMoveSafely2::action(int32_t num, CActExtension* act) {
    switch (num) {
        case 0: prepare(); break;
        case 1: start(); break;
        case 2: stop(); break;
        case 3:
            if (act != nullptr && rh != nullptr) {
                CObject* o = act->getParamObject(rh, 0);
                const int32_t d = act->getParamExpression(rh, 1);
                setObject(o, d);
            }
            break;
        case 4: stop2(); break;
        case 5:
            if (act != nullptr && rh != nullptr) Dist = act->getParamExpression(rh, 0);
            break;
        case 6: reset(); break;
        default: break;
    }
}

CValue* CRunMoveSafely2::expression(int32_t num) {
    if (rh == nullptr) return nullptr;
    switch (num) {
        case 0: return rh->getTempValue(X);
        case 1: return rh->getTempValue(Y);
        case 2: return rh->getTempValue(hasCurrent ? current.fixed : 0);
        case 3: return rh->getTempValue(static_cast<int32_t>(records.size()));
        case 4: return rh->getTempValue(Loopindex);
        case 5: return rh->getTempValue(Debug);
        default: return rh->getTempValue(0);
    }
}

void CRunMoveSafely2::dumpFields(DumpSink& sink) {
    sink.integer("x", X);
    sink.integer("y", Y);
    sink.integer("steps", Debug);
    sink.openList("records");
    for (const Record& r : records) {
        sink.openObject("");
        sink.integer("object", r.fixed);
        sink.integer("oldX", r.oldX);
        sink.integer("oldY", r.oldY);
        sink.integer("dist", r.dist);
        sink.close();
    }
    sink.close();
}
