/*
 * Runs one frame of an application: builds its state, advances it tick by tick, pauses, restarts
 * and ends it, and gives the objects services such as temporary values, random numbers, directions
 * and stored records. initRunLoop comes first, doRunLoop then does one tick per call, and
 * killRunLoop ends the frame and returns the exit code packed with its parameter. Work that
 * belongs to other areas goes through the parts object, so the order of the calls here fixes the
 * order of input, objects, events, destruction and drawing. allocRunHeader sizes the tables that
 * prepareFrame and f_InitLoop then set up.
 */
#include "CRun.h"

#include <bit>
#include <cmath>

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CCollisionGrid.h"
#include "CBkd2.h"
#include "CEventLoopParts.h"
#include "CEventProgram.h"
#include "CLayer.h"
#include "CLOList.h"
#include "COIList.h"
#include "CObject.h"
#include "ObjectSelection.h"
#include "CObjectCommon.h"
#include "CPlayfieldParts.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CRunPlayfieldObjects.h"
#include "CSpriteGen.h"
#include "Helpers.h"

namespace {

// The run's own steps, where no area gives its parts: the event program's steps, the level drawing
// and the screen update, and the layers' reset, which forgets the sprites of the frame's backdrop
// level objects.
class DefaultParts : public CEventLoopParts {
public:
    void resetFrameLayers(CRun& run, int layer, bool flag) override { run.resetFrameLayers(layer, flag); }
};

DefaultParts noParts;
SystemRunClock systemClock;

constexpr int32_t UNLIMITED_LEVEL = 0x7FFFF000;
constexpr int32_t KILL_MARGIN_X = 480, KILL_MARGIN_Y = 300;
constexpr int32_t ACTIVE_MARGIN_X = 64, ACTIVE_MARGIN_Y = 16;
constexpr int16_t OBJ_TEXT = 3, OBJ_QUESTION = 4;
constexpr int16_t MVTYPE_MOUSE = 1;

}  // namespace

CRun::CRun(CRunApp* app) : rhApp(app), parts(&noParts), clock(&systemClock) {
    for (auto& value : rh4Results) value = std::make_unique<CValue>();
    // The playfield reaches the frame objects through the object table.
    playfieldObjects = &CRunPlayfieldObjects::instance();
}

CRun::~CRun() {
    // An application that ends in the middle of a frame frees the frame's run-time backdrops and
    // ladder zones as the frame's end does, while the sprite list their sprites are in is still there.
    if (running) freeLayerLists();
}

// Null brings back the default, here and for the clock, so the code can call through both pointers
// without testing them.
void CRun::setParts(CRunLoopParts* p) { parts = p != nullptr ? p : &noParts; }
void CRun::setClock(RunClock* c) { clock = c != nullptr ? c : &systemClock; }

// ---------------------------------------------------------------------------------------------
// Run header

int32_t CRun::allocRunHeader() {
    rhFrame = rhApp != nullptr ? rhApp->frame.get() : nullptr;
    rhMaxObjects = rhFrame != nullptr ? rhFrame->maxObjects : 0;
    if (rhMaxObjects < 0) rhMaxObjects = 0;
    rhObjectList.assign(static_cast<size_t>(rhMaxObjects), nullptr);
    headerObjectsChanged();

    rhEvtProg = rhApp != nullptr ? rhApp->events.get() : nullptr;
    objectSelection = std::make_unique<ObjectSelection>(rhApp);
    if (rhEvtProg != nullptr) rhEvtProg->setCRun(this);

    // The type test must stay the same as in prepareFrame, which fills one slot per object info
    // counted here; counting more would leave null entries at the end of the table.
    rhMaxOI = 0;
    if (rhApp != nullptr && rhApp->OIList)
        for (const auto& oi : rhApp->OIList->ois)
            if (oi && oi->oiType > 1) rhMaxOI++;
    rhOiList.clear();
    rhOiList.resize(static_cast<size_t>(rhMaxOI));

    int16_t seed = rhFrame != nullptr ? rhFrame->m_wRandomSeed : -1;
    // A frame seed of -1 asks for one from the clock: the fraction of the current second is scaled
    // to 16 bits, so a clock at 5200 ms gives 0.2 * 65535 = 13107. Another seed makes the random
    // sequence the same at each start of the frame.
    if (seed == -1) {
        double seconds = now() / 1000.0;
        double fraction = seconds - std::floor(seconds);
        rh3Graine = static_cast<uint16_t>(doubleToIntSaturated(fraction * 65535.0));
    } else {
        rh3Graine = static_cast<uint16_t>(seed);
    }

    // One bit per object slot, 32 to a word: 100 slots get 100 / 32 + 1 = 4 words. destroy_Add
    // sets the bits.
    rhDestroyList.assign(static_cast<size_t>(rhMaxObjects / 32 + 1), 0);
    if (rh4FastLoops) rh4FastLoops->clearRelease();
    rh4FastLoops = std::make_unique<CArrayList<CLoop>>();
    rh4CurrentFastLoop.clear();

    rhNPlayers = rhEvtProg != nullptr ? rhEvtProg->nPlayers : 0;
    rhWindowX = rhFrame != nullptr ? rhFrame->leX : 0;
    rhWindowY = rhFrame != nullptr ? rhFrame->leY : 0;
    rhLevelSx = rhFrame != nullptr ? rhFrame->leVirtualRect.right : 0;
    rhLevelSy = rhFrame != nullptr ? rhFrame->leVirtualRect.bottom : 0;
    // A size of -1 means a level without limit. The value used instead lies 4095 below the 32-bit
    // maximum, so the kill margins can still be added to it.
    if (rhLevelSx == -1) rhLevelSx = UNLIMITED_LEVEL;
    if (rhLevelSy == -1) rhLevelSy = UNLIMITED_LEVEL;

    rhNObjects = 0;
    rhQuit = rhQuitBis = 0;
    rhGameFlags = GAMEFLAGS_LIMITEDSCROLL;
    rh4FirstQuickDisplay = rh4LastQuickDisplay = static_cast<int16_t>(0x8000);
    rh4FrameRatePos = 0;
    rh4BackDrawRoutines.reset();
    rh4SaveFrameCount = -2;
    parts->setCurrentClick(*this, -1);
    rhTempString.reset();

    rhTempValues.clear();
    rhCurTempValue = rhMaxTempValues = rhBaseTempValues = 0;
    subApps.fill(nullptr);
    nSubApps = 0;
    rhJoystickMask = 255;
    rh4MvtTimerCoef = 0;
    evaTmp = std::make_unique<CValue>();
    return 0;
}

// Releases what allocRunHeader and the ticks built up. restartFrame calls the two in turn on the
// same object, so a table added to one needs its counterpart in the other, or old entries live on
// in the restarted frame.
void CRun::freeRunHeader() {
    objectStore.clear();
    firstFreeSlot = 0;
    rhObjectList.clear();
    rhObjectList.shrink_to_fit();
    headerObjectsChanged();
    rhOiList.clear();
    rhDestroyList.clear();
    rh4CurrentFastLoop.clear();
    if (rh4FastLoops) rh4FastLoops->clearRelease();
    rh4FastLoops.reset();
    rh4BackDrawRoutines.reset();
    rhTempString.reset();
    rhTempValues.clear();
    rhTempValues.shrink_to_fit();
    rhCurTempValue = rhMaxTempValues = rhBaseTempValues = 0;
    objectSelection.reset();
    evaTmp.reset();
    parts->clearPruneList(*this);
}

std::u16string CRun::description() const { return rhFrame != nullptr ? rhFrame->description() : std::u16string(); }

// ---------------------------------------------------------------------------------------------
// Temporary values

void CRun::ensureTempValueSpace() {
    if (rhCurTempValue < rhMaxTempValues) return;
    // The values already handed out keep their addresses: only the array of references grows.
    rhMaxTempValues += TEMPVALUES_STEP;
    rhTempValues.resize(static_cast<size_t>(rhMaxTempValues));
}

// The next temporary value when the array must grow or the slot has no value yet.
CValue* CRun::takeNewTempSlot() {
    ensureTempValueSpace();
    auto& slot = rhTempValues[static_cast<size_t>(rhCurTempValue)];
    if (!slot) slot = std::make_unique<CValue>();
    rhCurTempValue++;
    return slot.get();
}

CValue* CRun::getTempDouble(double v) {
    CValue* value = takeTempSlot();
    value->forceDouble(v);
    return value;
}

CValue* CRun::getTempString(std::u16string_view s) {
    CValue* value = takeTempSlot();
    value->forceString(s);
    return value;
}

// A temporary copy of a value of another type than the integer.
CValue* CRun::getTempCopy(const CValue& v) {
    ensureTempValueSpace();
    auto& slot = rhTempValues[static_cast<size_t>(rhCurTempValue)];
    // The position may have been set back since the slot was last used. Its value object is then
    // overwritten in place, so a pointer handed out earlier holds its value only until the slot is
    // taken again.
    if (slot) {
        slot->forceValue(v);
    } else {
        switch (v.type) {
            case CValue::TYPE_INT: slot = std::make_unique<CValue>(v.intValue); break;
            case CValue::TYPE_DOUBLE: slot = std::make_unique<CValue>(v.doubleValue); break;
            case CValue::TYPE_STRING: slot = std::make_unique<CValue>(v.stringValue); break;
            default: break;
        }
    }
    rhCurTempValue++;
    return slot.get();
}

// Frees the values from the current position up and keeps the array's size; takeNewTempSlot makes
// a value again where it finds an empty slot. Values below the position stay, as they may still be
// in use.
void CRun::cleanTempValues() {
    for (int32_t i = rhCurTempValue; i < rhMaxTempValues; i++) rhTempValues[static_cast<size_t>(i)].reset();
}

// ---------------------------------------------------------------------------------------------
// Frame start

int32_t CRun::initRunLoop(bool fade) {
    allocRunHeader();
    // Has to follow allocRunHeader, which sets rhGameFlags afresh. While the flag is on, a tick
    // skips the every-tick events and the screen update; createRemainingFrameObjects takes it off.
    if (fade) rhGameFlags |= GAMEFLAGS_FIRSTLOOPFADEIN;
    initAsmLoop();
    y_InitLevel();
    int32_t error = prepareFrame();
    if (error != 0) return error;
    parts->createFrameObjects(*this, fade);
    parts->redrawLevel(*this, 0x102);
    parts->loadGlobalObjectsData(*this);
    parts->prepareProgram(*this);
    parts->assemblePrograms(*this);
    rhQuitParam = 0;
    // Comes after the objects and programs are made because it takes the timer's starting point:
    // the time spent building the frame then does not count as time played.
    f_InitLoop();
    running = true;
    return 0;
}

void CRun::initAsmLoop() {
    if (spriteGen != nullptr) spriteGen->winSetColMode(1);
    parts->winSetColMode(*this, 1);
    std::fill(rhObjectList.begin(), rhObjectList.end(), nullptr);
    firstFreeSlot = 0;
    headerObjectsChanged();
}

void CRun::y_InitLevel() { parts->resetFrameLayers(*this, -1, false); }

int32_t CRun::prepareFrame() {
    rh2CreationCount = 0;
    rhOiList.clear();
    rhOiList.resize(static_cast<size_t>(rhMaxOI));
    rhMouseUsed = false;
    COIList* oiList = rhApp != nullptr ? rhApp->OIList.get() : nullptr;
    if (oiList != nullptr) {
        size_t n = 0;
        for (const auto& oi : oiList->ois) {
            // Skipped entries leave no gap: n moves on only for a record that is stored, so a
            // position in rhOiList is not a position in the object-info list.
            if (!oi || oi->oiType <= 1 || n >= rhOiList.size()) continue;
            auto info = std::make_unique<CObjInfo>();
            info->copyData(*oi);
            info->oilHFII = -1;
            // For these two types the record notes the handle of the first level object made from
            // the object info; the -1 set above stays when the frame places none.
            if ((oi->oiType == OBJ_TEXT || oi->oiType == OBJ_QUESTION) && rhFrame != nullptr && rhFrame->LOList) {
                for (const CLO& lo : rhFrame->LOList->list) {
                    if (lo.loOiHandle == oi->oiHandle) {
                        info->oilHFII = lo.loHandle;
                        break;
                    }
                }
            }
            const auto* oc = dynamic_cast<const CObjectCommon*>(oi->oiOC.get());
            if (oc != nullptr && (oc->ocOEFlags & CObjectCommon::OEFLAG_MOVEMENTS) != 0 && oc->ocMovements) {
                // One mouse movement in one definition is enough for readPlayerInput to take the
                // mouse button as player input for the whole frame.
                for (const auto& move : oc->ocMovements->moveList)
                    if (move && move->mvType == MVTYPE_MOUSE) rhMouseUsed = true;
            }
            rhOiList[n++] = std::move(info);
        }
    }
    if (rhFrame != nullptr)
        for (auto& layer : rhFrame->layers) layer->nZOrderMax = 1;
    return 0;
}

void CRun::f_InitLoop() {
    rhLoopCount = 0;
    rhQuit = rhQuitBis = 0;
    rhDestroyPos = 0;
    std::fill(rhDestroyList.begin(), rhDestroyList.end(), 0u);

    rh3WindowSx = rhFrame != nullptr ? rhFrame->leEditWinWidth : 0;
    rh3WindowSy = rhFrame != nullptr ? rhFrame->leEditWinHeight : 0;

    rh3XMinimumKill = -KILL_MARGIN_X;
    rh3YMinimumKill = -KILL_MARGIN_Y;
    // Added in 64 bits and capped, so a huge level cannot overflow. A level 640 wide has its
    // horizontal kill limits at -480 and 640 + 480 = 1120.
    rh3XMaximumKill = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(rhLevelSx) + KILL_MARGIN_X, INT32_MAX));
    rh3YMaximumKill = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(rhLevelSy) + KILL_MARGIN_Y, INT32_MAX));

    rh3DisplayX = rhWindowX;
    rh3DisplayY = rhWindowY;
    int64_t xMin = static_cast<int64_t>(rhWindowX) - ACTIVE_MARGIN_X;
    int64_t yMin = static_cast<int64_t>(rhWindowY) - ACTIVE_MARGIN_Y;
    int64_t xMax = static_cast<int64_t>(rhWindowX) + rh3WindowSx + ACTIVE_MARGIN_X;
    int64_t yMax = static_cast<int64_t>(rhWindowY) + rh3WindowSy + ACTIVE_MARGIN_Y;
    // The active zone is the window widened by the margins, but a side that passes the level's
    // edge moves out to the kill limit. In a level 640 wide with a window 320 wide, a window at 0
    // gives -64, hence -480, and on the right 384. A window at 300 gives 236 on the left, and on
    // the right 684, hence 1120.
    rh3XMinimum = xMin < 0 ? rh3XMinimumKill : static_cast<int32_t>(xMin);
    rh3YMinimum = yMin < 0 ? rh3YMinimumKill : static_cast<int32_t>(yMin);
    rh3XMaximum = xMax > rhLevelSx ? rh3XMaximumKill : static_cast<int32_t>(xMax);
    rh3YMaximum = yMax > rhLevelSy ? rh3YMaximumKill : static_cast<int32_t>(yMax);

    rh3Scrolling = 0;
    rh4EventCount = 0;
    rh4TimeOut = 0;
    rh2PauseCompteur = 0;
    rhPlayer = rh2OldPlayer = 0;
    rh2InputMask = 255;
    rh2MouseKeys = 0;
    parts->resetLoopFlags(*this);
    rh4EndOfPause = rh4LoadCount = -1;
    rh4PauseKey = 0;

    // Starting values of 20 ms give getFrameRate something to work with before the ring has been
    // filled by measured ticks.
    rh4FrameRateArray.fill(20);
    rh4FrameRatePos = 0;

    uint16_t options = rhFrame != nullptr ? rhFrame->iPhoneOptions : 0;
    parts->resetSounds(*this);
    parts->setMultipleTouch(*this, (options & 0x8) != 0);
    parts->setIdleTimerDisabled(*this, (options & 0x10) != 0);

    // Joysticks are set up by the root application alone; a sub-application leaves them as they
    // are, and readPlayerInput reads those of the root.
    if (rhApp != nullptr && rhApp->parentApp == nullptr && rhFrame != nullptr) {
        int16_t type = rhFrame->joystick;
        if (type == 3) {
            parts->createJoystick(*rhApp, false, 0);
            parts->createJoystickAcc(*rhApp, false);
        } else {
            int32_t flags = 0;
            if (type == 1) flags |= 1;
            if ((options & 0x1) != 0) flags |= 2;
            if ((options & 0x2) != 0) flags |= 4;
            if ((options & 0x4) != 0) flags |= 8;
            // Bit 8 alone does not call for a joystick. Options 0x4 with type 0 give flags 8, and
            // 8 & 7 is 0; options 0x5 give 2 + 8 = 10, and 10 & 7 is 2, so the joystick is made
            // with all of 10.
            if ((flags & 7) != 0)
                parts->createJoystick(*rhApp, true, flags);
            else
                parts->createJoystick(*rhApp, false, 0);
            parts->createJoystickAcc(*rhApp, type == 2);
        }
    }
    parts->setAdAuthorised(*this, (options & 0x20) != 0);

    // The zero point of the frame's time: each tick takes now() less this value. resume and
    // createRemainingFrameObjects move it to keep pauses and the fade out of the count.
    rhTimerOld = now();
    rhTimer = 0;
}

// ---------------------------------------------------------------------------------------------
// The tick

int32_t CRun::doRunLoop() {
    int32_t r = f_GameLoop();
    parts->executeSysEvents(*this);
    // The first tick of a fade-in ends here. Its elapsed time is kept for
    // createRemainingFrameObjects, the layers are reset while the sounds are left alone, and the
    // programs are unbranched, to be assembled again once the remaining objects exist.
    if ((rhGameFlags & GAMEFLAGS_FIRSTLOOPFADEIN) != 0 && rhFrame != nullptr) {
        rhFrame->fadeTimerDelta = doubleToIntSaturated(std::trunc(now() - rhTimerOld));
        y_KillLevel(true);
        parts->unBranchPrograms(*this);
    }
    switch (r) {
        case LOOPEXIT_PAUSEGAME:
            // Cleared before pausing, or the first full tick after the pause would return the
            // pause code again. The caller gets 0 and carries on.
            rhQuit = 0;
            pause();
            return 0;
        case LOOPEXIT_QUIT:
        case LOOPEXIT_ENDGAME: parts->handle_GlobalEvents(*this, EVENT_ENDOFAPPLICATION, 0); return r;
        case LOOPEXIT_RESTART: return restartFrame();
        default: return r;
    }
}

// Ends the frame and builds it again in the same object, so running stays true throughout. Unlike
// killRunLoop it does not save the global objects' data, so what they changed since the last save
// is not stored by a restart.
int32_t CRun::restartFrame() {
    parts->stopAllSounds(*this);
    parts->killFrameObjects(*this);
    if (rhEvtProg != nullptr) rhEvtProg->clearPushedEvents();
    y_KillLevel(false);
    freeLayerLists();
    parts->unBranchPrograms(*this);
    freeRunHeader();
    releaseAfterCrowd();
    if (rhFrame != nullptr) {
        // Must come before allocRunHeader, which copies these into rhWindowX and rhWindowY; the
        // restarted frame then begins at the level's top left corner.
        rhFrame->leX = rhFrame->leY = 0;
        rhFrame->leLastScrlX = rhFrame->leLastScrlY = 0;
    }
    allocRunHeader();
    initAsmLoop();
    y_InitLevel();
    prepareFrame();
    parts->createFrameObjects(*this, false);
    parts->redrawLevel(*this, 0x0A);
    parts->loadGlobalObjectsData(*this);
    parts->prepareProgram(*this);
    parts->assemblePrograms(*this);
    f_InitLoop();
    rhQuitParam = 0;
    return 0;
}

CRunApp* CRun::rootApp() const { return rhApp != nullptr ? rhApp->rootApp() : nullptr; }

// Builds the player's input byte and raises events for what changed since the last tick. A
// joystick reading replaces the mouse's bit, while a getJoystickAcc reading keeps the high four
// bits: 0x10 with a reading of 0x01 gives 0x11. The masks come last, so a masked bit cannot raise
// an event.
void CRun::readPlayerInput() {
    if (rhMouseUsed) rh2MouseKeys = rhApp != nullptr && rhApp->bMouseDown ? 16 : 0;
    rh2OldPlayer = rhPlayer;
    rhPlayer = 0;
    if (rhMouseUsed) rhPlayer = rh2MouseKeys;
    if (CRunApp* root = rootApp()) {
        uint8_t value = 0;
        if (parts->getJoystick(*root, value)) rhPlayer = value;
        if (parts->getJoystickAcc(*root, value)) rhPlayer = static_cast<uint8_t>(value | (rhPlayer & 0xF0));
    }
    rhPlayer &= static_cast<uint8_t>(rhJoystickMask & rh2InputMask);

    rh2NewPlayer = static_cast<uint8_t>(rh2OldPlayer ^ rhPlayer);
    if (rh2NewPlayer == 0) return;
    // Changed bits that are set now are the ones just pressed: from 0x11 to 0x21 the change is
    // 0x30 and the press 0x20.
    uint8_t pressed = static_cast<uint8_t>(rh2NewPlayer & rhPlayer);
    // A press among the high four bits raises the event at once, and a second time when low bits
    // changed in the same tick. Any other change, a release included, goes through the event list
    // for the code.
    if ((pressed & 0xF0) != 0) {
        parts->clearCurrentObjectType(*this);
        if ((rh2NewPlayer & 0xF0) != 0) parts->handle_GlobalEvents(*this, EVENT_PLAYERINPUT, rh2NewPlayer);
        if ((rh2NewPlayer & 0x0F) != 0) parts->handle_GlobalEvents(*this, EVENT_PLAYERINPUT, rh2NewPlayer);
    } else {
        parts->computeEventListForCode(*this, EVENT_PLAYERINPUT);
    }
}

int32_t CRun::f_GameLoop() {
    if (rhFrame == nullptr) return 0;
    // While paused neither the timer nor the loop count moves, and no input, object or event is
    // handled; the screen is still updated.
    if (rh2PauseCompteur > 0) {
        parts->screen_Update(*this);
        return 0;
    }
    parts->checkPlaying(*this);

    double t = now() - rhTimerOld;
    rhTimerDelta = std::trunc(t - rhTimer);
    rhTimer = t;
    int32_t delta = doubleToIntSaturated(rhTimerDelta);
    // Added as unsigned, so a very long run wraps round, where a signed overflow would be
    // undefined.
    rh4TimeOut = static_cast<int32_t>(static_cast<uint32_t>(rh4TimeOut) + static_cast<uint32_t>(delta));
    rhLoopCount++;
    // Scales movement to the real length of the tick: 20 ms with a timer base of 50 gives 20 * 50
    // / 1000 = 1.0.
    rh4MvtTimerCoef = rhTimerDelta * static_cast<double>(rhFrame->m_dwMvtTimerBase) / 1000.0;
    rhBaseTempValues = 0;
    rh4FrameRateArray[static_cast<size_t>(rh4FrameRatePos)] = delta;
    rh4FrameRatePos = (rh4FrameRatePos + 1) % static_cast<int32_t>(rh4FrameRateArray.size());

    readPlayerInput();

    // Objects: the walk ends when the count is reached or the table ends, whichever comes first.
    int32_t n = rhNObjects;
    for (size_t i = 0; n > 0 && i < rhObjectList.size(); i++) {
        CObject* object = rhObjectList[i];
        if (object == nullptr) continue;
        // Set back before each object, since it counts what that object's handling added to the
        // walk. With 3 objects left, this one included, and 2 added, n becomes 3 + 2 - 1 = 4.
        rh4ObjectAddCreate = 0;
        rh4ObjectCurCreate = static_cast<int32_t>(i);
        parts->handleObject(*this, object);
        n = n + rh4ObjectAddCreate - 1;
    }

    rh3CollisionCount++;
    rhBaseTempValues = 0;
    parts->compute_TimerEvents(*this);
    if ((rhGameFlags & GAMEFLAGS_FIRSTLOOPFADEIN) == 0) {
        rhBaseTempValues = 0;
        parts->computeEveryTickList(*this);
    }
    parts->handle_PushedEvents(*this);
    parts->modif_ChangedObjects(*this);
    // Kept after the event steps and before the drawing: destroy_Add only marks a slot, so marks
    // set by objects or events earlier in the tick are dealt with in the same tick.
    parts->destroy_List(*this);
    parts->setCurrentClick(*this, -1);
    rh4EventCount++;
    bool root = rhApp == nullptr || rhApp->parentApp == nullptr;
    if ((rhGameFlags & GAMEFLAGS_FIRSTLOOPFADEIN) == 0 && root) parts->screen_Update(*this);
    trimAfterDraws();

    // rhQuit goes before rhQuitBis, which counts only when the first is 0. For the codes that
    // leave the frame, the picture is taken before the end-of-frame event, so it does not show
    // what that event changes. A pause or a restart does neither.
    switch (rhQuit) {
        case 0: return rhQuitBis;
        case LOOPEXIT_NEXTLEVEL:
        case LOOPEXIT_PREVLEVEL:
        case LOOPEXIT_GOTOLEVEL:
        case LOOPEXIT_NEWGAME:
        case LOOPEXIT_QUIT:
        case LOOPEXIT_ENDGAME:
            if (root) parts->captureFrameImage(*this);
            parts->handle_GlobalEvents(*this, EVENT_ENDOFFRAME, 0);
            return rhQuit;
        default: return rhQuit;
    }
}

// ---------------------------------------------------------------------------------------------
// Frame end, fade-in end, pause

int32_t CRun::killRunLoop(int32_t quit, bool keepSounds) {
    int32_t param = rhQuitParam;
    if (quit > 100) quit = LOOPEXIT_ENDGAME;
    // Has to come before killFrameObjects, while the objects that hold the data still exist.
    parts->saveGlobalObjectsData(*this);
    parts->killFrameObjects(*this);
    if (rhEvtProg != nullptr) rhEvtProg->clearPushedEvents();
    y_KillLevel(keepSounds);
    freeLayerLists();
    parts->unBranchPrograms(*this);
    freeRunHeader();
    releaseAfterCrowd();
    running = false;
    return makeLong(quit, param);
}

void CRun::y_KillLevel(bool keepSounds) {
    parts->resetFrameLayers(*this, -1, false);
    if (keepSounds) return;
    if (rhApp != nullptr && (rhApp->gaNewFlags & 0x1) != 0)
        parts->keepCurrentSounds(*this);
    else
        parts->stopAllSounds(*this);
}

// Puts one layer, or each of them for a negative number, back to the values loaded from the data
// file, so that scrolling or option changes made during the run do not last into the next start.
void CRun::resetFrameLayers(int32_t layer, bool) {
    if (rhFrame == nullptr) return;
    for (size_t i = 0; i < rhFrame->layers.size(); i++) {
        if (layer >= 0 && static_cast<size_t>(layer) != i) continue;
        CLayer* l = rhFrame->layers[i].get();
        if (l == nullptr) continue;
        if (rhFrame->LOList) {
            // The layer's range, held inside the list.
            int64_t first = std::max<int64_t>(l->nFirstLOIndex, 0);
            // Summed in 64 bits because both numbers come from the file. A first index of -2 with
            // 5 backdrops covers 0 to 2; a first index of 5 with 10 in a list of 12 covers 5 to
            // 11.
            int64_t end = std::min<int64_t>(int64_t{l->nFirstLOIndex} + l->nBkdLOs, rhFrame->LOList->nIndex);
            for (int64_t j = first; j < end; j++) {
                CLO* lo = rhFrame->LOList->getLOFromIndex(static_cast<int32_t>(j));
                if (lo == nullptr) continue;
                for (void*& sprite : lo->loSpr) {
                    if (sprite != nullptr && spriteGen != nullptr) spriteGen->delSpriteFast(static_cast<CSprite*>(sprite));
                    // Cleared even without a sprite generator, so the level object, which outlives
                    // the run, keeps no pointer to an old sprite.
                    sprite = nullptr;
                }
            }
        }
        l->dwOptions = l->backUp_dwOptions;
        l->xCoef = l->backUp_xCoef;
        l->yCoef = l->backUp_yCoef;
        l->nBkdLOs = l->backUp_nBkdLOs;
        l->nFirstLOIndex = l->backUp_nFirstLOIndex;
        l->x = l->y = l->dx = l->dy = 0;
        // A run-time backdrop deletes its sprites with it.
        if (l->pBkd2) {
            for (int32_t j = 0; j < l->pBkd2->size(); j++) delete static_cast<CBkd2*>(l->pBkd2->get(j));
            l->pBkd2.reset();
        }
        // Must run while pLadders is still there: the list holds untyped pointers, so dropping it
        // alone would not delete the zones.
        y_Ladder_Reset(static_cast<int32_t>(i));
        l->pLadders.reset();
    }
}

// The second half of a start with a fade-in, called after the first tick has ended. The programs
// are assembled again because doRunLoop unbranched them.
void CRun::createRemainingFrameObjects() {
    rhGameFlags &= ~GAMEFLAGS_FIRSTLOOPFADEIN;
    parts->redrawLevel(*this, 0x102);
    parts->createRemainingObjects(*this);
    parts->assemblePrograms(*this);
    // Makes the elapsed time equal to fadeTimerDelta, so the timer goes on from where the first
    // tick left it and the length of the fade is not counted.
    rhTimerOld = now() - (rhFrame != nullptr ? rhFrame->fadeTimerDelta : 0);
}

void CRun::pause() {
    // Pauses nest: the first call stops the run and later ones only raise the count, so two pauses
    // need two calls of resume.
    if (rh2PauseCompteur++ != 0) return;
    for (ISubApplicationObject* subApp : subApps)
        if (subApp != nullptr) parts->pauseSubApp(*this, subApp);
    rh2PauseTimer = now();
    parts->pauseRunObjects(*this);
    parts->pauseSounds(*this);
}

void CRun::resume() {
    if (rh2PauseCompteur == 0) return;
    if (--rh2PauseCompteur != 0) return;
    for (ISubApplicationObject* subApp : subApps)
        if (subApp != nullptr) parts->resumeSubApp(*this, subApp);
    parts->resumeSounds(*this);
    parts->continueRunObjects(*this);
    rh4PauseKey = 0;
    // Moves the zero point by the length of the pause: paused at 5000 and resumed at 8000, it goes
    // 3000 ms later, and the next tick sees no jump.
    rhTimerOld += now() - rh2PauseTimer;
    rh4EndOfPause = rhLoopCount;
    parts->handle_GlobalEvents(*this, EVENT_RESUMED, 0);
}

int32_t CRun::getFrameRate() const {
    int64_t sum = 0;
    for (int32_t d : rh4FrameRateArray) sum += d;
    // A clock that does not move between ticks gives a sum of 0.
    if (sum < 1) sum = 1;
    // The division drops the fraction: a sum of 200 ms gives 50, and 330 ms gives 30.
    return static_cast<int32_t>(10000 / sum);
}

// Marks an object slot for destruction: slot 37 is bit 5 of word 1. A slot marked before is not
// counted again, so rhDestroyPos counts slots and not calls. Numbers outside the list are ignored.
void CRun::destroy_Add(int32_t number) {
    if (number < 0 || static_cast<size_t>(number / 32) >= rhDestroyList.size()) return;
    uint32_t bit = 1u << (number % 32);
    uint32_t& word = rhDestroyList[static_cast<size_t>(number / 32)];
    if ((word & bit) != 0) return;
    word |= bit;
    rhDestroyPos++;
}

// ---------------------------------------------------------------------------------------------
// Run services

int32_t CRun::random(uint32_t n) {
    // The state steps through 16 bits, and the result scales it to 0 up to n - 1: a state of 1
    // becomes 31416, and for n = 10 the result is 314160 >> 16 = 4. For n = 0 the answer is 0, but
    // the state still moves on.
    rh3Graine = static_cast<uint16_t>(static_cast<uint32_t>(rh3Graine) * 31415u + 1u);
    return static_cast<int32_t>((n * static_cast<uint32_t>(rh3Graine)) >> 16);
}

// Picks one of the directions whose bits are set, each with about the same chance; an empty or
// full mask means all 32. A mask with a single bit is answered without a draw, so it does not move
// the random sequence on.
int32_t CRun::get_Direction(uint32_t mask) {
    if (mask == 0 || mask == 0xFFFFFFFFu) return random(32);
    if ((mask & (mask - 1)) == 0) return std::countr_zero(mask);  // one direction
    int count = std::popcount(mask);
    int32_t k = random(static_cast<uint32_t>(count));
    // Walks to the set bit of rank k: mask 0x11 has bits 0 and 4, so a draw of 1 passes bit 0 and
    // returns 4.
    for (int bit = 0; bit < 32; bit++) {
        if ((mask & (1u << bit)) == 0) continue;
        if (k-- == 0) return bit;
    }
    return 0;
}

// Turns a vector into one of 32 directions: 0 is right, 8 up, 16 left and 24 down, as y grows
// downwards. The slope is looked up as if both parts were positive, then mirrored for each
// negative one. For (10, -10) the ratio is 256, which gives 28, and the mirror for dy makes it 4;
// for (-10, -10) the second mirror makes that 12.
int32_t CRun::get_DirFromPente(int32_t dx, int32_t dy) {
    static constexpr int32_t slopes[8][2] = {{844, 31}, {479, 30}, {312, 29}, {210, 28},
                                             {137, 27}, {78, 26},  {25, 25},  {0, 24}};
    if (dx == 0) return dy < 0 ? 8 : 24;
    if (dy == 0) return dx < 0 ? 16 : 0;
    // Widened first, because the magnitude of the lowest 32-bit value does not fit in 32 bits, nor
    // does a large one times 256.
    int64_t adx = dx < 0 ? -static_cast<int64_t>(dx) : dx;
    int64_t ady = dy < 0 ? -static_cast<int64_t>(dy) : dy;
    int64_t r = adx * 256 / ady;
    int32_t d = 24;
    if (r > 2598) {
        d = 0;
    } else {
        for (const auto& pair : slopes) {
            if (r >= pair[0]) {
                d = pair[1];
                break;
            }
        }
    }
    if (dy < 0) d = (32 - d) & 31;
    if (dx < 0) d = (-16 - d) & 31;
    return d;
}

std::vector<std::unique_ptr<CExtStorage>>& CRun::storageList() { return rhApp->extensionStorage; }

CExtStorage* CRun::getStorage(int32_t id) {
    if (rhApp == nullptr) return nullptr;
    for (const std::unique_ptr<CExtStorage>& record : storageList())
        if (record && record->id == id) return record.get();
    return nullptr;
}

CExtStorage* CRun::addStorage(std::unique_ptr<CExtStorage> data, int32_t id) {
    if (rhApp == nullptr || !data) return nullptr;
    // A record of the same class under the id wins: it is returned and the one passed in is
    // destroyed. Callers must go on with the returned pointer, not with one they kept to their own
    // record.
    for (const std::unique_ptr<CExtStorage>& record : storageList())
        if (record && record->id == id && record->sameKind(*data)) return record.get();
    data->id = id;
    storageList().push_back(std::move(data));
    return storageList().back().get();
}

// Takes the record out of the list without destroying it, and the caller becomes its owner. The
// pointer is only compared, never read, so one that is no longer in the list just gives null.
std::unique_ptr<CExtStorage> CRun::takeStorage(const CExtStorage* record) {
    if (rhApp == nullptr || record == nullptr) return nullptr;
    auto& list = storageList();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != record) continue;
        std::unique_ptr<CExtStorage> taken = std::move(*it);
        list.erase(it);
        return taken;
    }
    return nullptr;
}

// Falls back to this run when the root application is absent or has no run, so the answer is never
// null.
CRun* CRun::rootStorage() {
    CRunApp* root = rootApp();
    return root != nullptr && root->run ? root->run.get() : this;
}

void CRun::getMouseCoords() {
    if (rhApp == nullptr) return;
    // The parent offsets place a sub-application's screen inside its host.
    rh2MouseX = static_cast<int32_t>(static_cast<uint32_t>(rhWindowX) + static_cast<uint32_t>(rhApp->mouseX) -
                                     static_cast<uint32_t>(rhApp->parentX));
    // Gives the mouse in frame coordinates: a window at 100, a mouse at 250 and a parent offset of
    // 50 make 300.
    rh2MouseY = static_cast<int32_t>(static_cast<uint32_t>(rhWindowY) + static_cast<uint32_t>(rhApp->mouseY) -
                                     static_cast<uint32_t>(rhApp->parentY));
}

// Takes the first empty slot, so holes left by removeSubApp are used again; this is why pause and
// resume test each slot for null. With no slot free, nothing is stored and the count stays as it
// is.
void CRun::addSubApp(ISubApplicationObject* subApp) {
    for (ISubApplicationObject*& slot : subApps) {
        if (slot == nullptr) {
            slot = subApp;
            nSubApps++;
            return;
        }
    }
}

void CRun::removeSubApp(ISubApplicationObject* subApp) {
    for (ISubApplicationObject*& slot : subApps) {
        if (slot != nullptr && slot == subApp) {
            slot = nullptr;
            nSubApps--;
            return;
        }
    }
}

