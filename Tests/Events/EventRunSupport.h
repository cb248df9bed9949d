// A running frame whose event program is laid out for evaluation without the linking pass: the
// lists are built here the way linking builds them for system codes (the every-tick list from the
// heads flagged 0x20, one list per code of the other heads, OR flags and markers, string constants
// converted once), with one slice of slots for an object type that tests hand to their objects.
// The frame runs on the manual clock with the event engine's loop steps.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppWriter.h"
#include "Application/AppFixtures.h"
#include "CEventLoopParts.h"
#include "CEventProgram.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "EventWriter.h"
#include "RunClock.h"

namespace eventrun {

constexpr int32_t SLICE = 32;       // slots per system type
constexpr int32_t OBJECT_SLICE = 128;
constexpr int32_t EVERY_TICK = 0x20;  // condition flag: the head is evaluated every tick

inline int32_t code(int type, int number) { return evrec::makeCode(type, number); }

// The head of an event registered under a code of the tests' choosing, instead of its own.
using Registrations = std::map<int, int32_t>;  // event index -> code

inline void convertStrings(CEventProgram& prog) {
    if (prog.allocatedStrings) return;
    prog.allocatedStrings = std::make_unique<CArrayList<std::u16string>>();
    prog.forEachParam([&](tagEVT, tagEVP p) {
        if (!isExpressionParam(p.evpCode())) return;
        for (tagEXP t = p.firstToken(); !t.isEnd(); t = t.next()) {
            if (t.expCode() != EXP_STRING) continue;
            std::u16string s;
            for (const uint8_t* c = t.data(); *c != 0; c++) s.push_back(*c);
            t.setExpStringIndex(prog.allocatedStrings->add(new std::u16string(s)));
        }
    });
}

// The slots of the tests' object type, for hoEvents.
inline uint32_t* objectSlots(CEventProgram& prog) { return prog.listPointers.data() + 7 * SLICE; }

inline void layOutLists(CEventProgram& prog, const Registrations& registered = {}) {
    convertStrings(prog);
    std::vector<int32_t> always;
    std::map<std::pair<int, int>, std::vector<int32_t>> byCode;  // (slice, slot) -> pairs
    uint8_t* base = prog.pEvents.get();
    int index = 0;
    for (tagEVG evg = prog.firstGroup(); !evg.isEnd(); evg = evg.next(), index++) {
        uint16_t flags = evg.evgFlags() & ~(EVGFLAGS_ORINGROUP | EVGFLAGS_ORLOGICAL);
        int32_t marker = 0;
        bool head = true;
        tagEVT cnd = evg.firstEvent();
        for (int n = 0; n < evg.evgNCond(); n++, cnd = cnd.next()) {
            int32_t c = cnd.evtCode();
            if (c == code(-1, -24) || c == code(-1, -25)) {
                if (marker == 0) marker = c;
                cnd.setEvtCode(marker);
                flags |= EVGFLAGS_ORINGROUP | (marker == code(-1, -25) ? EVGFLAGS_ORLOGICAL : 0);
                head = true;
                continue;
            }
            if (!head) continue;
            head = false;
            int32_t pair[2] = {static_cast<int32_t>(evg.p - base), static_cast<int32_t>(cnd.p - base)};
            auto r = registered.find(index);
            int32_t at = r != registered.end() && n == 0 ? r->second : c;
            std::vector<int32_t>* list;
            if (r == registered.end() && (cnd.evtFlags() & EVERY_TICK) != 0)
                list = &always;
            else if (evrec::codeType(at) < 0)
                list = &byCode[{-evrec::codeType(at), -evrec::codeNumber(at)}];
            else
                list = &byCode[{0, -evrec::codeNumber(at)}];
            list->insert(list->end(), pair, pair + 2);
        }
        evg.setEvgFlags(flags);
    }

    prog.listPointers.assign(7 * SLICE + OBJECT_SLICE, 0);
    for (int k = 1; k <= 7; k++) prog.rhEvents[k] = prog.listPointers.data() + (k - 1) * SLICE;
    prog.rhEvents[0] = prog.listPointers.data();
    std::vector<int32_t> lists = always;
    lists.push_back(-1);
    for (auto& [key, pairs] : byCode) {
        uint32_t* slot = key.first == 0 ? objectSlots(prog) + key.second : prog.rhEvents[key.first] + key.second;
        *slot = static_cast<uint32_t>(lists.size() * sizeof(int32_t));
        lists.insert(lists.end(), pairs.begin(), pairs.end());
        lists.push_back(-1);
    }
    prog.eventPointers = lists;
    prog.rhEventAlways = always.empty() ? nullptr : prog.eventPointers.data();
    uint32_t timer = prog.rhEvents[4][3];
    prog.rh4TimerEventsBase = prog.eventListAt(timer);
    prog.bReady = true;
}

// The event loop steps, and a frame end that leaves the hand-placed objects to their owners. The
// event steps wait until the tests' lists are laid out, so the frame's opening tick runs nothing.
class Parts : public CEventLoopParts {
public:
    bool eventsOn = false;
    void compute_TimerEvents(CRun& run) override {
        if (eventsOn) CEventLoopParts::compute_TimerEvents(run);
    }
    bool computeEveryTickList(CRun& run) override { return eventsOn && CEventLoopParts::computeEveryTickList(run); }
    void handle_PushedEvents(CRun& run) override {
        if (eventsOn) CEventLoopParts::handle_PushedEvents(run);
    }
    void handle_GlobalEvents(CRun& run, int32_t code, int32_t param) override {
        if (eventsOn) CEventLoopParts::handle_GlobalEvents(run, code, param);
    }
    void killFrameObjects(CRun& run) override {
        std::fill(run.rhObjectList.begin(), run.rhObjectList.end(), nullptr);
        run.rhNObjects = 0;
    }
};

// Parameters and records of the system object used by the tests.
inline ExpressionWriter number(int32_t v) { return ExpressionWriter().integer(v); }
inline EventParam value(int32_t v, int comparison = 0) { return eventparam::expression(22, comparison, number(v)); }
inline EventParam text(std::u16string_view s, int comparison = 0) {
    return eventparam::expression(45, comparison, ExpressionWriter().string(s));
}
inline EventParam globalNumber(int n) { return eventparam::shortValue(50, n); }
inline EventRecord always() { return everyTick(condition(-1, -1)); }
// Global value n (from 0) compared with v.
inline EventRecord globalIs(int n, int32_t v, int comparison = 0) {
    return condition(-1, -8, -1, {globalNumber(n), value(v, comparison)});
}
inline EventRecord setGlobal(int n, int32_t v) { return action(-1, 3, -1, {globalNumber(n), value(v)}); }
inline EventRecord addGlobal(int n, int32_t v) { return action(-1, 5, -1, {globalNumber(n), value(v)}); }

class Frame {
public:
    explicit Frame(const EventProgramWriter& program, const Registrations& registered = {}) {
        AppDescription d = plainApplication(1);
        d.frames[0].events = program.body();
        app = loadedApp(d);
        EXPECT_NE(app, nullptr);
        if (!app) return;
        app->startApplication();
        run = app->run.get();
        run->setParts(&parts);
        run->setClock(&clock);
        EXPECT_TRUE(app->playApplication(false));
        prog = app->events.get();
        layOutLists(*prog, registered);
        parts.eventsOn = true;
    }
    int32_t tick(double ms = 20) {
        clock.advance(ms);
        return run->doRunLoop();
    }
    int32_t global(int n) { return app->getGlobalValueAt(n)->getInt(); }
    void setGlobal(int n, int32_t v) { app->setGlobalValueAt(n, CValue(v)); }
    tagEVG group(int n) {
        tagEVG evg = prog->firstGroup();
        while (n-- > 0) evg = evg.next();
        return evg;
    }

    Parts parts;
    ManualRunClock clock{1000};
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
    CEventProgram* prog = nullptr;
};

}  // namespace eventrun
