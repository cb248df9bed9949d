// The run header of the running frame: one per application object, kept for the application's life
// and set up afresh for each frame. It holds the object table, the object types, the timers, the
// input masks, the quit codes and the pool of temporary values; it starts a frame, runs it one tick
// at a time in the game loop's fixed order, pauses and resumes it and ends it. The steps of the loop
// that belong to other areas (objects' handle, events, the screen update, sounds) go through
// CRunLoopParts. Random numbers, directions, storage kept across frames and the sub-application
// slots are services of the same class.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CArrayList.h"
#include "CExtStorage.h"
#include "CLoop.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CRunLoopParts.h"
#include "CValue.h"
#include "EventRecords.h"
#include "HeaderObjectIndex.h"
#include "ObjectListPool.h"
#include "RunClock.h"

class CActExtension;
class CBkd2;
class CCollisionGrid;
class CCndExtension;
class CEventProgram;
class CFontInfo;
class CLayer;
class CRenderer;
class CSpriteGen;
class IObjectFadeStarter;
class IPlayfieldObjects;
class CObject;
class CRunApp;
class CRunFrame;
class ISubApplicationObject;
struct CRect;
class ObjectSelection;

class CRun {
public:
    static constexpr int16_t LOOPEXIT_NEXTLEVEL = 1;
    static constexpr int16_t LOOPEXIT_PREVLEVEL = 2;
    static constexpr int16_t LOOPEXIT_GOTOLEVEL = 3;
    static constexpr int16_t LOOPEXIT_NEWGAME = 4;
    static constexpr int16_t LOOPEXIT_PAUSEGAME = 5;
    static constexpr int16_t LOOPEXIT_ENDGAME = -2;
    static constexpr int16_t LOOPEXIT_QUIT = 100;
    static constexpr int16_t LOOPEXIT_RESTART = 101;

    static constexpr int32_t GAMEFLAGS_LIMITEDSCROLL = 0x4;
    static constexpr int32_t GAMEFLAGS_FIRSTLOOPFADEIN = 0x10;

    // Global event codes raised by the run.
    static constexpr int32_t EVENT_ENDOFAPPLICATION = static_cast<int32_t>(0xFFFCFFFD);
    static constexpr int32_t EVENT_ENDOFFRAME = static_cast<int32_t>(0xFFFEFFFD);
    static constexpr int32_t EVENT_RESUMED = static_cast<int32_t>(0xFFF8FFFD);
    static constexpr int32_t EVENT_PLAYERINPUT = static_cast<int32_t>(0xFFFCFFF9);

    static constexpr int32_t MAX_SUBAPPS = 5;
    static constexpr int32_t EVALUATOR_STACK = 160;
    static constexpr int32_t TEMPVALUES_STEP = 200;

    explicit CRun(CRunApp* app);
    ~CRun();
    CRun(const CRun&) = delete;
    CRun& operator=(const CRun&) = delete;

    // The areas the run calls; null goes back to the defaults, which do nothing.
    void setParts(CRunLoopParts* parts);
    // The clock of the frame timer; null goes back to the system clock.
    void setClock(RunClock* clock);
    // The run's clock: absolute milliseconds.
    double clockMilliseconds() { return clock->milliseconds(); }
    // The clock itself, for a run that must keep the same time (a sub-application's).
    RunClock* getClock() const { return clock; }

    // Run header.
    int32_t allocRunHeader();
    void freeRunHeader();
    std::u16string description() const;

    // Temporary values, valid until the pool index comes back to their slot.
    CValue* getTempValue(int32_t v) {
        CValue* value = takeTempSlot();
        value->forceInt(v);
        return value;
    }
    CValue* getTempDouble(double v);
    CValue* getTempString(std::u16string_view s);
    CValue* getTempCValue(const CValue& v) {
        return v.type == CValue::TYPE_INT ? getTempValue(v.intValue) : getTempCopy(v);
    }
    void ensureTempValueSpace();
    void cleanTempValues();
    void cleanMemory() { cleanTempValues(); }

    // Frame run.
    // Starts the run of the application's loaded frame; answers 0.
    int32_t initRunLoop(bool fade);
    void initAsmLoop();
    void y_InitLevel();
    int32_t prepareFrame();
    void f_InitLoop();
    // One tick: answers the quit code the application acts on (0 keeps running). Pause and the
    // restart of the frame in place are handled here and answer 0.
    int32_t doRunLoop();
    int32_t f_GameLoop();
    // Ends the frame's run; answers the code in the low 16 bits (codes above 100 become -2) and the
    // quit parameter in the high 16 bits.
    int32_t killRunLoop(int32_t quit, bool keepSounds);
    void y_KillLevel(bool keepSounds);
    // Creates the objects held back during a fade-in and resumes the frame's timer.
    void createRemainingFrameObjects();
    void pause();
    void resume();
    // 10000 / the sum of the last ten tick durations: ticks per second, 50 at frame start.
    int32_t getFrameRate() const;

    // Marks the object number for deletion at the end of the tick.
    void destroy_Add(int32_t number);

    // Object table.
    // Creates an object of the object info: level-object handle (-1 for none), object-info handle,
    // position (0x80000000 takes the level object's), direction, creation flags
    // (CCreateObjectInfo::cobFlags), layer (-1 the level object's) and object number (-1 the first
    // free slot). Answers the object's number, or -1 when nothing was created.
    int32_t f_CreateObject(int16_t hlo, int16_t oiHandle, int32_t x, int32_t y, int32_t dir, int16_t flags,
                           int32_t layer, int32_t numCreation);
    // Removes the object at once: its parts and its kind end, it leaves its chain and is released.
    void f_KillObject(int32_t number, bool fast);
    // Carries out the deletions marked by destroy_Add.
    void destroy_List();
    // Changed objects: each live object with common run data whose rcChanged is set is modified.
    void modif_ChangedObjects();
    void killFrameObjects();
    void oi_Insert(CObject* ho);
    void oi_Delete(CObject* ho);
    // The frame's level objects; with a fade-in only those that run during transitions. Answers 0.
    int32_t createFrameObjects(bool fade);
    // The extension objects held back by the fade-in.
    void createRemainingObjects();
    // The table entry at the low 16 bits of the fixed value, whatever object it holds now (or null).
    CObject* getObjectFromFixed(int32_t fixed) const;
    // The object a kept fixed value names while that object lives: null once it is destroyed, even
    // when its slot holds a newer object.
    CObject* getLiveObjectFromFixed(int32_t fixed) const {
        return liveObjectIn(rhObjectList.data(), liveSlotCount(), fixed);
    }
    // The same over a view of the table read once, `count` slots from `slots` (liveSlotCount() of
    // them), for a walk that neither creates nor destroys objects.
    static CObject* liveObjectIn(CObject* const* slots, size_t count, int32_t fixed) {
        const uint32_t index = static_cast<uint32_t>(fixed) & 0xFFFFu;
        if (index >= count) return nullptr;
        CObject* ho = slots[index];
        return ho != nullptr && ho->fixedValue() == fixed ? ho : nullptr;
    }
    // The slots the lookups of fixed values read: the table up to the maximum of objects.
    size_t liveSlotCount() const {
        return rhMaxObjects > 0 ? std::min(rhObjectList.size(), static_cast<size_t>(rhMaxObjects)) : 0;
    }
    // Global objects kept between frames (CRunApp::adGO).
    void saveGlobalObjectsData();
    void loadGlobalObjectsData();

    // Run services.
    // 0 to n - 1 for n up to 65536; advances the seed once.
    int32_t random(uint32_t n);
    int32_t get_Direction(uint32_t mask);
    static int32_t get_DirFromPente(int32_t dx, int32_t dy);
    // Records kept across frames in the application's list. The first record under the id, of any
    // kind; and the first of the kind T (null when the id holds only records of other kinds).
    CExtStorage* getStorage(int32_t id);
    template <typename T>
    T* getStorage(int32_t id);
    // The list takes the record under the id, unless it holds one of the same kind there already
    // (the new one is then released); answers the record of that kind kept under the id.
    CExtStorage* addStorage(std::unique_ptr<CExtStorage> data, int32_t id);
    // Removes the first record of the kind T under the id and hands it back (null when there is
    // none); the records of other kinds under the id stay as they are.
    template <typename T>
    std::unique_ptr<T> delStorage(int32_t id);
    // Removes that one record from the list and hands it back (null when the list does not hold it).
    std::unique_ptr<CExtStorage> takeStorage(const CExtStorage* record);
    // The run header whose storage is the root application's: the kinds that share one record
    // across sub-applications keep it there. This run for the root application, or without a
    // root run.
    CRun* rootStorage();
    // The touch-mouse position in frame coordinates, into rh2MouseX and rh2MouseY.
    void getMouseCoords();
    void addSubApp(ISubApplicationObject* subApp);
    void removeSubApp(ISubApplicationObject* subApp);

    // Starts an object's disappearance: a fade-out or its disappearing animation, else its deletion
    // at the end of the tick. The object gives hoFlags, hoNumber, hoCallRoutine, hoOEFlags and its
    // parts ros (createFadeSprite, setSpriteColFlag), rom (initSimple, setSpeed) and roa
    // (anim_Exist, animation_Force, animation_OneLoop), each null when the object has none.
    template <typename Object>
    void init_Disappear(Object* hoPtr);

    // Links.
    CRunApp* rhApp = nullptr;
    CRunFrame* rhFrame = nullptr;
    CEventProgram* rhEvtProg = nullptr;
    std::unique_ptr<CValue> evaTmp;
    std::unique_ptr<ObjectSelection> objectSelection;  // offered to extension objects; made per frame
    std::unique_ptr<std::u16string> rhTempString;

    // Object table.
    std::vector<CObject*> rhObjectList;
    int32_t rhMaxObjects = 0;
    int32_t rhNObjects = 0;
    std::vector<std::unique_ptr<CObjInfo>> rhOiList;
    int32_t rhMaxOI = 0;
    std::vector<uint32_t> rhDestroyList;
    int16_t rhDestroyPos = 0;
    uint16_t rh2CreationCount = 0;
    int32_t rh4ObjectCurCreate = 0;
    int32_t rh4ObjectAddCreate = 0;
    bool rhMouseUsed = false;
    int16_t rh4FirstQuickDisplay = static_cast<int16_t>(0x8000);
    int16_t rh4LastQuickDisplay = static_cast<int16_t>(0x8000);
    std::unique_ptr<CArrayList<CLoop>> rh4FastLoops;  // the running fast loops, owned here
    std::u16string rh4CurrentFastLoop;
    std::unique_ptr<CArrayList<void>> rh4BackDrawRoutines;  // never filled

    // Frame area and window.
    int32_t rhLevelSx = 0, rhLevelSy = 0;
    int32_t rhWindowX = 0, rhWindowY = 0;
    int32_t rh3DisplayX = 0, rh3DisplayY = 0;
    int32_t rh3WindowSx = 0, rh3WindowSy = 0;
    int32_t rh4WindowDeltaX = 0, rh4WindowDeltaY = 0;
    int32_t rh3XMinimum = 0, rh3YMinimum = 0, rh3XMaximum = 0, rh3YMaximum = 0;
    int32_t rh3XMinimumKill = 0, rh3YMinimumKill = 0, rh3XMaximumKill = 0, rh3YMaximumKill = 0;
    uint8_t rh3Scrolling = 0;

    // Timing.
    double rhTimer = 0;
    double rhTimerOld = 0;
    double rhTimerDelta = 0;
    double rh4MvtTimerCoef = 0;
    int32_t rhLoopCount = 0;
    int32_t rh4EventCount = 0;
    int16_t rh3CollisionCount = 0;
    int32_t rh4TimeOut = 0;
    std::array<int32_t, 10> rh4FrameRateArray{20, 20, 20, 20, 20, 20, 20, 20, 20, 20};
    int32_t rh4FrameRatePos = 0;
    int32_t rhVBLObjet = 0;
    int16_t rhMT_VBLStep = 0, rhMT_VBLCount = 0;
    int32_t rhMT_MoveStep = 0;

    // Pause.
    int32_t rh2PauseCompteur = 0;
    double rh2PauseTimer = 0;
    int32_t rh4PauseKey = 0;
    int32_t rh4EndOfPause = -1;
    int32_t rh4LoadCount = -1, rh4SaveFrameCount = -2;

    // Input.
    uint8_t rhPlayer = 0, rh2OldPlayer = 0, rh2NewPlayer = 0;
    uint8_t rh2InputMask = 255, rhJoystickMask = 255;
    uint8_t rh2MouseKeys = 0;
    int32_t rh2MouseX = 0, rh2MouseY = 0;

    // Flow.
    int16_t rhQuit = 0;
    int32_t rhQuitParam = 0;
    int16_t rhQuitBis = 0;
    int32_t rhGameFlags = 0;
    int32_t rhNPlayers = 0;
    uint16_t rh3Graine = 0;

    // Temporary values.
    std::vector<std::unique_ptr<CValue>> rhTempValues;  // rhMaxTempValues entries, null until used
    int32_t rhCurTempValue = 0;
    int32_t rhMaxTempValues = 0;
    int32_t rhBaseTempValues = 0;

    // Sub-applications.
    // The sub-application objects running in the frame (plain references; null when free).
    std::array<ISubApplicationObject*, MAX_SUBAPPS> subApps{};
    int32_t nSubApps = 0;

    // Expression evaluator.
    std::array<std::unique_ptr<CValue>, EVALUATOR_STACK> rh4Results;
    std::array<int32_t, EVALUATOR_STACK> rh4Operators{};
    int32_t rh4PosPile = 0;
    tagEXP rh4ExpToken{};     // the token being read
    int32_t rh4CurToken = 0;  // 0 when an expression parameter is started

    // Expression evaluation over the stacks above: the evaluator, the readers of expression
    // parameters (tokens after the parameter's comparison code) and the argument readers of
    // function tokens (from the current token). An expression too deep for the stacks stops where it
    // is, answers the integer 0 and is logged the first time it happens.
    CValue* getExpression();
    CValue* get_EventExpressionAny(tagEVP param);
    CValue* get_EventExpressionAnyNoCopy(tagEVP param);
    int32_t get_EventExpressionInt(tagEVP param);
    double get_EventExpressionDouble(tagEVP param);
    const std::u16string& get_EventExpressionString(tagEVP param);
    const std::u16string& get_EventExpressionStringNoCopy(tagEVP param);
    CValue* get_ExpressionAny();
    CValue* get_ExpressionAnyNoCopy();
    int32_t get_ExpressionInt();
    double get_ExpressionDouble();
    const std::u16string& get_ExpressionString();
    const std::u16string& get_ExpressionStringNoCopy();
    // Steps past the token at rh4ExpToken; the end of the expression is never passed.
    void skipExpToken() {
        if (!rh4ExpToken.isEnd()) rh4ExpToken = rh4ExpToken.next();
    }
    bool rh4ExpOverflow = false;  // the evaluation under way ran out of stack
    bool rh4ExpOverflowLogged = false;
    int32_t rh4ExpDepth = 0;      // evaluations under way, nested ones included

    bool running = false;  // between initRunLoop and killRunLoop

    // Parameter readers of extension conditions and actions, made by the routine dispatch at first use.
    std::unique_ptr<CCndExtension> pCndExtension;
    std::unique_ptr<CActExtension> pActExtension;

    // Event engine: an object's own condition n raised as a trigger, with its parameter. Raises made
    // inside the events of other raises count as nested; one beyond MAX_FASTLOOP_DEPTH does nothing
    // (an event calling back the action that raised it would otherwise recurse without end) and is
    // logged the first time in a run. Raised from an action and heard, the events run inside the
    // action list under way, which the event program keeps and gives back once they end.
    void callEventExtension(CObject* ho, int32_t n, int32_t param);
    // Whether any event of the frame begins with the object's own condition n: raising it otherwise
    // runs nothing.
    bool eventExtensionHeard(const CObject* ho, int32_t n) const;
    int32_t rh4RaiseDepth = 0;
    bool rh4RaiseDepthLogged = false;
    // Fast loops started inside the turns of other fast loops, the innermost counting MAX_FASTLOOP_DEPTH:
    // a start beyond it does nothing (a loop that starts itself from its own turn would otherwise
    // recurse without end).
    static constexpr int32_t MAX_FASTLOOP_DEPTH = 256;
    int32_t rh4FastLoopDepth = 0;
    bool rh4FastLoopDepthLogged = false;
    // Turns of fast loops left to run, negative for no limit (the default). Hosts that play untrusted
    // files on a time budget, such as the fuzz targets, set it; at 0 every running loop ends.
    int64_t fastLoopTurnsLeft = -1;
    // Takes one turn of that budget: false once it is spent, always true without a limit.
    bool takeLoopTurn() {
        if (fastLoopTurnsLeft == 0) return false;
        if (fastLoopTurnsLeft > 0) fastLoopTurnsLeft--;
        return true;
    }

    // Playfield: scrolling, screen update, level drawing and run-time backdrops.
    CSpriteGen* spriteGen = nullptr;            // the frame's sprite list (plain reference)
    CRenderer* renderer = nullptr;              // plain reference
    IPlayfieldObjects* playfieldObjects = nullptr;  // the frame objects, null while there are none
    IObjectFadeStarter* objectFades = nullptr;      // starts objects' fades (plain reference; null: none)

    // The quick-display chain, linked by object number through hoNextQuickDisplay and
    // hoPreviousQuickDisplay: appends the object, or unlinks it.
    void add_QuickDisplay(CObject* ho);
    void remove_QuickDisplay(CObject* ho);

    // Clears the screen, applies the scroll and redraw requests of rh3Scrolling, updates and draws
    // the sprites and the quick-display objects, then clears rh3Scrolling.
    void screen_Update();
    void transitionDrawFrame();
    void scrollLevel();
    void updateScrollLevelPos();
    void f_UpdateWindowPos(int32_t x, int32_t y);
    // Asks for a window centred on (x, y), held inside the frame; flags 1 horizontal, 2 vertical.
    void setDisplay(int32_t x, int32_t y, int32_t layer, int32_t flags);
    void ohRedrawLevel(bool colMask);
    void f_ShowAllObjects(int32_t layer, bool show);
    void draw_QuickDisplay(CRenderer* renderer);
    // Lays out the backdrops of every layer as sprites and writes layer 0 into the collision mask.
    void redrawLevel(int32_t flags);
    // Ladder zones of a layer, in window coordinates.
    void y_Ladder_Reset(int32_t layer);
    void y_Ladder_Add(int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Run-time backdrops: the run takes over the record.
    void addBackdrop2(CBkd2* backdrop);
    void deleteAllBackdrop2(int32_t layer);
    void deleteBackdrop2At(int32_t layer, int32_t x, int32_t y, bool fine);
    // Releases the run-time backdrops and ladder zones of every layer (the frame's end).
    void freeLayerLists();
    void displayBkd2Layer(CLayer* layer, int32_t nLayer, int32_t flags, int32_t x2edge, int32_t y2edge,
                          bool& maskCleared);
    // Pastes the active object's current image into its layer as a run-time backdrop of the obstacle
    // type (the flag is not used).
    void activeToBackdrop(CObject* ho, int32_t obstacle, bool flag);
    // Asks for a redraw after an object changed its look; the collision mask is rebuilt when the
    // object's obstacle type reaches it. Null asks for a plain redraw.
    void modif_RedrawLevel(CObject* ho);
    // Deletes the sprites of the layer's backdrops (every layer with -1), restores its loaded options,
    // coefficients and backdrop range, and releases its run-time backdrops and ladder zones.
    void resetFrameLayers(int32_t layer, bool flag);
    // The first live object made from the level object of the handle, or null.
    CObject* find_HeaderObject(int16_t hlo) const;
    // The object table's slots changed: the table's own creation and kill call it, and so does code
    // that fills the table by hand.
    void headerObjectsChanged() {
        headerIndex.invalidate();
        rhObjectTableChanges++;
    }
    // Counts those changes: the collision grid sweeps the table again when it moved.
    uint64_t rhObjectTableChanges = 0;

private:
    std::vector<std::unique_ptr<CExtStorage>>& storageList();
    // The next temporary value: the slot's own when it was used before, else through the growth path.
    CValue* takeTempSlot() {
        if (rhCurTempValue >= 0 && rhCurTempValue < rhMaxTempValues) {
            if (CValue* value = rhTempValues[static_cast<size_t>(rhCurTempValue)].get()) {
                rhCurTempValue++;
                return value;
            }
        }
        return takeNewTempSlot();
    }
    CValue* takeNewTempSlot();
    CValue* getTempCopy(const CValue& v);
    CRunApp* rootApp() const;
    void readPlayerInput();
    int32_t restartFrame();
    double now() { return clock->milliseconds(); }

    CRunLoopParts* parts;
    RunClock* clock;
    // Owners of the objects the table made, by object number.
    std::vector<std::unique_ptr<CObject>> objectStore;
    // Every slot below it holds an object: the search for a free slot starts there.
    size_t firstFreeSlot = 0;
    // The objects by level object, for find_HeaderObject.
    mutable HeaderObjectIndex headerIndex;

    // Object collisions and ladders (CRunCollisions.cpp): the collision pass a movement runs after
    // each sub-step, the overlap list and the background test of an image placed somewhere, the
    // border tests and the ladder zones of the layers.
public:
    using ObjectList = ObjectListPool::List;
    // Raises the moved object's frame-edge events, wraps it, tests the background and the other
    // objects; answers (and keeps in collisionMoveChanged) whether an event replaced its movement.
    int8_t newHandle_Collisions(CObject* ho);
    // The objects the object would overlap with the image at (x, y): those of the collision list's
    // types (every object without one). Empty when none, or while the object's own test runs.
    ObjectList objectAllCol_IXY(CObject* ho, int16_t image, int32_t angle, float scaleX, float scaleY, int32_t x,
                                int32_t y, const int16_t* colList);
    // Whether one of those objects is of a type of the obstacles (`obstacleCount` handles) other
    // than `ignored`: the same answer as a search of that list, without making it.
    bool obstacleCol_IXY(CObject* ho, int16_t image, int32_t angle, float scaleX, float scaleY, int32_t x, int32_t y,
                         const int16_t* colList, const int16_t* obstacles, size_t obstacleCount, int16_t ignored);
    // The object's background-collision event code (0xFFF30000 plus its type) when the image at (x, y)
    // meets the backdrops; 0 otherwise. Foot 0 tests the whole image, f its bottom f rows.
    int32_t colMask_TestObject_IXY(CObject* ho, int16_t image, int32_t angle, float scaleX, float scaleY, int32_t x,
                                   int32_t y, int32_t foot, int32_t plane);
    // The sides (1 left, 2 right, 4 top, 8 bottom) the rectangle crosses, and those it lies wholly
    // beyond; a set holding both sides of an axis, or three sides, answers 0.
    int32_t quadran_Out(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    int32_t quadran_In(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void y_Ladder_Sub(int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // The first ladder holding the point (window coordinates; layer -1 every layer); empty when none.
    CRect y_GetLadderAt(int32_t layer, int32_t x, int32_t y);
    CRect y_GetLadderAt_Absolute(int32_t layer, int32_t x, int32_t y);
    // Shared by the movements of the run: set when the last collision pass saw the movement replaced.
    uint8_t collisionMoveChanged = 0;
    // The broad phase of the overlap lists, kept by the queries themselves (made at the first).
    CCollisionGrid& collisionGrid();
    // The grid once a query made it, else null: a write of an object's box is noticed there, so that
    // the grid looks at the box again before its next query.
    CCollisionGrid* collisionGridIfMade() const { return collisionGrid_.get(); }

    // Raises an object's own event with the event program's current parameter (and, for object
    // collisions, its first-object number; -1 leaves it) set first.
    void raiseObjectEvent(CObject* ho, int32_t code, int32_t param, int32_t firstObject);

private:
    // The walk of the overlap queries over the objects a box may meet (CRunCollisions.cpp).
    template <typename Visit>
    void walkObjectCol(CObject* ho, const int16_t* colList, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool ordered,
                       Visit&& visit);
    ObjectListPool objectLists;
    std::unique_ptr<CCollisionGrid> collisionGrid_;
    // The most live objects destroy_List or the frame's end saw since a crowd's room was last given
    // back; a crowd counts from SETTLED_CROWD objects.
    int32_t rhCrowd = 0;
    static constexpr int32_t SETTLED_CROWD = 1024;
    // Gives back the room a crowd took once far fewer objects are left than there were: after the
    // destroy list, and at the frame's end once its objects and lists are gone.
    void releaseAfterCrowd();
    // Ticks until the heap is trimmed again after a crowd's release (0: none waits).
    int32_t rhTrimTicks = 0;
    static constexpr int32_t TRIM_AGAIN_TICKS = 3;
public:
    // Counts a tick's draw toward the trim that follows a crowd's release.
    void trimAfterDraws();
private:

    // Object services: the players' score and lives objects, positions, hiding and showing, the
    // objects under the touch point, the text look of objects, the bullets waiting for a shooter,
    // the objects' sprites taken away and made again, and the reset of the frame's layers.
public:
    // Sets the value of the player's (0 to 3) objects of the type (5 score, 6 lives) and marks every
    // object of the type changed.
    void update_PlayerObjects(int32_t player, int16_t type, int32_t value);
    // The player's lives: the application's entry and the lives objects; reaching 0 pushes the
    // players' no-more-lives event.
    void actPla_FinishLives(int32_t player, int32_t lives);
    static void setXPosition(CObject* ho, int32_t x);
    static void setYPosition(CObject* ho, int32_t y);
    static void objectHide(CObject* ho);
    static void objectShow(CObject* ho);
    // Whether the event engine's selection of the object parameter oil is under the touch point,
    // narrowing the selection (not negated) to the objects under it. Program is the event program's
    // class: it gives evt_FirstObject(oil), evt_NextObject() and evt_DeleteCurrentObject().
    template <typename Program = CEventProgram>
    bool getMouseOnObjectsEDX(int16_t oil, bool negate);
    // The objects under the touch point: the owners of the sprites there, then the objects without
    // an image sprite whose box holds it; destroyed and hidden objects are left out. Valid until the
    // next call.
    const std::vector<CObject*>& objectsUnderMouse();
    // The text colour of a text, score, lives, counter or extension object; 0 for the other kinds.
    static int32_t getObjectTextColor(CObject* ho);
    // Sets it; the other kinds, the question object among them, are not changed.
    static void setObjectTextColor(CObject* ho, int32_t color);
    // Fonts of the objects that show text (text, score, lives, counter and extension objects): a new
    // copy of the object's font, the default font for the other kinds; and the change of its font,
    // with the rectangle the text is to take (null keeps it).
    static std::unique_ptr<CFontInfo> getObjectFont(CObject* ho);
    static void setObjectFont(CObject* ho, const CFontInfo* font, const CRect* rect);
    // Lets go the bullets still waiting for the shooter.
    void killShootPtr(CObject* shooter);
    // Takes every object's sprite away, then makes it again.
    void f_RemoveObjects();
    void F_ReInitObjects();

private:
    std::vector<CObject*> mouseObjects;  // reused by objectsUnderMouse
};

template <typename Program>
bool CRun::getMouseOnObjectsEDX(int16_t oil, bool negate) {
    auto* program = static_cast<Program*>(rhEvtProg);
    if (program == nullptr) return negate;
    CObject* ho = program->evt_FirstObject(oil);
    if (ho == nullptr) return negate;
    const std::vector<CObject*>& under = objectsUnderMouse();
    if (under.empty()) return negate;
    auto isUnder = [&under](CObject* o) { return std::find(under.begin(), under.end(), o) != under.end(); };
    if (negate) {
        for (; ho != nullptr; ho = program->evt_NextObject())
            if (isUnder(ho)) return false;
        return true;
    }
    bool kept = false;
    for (; ho != nullptr; ho = program->evt_NextObject()) {
        if (isUnder(ho))
            kept = true;
        else
            program->evt_DeleteCurrentObject();
    }
    return kept;
}

template <typename T>
T* CRun::getStorage(int32_t id) {
    if (rhApp == nullptr) return nullptr;
    for (const std::unique_ptr<CExtStorage>& record : storageList())
        if (record && record->id == id)
            if (auto* kind = dynamic_cast<T*>(record.get())) return kind;
    return nullptr;
}

template <typename T>
std::unique_ptr<T> CRun::delStorage(int32_t id) {
    // The record found is of the kind T: the pointer handed back keeps it.
    return std::unique_ptr<T>(static_cast<T*>(takeStorage(getStorage<T>(id)).release()));
}

template <typename Object>
void CRun::init_Disappear(Object* hoPtr) {
    constexpr uint16_t HOF_FADEIN = 0x8, HOF_FADEOUT = 0x10;
    constexpr uint32_t OEFLAG_ANIMATIONS = 0x20;
    constexpr int ANIMID_DISAPPEAR = 4;
    constexpr int MVTYPE_DISAPPEAR = 11;
    if (hoPtr == nullptr) return;
    // An object fading in, or already fading out, goes at once: a second fade-out would leave the
    // first fade sprite to release the object it no longer owns.
    if ((hoPtr->hoFlags & (HOF_FADEIN | HOF_FADEOUT)) == 0) {
        if (hoPtr->ros != nullptr) hoPtr->ros->createFadeSprite(true);
        bool fadeStarted = (hoPtr->hoFlags & HOF_FADEOUT) != 0;
        bool disappearAnim = !fadeStarted && (hoPtr->hoOEFlags & OEFLAG_ANIMATIONS) != 0 && hoPtr->roa != nullptr &&
                             hoPtr->roa->anim_Exist(ANIMID_DISAPPEAR);
        if (fadeStarted || disappearAnim) {
            if (hoPtr->ros != nullptr) hoPtr->ros->setSpriteColFlag(false);
            if (hoPtr->rom != nullptr) {
                hoPtr->rom->initSimple(hoPtr, MVTYPE_DISAPPEAR, false);
                // The disappear movement keeps no speed of its own: the object's speed is set here.
                if (hoPtr->roc != nullptr) hoPtr->roc->rcSpeed = 0;
            }
            if (disappearAnim) {
                hoPtr->roa->animation_Force(ANIMID_DISAPPEAR);
                hoPtr->roa->animation_OneLoop();
            }
            return;
        }
    }
    hoPtr->hoCallRoutine = 0;
    destroy_Add(hoPtr->hoNumber);
}
