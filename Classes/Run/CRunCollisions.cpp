// Object collisions and ladders: the collision pass a movement runs after each sub-step (frame-edge
// events, wrapping, the background and the other objects), the overlap list and background test of
// an image placed somewhere, the border tests, and the ladder zones of each layer.
#include <algorithm>

#include "CCollisionGrid.h"
#include "CEventProgram.h"
#include "CImage.h"
#include "CImageBank.h"
#include "CLayer.h"
#include "CMask.h"
#include "CMovePlatform.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CSprite.h"
#include "CollisionLookAhead.h"
#include "ObjectWalk.h"
#include "PlayfieldGeometry.h"

using playfield::add;

namespace {

constexpr int16_t OBJ_ACTIVE = 2;
constexpr int32_t MVTYPE_PLATFORM = 9;
constexpr uint16_t LIMIT_BORDERS = 0x400, LIMIT_BACKGROUND = 0x200, LIMIT_OBJECTS = 0x80;
constexpr uint16_t HOF_NOTESTED = CObject::HOF_DESTROYED;
constexpr uint16_t HOF_TESTING = 0x2000;
constexpr int32_t SPRITE_COLLIDES = 0x20, SPRITE_BOXONLY = 0x100;
constexpr uint16_t EVENTFLAG_ENTERED = 1, EVENTFLAG_LEAVING = 2;
// From this many candidates on, the ordered walk asks for their memory in stages before testing them.
constexpr size_t STAGED_WALK = 16;

constexpr int16_t borderTable[16] = {0, 1, 2, 0, 4, 5, 6, 0, 8, 9, 10, 0, 0, 0, 0, 0};

// The code of an object's own condition: its type in the low 16 bits, the number in the high 16.
int32_t objectCode(int32_t number, int16_t type) {
    return static_cast<int32_t>((static_cast<uint32_t>(number) << 16) | static_cast<uint16_t>(type));
}

struct Box {
    int32_t x1, y1, x2, y2;
};

[[gnu::always_inline]] inline Box boxAt(const CObject& ho, int32_t x, int32_t y) {
    int32_t x1 = add(x, -int64_t{ho.hoImgXSpot}), y1 = add(y, -int64_t{ho.hoImgYSpot});
    return {x1, y1, add(x1, ho.hoImgWidth), add(y1, ho.hoImgHeight)};
}

// The sprite an object collides through, when it is an image object that has one.
CSprite* spriteOf(const CObject& ho) { return ho.roc ? ho.roc->rcSprite : nullptr; }

}  // namespace

// ---- Border tests

int32_t CRun::quadran_Out(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    int sides = 0;
    if (x1 < 0) sides |= 1;
    if (x2 > rhLevelSx) sides |= 2;
    if (y1 < 0) sides |= 4;
    if (y2 > rhLevelSy) sides |= 8;
    return borderTable[sides];
}

int32_t CRun::quadran_In(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    int sides = 0;
    if (x2 <= 0) sides |= 1;
    if (x1 >= rhLevelSx) sides |= 2;
    if (y2 <= 0) sides |= 4;
    if (y1 >= rhLevelSy) sides |= 8;
    return borderTable[sides];
}

// ---- The collision pass

void CRun::raiseObjectEvent(CObject* ho, int32_t code, int32_t param, int32_t firstObject) {
    if (rhEvtProg != nullptr) {
        rhEvtProg->rhCurParam[0] = param;
        if (firstObject >= 0) rhEvtProg->rh1stObjectNumber = firstObject;
    }
    parts->handle_Event(*this, ho, code);
}

int8_t CRun::newHandle_Collisions(CObject* ho) {
    constexpr int32_t CND_INPLAYFIELD = -11, CND_OUTPLAYFIELD = -12, CND_COLLISION = -14;
    if (ho == nullptr || !ho->roc) return 0;
    CRCom& rc = *ho->roc;
    CRMvt* slot = ho->rom.get();
    rc.rcCMoveChanged = 0;
    if (slot != nullptr) {
        slot->rmMoveFlag = false;
        slot->rmEventFlags = 0;
    }
    auto current = [ho] { return boxAt(*ho, ho->hoX, ho->hoY); };

    if ((ho->hoLimitFlags & LIMIT_BORDERS) != 0) {
        int32_t old = quadran_In(rc.rcOldX1, rc.rcOldY1, rc.rcOldX2, rc.rcOldY2);
        // The box is read again only after something that may have moved the object.
        Box b = current();
        bool stale = false;
        if (old != 0 && quadran_In(b.x1, b.y1, b.x2, b.y2) == 0) {
            if (slot != nullptr) slot->rmEventFlags |= EVENTFLAG_ENTERED;
            raiseObjectEvent(ho, objectCode(CND_INPLAYFIELD, ho->hoType), old, -1);
            stale = true;
        }
        if (slot != nullptr && slot->rmWrapping != 0) {
            if (stale) b = current();
            int32_t wrap = quadran_In(b.x1, b.y1, b.x2, b.y2) & slot->rmWrapping;
            stale = wrap != 0;
            if ((wrap & 1) != 0)
                slot->setXPosition(add(ho->hoX, rhLevelSx));
            else if ((wrap & 2) != 0)
                slot->setXPosition(add(ho->hoX, -int64_t{rhLevelSx}));
            if ((wrap & 4) != 0)
                slot->setYPosition(add(ho->hoY, rhLevelSy));
            else if ((wrap & 8) != 0)
                slot->setYPosition(add(ho->hoY, -int64_t{rhLevelSy}));
        }
        if (stale) b = current();
        int32_t leaving = quadran_Out(b.x1, b.y1, b.x2, b.y2) & ~quadran_Out(rc.rcOldX1, rc.rcOldY1, rc.rcOldX2, rc.rcOldY2);
        if (leaving != 0) {
            if (ho->rom) ho->rom->rmEventFlags |= EVENTFLAG_LEAVING;
            raiseObjectEvent(ho, objectCode(CND_OUTPLAYFIELD, ho->hoType), leaving, -1);
        }
    }

    if ((ho->hoLimitFlags & LIMIT_BACKGROUND) != 0 && ho->roc) {
        if (ho->roc->rcMovementType == MVTYPE_PLATFORM) {
            // The platform movement tests its backdrops itself: obstacles, and platforms by its foot.
            if (auto* platform = dynamic_cast<CMovePlatform*>(slot != nullptr ? slot->rmMovement.get() : nullptr))
                platform->mpHandle_Background();
        } else {
            int32_t code = colMask_TestObject_IXY(ho, ho->roc->rcImage, ho->roc->rcAngle, ho->roc->rcScaleX,
                                                  ho->roc->rcScaleY, ho->hoX, ho->hoY, 0, 1);
            if (code != 0) parts->handle_Event(*this, ho, code);
        }
    }

    if ((ho->hoLimitFlags & LIMIT_OBJECTS) != 0 && ho->roc) {
        const int16_t* colList = ho->hoOiList != nullptr ? ho->hoOiList->oilColList.get() : nullptr;
        // Each collision trigger looks the partner up in the object's own sets, which another's pass
        // has pushed out of the caches since its last one: they are read while the query runs.
        if (ho->hoPrevNoRepeat) ho->hoPrevNoRepeat->fetchAll();
        if (ho->hoBaseNoRepeat) ho->hoBaseNoRepeat->fetchAll();
        ObjectList list = objectAllCol_IXY(ho, ho->roc->rcImage, ho->roc->rcAngle, ho->roc->rcScaleX,
                                           ho->roc->rcScaleY, ho->hoX, ho->hoY, colList);
        // A new pair is looked up in the partner's no-repeat sets too: in a crowd they are far
        // apart, and those the triggers will read are read before the first is raised, the
        // records of all of them first, then the slots.
        if (rhEvtProg != nullptr && rhEvtProg->rh4CollisionIdentifier >= 0) {
            const collisionahead::Pairs pairs{ho, static_cast<uint32_t>(rhEvtProg->rh4CollisionIdentifier)};
            constexpr size_t MOST = 64;
            uint32_t reaching[MOST];
            size_t n = 0;
            for (size_t i = 0; i < list.size() && n < MOST; i++)
                if (pairs.fetchRecordsIfReached(list[i])) reaching[n++] = static_cast<uint32_t>(i);
            for (size_t k = 0; k < n; k++) pairs.fetchSlots(list[reaching[k]]);
        }
        for (size_t i = 0; i < list.size(); i++) {
            CObject* other = list[i];
            if ((other->hoFlags & HOF_NOTESTED) != 0) continue;
            CObject* receiver = ho;
            CObject* partner = other;
            if (other->hoType < ho->hoType) std::swap(receiver, partner);
            raiseObjectEvent(receiver, objectCode(CND_COLLISION, receiver->hoType), partner->hoOi, partner->hoNumber);
        }
    }

    // An event may have ended the object's common data: what it set stays readable until then.
    int8_t changed = ho->roc ? static_cast<int8_t>(ho->roc->rcCMoveChanged) : 0;
    collisionMoveChanged = static_cast<uint8_t>(changed);
    return changed;
}

// ---- The overlap list

CCollisionGrid& CRun::collisionGrid() {
    if (!collisionGrid_) collisionGrid_ = std::make_unique<CCollisionGrid>();
    return *collisionGrid_;
}

namespace {

// The tests of a candidate against an object placed somewhere, for one query: what they need of
// the tested object is looked up at the first candidate whose box meets its box, its own mask at
// the first candidate that needs it.
class PlacedObjectTest {
public:
    PlacedObjectTest(CRun& run, CObject* ho, int16_t image, int32_t angle, float scaleX, float scaleY, const Box& tested)
        : run(run), ho(ho), image(image), angle(angle), scaleX(scaleX), scaleY(scaleY), tested(tested) {}

    bool collides(CObject* other) {
        if ((other->hoFlags & HOF_TESTING) != 0) return false;
        Box b = boxAt(*other, other->hoX, other->hoY);
        if (!(b.x1 < tested.x2 && b.x2 > tested.x1 && b.y1 < tested.y2 && b.y2 > tested.y1)) return false;
        if (!known) know();
        if (other->hoType != OBJ_ACTIVE) return true;
        if (active && (!other->ros || other->ros->rsLayer != layer)) return false;
        const CSprite* sprite = spriteOf(*other);
        if (sprite == nullptr || (sprite->sprFlags & SPRITE_COLLIDES) == 0) return false;
        if (!fine || (sprite->sprFlags & SPRITE_BOXONLY) != 0) return true;
        // The candidate's mask first, then the tested one: the image keeps the two masks it
        // answered last, so neither is dropped while they are compared.
        CMask* theirs = theirMask(*other->roc);
        CMask* mine = theirs != nullptr ? ownMask() : nullptr;
        return mine != nullptr && mine->testMask(0, tested.x1, tested.y1, theirs, 0, b.x1, b.y1);
    }

private:
    // All but what the constructor takes is set here, so that a query with no candidate sets
    // nothing more.
    void know() {
        known = true;
        active = ho->hoType == OBJ_ACTIVE;
        layer = active && ho->ros ? ho->ros->rsLayer : static_cast<int16_t>(0);
        const CSprite* sprite = spriteOf(*ho);
        fine = active && sprite != nullptr && (sprite->sprFlags & SPRITE_BOXONLY) == 0;
        bank = run.rhApp != nullptr ? run.rhApp->imageBank.get() : nullptr;
        ownImage = nullptr, own = nullptr, theirImage = nullptr, their = nullptr;
        theirImageHandle = -1, theirAngle = 0, theirScaleX = theirScaleY = 1;
    }
    // The candidate's mask. Candidates of one look (a crowd of one type) share it: once answered it
    // is the last answer but one at the next candidate (only the tested mask came since), so it is
    // answered again without the search, as the image would answer it.
    CMask* theirMask(const CRCom& oc) {
        if (theirLook(oc.rcImage, oc.rcAngle, oc.rcScaleX, oc.rcScaleY) && theirImage->app != nullptr)
            return theirImage->answerMaskAgain(their);
        theirImage = bank != nullptr && oc.rcImage >= 0 ? bank->getImageFromHandle(oc.rcImage) : nullptr;
        their = theirImage != nullptr ? theirImage->getMask(0, oc.rcAngle, oc.rcScaleX, oc.rcScaleY) : nullptr;
        theirImageHandle = oc.rcImage;
        theirAngle = oc.rcAngle;
        theirScaleX = oc.rcScaleX;
        theirScaleY = oc.rcScaleY;
        return their;
    }
    // Whether the candidates' last mask was answered for this look.
    bool theirLook(int16_t img, int32_t a, float sx, float sy) const {
        return their != nullptr && img == theirImageHandle && a == theirAngle && sx == theirScaleX && sy == theirScaleY;
    }
    // The tested mask, answered as its image answers it. Once answered it stays the last answer
    // but one at each later candidate (only the candidate's mask came since), so an image that
    // keeps its answers cannot have dropped it: it is answered again without the search.
    CMask* ownMask() {
        if (own != nullptr && ownImage->app != nullptr) return ownImage->answerMaskAgain(own);
        // A candidate of the tested object's own look has just had the same mask answered.
        if (theirLook(image, angle, scaleX, scaleY)) {
            ownImage = theirImage;
            own = ownImage->answerMaskAgain(their);
            return own;
        }
        ownImage = bank != nullptr && image >= 0 ? bank->getImageFromHandle(image) : nullptr;
        own = ownImage != nullptr ? ownImage->getMask(0, angle, scaleX, scaleY) : nullptr;
        return own;
    }

    CRun& run;
    CObject* ho;
    int16_t image;
    int32_t angle;
    float scaleX, scaleY;
    Box tested;
    bool known = false, active, fine;
    int16_t layer;
    CImageBank* bank;
    CImage* ownImage;
    CMask* own;
    CImage* theirImage;
    CMask* their;
    int16_t theirImageHandle;
    int32_t theirAngle;
    float theirScaleX, theirScaleY;
};

}  // namespace

// Hands `visit` each object the full walk meets (the grid's candidates stand for it when they can)
// until it answers true: in the walk's order when `ordered`, else in any order.
template <typename Visit>
void CRun::walkObjectCol(CObject* ho, const int16_t* colList, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         bool ordered, Visit&& visit) {
    CCollisionGrid& grid = collisionGrid_ ? *collisionGrid_ : collisionGrid();
    const CCollisionGrid::Box box{x1, y1, x2, y2};
    const bool inTable = ho->hoNumber >= 0 && static_cast<size_t>(ho->hoNumber) < rhObjectList.size() &&
                         rhObjectList[static_cast<size_t>(ho->hoNumber)] == ho;
    const int32_t tested = inTable ? ho->hoNumber : -1;
    auto byNumber = [this, &visit](int32_t n) {
        return static_cast<size_t>(n) < rhObjectList.size() && rhObjectList[static_cast<size_t>(n)] != nullptr &&
               visit(rhObjectList[static_cast<size_t>(n)]);
    };
    if (!ordered) {
        if (grid.anyCandidate(*this, box, colList, tested, byNumber) >= 0) return;
    } else if (const std::vector<int32_t>* candidates = grid.candidates(*this, box, colList, tested)) {
        // The grid's candidates in the full walk's order: every object it leaves out has a box
        // apart from the tested one, which the walk refuses first. In a crowd they are many and
        // spread over memory: what the test reads of each (the object, then its parts, then its
        // sprite) is asked for in stages over the whole list before the first test, so that the
        // reads of all the candidates are under way together rather than one after another.
        const int32_t* const list = candidates->data();
        const size_t count = candidates->size();
        CObject* const* const table = rhObjectList.data();
        const size_t slots = rhObjectList.size();
        auto objectOf = [table, slots](int32_t n) {
            return static_cast<size_t>(n) < slots ? table[static_cast<size_t>(n)] : nullptr;
        };
        if (count >= STAGED_WALK) {
            for (size_t i = 0; i < count; i++)
                if (const CObject* o = objectOf(list[i])) {
                    __builtin_prefetch(&o->hoX);
                    __builtin_prefetch(&o->hoImgXSpot);
                    __builtin_prefetch(&o->hoFlags);
                    __builtin_prefetch(&o->ros);
                }
            // The fields themselves, not the parts' first bytes: a part starts anywhere in a line,
            // and what the test reads of it lies up to 40 bytes on, in the next line as often as not.
            for (size_t i = 0; i < count; i++)
                if (const CObject* o = objectOf(list[i])) {
                    if (const CRCom* c = o->roc.get()) {
                        __builtin_prefetch(&c->rcSprite);
                        __builtin_prefetch(&c->rcAngle);
                    }
                    if (const CRSpr* r = o->ros.get()) __builtin_prefetch(&r->rsLayer);
                }
            for (size_t i = 0; i < count; i++)
                if (const CObject* o = objectOf(list[i]); o != nullptr && o->roc && o->roc->rcSprite)
                    __builtin_prefetch(&o->roc->rcSprite->sprFlags);
        }
        for (size_t i = 0; i < count; i++)
            if (byNumber(list[i])) return;
        return;
    }
    if (colList != nullptr) {
        // Pairs (object-info handle, index in rhOiList), ended by a handle of -1.
        for (size_t p = 0; colList[p] != -1; p += 2) {
            int16_t index = colList[p + 1];
            if (index < 0 || static_cast<size_t>(index) >= rhOiList.size() || !rhOiList[index]) continue;
            int16_t number = rhOiList[index]->oilObject;
            for (size_t guard = 0; number >= 0 && guard < rhObjectList.size(); guard++) {
                if (static_cast<size_t>(number) >= rhObjectList.size()) break;
                CObject* other = rhObjectList[static_cast<size_t>(number)];
                if (other == nullptr) break;
                if (visit(other)) return;
                number = other->hoNumNext;
            }
        }
        return;
    }
    bool done = false;
    forEachLiveObject(*this, [&](CObject* other) { done = done || visit(other); });
}

CRun::ObjectList CRun::objectAllCol_IXY(CObject* ho, int16_t image, int32_t angle, float scaleX, float scaleY,
                                        int32_t x, int32_t y, const int16_t* colList) {
    // A list is taken from the pool only once something is found (most queries find nothing). The
    // one list is answered on every path, so that it is made where the caller keeps it.
    ObjectList found;
    if (ho == nullptr || (ho->hoFlags & HOF_TESTING) != 0) return found;
    CCollisionGrid& grid = collisionGrid_ ? *collisionGrid_ : collisionGrid();
    grid.prepare(*this);
    ho->hoFlags |= HOF_TESTING;
    // At its own place, and with its box unwritten since the grid registered it, the object's box
    // is the registered one.
    const CCollisionGrid::Box* known =
        x == ho->hoX && y == ho->hoY && !ho->hoBoxNoticed ? grid.registeredBoxOf(ho, ho->hoNumber) : nullptr;
    const Box tested = known != nullptr ? Box{known->x1, known->y1, known->x2, known->y2} : boxAt(*ho, x, y);
    PlacedObjectTest test(*this, ho, image, angle, scaleX, scaleY, tested);
    walkObjectCol(ho, colList, tested.x1, tested.y1, tested.x2, tested.y2, true, [&](CObject* other) {
        if (test.collides(other)) {
            if (found.size() == 0) found = objectLists.take();
            found.add(other);
        }
        return false;
    });
    ho->hoFlags &= static_cast<uint16_t>(~HOF_TESTING);
    return found;
}

bool CRun::obstacleCol_IXY(CObject* ho, int16_t image, int32_t angle, float scaleX, float scaleY, int32_t x,
                           int32_t y, const int16_t* colList, const int16_t* obstacles, size_t obstacleCount,
                           int16_t ignored) {
    if (ho == nullptr || (ho->hoFlags & HOF_TESTING) != 0) return false;
    // A mover that ignores its own type among obstacles of that type alone meets none of them: the
    // walk would refuse every candidate it met (in a crowd, hundreds a query).
    if (std::all_of(obstacles, obstacles + obstacleCount, [ignored](int16_t oi) { return oi == ignored; }))
        return false;
    collisionGrid().prepare(*this);
    ho->hoFlags |= HOF_TESTING;
    const Box tested = boxAt(*ho, x, y);
    PlacedObjectTest test(*this, ho, image, angle, scaleX, scaleY, tested);
    bool hit = false;
    walkObjectCol(ho, colList, tested.x1, tested.y1, tested.x2, tested.y2, false, [&](CObject* other) {
        // The type first: the tests of the place are the dearer part.
        const int16_t oi = other->hoOi;
        if (oi == ignored || std::find(obstacles, obstacles + obstacleCount, oi) == obstacles + obstacleCount)
            return false;
        hit = test.collides(other);
        return hit;
    });
    ho->hoFlags &= static_cast<uint16_t>(~HOF_TESTING);
    return hit;
}

// ---- The background test

int32_t CRun::colMask_TestObject_IXY(CObject* ho, int16_t image, int32_t angle, float scaleX, float scaleY,
                                     int32_t x, int32_t y, int32_t foot, int32_t plane) {
    constexpr int32_t CND_BACKDROP = -13;
    if (ho == nullptr || rhFrame == nullptr) return 0;
    int32_t wx = add(x, -int64_t{rhWindowX}), wy = add(y, -int64_t{rhWindowY});
    bool byBox = (ho->hoFlags & (CObject::HOF_REALSPRITE | CObject::HOF_OWNERDRAW)) == 0 ||
                 (ho->ros && (ho->ros->rsCreaFlags & SPRITE_BOXONLY) != 0);
    bool hit;
    if (byBox) {
        int32_t left = add(wx, -int64_t{ho->hoImgXSpot}), top = add(wy, -int64_t{ho->hoImgYSpot});
        int32_t height = ho->hoImgHeight;
        if (foot != 0) {
            top = add(top, int64_t{height} - foot);
            height = foot;
        }
        hit = rhFrame->bkdCol_TestRect(left, top, ho->hoImgWidth, height, ho->hoLayer, plane);
    } else {
        CSprite* sprite = spriteOf(*ho);
        if (sprite == nullptr) return 0;
        hit = rhFrame->bkdCol_TestSprite(sprite, image, wx, wy, angle, scaleX, scaleY, foot, plane);
    }
    return hit ? objectCode(CND_BACKDROP, ho->hoType) : 0;
}

// ---- Ladders

void CRun::y_Ladder_Sub(int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (rhFrame == nullptr || layer < 0 || layer >= static_cast<int32_t>(rhFrame->layers.size())) return;
    CLayer* frameLayer = rhFrame->layers[static_cast<size_t>(layer)].get();
    if (frameLayer == nullptr || !frameLayer->pLadders) return;
    auto& list = frameLayer->pLadders;
    CRect cut{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    for (int32_t i = list->size() - 1; i >= 0; i--) {
        auto* r = static_cast<CRect*>(list->get(i));
        if (r == nullptr || !rectsOverlap(r->left, r->top, r->right, r->bottom, cut.left, cut.top, cut.right, cut.bottom))
            continue;
        delete r;
        list->removeIndex(i);
    }
}

CRect CRun::y_GetLadderAt(int32_t layer, int32_t x, int32_t y) {
    if (rhFrame == nullptr) return makeEmptyRect();
    auto count = static_cast<int32_t>(rhFrame->layers.size());
    int32_t from = layer == -1 ? 0 : layer, to = layer == -1 ? count - 1 : layer;
    if (from < 0 || to >= count) return makeEmptyRect();
    for (int32_t l = from; l <= to; l++) {
        const CLayer* frameLayer = rhFrame->layers[static_cast<size_t>(l)].get();
        if (frameLayer == nullptr || !frameLayer->pLadders) continue;
        const auto& list = frameLayer->pLadders;
        for (int32_t i = 0; i < list->size(); i++) {
            const auto* r = static_cast<const CRect*>(list->get(i));
            if (r != nullptr && x >= r->left && x < r->right && y >= r->top && y < r->bottom) return *r;
        }
    }
    return makeEmptyRect();
}

CRect CRun::y_GetLadderAt_Absolute(int32_t layer, int32_t x, int32_t y) {
    if (rhFrame == nullptr) return makeEmptyRect();
    return y_GetLadderAt(layer, add(x, -int64_t{rhFrame->leX}), add(y, -int64_t{rhFrame->leY}));
}
