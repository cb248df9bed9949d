// A running frame of several object types for the selection tests: three actives "A", two actives
// "B" and two counters "C", made through the run header's object table, with the event program's
// qualifier lists filled by hand and a driver of the action passes an event's actions go through.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "CEventProgram.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CRun.h"
#include "EventWriter.h"
#include "Objects/ObjectTableFixtures.h"

namespace selection {

constexpr int16_t A = 1, B = 2, C = 3;  // object-info handles
constexpr int ACTIVE = gvdwriter::objtype::active, COUNTER = gvdwriter::objtype::counter;

// An action record of its own, its object-list field set as linking would.
struct ActionRecord {
    std::vector<uint8_t> bytes;
    explicit ActionRecord(int16_t oiList, int type = ACTIVE, int number = 80) {
        DataWriter w;
        EventProgramWriter::writeRecord(w, action(type, number, 0), false);
        bytes = w.bytes;
        evt().setEvtOiList(oiList);
    }
    tagEVT evt() { return tagEVT{bytes.data()}; }
};

class SelectionFrame : public ::testing::Test {
protected:
    void SetUp() override {
        using objecttable::Type;
        std::vector<Type> types = {{A, ACTIVE, 0, u"A", 0, {}}, {B, ACTIVE, 0, u"B", 0, {}}, {C, COUNTER, 0, u"C", 0, {}}};
        // A at x 10, 20, 30; B at x 40, 50; C at x 60, 70; y = x.
        std::vector<LevelObjectRecord> los;
        int handle = 10;
        for (auto [oi, n] : {std::pair{A, 3}, std::pair{B, 2}, std::pair{C, 2}})
            for (int i = 0; i < n; i++, handle++) los.push_back({handle, oi, (handle - 9) * 10, (handle - 9) * 10, 0, 0, 0});
        played = std::make_unique<objecttable::PlayedApp>(types, std::vector<FrameDescription>{objecttable::frameOf(los)});
        ASSERT_NE(played->run, nullptr);
        run = played->run;
        prog = run->rhEvtProg;
        ASSERT_NE(prog, nullptr);
        ASSERT_EQ(run->rhNObjects, 7);
        newEvent();
    }

    // The index of a type in the run header's list.
    int16_t oil(int16_t oi) const {
        for (size_t i = 0; i < run->rhOiList.size(); i++)
            if (run->rhOiList[i] && run->rhOiList[i]->oilOi == oi) return static_cast<int16_t>(i);
        return -1;
    }
    CObjInfo* info(int16_t oi) const { return played->type(oi); }
    // The type's objects from the head of its chain.
    std::vector<CObject*> objects(int16_t oi) const { return played->chain(oi); }
    CObject* obj(int16_t oi, size_t k) const { return objects(oi).at(k); }

    // Qualifier n (field 0x8000 | n) stands for the types given.
    void qualifiers(const std::vector<std::vector<int16_t>>& lists) {
        prog->nQualifiers = static_cast<int16_t>(lists.size());
        prog->qualToOiList = std::make_unique<CQualToOiList[]>(lists.size());
        for (size_t q = 0; q < lists.size(); q++) {
            CQualToOiList& qoil = prog->qualToOiList[q];
            qoil.init();
            if (lists[q].empty()) continue;
            qoil.qoiList = std::make_unique<int16_t[]>(lists[q].size() * 2 + 2);
            size_t k = 0;
            for (int16_t oi : lists[q]) {
                qoil.qoiList[k++] = oi;
                qoil.qoiList[k++] = oil(oi);
            }
            qoil.qoiList[k] = qoil.qoiList[k + 1] = -1;
            qoil.nQoi = static_cast<int16_t>(lists[q].size() * 2);
        }
    }
    static int16_t qualifier(int n) { return static_cast<int16_t>(0x8000 | n); }

    // A new event (or OR branch): a new stamp, no failed condition, no type-wide pick.
    void newEvent() {
        prog->rh2EventCount++;
        prog->rh4ConditionsFalse = false;
        for (uint32_t& w : prog->rh4PickFlags) w = 0;
    }

    // The type's selection in the current evaluation, in chain order; empty when not stamped.
    std::vector<CObject*> selected(int16_t oi) const {
        std::vector<CObject*> out;
        CObjInfo* t = info(oi);
        if (t == nullptr || t->oilEventCount != prog->rh2EventCount) return out;
        for (CObject* o = prog->objectAt(t->oilListSelected); o != nullptr && out.size() < 100;
             o = prog->objectAt(o->hoNextSelected))
            out.push_back(o);
        return out;
    }

    // Walks a field's selection, removing the objects the test refuses, as a condition does; answers
    // the objects visited.
    std::vector<CObject*> narrow(int16_t oiList, const std::function<bool(CObject*)>& keep) {
        std::vector<CObject*> seen;
        for (CObject* o = prog->evt_FirstObject(oiList); o != nullptr && seen.size() < 100; o = prog->evt_NextObject()) {
            seen.push_back(o);
            if (!keep(o)) prog->evt_DeleteCurrentObject();
        }
        return seen;
    }

    // Runs an event's actions as the evaluator does: a first pass over every action, then passes
    // over the actions that asked to repeat, while one did. Each action is its record and a body
    // called with the record; answers the number of passes.
    int runActions(std::vector<std::pair<ActionRecord*, std::function<void(tagEVT)>>> actions) {
        prog->rh2ActionCount++;
        prog->rh2ActionLoop = false;
        prog->rh2ActionLoopCount = 0;
        prog->rh2ActionOn = true;
        for (auto& [record, body] : actions) body(record->evt());
        int passes = 1;
        while (prog->rh2ActionLoop && passes < 100) {
            prog->rh2ActionLoop = false;
            prog->rh2ActionLoopCount++;
            passes++;
            for (auto& [record, body] : actions)
                if ((record->evt().evtFlags() & ACTFLAGS_REPEAT) != 0) body(record->evt());
        }
        prog->rh2ActionOn = false;
        return passes;
    }

    std::unique_ptr<objecttable::PlayedApp> played;
    CRun* run = nullptr;
    CEventProgram* prog = nullptr;
};

}  // namespace selection
