// The frame's event program. The application object makes one for its life; each frame's event
// chunk is read into it by load(). The program's events stay in one buffer, in the layout of the
// data file (EventRecords.h): later passes link them to the frame's object types and evaluate them
// in place.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "CArrayList.h"
#include "CLoadQualifiers.h"
#include "CObjInfo.h"
#include "CQualToOiList.h"
#include "EventRecords.h"
#include "ExpressionArguments.h"

class CFile;
class CObject;
class CRunApp;
class CRun;

class CEventProgram {
public:
    explicit CEventProgram(CRunApp* app);
    ~CEventProgram();
    CEventProgram(const CEventProgram&) = delete;
    CEventProgram& operator=(const CEventProgram&) = delete;

    void setCRun(CRun* run) { rhPtr = run; }

    // Reads the frame's event-program chunk body from the reader's position. The sized form reads
    // nothing beyond chunkSize bytes from there; the other is bounded by the reader's data alone.
    // A program whose sections or record sizes are damaged is refused with a log line: the answer is
    // false and the program is left empty. A previous program is freed first.
    bool load(CFile& file, int32_t chunkSize);
    bool load(CFile& file);

    // For every sound parameter (codes 6 and 35) of every condition and action, asks the bank to
    // load the sound and passes its audio flags: bank.setToLoad(handle), bank.setFlags(handle, flags).
    template <typename SoundBank>
    void enumSounds(SoundBank& bank) const {
        forEachParam([&](tagEVT, tagEVP param) {
            int16_t code = param.evpCode();
            if (code != PARAM_SAMPLE && code != PARAM_MUSIC) return;
            int16_t handle = param.readShort(0);
            bank.setToLoad(handle);
            bank.setFlags(handle, param.readUShort(2));
        });
    }
    // 0x1 when a collision-plane parameter asks for obstacles, 0x2 when one asks for platforms.
    int getCollisionFlags() const;

    // Action n (from 0) of a group; n of 0 or less gives the first. An empty view when the group has
    // no action n.
    static tagEVT evg_FindAction(tagEVG evg, int n);

    void freeAllocatedStrings();
    // Frees the loaded program: the linked lists, the qualifiers, the event buffer, the pending pushed
    // events and the shuffle list; the program is not ready.
    void freeAssembledData();
    // Empties the program, as for a frame that has none: no events, no strings, and the header's
    // defaults (at most 500 objects, no players).
    void unload();

    // The first group of the loaded program; an empty view when none is loaded.
    tagEVG firstGroup() const { return tagEVG{pEvents.get()}; }
    bool hasProgram() const { return pEvents != nullptr; }

    // Calls f(group, record, isCondition) for every condition and action, in program order.
    template <typename F>
    void forEachEvent(F&& f) const {
        if (!pEvents) return;
        for (tagEVG evg = firstGroup(); !evg.isEnd(); evg = evg.next()) {
            tagEVT evt = evg.firstEvent();
            int n = evg.evgNCond() + evg.evgNAct();
            for (int i = 0; i < n; i++, evt = evt.next()) f(evg, evt);
        }
    }
    // Calls f(record, parameter) for every parameter of every condition and action.
    template <typename F>
    void forEachParam(F&& f) const {
        forEachEvent([&](tagEVG, tagEVT evt) {
            tagEVP evp = evt.firstParam();
            for (int i = 0; i < evt.evtNParams(); i++, evp = evp.next()) f(evt, evp);
        });
    }

    CRunApp* app = nullptr;
    CRun* rhPtr = nullptr;

    int16_t maxObjects = 500;  // the program's maximum number of objects, copied into the frame
    int16_t maxOi = 0;
    int16_t nPlayers = 0;
    int16_t nConditions[NUMBEROF_CONDITIONTYPES] = {};  // per object type -7 to 9, index type + 7
    int16_t nQualifiers = 0;
    std::unique_ptr<CLoadQualifiers[]> qualifiers;  // nQualifiers entries; null when there are none

    // The event records, ended by an s16 0 and an s16 -1; null when no program is loaded.
    std::unique_ptr<uint8_t[]> pEvents;
    int32_t eventsLength = 0;  // bytes of records, before the end marker
    // The offset in pEvents of every event, in program order (so ascending); made by load.
    std::vector<int32_t> eventOffsets;
    // The event at a byte offset in pEvents: its index in eventOffsets, -1 when no event starts there.
    int32_t eventIndexAt(int64_t offset) const;
    // The byte offset of a place in pEvents; -1 for a place outside the records.
    int64_t offsetInEvents(const uint8_t* at) const;
    // Per event, by its index in eventOffsets: the frame time, in hundredths of a second, before which
    // its every-period restriction holds its actions back; 0 when nothing holds them. The record's
    // 16-bit counter wraps after 655.36 s, and a 16-bit difference spans only 327.68 s, so the time is
    // kept here in 32 bits. Cleared by every link.
    std::vector<uint32_t> everyNextTime;
    // The next-time entry of an event of the loaded program; null for any other view.
    uint32_t* everyNextTimeOf(tagEVG evg);

    // Texts converted from string constants by linking; null until the first linking after a load.
    std::unique_ptr<CArrayList<std::u16string>> allocatedStrings;
    bool bReady = false;

    // The expression parameters that hold a call of unknown argument count, by the offset of their
    // first token, marked when the program is loaded: only their evaluation reads how such calls
    // take their arguments (ExpressionArguments.h).
    std::vector<int32_t> uncountedExpressions;
    // Whether the tokens from `first` may hold such a call: none do in a program that holds none;
    // in one that does, tokens outside the program may.
    bool mayHoldCallWithoutCount(const uint8_t* first) const {
        return !uncountedExpressions.empty() && marksCallWithoutCount(first);
    }
    bool marksCallWithoutCount(const uint8_t* first) const;
    // The reading of the marked expression whose first token is `first`, one for each mark, kept
    // from the first evaluation that reads it until the records are freed; null for any other
    // tokens, which are read at each evaluation.
    std::vector<exparguments::KeptReading> keptReadings;
    exparguments::KeptReading* keptReadingOf(const uint8_t* first);
    // Whether the frame said already that one of its expressions can be read two ways.
    bool twoReadingsTold = false;
    // Whether it said already that one of its expressions took more work to read than allowed.
    bool overWorkedTold = false;
    // Whether it said already that one of its expressions has no reading at all.
    bool damagedTold = false;

    // A click of the touch mouse (tap count 2 is a double click): sets the current click and runs the
    // click conditions. Nothing happens without a run header, while the run is paused or before the
    // program is ready.
    void onMouseButton(int32_t tapCount);
    int32_t rh2CurrentClick = -1;

    // Linking: one entry per qualifier, in the order of qualifiers; null when there are none.
    std::unique_ptr<CQualToOiList[]> qualToOiList;

    // Evaluation and selection state shared by the evaluator, the selection and the routines.
    tagEVG rhEventGroup{};       // the event being evaluated or run
    // The stamps only grow, in 64 bits: they never overflow, and an old stamp never equals a new one.
    int64_t rh2EventCount = 0;   // selection stamp
    int64_t rh4EventCountOR = 0;
    bool rh4ConditionsFalse = false;
    bool rh3DoStop = false;
    uint32_t rh4PickFlags[4] = {};  // one bit per object type
    int64_t rh2ActionCount = 0;
    bool rh2ActionLoop = false;
    int32_t rh2ActionLoopCount = 0;
    bool rh2ActionOn = false;
    tagEVT rh4ActionStart{};     // the action being run

    // Linking: the program joined to the frame's object types (CEventProgramLink.cpp). The run header
    // prepares and links the program when a frame starts, links it again when a fade-in ends, and
    // unlinks it when the frame ends.
    void prepareProgram();
    // Marks the group started by this event, up to and including its own group end, inactive; answers
    // the event after that group end.
    tagEVG inactiveGroup(tagEVG evg);
    int32_t assemblePrograms();
    void unBranchPrograms();
    // The object-list index of a handle: a frame type's index in rhOiList, or a qualifier's index with
    // bit 15 set. A handle the frame or the header does not have answers one past the last index
    // (rhOiList's length, or the number of qualifiers with bit 15); such an index stands for nothing.
    int16_t get_OiListOffset(int16_t oi, int16_t type) const;
    bool isTypeRealSprite(int16_t type) const;
    // The object-list indexes an object-list field stands for, -1 (0xFFFF) at the end: a plain index
    // alone, a qualifier's types in order; nothing for -1 or an index that stands for no type.
    int16_t qual_GetFirstOiList(int16_t oiList);
    int16_t qual_GetNextOiList();
    int16_t qual_GetFirstOiList2(int16_t oiList);
    int16_t qual_GetNextOiList2();
    void addColList(int16_t oiList, int16_t oiNum, int16_t oiList2, int16_t oiNum2);
    void finaliseColList();
    // Append obstacle pairs to colBuffer from its end; answer the new end.
    int32_t make_ColList1(tagEVG evg, int32_t pos, int16_t oi);
    int32_t make_ColList2(int32_t pos, int16_t oi, int16_t oiList);
    // The event list whose byte offset a slot of listPointers holds; null for 0 (no list).
    const int32_t* eventListAt(uint32_t offset) const;
    // Whether an object-list field stands for a type or a qualifier of this frame.
    bool isLinkedOiList(int16_t oiList) const;

    std::vector<int16_t> colBuffer;       // (handle, limit) pairs of stop and bounce actions, while linking
    std::vector<int16_t> limitBuffer;     // obstacle lists of the types, each ended by -1
    std::vector<uint32_t> listPointers;   // per (type, condition number): 0, or a byte offset in eventPointers
    // The event lists: (group offset, condition offset) pairs from the start of pEvents, each list
    // ended by -1. The every-tick list comes first and always holds its end, so no other list is at 0.
    std::vector<int32_t> eventPointers;
    std::array<uint32_t*, 8> rhEvents{};  // 0: listPointers; k: the slots of system type -k
    const int32_t* rhEventAlways = nullptr;       // the every-tick list; null when it is empty
    const int32_t* rh4TimerEventsBase = nullptr;  // the list of timer condition -3; null when empty
    const int16_t* qualOilPtr = nullptr;
    int32_t qualOilPos = 0;
    const int16_t* qualOilPtr2 = nullptr;
    int32_t qualOilPos2 = 0;
    // While linking: each type's growing collision list by rhOiList index, and the pairs of colBuffer.
    std::vector<std::vector<int16_t>> oilColLists;
    std::unordered_set<uint32_t> colBufferPairs;

    // Object selection: conditions narrow the objects of a type (or of every type of a qualifier)
    // the rest of the event works on, actions and expressions take their objects from it. A
    // selection lives in the object types and objects (oilEventCount, oilListSelected,
    // oilNumOfSelected, hoNextSelected); object-list fields are indexes in the run header's
    // rhOiList, or a qualifier number with bit 15 set, -1 for none.
    // A zone of the counting and zone operations, in frame coordinates.
    struct tagZONE {
        int16_t left = 0, top = 0, right = 0, bottom = 0;
        // The four s16 at the start of a zone parameter's data.
        static tagZONE fromParam(tagEVP param);
    };
    // Walks over the current selection of a type or qualifier field; the start puts the number of
    // selected objects in evtNSelectedObjects. Null at the end.
    CObject* evt_FirstObject(int16_t oiList);
    CObject* evt_NextObject();
    CObject* qualProc(int16_t oiList);
    void evt_DeleteCurrentObject();
    void evt_AddCurrentObject(CObject* ho);
    // Adds an object just made, which no selection holds yet, as evt_AddCurrentObject does. Within
    // one action run the selection's end is remembered from one addition to the next, so an action
    // making one object per parent does not walk the growing selection each time.
    void evt_AddNewObject(CObject* ho);
    void evt_AddCurrentQualifier(int16_t oiList);
    void deselectThem(int16_t oil);
    void evt_ForceOneObject(int16_t oiList, CObject* ho);
    // Type-wide walks over every entry of an object type (-1: of every type).
    CObject* evt_FirstObjectFromType(int16_t type);
    CObject* evt_NextObjectFromType();
    CObject* evt_SelectAllFromType(int16_t type, bool flag);
    void evt_DeleteCurrentType(int16_t type);
    void evt_DeleteCurrent();
    // OR events: marks the objects selected by a branch; rebuilds the selections from the marks.
    void evt_MarkSelectedObjects();
    void evt_BranchSelectedObjects();
    bool pickFromId(int32_t fixed);
    // Counting: the running count is in evtNSelectedObjects; the object at the stop position is
    // answered (countThem: 1-based, the others 0-based), null when the count runs out.
    CObject* countThem(int16_t oil, int32_t stop);
    CObject* count_ObjectsFromOiList(int16_t oiList, int32_t stop);
    CObject* count_ObjectsFromType(int16_t type, int32_t stop);
    CObject* count_ZoneTypeObjects(const tagZONE& zone, int32_t stop, int16_t type);
    int32_t czoCountThem(int16_t oil, const tagZONE& zone);
    int32_t count_ZoneOneObject(int16_t oiList, const tagZONE& zone);
    int32_t select_ZoneTypeObjects(const tagZONE& zone, int16_t type);
    int32_t select_LineOfSight(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    static bool ctoCompare(const tagZONE& zone, const CObject* ho);
    static bool czaCompare(const tagZONE& zone, const CObject* ho);
    static bool losCompare(double x1, double y1, double x2, double y2, const CObject* ho);
    // Sets bit `index` and answers whether it was set; nothing (false) for an index outside the bits.
    static bool bts(std::span<uint32_t> bits, int32_t index);
    // Actions and expressions: the object of the current action pass (or of the conditions).
    CObject* get_ActionObjects(tagEVT act);
    CObject* get_ParamActionObjects(int16_t oiList, tagEVT act);
    CObject* get_CurrentObjects(int16_t oiList);
    CObject* get_CurrentObject(int16_t oil);
    CObject* get_CurrentObjectQualifier(int16_t oiList);
    CObject* get_ExpressionObjects(int16_t oiList);
    // The first selected object (the first object) of the qualifier's next type that has one;
    // negative at the end.
    int16_t qoi_GetFirstListSelected(CQualToOiList* qoil);
    int16_t qoi_GetNextListSelected(CQualToOiList* qoil);
    int16_t qoi_GetFirstList(CQualToOiList* qoil);
    int16_t qoi_GetNextList(CQualToOiList* qoil);
    // The run header's object type at an index, the qualifier of a field and the object of a number
    // (null when out of range or empty).
    CObjInfo* oilAt(int32_t oil) const;
    CQualToOiList* qualAt(int16_t oiList) const;
    CObject* objectAt(int32_t number) const;

    CObject* rh2EventPos = nullptr;        // the walk's current object; null once the head was removed
    int16_t rh2EventPosOiList = -1;        // its type's index
    CObject* rh2EventPrev = nullptr;       // the object before it in the chain, null at the head
    CObjInfo* rh2EventPrevOiList = nullptr;  // the type being walked
    int16_t rh2EventType = -1;             // the object type of a type-wide walk, -1 every type
    CQualToOiList* rh2EventQualPos = nullptr;  // the qualifier being walked
    int32_t rh2EventQualPosNum = -1;       // the position of the current pair in its list
    int32_t evtNSelectedObjects = 0;
    bool repeatFlag = false;               // more objects remain for the current action
    bool rh2EnablePick = false;            // an empty selection means no object, not all objects
    // The end of the selection evt_AddNewObject last added to, with what it checks before trusting it:
    // the same action run, the selection's head and count, and the link to the end.
    struct AddedTail {
        const CObjInfo* oil = nullptr;
        int64_t eventCount = 0, actionCount = 0;
        int16_t head = -1;
        int32_t count = 0;
        int16_t prev = -1, tail = -1;  // prev -1: the end is the head
    } addedTail;

private:
    // Links the object after `last` (at the head when null) in the type's stamped selection.
    void appendSelected(CObjInfo* oil, CObject* last, CObject* ho);
    CObject* walkEnter(CObjInfo* oil, int16_t index);
    CObject* walkStep();
    CObject* walkEnterTypeFrom(int32_t from);
    template <typename F>
    void forCounted(CObjInfo* oil, F&& f);
    template <typename Test>
    int32_t narrowTypes(int16_t type, Test&& test);
    void takeActionExtent(CObjInfo* oil);
    // The run's object table, read once by a step that looks several numbers up in it: its stores
    // into the types' iteration state would otherwise make every look-up read the table again.
    struct ObjectTable {
        CObject* const* objects = nullptr;
        size_t count = 0;
        CObject* at(int32_t number) const {
            return number >= 0 && static_cast<size_t>(number) < count ? objects[number] : nullptr;
        }
    };
    ObjectTable objectTable() const;
    static CObject* extentNext(const ObjectTable& objects, const CObjInfo* oil, const CObject* ho, bool selected);
    CObject* qualExtentFrom(CQualToOiList* qoil, int32_t from, bool selected, int32_t& pos);
    // The state of an action iteration, held by a type or by a qualifier.
    struct ActionIteration {
        int64_t& actionCount;
        int32_t& loopCount;
        int32_t& way;
        int32_t& current;
        int32_t& next;
        int8_t& nextFlag;
        int32_t& pos;  // the pair position of the next object (qualifiers)
    };
    template <typename Start, typename First, typename After>
    CObject* actionIterate(const ObjectTable& objects, ActionIteration it, Start&& start, First&& first,
                           After&& after);

public:
    // Evaluation of event lists and actions; triggered, timer, click and pushed events.
    // An event list is a run of (group offset, condition offset) pairs counted from the start of the
    // event buffer, ended by -1. With a trigger (an object, or systemTrigger() for a system code) the
    // head condition of each event or branch goes through the trigger dispatch. A head that linking
    // put in the every-tick list is tested without a trigger by that list alone (the timer step's
    // lists pass over it), once a tick; raised with a trigger it runs each time.
    void computeEventList(const int32_t* list, CObject* trigger);
    void call_Actions(tagEVT firstAction);
    void call_Stops(tagEVT firstAction, CObject* ho);
    void endShuffle();
    static CObject* systemTrigger();
    void handle_GlobalEvents(int32_t code);
    bool handle_Event(CObject* ho, int32_t code);
    void compute_TimerEvents();
    void restartTimerEvents();
    void push_Event(int32_t kind, int32_t code, int32_t param, CObject* ho, int16_t oi);
    void handle_PushedEvents();
    // An action raising events (an object's own condition, from the host): keepActionList before
    // they run, restoreActionList once they end. What the action list under way needs goes back as
    // it was: its event, the action, its pass and its repeat over further objects, the iteration
    // every type and qualifier holds in this run, the selection of every type its event selected,
    // the trigger's context and the caller's temporary values, and the flags its passes set in its
    // action records; the stamps go on past those the raised events took, so no later evaluation mistakes
    // theirs for its own. Only the types the event under way stamped are looked at, and a selection
    // link is noted once a level, for the types the kept events selected or their action runs walk
    // (an iteration, an extent): the cost follows what the
    // raised events touch. Raises nest: the kept states stack up in storage that keeps its capacity
    // (the links' beyond one level's worth is given back when the outermost raise ends), so a
    // steady tick allocates nothing.
    void keepActionList();
    void restoreActionList();
    // While raised events run inside an action list, a selection link (hoNextSelected) about to
    // change is noted first, so that the list's own selection can be given back: the cost follows
    // the links the raised events change, not the size of the selection kept.
    bool keepingLinks() const { return !keptLists.empty(); }
    // Whether the links of the type's objects are noted as they change (a kept level holds it): the
    // steps that relink a whole selection ask it once, then note each object with keepLinkOfKeptType.
    bool keepsLinksOf(const CObjInfo* oil) const { return !keptLists.empty() && oil != nullptr && oil->oilLinksKept > 0; }
    // The notes' room kept once the outermost raise ends: room for this many, or for as many as the
    // frame has object numbers, what one level can note (each link once), and the doubling's margin
    // over it; what nested levels took beyond that is given back.
    static constexpr size_t KEPT_LINKS_KEPT_ROOM = 4096;
    void keepLink(const CObject* ho) {
        if (!keptLists.empty()) noteLink(ho);
    }
    // keepLink for an object (its number and link) of a type keepsLinksOf answered true for, in the
    // same raise level: a few loads and stores, inlined in the steps that relink whole selections.
    void keepLinkOfKeptType(int16_t object, int16_t link) {
        if (object < 0) return;
        const auto number = static_cast<size_t>(object);
        if (number >= linkDepths.size()) [[unlikely]]
            growLinkDepths(number + 1);
        uint16_t& noted = linkDepths[number];
        if (noted == linkDepth) return;
        if (keptLinks.full()) [[unlikely]]
            keptLinks.grow();
        keptLinks.push({object, link, noted});
        noted = linkDepth;
    }
    // A type or qualifier taking the current stamp is noted under that stamp, so that a raise from
    // the actions finds the types the event under way stamped without walking every type.
    void stampSelection(CObjInfo* oil) {
        if (oil->oilEventCount == rh2EventCount) return;
        oil->oilEventCount = rh2EventCount;
        noteStamped(selectionStamped, rh2EventCount, oil, oil->oilStampedNext[0], oil->oilStampedAt[0]);
    }
    void noteActionStamped(CObjInfo* oil) {
        noteStamped(actionStamped, rh2ActionCount, oil, oil->oilStampedNext[1], oil->oilStampedAt[1]);
    }
    void noteActionStamped(CQualToOiList* qoil) {
        noteStamped(qualifierStamped, rh2ActionCount, qoil, qoil->qoiStampedNext, qoil->qoiStampedAt);
    }
    // Drops the pending pushed events (the frame's objects they name are gone).
    void clearPushedEvents() { rh2PushedEvents.clear(); }
    // An object is being destroyed: the pending events it raised are dropped and no record names it.
    void dropPushedEvents(const CObject* ho);
    void onMouseMove();
    // The slot of a system code (type -7 to -1, number below 0), null when it lies outside the slots.
    uint32_t* systemSlot(int32_t code) const;
    // The slot of an object's code in its type's slots, null when there is none.
    const uint32_t* objectSlot(const CObject* ho, int32_t code) const;

    struct PushedEvent {
        int32_t kind = 0;  // 0 a system code, 1 an object's code
        int32_t code = 0;
        int32_t param = 0;
        int16_t oi = 0;
        CObject* object = nullptr;  // plain reference: the object's destruction drops the record
    };
    int32_t rhCurCode = 0;
    int32_t rhCurParam[2] = {};
    int16_t rhCurOi = 0;
    int32_t rh1stObjectNumber = 0;  // the other object of an object collision being raised
    // The identifier of the collision trigger tested last, -1 before any: the collision pass takes
    // it for the next ones when it fetches their partners' no-repeat sets ahead.
    int32_t rh4CollisionIdentifier = -1;
    CObject* rh4_2ndObject = nullptr;
    bool rh4CheckDoneInstart = false;
    std::vector<PushedEvent> rh2PushedEvents;  // keeps its capacity from tick to tick
    std::unique_ptr<CArrayList<CObject>> rh2ShuffleBuffer;

private:
    // What keepActionList keeps, by nesting level: the program's fields, then where this level's
    // records of types, links and qualifiers begin.
    struct KeptList {
        tagEVG group{};
        tagEVT actionStart{};
        int32_t loopCount = 0;
        bool actionLoop = false, actionOn = false, conditionsFalse = false, doStop = false;
        bool repeat = false, enablePick = false;
        uint32_t pickFlags[4] = {};
        CObject* eventPos = nullptr;
        int16_t eventPosOiList = -1;
        CObject* eventPrev = nullptr;
        CObjInfo* eventPrevOiList = nullptr;
        int16_t eventType = -1;
        CQualToOiList* eventQualPos = nullptr;
        int32_t eventQualPosNum = -1, nSelected = 0;
        int32_t curCode = 0, curParam1 = 0, firstObjectNumber = 0;
        int16_t curOi = 0;
        CObject* secondObject = nullptr;
        int32_t baseTemp = 0, curTemp = 0;
        size_t types = 0, links = 0, qualifiers = 0, actionFlags = 0;
        uint64_t level = 0;  // this raise level's stamp: a type is kept once per level
    };
    // A type whose selection belongs to the kept event, or whose iteration or extent belongs to the
    // kept action run.
    struct KeptType {
        CObjInfo* oil = nullptr;
        bool selected = false, iterated = false, extent = false;
        int16_t head = -1;
        int32_t count = 0;
        int32_t loopCount = 0, way = 0, current = 0, next = 0;
        int8_t nextFlag = 0;
        int16_t selFirst = -1, selLast = -1, first = -1, last = -1;
    };
    struct KeptQualifier {
        CQualToOiList* qoil = nullptr;
        int32_t loopCount = 0, way = 0, current = 0, next = 0, pos = 0;
        int8_t nextFlag = 0, selectedFlag = 0;
    };
    // Call f(field, kept) for each field a kept record holds, so that keeping and giving back walk
    // one list: the program's (and the run header's temporary values), a type's selection, its
    // iteration and its extent, a qualifier's iteration.
    template <typename F>
    void eachKeptField(KeptList& k, F&& f);
    template <typename F>
    static void eachKeptSelection(CObjInfo& oil, KeptType& t, F&& f);
    template <typename F>
    static void eachKeptIteration(CObjInfo& oil, KeptType& t, F&& f);
    template <typename F>
    static void eachKeptExtent(CObjInfo& oil, KeptType& t, F&& f);
    template <typename F>
    static void eachKeptIteration(CQualToOiList& qoil, KeptQualifier& k, F&& f);
    std::vector<KeptList> keptLists;
    std::vector<KeptType> keptTypes;
    // Six bytes a note: the object, its link before the raised events changed it, and the depth of
    // the open level that had noted it before this one (0: none).
    struct KeptLink {
        int16_t number, next;
        uint16_t depth;
    };
    // The notes, in room that doubles as it fills and is kept across raises (restoreActionList
    // bounds it): a note is written with no path that could move the room, a few loads and stores.
    class KeptLinkLog {
    public:
        size_t size() const { return count; }
        size_t capacity() const { return room; }
        bool full() const { return count == room; }
        void grow();  // doubles the room, 256 notes at least
        void push(const KeptLink& l) { items[count++] = l; }  // the room must be there (full() false)
        const KeptLink& operator[](size_t i) const { return items[i]; }
        void truncate(size_t n) { count = n < count ? n : count; }
        void release() {
            items.reset();
            count = room = 0;
        }

    private:
        std::unique_ptr<KeptLink[]> items;
        size_t count = 0, room = 0;
    };
    KeptLinkLog keptLinks;
    // Per object number, the depth of the open raise level that noted its link last (0: none); a
    // level's notes are taken off at its restore, so a depth names one level at a time.
    std::vector<uint16_t> linkDepths;
    uint16_t linkDepth = 0;    // the depth of the level under way (keptLists' size), 0 outside a raise
    uint64_t raiseLevels = 0;  // the stamps given to raise levels so far
    void noteLink(const CObject* ho);
    [[gnu::noinline]] void growLinkDepths(size_t size);
    std::vector<KeptQualifier> keptQualifiers;
    // The flags of the kept events' action records, by level: the raised events may run the same
    // event, whose action passes set and clear them.
    std::vector<uint8_t> keptActionFlags;
    // The types (and qualifiers) that took the stamp each list is noted under, since it became
    // current: a list through the types themselves, so that noting one costs a few stores.
    template <typename T>
    struct Stamped {
        int64_t stamp = -1;
        T* head = nullptr;
        void clear() {
            stamp = -1;
            head = nullptr;
        }
    };
    Stamped<CObjInfo> selectionStamped, actionStamped;
    Stamped<CQualToOiList> qualifierStamped;
    // The noted types and qualifiers may be gone (a new link, the lists freed).
    void forgetStamped() {
        selectionStamped.clear();
        actionStamped.clear();
        qualifierStamped.clear();
    }
    // Puts the item at the head of the list of its stamp, once: `next` and `at` are the item's own.
    template <typename T>
    static void noteStamped(Stamped<T>& s, int64_t stamp, T* item, T*& next, int64_t& at) {
        if (s.stamp != stamp) {
            s.stamp = stamp;
            s.head = nullptr;
        } else if (at == stamp) {
            return;
        }
        at = stamp;
        next = s.head;
        s.head = item;
    }

    // The OR event whose pairs start at list[i]: every branch (with passEveryTick, those whose head
    // is in the every-tick list are passed over), then the actions once when any holds; answers the
    // index after its pairs.
    size_t computeOrGroup(const int32_t* list, size_t i, CObject* trigger, bool passEveryTick);
    void resetHeader();
    // Frees what linking built, without visiting the run header's objects.
    void freeLinkedLists();
};
