/*
 * Marches a group of objects from one shared record: the first to initialize creates it from its
 * data block, later ones only join. On each tick the leader found by move() advances the tick
 * counter and, when the interval is up, has step() move the whole group; the others just report
 * whether this is a step tick. Stop, start, reverse and speed therefore act on the group, the
 * position setters on one object. Membership is counted apart from the list: kill() lowers the
 * count, and the record is released at zero once no step is running.
 */
#include "CRunMvtquandrel_invaders.h"

#include <algorithm>
#include <memory>

#include "CFile.h"
#include "CMoveDef.h"
#include "CMoveExtension.h"
#include "CObject.h"
#include "CRMvt.h"
#include "CRun.h"

using namespace mvtext;

namespace {
// 101 - the speed of the data, at least 1: a step every tick from 100 up, every 101 ticks at 0.
int32_t intervalOf(int32_t speed) {
    // Widened to 64 bits because 101 minus a large negative speed exceeds int32_t; a speed of 150
    // gives -49 and is raised to 1.
    int64_t interval = 101 - int64_t{speed};
    return static_cast<int32_t>(std::clamp<int64_t>(interval, 1, INT32_MAX));
}
int32_t negate(int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); }
// The first test keeps the modulo from dividing by zero; an interval of 3 steps at frames 3, 6 and
// 9.
bool isStepTick(const CRunMvtInvaderData& d) { return d.speed > 0 && d.frames % d.speed == 0; }
}  // namespace

CRunMvtInvaderData* CRunMvtquandrel_invaders::record() const {
    return rh != nullptr ? rh->getStorage<CRunMvtInvaderData>(CRunMvtInvaderData::STORAGE_ID) : nullptr;
}

void CRunMvtquandrel_invaders::initialize(CFile& file) {
    if (ho == nullptr || rh == nullptr) return;
    CRunMvtInvaderData* d = record();
    if (d == nullptr) {
        int32_t moving = 0, autoSpeed = 0, firstDir = 0, dx = 0, dy = 0, speed = 0, ignored = 0;
        readFields(file, {&moving, &autoSpeed, &firstDir, &dx, &dy, &speed, &ignored});
        auto made = std::make_unique<CRunMvtInvaderData>();
        made->dx = dx, made->dy = dy;
        made->cdx = firstDir != 0 ? dx : negate(dx);
        made->speed = intervalOf(speed);
        made->initialSpeed = speed;
        made->maxX = rh->rhLevelSx;
        made->isMoving = moving == 1;
        made->autoSpeed = autoSpeed == 1;
        d = dynamic_cast<CRunMvtInvaderData*>(rh->addStorage(std::move(made), CRunMvtInvaderData::STORAGE_ID));
        if (d == nullptr) return;
    }
    d->count++;
    joined = ho->fixedValue();
    member = true;
    d->myList.push_back(joined);
}

// The record goes once no member is left and no step runs.
void CRunMvtquandrel_invaders::releaseIfLeft(const CRunMvtInvaderData& d) const {
    if (d.count <= 0 && d.stepping == 0) rh->takeStorage(&d);
}

void CRunMvtquandrel_invaders::kill() {
    // The flag keeps a repeated call from lowering the shared count twice.
    if (!member) return;
    member = false;
    CRunMvtInvaderData* d = record();
    if (d == nullptr) return;
    // The entry may already be gone, since move() and step() prune dead objects; the count must
    // still drop, because they leave it alone.
    auto it = std::find(d->myList.begin(), d->myList.end(), joined);
    if (it != d->myList.end()) d->myList.erase(it);
    d->count--;
    // A record whose step is running is released when the step ends.
    releaseIfLeft(*d);
}

CRunMvtquandrel_invaders* CRunMvtquandrel_invaders::formationMovement(CObject* member) {
    if (member == nullptr || !member->rom || !member->roc || member->roc->rcMovementType != CMoveDef::MVTYPE_EXT)
        return nullptr;
    auto* wrapper = dynamic_cast<CMoveExtension*>(member->rom->rmMovement.get());
    return wrapper != nullptr ? dynamic_cast<CRunMvtquandrel_invaders*>(wrapper->extension()) : nullptr;
}

bool CRunMvtquandrel_invaders::move() {
    CRunMvtInvaderData* d = record();
    if (d == nullptr || !d->isMoving) return false;
    // The leader: the first member still on this movement. Entries of objects that are gone are
    // dropped; a member whose movement was switched is passed over until its old movement leaves.
    CRunMvtquandrel_invaders* leader = nullptr;
    for (size_t i = 0; i < d->myList.size() && leader == nullptr;) {
        CObject* o = rh->getLiveObjectFromFixed(d->myList[i]);
        if (o == nullptr) {
            d->myList.erase(d->myList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        leader = formationMovement(o);
        i++;
    }
    if (leader == nullptr) return false;
    if (leader != this) return isStepTick(*d);
    d->frames = add(d->frames, 1);
    if (!isStepTick(*d)) return false;
    step(*d);
    return true;
}

void CRunMvtquandrel_invaders::step(CRunMvtInvaderData& d) {
    d.cdy = 0;
    std::erase_if(d.myList, [this](int32_t fixed) {
        CObject* o = rh->getLiveObjectFromFixed(fixed);
        return o == nullptr || (o->hoFlags & CObject::HOF_DESTROYED) != 0;
    });
    for (int32_t fixed : d.myList) {
        CObject* o = rh->getLiveObjectFromFixed(fixed);
        if (formationMovement(o) == nullptr) continue;
        // The sprite's left edge is hoX minus its hot spot, so with minX 0 and a spot of 16, hoX
        // 10 turns the group. Testing the sign of cdx keeps a member still past the limit from
        // turning it again on the next step.
        if (int64_t{o->hoX} < int64_t{o->hoImgXSpot} + d.minX && d.cdx < 0) {
            d.cdx = d.dx;
            d.cdy = d.dy;
            break;
        }
        // With maxX 640, width 32 and spot 16 the limit is 624, so 625 turns the group. The test
        // runs before the move, so a member first passes the limit and the following step turns.
        if (int64_t{o->hoX} > int64_t{o->hoImgXSpot} + d.maxX - o->hoImgWidth && d.cdx > 0) {
            d.cdx = negate(d.dx);
            d.cdy = d.dy;
            break;
        }
    }
    d.steps++;
    // Zero is skipped on wraparound because a fresh member's steppedAt is 0 and would count as
    // already stepped.
    if (d.steps == 0) d.steps = 1;
    const uint32_t stamp = d.steps;
    // The members' collision passes may bring new members (the list grows) or stop the formation;
    // nothing of them frees the record before the step ends.
    d.stepping++;
    for (size_t i = 0; i < d.myList.size(); i++) {
        CObject* o = rh->getLiveObjectFromFixed(d.myList[i]);
        CRunMvtquandrel_invaders* m = formationMovement(o);
        if (m == nullptr || m->steppedAt == stamp) continue;
        m->steppedAt = stamp;
        // A turning step goes down only, and sideways motion resumes with the next one. With dy 0,
        // cdy stays 0 and the turning step itself already moves sideways the new way.
        if (d.cdy != 0)
            o->hoY = add(o->hoY, d.cdy);
        else
            o->hoX = add(o->hoX, d.cdx);
        m->animations(1);
        m->moveIt();
    }
    d.stepping--;
    // This may free d, so nothing may read it afterwards, in move() either.
    releaseIfLeft(d);
}

void CRunMvtquandrel_invaders::setPosition(int32_t x, int32_t y) {
    if (ho != nullptr) ho->hoX = x, ho->hoY = y;
}

void CRunMvtquandrel_invaders::setXPosition(int32_t x) {
    if (ho != nullptr) ho->hoX = x;
}

void CRunMvtquandrel_invaders::setYPosition(int32_t y) {
    if (ho != nullptr) ho->hoY = y;
}

void CRunMvtquandrel_invaders::stop(bool) {
    if (CRunMvtInvaderData* d = record()) d->isMoving = false;
}

void CRunMvtquandrel_invaders::start() {
    if (CRunMvtInvaderData* d = record()) d->isMoving = true;
}

void CRunMvtquandrel_invaders::reverse() {
    if (CRunMvtInvaderData* d = record()) d->cdx = negate(d->cdx);
}

void CRunMvtquandrel_invaders::setSpeed(int32_t speed) {
    if (CRunMvtInvaderData* d = record()) d->speed = intervalOf(speed);
}

double CRunMvtquandrel_invaders::actionEntry(int32_t action) {
    CRunMvtInvaderData* d = record();
    if (d == nullptr) return 0;
    const int32_t p = param(*this);
    switch (action) {
        // Takes the interval itself, unlike setSpeed(): 100 here means a step every 100 ticks,
        // there a step on each tick.
        case 3745: d->speed = std::max(p, 1); break;
        // Shows at the next turn at a limit, when step() copies dx into cdx; until then the old
        // stride stays.
        case 3746: d->dx = p; break;
        case 3747: d->dy = p; break;
        case 3748: d->minX = p; break;
        case 3749: d->maxX = p; break;
        case 3750: return d->speed;
        case 3751: return d->dx;
        case 3752: return d->dy;
        case 3753: return d->minX;
        case 3754: return d->maxX;
        default: break;
    }
    return 0;
}
