// The frame's event program. The application object makes one for its life; each frame's event
// chunk is read into it by load(). The program's events stay in one buffer, in the layout of the
// data file (EventRecords.h): later passes link them to the frame's object types and evaluate them
// in place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CArrayList.h"
#include "CLoadQualifiers.h"
#include "CQualToOiList.h"
#include "EventRecords.h"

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
    // Frees the loaded program: the qualifiers and the event buffer; the program is not ready.
    void freeAssembledData();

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

    // Texts converted from string constants by linking; null until the first linking after a load.
    std::unique_ptr<CArrayList<std::u16string>> allocatedStrings;
    bool bReady = false;

    // A click of the touch mouse (tap count 2 is a double click): sets the current click and runs the
    // click conditions. Nothing happens without a run header, while the run is paused or before the
    // program is ready.
    void onMouseButton(int32_t tapCount);
    int32_t rh2CurrentClick = -1;

    // Linking: one entry per qualifier, in the order of qualifiers; null when there are none.
    std::unique_ptr<CQualToOiList[]> qualToOiList;

    // Evaluation and selection state shared by the evaluator, the selection and the routines.
    tagEVG rhEventGroup{};       // the event being evaluated or run
    int32_t rh2EventCount = 0;   // selection stamp
    int32_t rh4EventCountOR = 0;
    bool rh4ConditionsFalse = false;
    bool rh3DoStop = false;
    uint32_t rh4PickFlags[4] = {};  // one bit per object type
    int32_t rh2ActionCount = 0;
    bool rh2ActionLoop = false;
    int32_t rh2ActionLoopCount = 0;
    bool rh2ActionOn = false;
    tagEVT rh4ActionStart{};     // the action being run

    // Evaluation of event lists and actions; triggered, timer, click and pushed events.
    // An event list is a run of (group offset, condition offset) pairs counted from the start of the
    // event buffer, ended by -1. With a trigger (an object, or systemTrigger() for a system code) the
    // head condition of each event or branch goes through the trigger dispatch.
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
    // Drops the pending pushed events (the frame's objects they name are gone).
    void clearPushedEvents() { rh2PushedEvents.clear(); }
    void onMouseMove();
    // The list at a slot's byte offset in eventPointers; null for 0.
    const int32_t* listAtOffset(uint32_t offset) const;
    // The slot of a system code (type -7 to -1, number below 0), null when it lies outside the slots.
    uint32_t* systemSlot(int32_t code) const;
    // The slot of an object's code in its type's slots, null when there is none.
    const uint32_t* objectSlot(const CObject* ho, int32_t code) const;

    struct PushedEvent {
        int32_t kind = 0;  // 0 a system code, 1 an object's code
        int32_t code = 0;
        int32_t param = 0;
        int16_t oi = 0;
        CObject* object = nullptr;  // plain reference, valid until the frame's objects go
    };
    int32_t rhCurCode = 0;
    int32_t rhCurParam[2] = {};
    int16_t rhCurOi = 0;
    CObject* rh4_2ndObject = nullptr;
    bool rh4CheckDoneInstart = false;
    std::vector<PushedEvent> rh2PushedEvents;  // keeps its capacity from tick to tick
    std::unique_ptr<CArrayList<CObject>> rh2ShuffleBuffer;

    // Provided by linking: the slots and the event lists.
    std::unique_ptr<uint32_t[]> listPointers;  // slots: 0, or the byte offset of a list in eventPointers
    int32_t nListPointers = 0;
    std::unique_ptr<int32_t[]> eventPointers;
    uint32_t* rhEvents[8] = {};  // entry k (1 to 7): the slots of system type -k
    const int32_t* rhEventAlways = nullptr;
    const int32_t* rh4TimerEventsBase = nullptr;

    // Provided by selection.
    void evt_MarkSelectedObjects();
    void evt_BranchSelectedObjects();
    void evt_AddCurrentObject(CObject* ho);

private:
    void resetHeader();
};
