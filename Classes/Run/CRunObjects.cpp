// The run header's object table: creation, chains by type, deletion at once and at the end of the
// tick, the frame's objects, and the data of global objects kept between frames.
#include <algorithm>
#include <bit>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "CActive.h"
#include "CCollisionGrid.h"
#include "CCounter.h"
#include "CCreateObjectInfo.h"
#include "CEventProgram.h"
#include "CExtension.h"
#include "CGRB.h"
#include "CLOList.h"
#include "CLayer.h"
#include "CLives.h"
#include "CMoveBullet.h"
#include "CNoRepeat.h"
#include "COIList.h"
#include "CObjectCommon.h"
#include "CQuestion.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CSaveGlobal.h"
#include "CScore.h"
#include "CSprite.h"
#include "CSpriteGen.h"
#include "CText.h"
#include "ObjectWalk.h"
#include "StringUtilities.h"

namespace {

constexpr int16_t OBJ_ACTIVE = 2, OBJ_TEXT = 3, OBJ_QUESTION = 4, OBJ_SCORE = 5, OBJ_LIVES = 6, OBJ_COUNTER = 7,
                  OBJ_CCA = 9, OBJ_EXTENSION = 32;
constexpr int16_t NO_LEVEL_OBJECT = -1;  // 0xFFFF
// Stands for a coordinate to be read from the level object; x and y are tested for it separately.
constexpr int32_t FROM_LEVEL_OBJECT = INT32_MIN;  // 0x80000000
// Negative as a 16-bit number, so objectAt turns it into null and a walk along a chain stops
// there.
constexpr int16_t CHAIN_END = static_cast<int16_t>(0x8000);
constexpr uint32_t OEFLAG_RUNBEFOREFADEIN = 0x8;
constexpr uint32_t OEFLAG_DONTCREATEATSTART = 0x20000;
constexpr uint32_t EVENT_LASTOBJECT = 0xFFDF0000u;
constexpr int16_t OIFLAG_GLOBAL = 0x4;
constexpr int16_t NO_OI = 0x7FFF;

// Any type not listed becomes an extension host, and one whose extension object could not be made
// is dropped here, so the caller sees null and takes no slot.
std::unique_ptr<CObject> newObjectOfType(int16_t type, CRun* run) {
    switch (type) {
        case OBJ_ACTIVE: return std::make_unique<CActive>();
        case OBJ_TEXT: return std::make_unique<CText>();
        case OBJ_QUESTION: return std::make_unique<CQuestion>();
        case OBJ_SCORE: return std::make_unique<CScore>();
        case OBJ_LIVES: return std::make_unique<CLives>();
        case OBJ_COUNTER: return std::make_unique<CCounter>();
        case OBJ_CCA: return std::make_unique<CGRB>();
        default: {
            auto extension = std::make_unique<CExtension>();
            extension->initWithType(type, run);
            if (extension->ext == nullptr) return nullptr;
            return extension;
        }
    }
}

// The type is part of the key, so two kinds of object with the same name stay apart: a counter
// named Gold gets Gold::7, a text Gold::3.
std::u16string globalKey(const CObjInfo& info) {
    return (info.oilName ? *info.oilName : std::u16string()) + u"::" + utf8ToText(std::to_string(info.oilType));
}

bool takesPartInGlobals(const CObjInfo* info) {
    // A negative oilObject means the type's chain is empty, so a type with no objects is neither
    // saved nor loaded.
    return info != nullptr && info->oilOi != NO_OI && info->oilObject >= 0 && (info->oilOIFlags & OIFLAG_GLOBAL) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The defaults of the object table's steps in the game loop

void CRunLoopParts::handleObject(CRun&, CObject* object) {
    if (object == nullptr) return;
    // The lists of the last tick are dropped; this tick's become the last tick's. The dropped list
    // is kept, emptied, for this tick's, so a steady tick allocates nothing.
    std::swap(object->hoPrevNoRepeat, object->hoBaseNoRepeat);
    if (object->hoBaseNoRepeat) object->hoBaseNoRepeat->clear();
    // f_KillObject sets hoCallRoutine to 0, so a killed object that is still passed in does not
    // run its handle.
    if (object->hoCallRoutine != 0) object->handle();
}
void CRunLoopParts::modif_ChangedObjects(CRun& run) { run.modif_ChangedObjects(); }
void CRunLoopParts::pauseSubApp(CRun&, ISubApplicationObject* subApp) {
    if (subApp != nullptr) subApp->pauseSubApplication();
}
void CRunLoopParts::resumeSubApp(CRun&, ISubApplicationObject* subApp) {
    if (subApp != nullptr) subApp->resumeSubApplication();
}

namespace {
template <typename Call>
void forEachExtensionObject(CRun& run, Call call) {
    for (CObject* ho : run.rhObjectList) {
        // Empty slots are null, as killing an object does not close the gap in the table.
        if (ho == nullptr || ho->hoType < OBJ_EXTENSION) continue;
        if (CExtension* host = ho->extensionHost(); host != nullptr && host->ext) call(*host->ext);
    }
}
}  // namespace

void CRunLoopParts::pauseRunObjects(CRun& run) {
    forEachExtensionObject(run, [](CRunExtension& ext) { ext.pauseRunObject(); });
}
void CRunLoopParts::continueRunObjects(CRun& run) {
    forEachExtensionObject(run, [](CRunExtension& ext) { ext.continueRunObject(); });
}
void CRunLoopParts::createFrameObjects(CRun& run, bool fade) { run.createFrameObjects(fade); }
void CRunLoopParts::createRemainingObjects(CRun& run) { run.createRemainingObjects(); }
void CRunLoopParts::killFrameObjects(CRun& run) { run.killFrameObjects(); }
void CRunLoopParts::destroy_List(CRun& run) { run.destroy_List(); }
void CRunLoopParts::loadGlobalObjectsData(CRun& run) { run.loadGlobalObjectsData(); }
void CRunLoopParts::saveGlobalObjectsData(CRun& run) { run.saveGlobalObjectsData(); }

// ---------------------------------------------------------------------------------------------
// Creation

int32_t CRun::f_CreateObject(int16_t hlo, int16_t oiHandle, int32_t x, int32_t y, int32_t dir, int16_t flags,
                             int32_t layer, int32_t numCreation) {
    // Creates one object and returns its slot number, or -1. All refusals come before the object
    // enters the table, so a failed call leaves the object count and the chains as they were.
    // After that the order matters: slot and identity, chain of its type, position and layer, then
    // the parts its flags ask for, and last its own initObject.
    CCreateObjectInfo cob;
    CLO* lo = nullptr;
    if (hlo != NO_LEVEL_OBJECT && rhFrame != nullptr && rhFrame->LOList) lo = rhFrame->LOList->getLOFromHandle(hlo);
    COI* oi = rhApp != nullptr && rhApp->OIList ? rhApp->OIList->getOIFromHandle(oiHandle) : nullptr;
    auto* oc = oi != nullptr ? dynamic_cast<CObjectCommon*>(oi->oiOC.get()) : nullptr;
    if (oc == nullptr) return -1;
    // An object that does not start visible is created hidden whatever flags the caller passed.
    if ((oc->ocFlags2 & CObjectCommon::OCFLAGS2_VISIBLEATSTART) == 0) flags |= CCreateObjectInfo::COF_HIDDEN;
    if (rhNObjects >= rhMaxObjects) return -1;

    std::unique_ptr<CObject> object = newObjectOfType(oi->oiType, this);
    if (!object) return -1;

    // A number below -1 is no slot: the first free one is taken.
    if (numCreation < -1) numCreation = -1;
    // The table may be shorter than the allowed maximum, so the smaller of the two limits the slot
    // numbers.
    int32_t slotCount = std::min<int32_t>(rhMaxObjects, static_cast<int32_t>(rhObjectList.size()));
    int32_t number = numCreation;
    if (number < 0) {
        // firstFreeSlot is a lower bound: no slot below it is free. With slots 0 to 4 taken,
        // killing object 2 lowers it to 2 and the next creation takes slot 2; the one after starts
        // at 2 again and walks on to 5. A slot asked for by number leaves the bound alone, which
        // stays true.
        number = static_cast<int32_t>(std::min<size_t>(firstFreeSlot, static_cast<size_t>(slotCount)));
        while (number < slotCount && rhObjectList[static_cast<size_t>(number)] != nullptr) number++;
        firstFreeSlot = static_cast<size_t>(number);
    }
    // The slot must be in the table and free: a live object there would be lost.
    if (number >= slotCount || rhObjectList[static_cast<size_t>(number)] != nullptr) return -1;
    // objectStore owns the objects and rhObjectList holds plain pointers to them, under the same
    // index. The store must therefore be at least as long as the list before the object is moved
    // in.
    if (objectStore.size() < rhObjectList.size()) objectStore.resize(rhObjectList.size());

    CObject* ho = object.get();
    objectStore[static_cast<size_t>(number)] = std::move(object);
    rhObjectList[static_cast<size_t>(number)] = ho;
    rhNObjects++;
    headerObjectsChanged();
    ho->hoIdentifier = oc->ocIdentifier;
    ho->hoOEFlags = oc->ocOEFlags;
    // Only a slot past rh4ObjectCurCreate counts as an addition: with that at 5, a new object in
    // slot 7 raises the number and one in slot 3 does not.
    if (number > rh4ObjectCurCreate) rh4ObjectAddCreate++;

    ho->hoNumber = static_cast<int16_t>(number);
    rh2CreationCount++;
    // The counter skips 0 because f_KillObject gives a killed object the creation id 0 and
    // recognises it by that.
    if (rh2CreationCount == 0) rh2CreationCount = 1;
    ho->hoCreationId = static_cast<int16_t>(rh2CreationCount);
    ho->hoOi = oiHandle;
    ho->hoHFII = hlo;
    ho->hoType = oi->oiType;
    // Needs hoNumber, hoOi and hoHFII set beforehand: it links by the number, finds the type by
    // hoOi and may exchange the level handle.
    oi_Insert(ho);  // may give it the level object of its type
    headerObjectsChanged();
    ho->hoAdRunHeader = this;
    ho->hoCallRoutine = 1;
    ho->hoCommon = oc;

    if (lo != nullptr) {
        if (x == FROM_LEVEL_OBJECT) x = lo->loX;
        if (y == FROM_LEVEL_OBJECT) y = lo->loY;
    }
    cob.cobX = ho->hoX = x;
    cob.cobY = ho->hoY = y;

    // A layer of -1 means the level object's own, or the first when there is none. The rest is
    // clamped to the frame's layers: with three of them, 7 becomes 2. Without any layer the result
    // is 0, which the test below then rejects, so no layer is read.
    if (layer == -1) layer = lo != nullptr ? lo->loLayer : 0;
    int32_t layerCount = rhFrame != nullptr ? static_cast<int32_t>(rhFrame->layers.size()) : 0;
    if (layer >= layerCount) layer = layerCount - 1;
    if (layer < 0) layer = 0;
    cob.cobLayer = ho->hoLayer = layer;
    if (layer < layerCount) {
        CLayer* frameLayer = rhFrame->layers[static_cast<size_t>(layer)].get();
        // The layer's highest order number goes up by one and the new object takes it, so each
        // creation on a layer gets a higher number than the one before.
        if (frameLayer != nullptr) cob.cobZOrder = ++frameLayer->nZOrderMax;
    }

    cob.cobFlags = flags;
    cob.cobDir = dir;
    cob.cobLevObj = lo;

    uint32_t oeFlags = ho->hoOEFlags;
    // The common part serves movement, animation and sprite alike, so any one of these flags calls
    // for it, and it is made before the parts that belong to it.
    if ((oeFlags & (CObject::OEFLAG_MOVEMENTS | CObject::OEFLAG_ANIMATIONS | CObject::OEFLAG_SPRITES)) != 0)
        ho->roc = std::make_unique<CRCom>();
    if ((oeFlags & CObject::OEFLAG_MOVEMENTS) != 0) {
        ho->rom = std::make_unique<CRMvt>();
        // With the no-movement flag the object still has its movement part, only without a
        // movement started in it; code that tests rom finds it present.
        if ((flags & CCreateObjectInfo::COF_NOMOVEMENT) == 0) ho->rom->initMovement(0, ho, oc, &cob, -1);
    }
    if ((oeFlags & CObject::OEFLAG_ANIMATIONS) != 0) {
        ho->roa = std::make_unique<CRAni>();
        ho->roa->initWithHO(ho);
        ho->roa->initRAni();
    }
    if ((oeFlags & CObject::OEFLAG_SPRITES) != 0) {
        ho->ros = std::make_unique<CRSpr>();
        ho->ros->initWithHO(ho, oc, &cob);
    }
    if ((oeFlags & CObject::OEFLAG_VALUES) != 0) {
        ho->rov = std::make_unique<CRVal>();
        ho->rov->initWithHO(ho, oc, &cob);
    }

    // The parts come first so that initObject finds them in place, and the sprite part's second
    // step waits until the object's own data is set up.
    ho->initObject(oc, &cob);
    if (ho->ros) ho->ros->init2();
    return number;
}

// Creates the objects the frame's level list names. With fade set, extension objects not marked to
// run before the fade-in are left for createRemainingObjects. The result is 0 in every case, so it
// tells nothing about how many were made.
int32_t CRun::createFrameObjects(bool fade) {
    CLOList* levelObjects = rhFrame != nullptr ? rhFrame->LOList.get() : nullptr;
    COIList* oiList = rhApp != nullptr ? rhApp->OIList.get() : nullptr;
    if (levelObjects == nullptr || oiList == nullptr) return 0;
    for (const CLO& lo : levelObjects->list) {
        // Only level objects without a parent are placed at the start of the frame.
        if (lo.loParentType != 0) continue;
        COI* oi = oiList->getOIFromHandle(lo.loOiHandle);
        const auto* oc = oi != nullptr ? dynamic_cast<const CObjectCommon*>(oi->oiOC.get()) : nullptr;
        if (oc == nullptr || oi->oiType <= 1) continue;
        int16_t flags;
        if ((oc->ocFlags2 & CObjectCommon::OCFLAGS2_VISIBLEATSTART) != 0) {
            flags = oi->oiType == OBJ_TEXT ? CCreateObjectInfo::COF_FIRSTTEXT : 0;
        } else {
            // A question that is not visible at the start is not created at all, where other kinds
            // are created hidden.
            if (oi->oiType == OBJ_QUESTION) continue;
            flags = oi->oiType == OBJ_TEXT ? CCreateObjectInfo::COF_FIRSTTEXT | CCreateObjectInfo::COF_HIDDEN
                                           : CCreateObjectInfo::COF_HIDDEN;
        }
        if ((oc->ocOEFlags & OEFLAG_DONTCREATEATSTART) != 0) continue;
        if (fade && oi->oiType >= OBJ_EXTENSION && (oc->ocOEFlags & OEFLAG_RUNBEFOREFADEIN) == 0) continue;
        // The marker coordinates and layer -1 take the level object's values, and the last -1 asks
        // for the first free slot. The result is not looked at, so one object that cannot be made
        // does not stop the others.
        f_CreateObject(lo.loHandle, oi->oiHandle, FROM_LEVEL_OBJECT, FROM_LEVEL_OBJECT, -1, flags, -1, -1);
    }
    return 0;
}

// The second half of a faded start. It must follow createFrameObjects(true) only: after a call
// without fade these extension objects already exist, and each would be made a second time.
void CRun::createRemainingObjects() {
    CLOList* levelObjects = rhFrame != nullptr ? rhFrame->LOList.get() : nullptr;
    COIList* oiList = rhApp != nullptr ? rhApp->OIList.get() : nullptr;
    if (levelObjects == nullptr || oiList == nullptr) return;
    for (const CLO& lo : levelObjects->list) {
        if (lo.loParentType != 0) continue;
        COI* oi = oiList->getOIFromHandle(lo.loOiHandle);
        const auto* oc = oi != nullptr ? dynamic_cast<const CObjectCommon*>(oi->oiOC.get()) : nullptr;
        if (oc == nullptr || oi->oiType < OBJ_EXTENSION) continue;
        // Exactly the extension objects that the fade case passed over: those marked to run before
        // the fade-in were made then, and those not to be created at the start stay out of both
        // passes.
        if ((oc->ocOEFlags & (OEFLAG_RUNBEFOREFADEIN | OEFLAG_DONTCREATEATSTART)) != 0) continue;
        int16_t flags = (oc->ocFlags2 & CObjectCommon::OCFLAGS2_VISIBLEATSTART) != 0 ? 0 : CCreateObjectInfo::COF_HIDDEN;
        f_CreateObject(lo.loHandle, oi->oiHandle, FROM_LEVEL_OBJECT, FROM_LEVEL_OBJECT, -1, flags, -1, -1);
    }
}

// ---------------------------------------------------------------------------------------------
// Chains

namespace {

CObject* objectAt(const std::vector<CObject*>& list, int16_t number) {
    // Negative numbers are the chain's end marks and give null, as does a number past the table or
    // an empty slot.
    if (number < 0 || static_cast<size_t>(number) >= list.size()) return nullptr;
    return list[static_cast<size_t>(number)];
}

}  // namespace

// Puts the object at the head of its type's chain, so a walk meets the newest object first. An
// object whose type is not in the list joins no chain and keeps the other fields set below
// unchanged.
void CRun::oi_Insert(CObject* ho) {
    if (ho == nullptr) return;
    size_t index = 0;
    CObjInfo* info = nullptr;
    for (; index < rhOiList.size(); index++) {
        if (rhOiList[index] && rhOiList[index]->oilOi == ho->hoOi) {
            info = rhOiList[index].get();
            break;
        }
    }
    if (info == nullptr) return;
    CObject* head = objectAt(rhObjectList, info->oilObject);
    if (head == nullptr) {
        info->oilObject = ho->hoNumber;
        // The head's hoNumPrev is negative and carries the type's index in its low 15 bits: index
        // 3 gives 0x8003. oi_Delete knows the head by that sign.
        ho->hoNumPrev = static_cast<int16_t>(index | 0x8000);
        ho->hoNumNext = CHAIN_END;
    } else {
        // The new head takes over the type's mark from the old one. With object 4 alone in the
        // chain of index 3, inserting 9 gives 9 the mark 0x8003 and next 4, gives 4 the previous
        // number 9, and makes oilObject 9.
        ho->hoNumPrev = head->hoNumPrev;
        head->hoNumPrev = ho->hoNumber;
        ho->hoNumNext = info->oilObject;
        info->oilObject = ho->hoNumber;
    }
    ho->hoOiList = info;
    // The type's event lists, once the program is linked; an object made before the first link
    // receives them from the link itself.
    if (rhEvtProg != nullptr && rhEvtProg->bReady && !rhEvtProg->listPointers.empty())
        ho->hoEvents = rhEvtProg->listPointers.data() + info->oilEvents / 4;
    ho->hoLimitFlags = static_cast<uint16_t>(info->oilLimitFlags);
    // The level handle goes whichever way it is missing: an object made without one takes the
    // type's, and a type without one keeps the first handle an object brings.
    if (ho->hoHFII == -1)
        ho->hoHFII = info->oilHFII;
    else if (info->oilHFII == -1)
        info->oilHFII = ho->hoHFII;
    info->oilNObjects++;
}

// Takes the object out of its type's chain and lowers the type's count. An object that never
// joined a chain has no hoOiList and is left alone. The object's own links are not reset.
void CRun::oi_Delete(CObject* ho) {
    CObjInfo* info = ho != nullptr ? ho->hoOiList : nullptr;
    if (info == nullptr) return;
    info->oilNObjects--;
    CObject* next = objectAt(rhObjectList, ho->hoNumNext);
    // A negative previous number means the object is the head. The next object inherits the type's
    // mark and becomes the head: removing 9 from the chain 9, 4 gives 4 the mark 0x8003 again and
    // sets oilObject to 4. With no next object the chain is marked empty.
    if (ho->hoNumPrev < 0) {
        if (next == nullptr) {
            info->oilObject = CHAIN_END;
        } else {
            next->hoNumPrev = ho->hoNumPrev;
            info->oilObject = ho->hoNumNext;
        }
        return;
    }
    // Inside the chain the two neighbours are joined to each other; at the tail only the previous
    // one has to change.
    if (CObject* prev = objectAt(rhObjectList, ho->hoNumPrev)) prev->hoNumNext = ho->hoNumNext;
    if (next != nullptr) next->hoNumPrev = ho->hoNumPrev;
}

// ---------------------------------------------------------------------------------------------
// Destruction

void CRun::f_KillObject(int32_t number, bool fast) {
    // Takes an object out of the table and its chain and ends its parts. A number outside the
    // table or an empty slot is ignored, so callers may pass any index.
    if (number < 0 || static_cast<size_t>(number) >= rhObjectList.size()) return;
    CObject* ho = rhObjectList[static_cast<size_t>(number)];
    if (ho == nullptr) return;
    std::unique_ptr<CObject> owned;
    // The ownership moves into a local, which keeps the object alive through the steps below and
    // destroys it on return. Its pointer stays in rhObjectList until those steps are done, so an
    // object created meanwhile cannot take the slot.
    if (static_cast<size_t>(number) < objectStore.size() && objectStore[static_cast<size_t>(number)].get() == ho)
        owned = std::move(objectStore[static_cast<size_t>(number)]);
    if (fast && ho->hoCreationId == 0) {
        // Already killed: whoever left it in its slot holds it now.
        (void)owned.release();
        rhObjectList[static_cast<size_t>(number)] = nullptr;
        headerObjectsChanged();
        firstFreeSlot = std::min(firstFreeSlot, static_cast<size_t>(number));
        rhNObjects--;
        return;
    }
    // Comes before the parts are ended, while the shooter is still whole for the bullets that wait
    // on it.
    killShootPtr(ho);
    if (ho->rom) ho->rom->kill(fast);
    if (ho->rov) ho->rov->kill(fast);
    if (ho->ros) ho->ros->kill(true);
    if (ho->roc) ho->roc->kill(fast);
    if (ho->roa) ho->roa->kill(fast);
    ho->kill(fast);
    // Queued events hold a pointer to their object; left in the queue, they would reach it after
    // it is destroyed.
    if (rhEvtProg != nullptr) rhEvtProg->dropPushedEvents(ho);
    oi_Delete(ho);
    // The two zeros mark the object as dead for any code that still holds it: the id shows it was
    // killed, and handleObject no longer runs it.
    ho->hoCreationId = 0;
    ho->hoCallRoutine = 0;
    if ((ho->hoOEFlags & CObject::OEFLAG_QUICKDISPLAY) != 0) remove_QuickDisplay(ho);
    rhObjectList[static_cast<size_t>(number)] = nullptr;
    headerObjectsChanged();
    // The freed slot may lie below the bound, which must come down with it or the search in
    // f_CreateObject would pass the slot over.
    firstFreeSlot = std::min(firstFreeSlot, static_cast<size_t>(number));
    rhNObjects--;
}

// Carries out the deletions marked during the tick. rhDestroyList holds one bit per slot, and
// rhDestroyPos counts the marks still open, so the walk stops as soon as the last one is done.
void CRun::destroy_List() {
    if (rhDestroyPos == 0) return;
    // The count is taken before anything is killed, so rhCrowd holds the peak that
    // releaseAfterCrowd compares with what is left.
    rhCrowd = std::max(rhCrowd, rhNObjects);
    for (size_t w = 0; w < rhDestroyList.size() && rhDestroyPos > 0; w++) {
        // Bit by bit from the lowest; each mark is taken off as it is carried out, so a mark made
        // meanwhile (by the last-object event) is neither lost nor counted twice.
        while (rhDestroyList[w] != 0 && rhDestroyPos > 0) {
            int bit = std::countr_zero(rhDestroyList[w]);
            rhDestroyList[w] &= ~(1u << bit);
            // Each word covers 32 slots: bit 5 of word 2 is slot 69.
            size_t number = w * 32 + static_cast<size_t>(bit);
            CObject* ho = number < rhObjectList.size() ? rhObjectList[number] : nullptr;
            if (ho != nullptr) {
                // The event is raised while the object is still in the table and counted, so its
                // handler can use it as the subject. The low half of the code is the type: an
                // active object, type 2, gives 0xFFDF0002.
                if (ho->hoOiList != nullptr && ho->hoOiList->oilNObjects == 1)
                    parts->handle_Event(*this, ho,
                                        static_cast<int32_t>(EVENT_LASTOBJECT | static_cast<uint16_t>(ho->hoType)));
                f_KillObject(static_cast<int32_t>(number), false);
            }
            // Lowered even when the slot turns out empty, since the mark was counted when it was
            // made.
            rhDestroyPos--;
        }
    }
    releaseAfterCrowd();
}

// A crowd gone, far fewer objects left than there were: the collision grid gives back the room it
// took for it, the no-repeat pool the pages of the chunk it keeps, and the heap the pages the
// objects held. Far fewer, so that a count going to and fro, or a crowd that stays, never has room
// taken and given back tick after tick.
void CRun::releaseAfterCrowd() {
    // Fewer than an eighth must be left. From a crowd of 4000, if that reaches SETTLED_CROWD, 499
    // objects left give 3992 and release the room, while 500 give 4000 and do not. The product is
    // taken in 64 bits so it cannot overflow.
    if (rhCrowd >= SETTLED_CROWD && int64_t{rhNObjects} * 8 < rhCrowd) {
        if (collisionGrid_) collisionGrid_->release();
        CNoRepeat::trim();
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        // The peak starts again from the present count, so the same crowd does not trigger a
        // second release on the next call.
        rhCrowd = rhNObjects;
        rhTrimTicks = TRIM_AGAIN_TICKS;
    }
}

// The display follows the crowd a draw or two later (the graphics driver's buffers for its sprites
// among what it frees then): the heap gives back those pages too, once.
void CRun::trimAfterDraws() {
    // Counts down once per call and acts on reaching 0, where it then rests. From 2, the first
    // call leaves 1 and returns, the second trims, and later calls do nothing until
    // releaseAfterCrowd sets the counter again.
    if (rhTrimTicks == 0 || --rhTrimTicks > 0) return;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Refreshes each object marked changed since the last pass. Those without movement, animation or
// sprite data have no common part to carry the mark and are passed over.
void CRun::modif_ChangedObjects() {
    constexpr uint32_t COMMON_DATA = CObject::OEFLAG_MOVEMENTS | CObject::OEFLAG_ANIMATIONS | CObject::OEFLAG_SPRITES;
    forEachLiveObject(*this, [](CObject* ho) {
        if ((ho->hoOEFlags & COMMON_DATA) == 0 || !ho->roc || ho->roc->rcChanged == 0) return;
        ho->modif();
        // Cleared after modif, so a mark that modif itself sets on this object is taken off too
        // and does not bring it back next time.
        ho->roc->rcChanged = 0;
    });
}

void CRun::killFrameObjects() {
    // The frame's objects go with it: a crowd among them gives its room back at the frame's end
    // (releaseAfterCrowd, once the frame's lists are gone too), as a destroyed one does.
    rhCrowd = std::max(rhCrowd, rhNObjects);
    // The fast kill goes over the whole table, and f_KillObject ignores the empty slots. An object
    // already killed but still in its slot is only taken out, not ended twice.
    for (size_t i = 0; i < rhObjectList.size(); i++) f_KillObject(static_cast<int32_t>(i), true);
    // With every object gone, the quick-display chain must not keep numbers of slots that are now
    // empty.
    rh4FirstQuickDisplay = rh4LastQuickDisplay = CHAIN_END;
}

// Starts the bullets still waiting on this shooter, since after the kill their MBul_ShootObject
// would point to a destroyed object.
void CRun::killShootPtr(CObject* shooter) {
    // Most frames have no bullet waiting: the walk is skipped, and a kill stays cheap.
    if (shooter == nullptr || CMoveBullet::waitingCount() == 0) return;
    forEachLiveObject(*this, [shooter](CObject* ho) {
        CMoveBullet* bullet = ho->rom ? ho->rom->bullet() : nullptr;
        if (bullet != nullptr && bullet->MBul_Wait != 0 && bullet->MBul_ShootObject == shooter) bullet->startBullet();
    });
}

// ---------------------------------------------------------------------------------------------
// Sprites taken away and made again

void CRun::f_RemoveObjects() {
    // Deletes the sprites but keeps the objects. What is needed to put them back is stored first;
    // F_ReInitObjects then goes over the sprite parts again.
    forEachLiveObject(*this, [this](CObject* ho) {
        if (!ho->ros || !ho->roc || ho->roc->rcSprite == nullptr) return;
        CSprite* sprite = ho->roc->rcSprite;
        // Read before the sprite is deleted, as the drawing order is kept nowhere else in this
        // step and the new sprite needs it.
        ho->ros->rsZOrder = sprite->sprZOrder;
        if (spriteGen != nullptr) spriteGen->delSpriteFast(sprite);
        // The sprite is gone: the object forgets it, and its sprite part makes a new one later.
        ho->roc->rcSprite = nullptr;
        ho->ros->rsSpriteTaken = true;
        if ((ho->hoOEFlags & CObject::OEFLAG_QUICKDISPLAY) != 0) remove_QuickDisplay(ho);
    });
}

void CRun::F_ReInitObjects() {
    forEachLiveObject(*this, [](CObject* ho) {
        if (ho->ros) ho->ros->reInit_Spr(false);
    });
}

// ---------------------------------------------------------------------------------------------
// Fixed values

CObject* CRun::getObjectFromFixed(int32_t fixed) const {
    // The low 16 bits of a fixed value are the slot number: 0x00030007 looks in slot 7. The result
    // is null for an empty slot.
    uint32_t index = static_cast<uint32_t>(fixed) & 0xFFFFu;
    // A negative maximum counts as 0 here; cast straight to unsigned it would become a huge limit
    // and let every index through.
    if (index >= static_cast<uint32_t>(std::max(rhMaxObjects, 0)) || index >= rhObjectList.size()) return nullptr;
    return rhObjectList[index];
}

// ---------------------------------------------------------------------------------------------
// Global objects

namespace {

// Copies what a global object keeps into a record of its own kind: counter, text, or alterable
// values for the rest. The values and strings are copied, so the record outlives the object, which
// goes with its frame.
std::unique_ptr<CSaveGlobalRecord> saveObject(CObject* ho) {
    if (auto* counter = dynamic_cast<CCounter*>(ho)) {
        auto record = std::make_unique<CSaveGlobalCounter>();
        record->pValue = std::make_unique<CValue>(counter->rsValue ? *counter->rsValue : CValue());
        record->rsMini = counter->rsMini;
        record->rsMaxi = counter->rsMaxi;
        record->rsMiniDouble = counter->rsMiniDouble;
        record->rsMaxiDouble = counter->rsMaxiDouble;
        return record;
    }
    if (auto* text = dynamic_cast<CText*>(ho)) {
        auto record = std::make_unique<CSaveGlobalText>();
        record->pString = std::make_unique<std::u16string>(text->rsTextBuffer);
        record->rsMini = text->rsMini;
        return record;
    }
    auto record = std::make_unique<CSaveGlobalValues>();
    // An object without values still yields an empty record, so the records stay in step with the
    // objects of the chain.
    if (!ho->rov) return record;
    record->flags = ho->rov->rvValueFlags;
    for (int i = 0; i < CSaveGlobalValues::VALUES; i++)
        if (ho->rov->rvValues[i]) record->pValues[i] = std::make_unique<CValue>(*ho->rov->rvValues[i]);
    for (int i = 0; i < CSaveGlobalValues::STRINGS; i++)
        if (ho->rov->rvStrings[i]) record->pStrings[i] = std::make_unique<std::u16string>(*ho->rov->rvStrings[i]);
    return record;
}

// The counterpart of saveObject. The object decides which record it expects, and a null record or
// one of another kind leaves it as it was created.
void loadObject(CObject* ho, const CSaveGlobalRecord* saved) {
    if (auto* counter = dynamic_cast<CCounter*>(ho)) {
        const auto* record = dynamic_cast<const CSaveGlobalCounter*>(saved);
        if (record == nullptr) return;
        counter->rsValue = std::make_unique<CValue>(record->pValue ? *record->pValue : CValue());
        counter->rsMini = record->rsMini;
        counter->rsMaxi = record->rsMaxi;
        counter->rsMiniDouble = record->rsMiniDouble;
        counter->rsMaxiDouble = record->rsMaxiDouble;
        return;
    }
    if (auto* text = dynamic_cast<CText*>(ho)) {
        const auto* record = dynamic_cast<const CSaveGlobalText*>(saved);
        if (record == nullptr) return;
        text->rsTextBuffer = record->pString ? *record->pString : std::u16string();
        text->rsMini = record->rsMini;
        return;
    }
    const auto* record = dynamic_cast<const CSaveGlobalValues*>(saved);
    // A type without alterable values has nowhere to take them.
    if (record == nullptr || !ho->rov) return;
    CRVal& values = *ho->rov;
    values.rvValueFlags = record->flags;
    for (int i = 0; i < CSaveGlobalValues::VALUES; i++) {
        // A value that was absent when saved is skipped, so the object keeps the one it was
        // created with. One that exists is changed in place, and a missing one is made.
        if (!record->pValues[i]) continue;
        if (values.rvValues[i])
            values.rvValues[i]->forceValue(*record->pValues[i]);
        else
            values.rvValues[i] = std::make_unique<CValue>(*record->pValues[i]);
    }
    for (int i = 0; i < CSaveGlobalValues::STRINGS; i++)
        if (record->pStrings[i]) values.rvStrings[i] = std::make_unique<std::u16string>(*record->pStrings[i]);
}

}  // namespace

// Stores each global type's objects under its key in the application, which outlasts the frame. It
// walks the chains, so it has to run before killFrameObjects empties them.
void CRun::saveGlobalObjectsData() {
    if (rhApp == nullptr) return;
    for (const auto& info : rhOiList) {
        if (!takesPartInGlobals(info.get())) continue;
        CObject* first = objectAt(rhObjectList, info->oilObject);
        if (first == nullptr) continue;
        // Texts and counters have their own records; other types are worth saving only with
        // alterable values. The first object answers for the whole chain.
        if (info->oilType != OBJ_TEXT && info->oilType != OBJ_COUNTER && !first->rov) continue;
        std::u16string key = globalKey(*info);
        CSaveGlobal* entry = nullptr;
        for (const auto& saved : rhApp->adGO)
            if (saved && saved->name == key) {
                entry = saved.get();
                break;
            }
        if (entry != nullptr) {
            // A type saved by an earlier frame has its records replaced, not added to, so the
            // entry holds only the latest state.
            entry->objects.clear();
        } else {
            rhApp->adGO.push_back(std::make_unique<CSaveGlobal>());
            entry = rhApp->adGO.back().get();
            entry->name = key;
        }
        // The records follow the chain, newest object first, and loadGlobalObjectsData hands them
        // out in the same order.
        for (CObject* ho = first; ho != nullptr; ho = objectAt(rhObjectList, ho->hoNumNext))
            entry->objects.push_back(saveObject(ho));
    }
}

// Gives saved data back to the global objects of the frame, so they must already have been
// created. The entries stay in adGO and can serve a later frame that has the same key.
void CRun::loadGlobalObjectsData() {
    if (rhApp == nullptr || rhApp->adGO.empty()) return;
    for (const auto& info : rhOiList) {
        if (!takesPartInGlobals(info.get())) continue;
        std::u16string key = globalKey(*info);
        const CSaveGlobal* entry = nullptr;
        for (const auto& saved : rhApp->adGO)
            if (saved && saved->name == key) {
                entry = saved.get();
                break;
            }
        if (entry == nullptr) continue;
        // Record and object are paired by their place in the chain, and the shorter side ends the
        // walk. With three records and five objects, the three newest are filled and the two
        // oldest keep their starting data; surplus records are left unused.
        size_t k = 0;
        for (CObject* ho = objectAt(rhObjectList, info->oilObject); ho != nullptr && k < entry->objects.size();
             ho = objectAt(rhObjectList, ho->hoNumNext), k++)
            loadObject(ho, entry->objects[k].get());
    }
}
