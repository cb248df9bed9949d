// A frame playing an event program over instances of two object types of one extension kind, the
// program linked by the frame start. The extension ("tally") answers its conditions from a value of
// its own per instance and records in a shared log which instance ran its actions; its handle can
// raise or push its own triggered condition. Both types are listed by one qualifier.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CEventLoopParts.h"
#include "CExtLoad.h"
#include "CExtension.h"
#include "CRunExtension.h"
#include "CValue.h"
#include "Events/EventLinkFixtures.h"
#include "Support/ScopedExtMaker.h"

namespace engine {

using eventlink::LinkedRun;

constexpr int KIND = 32;             // the extension kind of both types
constexpr int16_t A = 1, B = 2;      // their object-info handles
constexpr int QUALIFIER = 0x8000 | 4;  // lists A and B
constexpr const char16_t* TABLE_NAME = u"CalcRect";

// The extension's own numbers.
enum : int { CND_EQUALS = 0, CND_AT_LEAST = 1, CND_RAISED = 2, CONDITIONS = 3 };
enum : int { ACT_RECORD = 0, ACT_RAISE = 1, ACT_PUSH = 2, ACT_CREATE = 3 };
enum : int { EXP_VALUE = 0, EXP_RAISE_VALUE = 1 };  // 1 raises CND_RAISED, then answers the value

struct Ran {
    int id;
    int32_t arg;
    bool operator==(const Ran&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Ran& r) { return os << "{" << r.id << "," << r.arg << "}"; }

class Tally : public CRunExtension {
public:
    static std::vector<Tally*>& made() {
        static std::vector<Tally*> all;
        return all;
    }
    static std::vector<Ran>& log() {
        static std::vector<Ran> ran;
        return ran;
    }
    static CRun*& run() {
        static CRun* current = nullptr;
        return current;
    }

    Tally() : id(static_cast<int>(made().size())) { made().push_back(this); }
    ~Tally() override {
        for (Tally*& t : made())
            if (t == this) t = nullptr;
    }

    // The host of this extension object in the run's object table.
    CObject* host() const {
        for (CObject* ho : run()->rhObjectList)
            if (auto* e = dynamic_cast<CExtension*>(ho); e != nullptr && e->ext.get() == this) return ho;
        return nullptr;
    }

    // Until the frame is handed to the test (its opening tick) the instances answer and do nothing.
    bool condition(int num, CCndExtension* cnd) override {
        if (run() == nullptr) return false;
        switch (num) {
            case CND_EQUALS: return value == run()->get_EventExpressionInt(cnd->pParams[0]);
            case CND_AT_LEAST: return value >= run()->get_EventExpressionInt(cnd->pParams[0]);
            case CND_RAISED: {
                CObject* ho = host();
                return ho != nullptr && (ho->hoFlags & CObject::HOF_TRUEEVENT) != 0;
            }
            default: return false;
        }
    }
    void action(int num, CActExtension* act) override {
        if (run() == nullptr) return;
        int32_t arg = act->pParams[0] ? run()->get_EventExpressionInt(act->pParams[0]) : 0;
        switch (num) {
            case ACT_RECORD: log().push_back({id, arg}); break;
            case ACT_RAISE: host()->generateEvent(CND_RAISED, arg); break;
            case ACT_PUSH: host()->pushEvent(CND_RAISED, arg); break;
            case ACT_CREATE: run()->f_CreateObject(-1, host()->hoOi, 0, 0, 0, 0, -1, -1); break;
            default: break;
        }
    }
    CValue* expression(int num) override {
        if (num != EXP_VALUE && num != EXP_RAISE_VALUE) return nullptr;
        if (num == EXP_RAISE_VALUE && run() != nullptr) host()->generateEvent(CND_RAISED, 0);
        result.forceInt(value);
        return &result;
    }
    // The object's turn in the game loop.
    int32_t handleRunObject() override {
        if (run() == nullptr) return 0;
        if (raiseOnHandle) host()->generateEvent(CND_RAISED, 0);
        if (pushOnHandle) host()->pushEvent(CND_RAISED, 0);
        return 0;
    }

    const int id;
    int32_t value = 0;
    bool raiseOnHandle = false, pushOnHandle = false;

private:
    CValue result;
};

// The event loop steps, with a call at the first timer step.
class EngineParts : public CEventLoopParts {
public:
    std::function<void(CRun&)> atFirstTimers;  // called once, at the first timer step
    void compute_TimerEvents(CRun& run) override {
        if (atFirstTimers) {
            std::function<void(CRun&)> call = std::move(atFirstTimers);
            atFirstTimers = nullptr;
            call(run);
        }
        CEventLoopParts::compute_TimerEvents(run);
    }
    void resetFrameLayers(CRun& run, int layer, bool flag) override { run.resetFrameLayers(layer, flag); }
};

// Records of the program.
inline ExpressionWriter number(int32_t v) { return ExpressionWriter().integer(v); }
inline ExpressionWriter valueOf(int oi) { return ExpressionWriter().object(KIND, 80 + EXP_VALUE, oi); }
inline ExpressionWriter raiseValueOf(int oi) { return ExpressionWriter().object(KIND, 80 + EXP_RAISE_VALUE, oi); }
inline EventParam arg(const ExpressionWriter& e) { return eventparam::expression(22, 0, e); }
inline EventRecord always() { return everyTick(condition(-1, -1)); }
inline EventRecord equals(int oi, int32_t v) { return condition(KIND, -(81 + CND_EQUALS), oi, {arg(number(v))}); }
inline EventRecord atLeast(int oi, const ExpressionWriter& e) {
    return condition(KIND, -(81 + CND_AT_LEAST), oi, {arg(e)});
}
inline EventRecord atLeast(int oi, int32_t v) { return atLeast(oi, number(v)); }
inline EventRecord raised(int oi) { return condition(KIND, -(81 + CND_RAISED), oi); }
inline EventRecord negated(EventRecord r) {
    r.flags2 |= EVFLAG2_NOT;
    return r;
}
inline EventRecord record(int oi, const ExpressionWriter& e) { return action(KIND, 80 + ACT_RECORD, oi, {arg(e)}); }
inline EventRecord record(int oi, int32_t v) { return record(oi, number(v)); }
inline EventRecord ownAction(int num, int oi, int32_t v = 0) { return action(KIND, 80 + num, oi, {arg(number(v))}); }
inline EventRecord orMarker(bool logical) { return condition(-1, logical ? -25 : -24); }

// The frame: `counts` instances of A then of B, placed at the frame start. With `fadeIn` the frame
// opens with a fade-in that ends at once: the instances, held back while it runs, are made at its
// end, and they answer from the frame's start on; what they ran until the frame was handed to the
// test is in `startLog`; `inOpeningLoop` is called at the timer step of the loop the fade-in runs.
class EngineFrame {
public:
    explicit EngineFrame(EventProgramWriter program, int countA = 3, int countB = 2, bool fadeIn = false,
                         const std::function<void(CRun&)>& inOpeningLoop = {}) {
        Tally::made().clear();
        Tally::log().clear();
        lend.emplace(TABLE_NAME, CExtMaker{[]() -> CRunExtension* { return new Tally(); },
                                           []() -> int16_t { return CONDITIONS; }});
        EXPECT_TRUE(lend->lent());
        eventlink::LinkFrame f;
        f.types = {{A, KIND, 0, {QUALIFIER & 0x7FFF}}, {B, KIND, 0, {QUALIFIER & 0x7FFF}}};
        for (int i = 0; i < countA + countB; i++)
            f.objects.push_back({10 + i, i < countA ? A : B, 10 * i, 10 * i, 0, 0, 0});
        f.extensions = {{0, TABLE_NAME, u""}};
        f.extensionMaxHandles = 1;
        f.fadeIn = fadeIn;
        program.qualifiers = {{QUALIFIER, KIND}};
        // The condition counts of the system types -7 to -1, which size their event slots.
        const int systemConditions[] = {6, 12, 23, 5, 10, 9, 26};
        for (int k = 0; k < 7; k++) program.nConditions[static_cast<size_t>(k)] = systemConditions[k];
        std::function<void(CRunApp&)> arm;
        if (fadeIn) {
            arm = [&](CRunApp& app) {
                Tally::run() = app.run.get();
                app.run->setParts(&parts);
                parts.atFirstTimers = inOpeningLoop;
            };
        }
        linked = std::make_unique<LinkedRun>(f, program, arm);
        run = linked->run;
        EXPECT_NE(run, nullptr);
        if (run == nullptr) return;
        prog = linked->prog;
        Tally::run() = run;
        run->setParts(&parts);
        // The frame's opening tick ran with the values not set yet.
        startLog = Tally::log();
        Tally::log().clear();
    }
    ~EngineFrame() {
        linked.reset();
        Tally::run() = nullptr;
        lend.reset();
    }
    EngineFrame(const EngineFrame&) = delete;
    EngineFrame& operator=(const EngineFrame&) = delete;

    // The type's instances in the order of its chain of objects.
    std::vector<Tally*> instances(int16_t oi) const {
        std::vector<Tally*> out;
        CObjInfo* info = linked->type(oi);
        for (int16_t n = info != nullptr ? info->oilObject : -1; n >= 0; n = run->rhObjectList[n]->hoNumNext)
            out.push_back(tally(run->rhObjectList[n]));
        return out;
    }
    static Tally* tally(CObject* ho) {
        auto* e = dynamic_cast<CExtension*>(ho);
        return e != nullptr ? dynamic_cast<Tally*>(e->ext.get()) : nullptr;
    }
    void setValues(int16_t oi, const std::vector<int32_t>& values) {
        std::vector<Tally*> all = instances(oi);
        EXPECT_EQ(all.size(), values.size());
        for (size_t i = 0; i < all.size() && i < values.size(); i++) all[i]->value = values[i];
    }
    int id(int16_t oi, size_t k) const { return instances(oi).at(k)->id; }
    int32_t tick() {
        linked->clock.advance(20);
        return run->doRunLoop();
    }
    // The log of one tick.
    std::vector<Ran> ranOnTick() {
        Tally::log().clear();
        tick();
        return Tally::log();
    }

    std::optional<ScopedExtMaker> lend;
    EngineParts parts;
    std::vector<Ran> startLog;
    std::unique_ptr<LinkedRun> linked;
    CRun* run = nullptr;
    CEventProgram* prog = nullptr;
};

// Instance k of a type, as the log names it.
struct Who {
    int16_t oi;
    size_t k;
};

inline std::vector<Ran> expected(const EngineFrame& f, const std::vector<std::pair<Who, int32_t>>& runs) {
    std::vector<Ran> out;
    for (auto [who, arg] : runs) out.push_back({f.id(who.oi, who.k), arg});
    return out;
}

// Plays the events in a frame where A holds 10, 20, 30 and B holds 5, 25: each tick in turn records
// what its row expects.
inline void playTicks(const std::vector<EventGroup>& events, const std::vector<std::vector<std::pair<Who, int32_t>>>& ticks) {
    EventProgramWriter w;
    w.groups = events;
    EngineFrame f(w);
    ASSERT_NE(f.run, nullptr);
    f.setValues(A, {10, 20, 30});
    f.setValues(B, {5, 25});
    // The instances are named by their places in the frame's first tick, before any is made or destroyed.
    std::vector<std::vector<Ran>> want;
    for (const auto& tick : ticks) want.push_back(expected(f, tick));
    for (size_t t = 0; t < want.size(); t++) EXPECT_EQ(f.ranOnTick(), want[t]) << "tick " << t;
}

inline EventGroup event(std::vector<EventRecord> conditions, std::vector<EventRecord> actions) {
    EventGroup g;
    g.conditions = std::move(conditions);
    g.actions = std::move(actions);
    return g;
}

}  // namespace engine
