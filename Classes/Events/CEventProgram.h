// The frame's event program. The application object makes one for its life; each frame's event
// chunk is read into it by load(). The program's events stay in one buffer, in the layout of the
// data file (EventRecords.h): later passes link them to the frame's object types and evaluate them
// in place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CArrayList.h"
#include "CLoadQualifiers.h"
#include "CQualToOiList.h"
#include "EventRecords.h"

class CFile;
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

private:
    void resetHeader();
};
