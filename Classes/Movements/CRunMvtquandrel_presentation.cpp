#include "CRunMvtquandrel_presentation.h"

#include <algorithm>
#include <memory>

#include "CFile.h"
#include "CMoveExtension.h"
#include "CObject.h"
#include "CRMvt.h"
#include "CRun.h"
#include "CRunApp.h"
#include "Helpers.h"

using namespace mvtext;

namespace {
// Pixels per tick of a speed code; -1 for a code that leaves the speed as it was.
int32_t speedOfCode(int32_t code) { return code >= 0 && code <= 4 ? 1 << code : -1; }

bool movesOnX(int32_t effect) {
    return effect == CRunMvtquandrel_presentation::LEFT || effect == CRunMvtquandrel_presentation::RIGHT;
}
bool movesOnY(int32_t effect) {
    return effect == CRunMvtquandrel_presentation::BOTTOM || effect == CRunMvtquandrel_presentation::TOP;
}
}  // namespace

// A member whose object was switched to another movement stays in the list until its wrapper is
// released, a move later; the show leaves its object alone meanwhile.
std::vector<CRunMvtquandrel_presentation*> CRunMvtquandrel_presentation::members(const CGlobalPres& rec) {
    std::vector<CRunMvtquandrel_presentation*> current;
    current.reserve(rec.myList.size());
    for (CRunMvtquandrel_presentation* m : rec.myList)
        if (m->ho != nullptr && m->ho->rom && m->ho->rom->rmMovement.get() == static_cast<CMove*>(m->mvt))
            current.push_back(m);
    return current;
}

void CGlobalPres::keepForFrame(int32_t frame) {
    count = 0;
    orderPosition = 0;
    finalOrder = -1;
    reset = resetToEnd = true;
    myList.clear();
    keptForFrame = frame;
}

CGlobalPres* CRunMvtquandrel_presentation::record() const {
    return rh != nullptr ? rh->getStorage<CGlobalPres>(CGlobalPres::STORAGE_ID) : nullptr;
}

void CRunMvtquandrel_presentation::initialize(CFile& file) {
    readFields(file, {&m_dwEntranceType, &m_dwEntranceSpeed, &m_dwEntranceOrder, &m_dwExitType, &m_dwExitSpeed,
                      &m_dwExitOrder, &m_dwFlagsGlobalSettings});
    pLPHO = ho;
    if (ho != nullptr) initialX = ho->hoX, initialY = ho->hoY;
    isMoving = 0;
    if (rh == nullptr) return;
    CGlobalPres* rec = record();
    if (rec == nullptr) {
        rec = static_cast<CGlobalPres*>(rh->addStorage(std::make_unique<CGlobalPres>(), CGlobalPres::STORAGE_ID));
        if (rec == nullptr) return;
    } else if (rec->count <= 0) {
        // The first member of a frame after a show that went back: the show starts at its end in
        // the frame it went back to, anew in any other.
        if (rh->rhApp == nullptr || rh->rhApp->currentFrame != rec->keptForFrame) rec->resetToEnd = false;
        rec->keptForFrame = -1;
        rec->count = 1;
    } else {
        rec->count++;
    }
    rec->myList.push_back(this);
    member = true;
    rec->autoControl = (m_dwFlagsGlobalSettings & AUTO_CONTROL) != 0;
    rec->autoFrameJump = (m_dwFlagsGlobalSettings & AUTO_FRAME_JUMP) != 0;
    rec->autoComplete = (m_dwFlagsGlobalSettings & AUTO_COMPLETE) != 0;
}

// Touches only the shared record, never the object: it also runs while the object is being
// destroyed, and when a movement replaced by a switch is released.
void CRunMvtquandrel_presentation::kill() {
    if (!member) return;
    member = false;
    CGlobalPres* rec = record();
    if (rec == nullptr) return;
    auto it = std::find(rec->myList.begin(), rec->myList.end(), this);
    if (it == rec->myList.end()) return;
    rec->myList.erase(it);
    if (--rec->count > 0) return;
    // The show stepped back before its first step and the frame is ending for it: the record waits
    // for the previous frame's show, which its request puts at its end.
    if (rec->resetToEnd && rh->rhQuit == CRun::LOOPEXIT_PREVLEVEL && rh->rhApp != nullptr &&
        rh->rhApp->currentFrame > 0) {
        rec->keepForFrame(rh->rhApp->currentFrame - 1);
        return;
    }
    rh->takeStorage(rec);
}

void CRunMvtquandrel_presentation::place(int32_t x, int32_t y) {
    if (ho == nullptr) return;
    ho->hoX = x, ho->hoY = y;
    if (ho->roc) ho->roc->rcChanged = 1;
}

void CRunMvtquandrel_presentation::reset(CGlobalPres& rec) {
    if (ho == nullptr) return;
    const int32_t levelSx = rh != nullptr ? rh->rhLevelSx : 0, levelSy = rh != nullptr ? rh->rhLevelSy : 0;
    // Where an effect starts an entrance (or ends an exit): the object 10 pixels past the side it
    // slides from, whatever its hot spot.
    auto sideOf = [&](int32_t effect, int32_t& x, int32_t& y) {
        x = initialX, y = initialY;
        switch (effect) {
            case AT_ONCE:
            case TOP: y = saturate32(int64_t{ho->hoImgYSpot} - 10 - ho->hoImgHeight); break;
            case BOTTOM: y = saturate32(int64_t{levelSy} + 10 + ho->hoImgYSpot); break;
            case LEFT: x = saturate32(int64_t{ho->hoImgXSpot} - 10 - ho->hoImgWidth); break;
            case RIGHT: x = saturate32(int64_t{levelSx} + 10 + ho->hoImgXSpot); break;
            default: break;
        }
    };
    // An entrance or an exit from its block values: its effect, order, speed and side.
    auto setUp = [&](int32_t type, int32_t speedCode, int32_t order, int32_t moving, int32_t& effect,
                     int32_t& orderOut, int32_t& speed, double& speedX, double& speedY, int32_t& x, int32_t& y) {
        effect = type >= AT_ONCE && type <= TOP ? type : NONE;
        orderOut = order;
        if (effect != NONE) {
            if (order == 0) isMoving = moving;
            rec.finalOrder = std::max(rec.finalOrder, order);
        } else {
            orderOut = -1;
        }
        if (int32_t s = speedOfCode(speedCode); s >= 0) speed = s;
        sideOf(effect, x, y);
        speedX = movesOnX(effect) ? speed : 0;
        speedY = movesOnY(effect) ? speed : 0;
    };
    setUp(m_dwEntranceType, m_dwEntranceSpeed, m_dwEntranceOrder, 1, entranceEffect, entranceOrder, entranceSpeed,
          entranceSpeedX, entranceSpeedY, startEntranceX, startEntranceY);
    // An exit that starts at once wins over an entrance that does.
    setUp(m_dwExitType, m_dwExitSpeed, m_dwExitOrder, 2, exitEffect, exitOrder, exitSpeed, exitSpeedX, exitSpeedY,
          finalExitX, finalExitY);
    // An exit at once ends above the frame whatever the hot spot.
    if (exitEffect == AT_ONCE) finalExitY = saturate32(int64_t{-10} - ho->hoImgHeight);

    if (entranceOrder != -1 && (exitOrder == -1 || exitOrder > entranceOrder)) place(startEntranceX, startEntranceY);
}

void CRunMvtquandrel_presentation::moveToEnd() {
    const bool entrance = entranceOrder != -1, exit = exitOrder != -1;
    if (entrance && (!exit || exitOrder < entranceOrder))
        place(initialX, initialY);
    else if (exit)
        place(finalExitX, finalExitY);
}

void CRunMvtquandrel_presentation::slide(bool entering) {
    const int32_t effect = entering ? entranceEffect : exitEffect;
    if (effect == AT_ONCE) {
        if (entering)
            ho->hoX = initialX, ho->hoY = initialY;
        else
            ho->hoY = finalExitY;
        isMoving = 0;
        return;
    }
    if (!movesOnX(effect) && !movesOnY(effect)) {
        isMoving = 0;
        return;
    }
    const double speed = movesOnX(effect) ? (entering ? entranceSpeedX : exitSpeedX)
                                          : (entering ? entranceSpeedY : exitSpeedY);
    const int64_t s = truncToInt(speed * timeCoef());
    BoxCoordinate& c = movesOnX(effect) ? ho->hoX : ho->hoY;
    const int32_t target = entering ? (movesOnX(effect) ? initialX : initialY)
                                    : (movesOnX(effect) ? finalExitX : finalExitY);
    // The sense of the slide on its axis: an entrance comes away from its side, an exit goes to it.
    int64_t sense = effect == BOTTOM || effect == RIGHT ? 1 : -1;
    if (entering) sense = -sense;
    const int64_t distance = (int64_t{target} - c) * sense;
    if (entering) {
        c = saturate32(c + sense * std::min(s, distance));
        if (c == target) isMoving = 0;
    } else {
        if (distance > 0) c = saturate32(c + sense * std::min(s, distance));
        if ((int64_t{target} - c) * sense <= 0) isMoving = 0;
    }
}

bool CRunMvtquandrel_presentation::move() {
    CGlobalPres* rec = record();
    if (rec == nullptr || ho == nullptr) return false;
    if (rec->reset) {
        if (ho->hoImgHeight == 0) return false;
        for (CRunMvtquandrel_presentation* m : members(*rec)) m->reset(*rec);
        if (rec->resetToEnd) {
            for (CRunMvtquandrel_presentation* m : members(*rec)) m->moveToEnd();
            rec->orderPosition = rec->finalOrder;
        }
        rec->reset = rec->resetToEnd = false;
    }
    if (isMoving == 1 || isMoving == 2) {
        animations(1);
        slide(isMoving == 1);
        collisions();
        return true;
    }
    animations(0);
    collisions();
    return ho->roc && ho->roc->rcChanged != 0;
}

void CRunMvtquandrel_presentation::moveForward() {
    CGlobalPres* rec = record();
    if (rec == nullptr) return;
    const int32_t step = rec->orderPosition;
    const int32_t next = static_cast<int32_t>(static_cast<uint32_t>(step) + 1u);
    for (CRunMvtquandrel_presentation* m : members(*rec)) {
        if (rec->autoComplete) {
            if (m->isMoving != 0 && m->entranceOrder == step) m->isMoving = 0, m->place(m->initialX, m->initialY);
            if (m->isMoving != 0 && m->exitOrder == step) m->isMoving = 0, m->place(m->finalExitX, m->finalExitY);
        }
        if (m->entranceOrder == next) m->isMoving = 1, m->place(m->startEntranceX, m->startEntranceY);
        if (m->exitOrder == next) m->isMoving = 2;
    }
    rec->orderPosition = next;
    if (rec->orderPosition > rec->finalOrder && rec->autoFrameJump && rh != nullptr) rh->rhQuit = 1;
}

void CRunMvtquandrel_presentation::moveBack() {
    CGlobalPres* rec = record();
    if (rec == nullptr) return;
    const int32_t step = rec->orderPosition;
    for (CRunMvtquandrel_presentation* m : members(*rec)) {
        if (m->entranceOrder == step) m->isMoving = 0, m->place(m->startEntranceX, m->startEntranceY);
        if (m->exitOrder == step) m->isMoving = 0, m->place(m->initialX, m->initialY);
    }
    rec->orderPosition = static_cast<int32_t>(static_cast<uint32_t>(step) - 1u);
    if (rec->orderPosition >= 0) return;
    if (rec->autoFrameJump && rh != nullptr && rh->rhApp != nullptr && rh->rhApp->currentFrame > 0) {
        rec->resetToEnd = true;
        rh->rhQuit = 2;
    } else {
        rec->orderPosition = 0;
    }
}

void CRunMvtquandrel_presentation::setXPosition(int32_t x) {
    if (ho != nullptr) ho->hoX = x;
}

void CRunMvtquandrel_presentation::setYPosition(int32_t y) {
    if (ho != nullptr) ho->hoY = y;
}

void CRunMvtquandrel_presentation::setPosition(int32_t x, int32_t y) {
    setXPosition(x);
    setYPosition(y);
}

double CRunMvtquandrel_presentation::actionEntry(int32_t action) {
    CGlobalPres* rec = record();
    if (rec == nullptr) return 0.0;
    switch (action) {
        case 3945: moveForward(); break;
        case 3946: moveBack(); break;
        case 3947:
            for (CRunMvtquandrel_presentation* m : members(*rec)) m->isMoving = 0, m->reset(*rec);
            rec->orderPosition = 0;
            break;
        case 3948:
            for (CRunMvtquandrel_presentation* m : members(*rec)) m->isMoving = 0, m->moveToEnd();
            rec->orderPosition = rec->finalOrder;
            break;
        case 3949: return rec->orderPosition;
        case 3950: return rec->finalOrder;
        default: break;
    }
    return 0.0;
}
