// Events raised from inside an action list, nested in one another: the list goes on after each
// raise as if the raised events had not run, whatever they selected, created or destroyed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Events/EventEngineFixture.h"

namespace eventraisenesting_test {

using namespace engine;

EventGroup event(std::vector<EventRecord> conditions, std::vector<EventRecord> actions) {
    EventGroup g;
    g.conditions = std::move(conditions);
    g.actions = std::move(actions);
    return g;
}

constexpr int G_DEPTH = 1;  // global value 1: the raise level under way

ExpressionWriter depth() { return ExpressionWriter().function(-1, 2).integer(G_DEPTH).close(); }
EventRecord addDepth(int32_t v) {
    return action(-1, 5, -1, {eventparam::shortValue(50, G_DEPTH - 1), arg(number(v))});
}
// The raise level under way is below `levels`.
EventRecord depthBelow(int32_t levels) {
    return condition(-1, -8, -1, {eventparam::shortValue(50, G_DEPTH - 1), eventparam::expression(22, 3, number(levels))});
}
ExpressionWriter plus(ExpressionWriter e, int32_t v) { return e.add().integer(v); }

struct Instance {
    int id;
    int32_t value;
};
std::vector<Instance> instancesOf(const EngineFrame& f, int16_t oi) {
    std::vector<Instance> out;
    for (Tally* t : f.instances(oi)) out.push_back({t->id, t->value});
    return out;
}

// The raiser, an instance of A holding 1000, raises; the listener, raised by it, selects at level l
// (from 1) the instances of `narrowed` holding at least 10 * (l - 1), records each of them before and
// after raising itself again from the raiser, `levels` deep. After each raise the level goes on with
// its own selection and its own repeat, as if the deeper levels had not run.
TEST(EventRaiseNesting, AnEventRaisedFromItsOwnActionsGoesOnWithItsSelectionAtEveryLevel) {
    struct Case {
        const char* name;
        int narrowed;  // B, or the qualifier listing A and B
    };
    const Case kinds[] = {{"one type narrowed", B}, {"a qualifier narrowed over both types", engine::QUALIFIER}};
    for (const Case& c : kinds) {
        for (int levels : {1, 2, 3, 5, 20}) {
            for (int countB : {1, 2, 3, 5}) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(levels) + " levels, " +
                             std::to_string(countB) + " of B");
                EventProgramWriter w;
                w.groups.push_back(event({always(), equals(A, 1000)}, {ownAction(ACT_RAISE, A)}));
                w.groups.push_back(event({raised(A), depthBelow(levels), atLeast(c.narrowed, depth().mul().integer(10))},
                                         {addDepth(1), record(c.narrowed, valueOf(c.narrowed)), ownAction(ACT_RAISE, A),
                                          record(c.narrowed, plus(valueOf(c.narrowed), 5000)), record(A, 7), addDepth(-1)}));
                EngineFrame f(w, 2, countB);
                ASSERT_NE(f.run, nullptr);
                f.setValues(A, {1000, -1});
                std::vector<int32_t> bs;
                for (int i = 0; i < countB; i++) bs.push_back(10 * i);
                f.setValues(B, bs);
                const std::vector<Instance> a = instancesOf(f, A), b = instancesOf(f, B);
                const Instance raiser = a[0];
                // The model: what each level records.
                std::vector<Ran> want;
                std::function<void(int)> level = [&](int l) {
                    if (l > levels) return;
                    std::vector<Instance> sel;
                    if (c.narrowed == engine::QUALIFIER) sel.push_back(raiser);  // 1000 is at least any bound
                    for (const Instance& i : b)
                        if (i.value >= 10 * (l - 1)) sel.push_back(i);
                    if (sel.empty()) return;
                    const bool raiserSelected = true;
                    for (size_t k = 0; k < sel.size(); k++) {
                        want.push_back({sel[k].id, sel[k].value});
                        if (k == 0 && raiserSelected) level(l + 1);
                        want.push_back({sel[k].id, sel[k].value + 5000});
                        if (k == 0) want.push_back({raiser.id, 7});
                    }
                };
                level(1);
                EXPECT_EQ(f.ranOnTick(), want);
                EXPECT_EQ(f.run->rhApp->getGlobalValueAt(G_DEPTH - 1)->getInt(), 0);
            }
        }
    }
}

// An extension's expression in an action's parameter raises an event, whose actions evaluate their
// own expressions: the parameter goes on from the tokens after the call.
TEST(EventRaiseNesting, AnExpressionThatRaisesAnEventLeavesTheRestOfItsParameterToBeRead) {
    struct Case {
        const char* name;
        ExpressionWriter e;
        int32_t value;  // with A's raiser holding 20
    };
    const Case cases[] = {
        {"alone", raiseValueOf(A), 20},
        {"before operators", plus(raiseValueOf(A).mul().integer(2), 1000), 1040},
        {"after operators", ExpressionWriter().integer(1000).add().integer(2).mul().append(raiseValueOf(A)), 1040},
        {"in parentheses", ExpressionWriter().integer(1000).add().open().append(raiseValueOf(A)).sub().integer(3).close().mul().integer(2), 1034},
        {"in a function's argument", ExpressionWriter().function(-1, 41).append(raiseValueOf(A)).separator().integer(3).close().add().integer(1), 21},
    };
    for (bool heard : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (heard ? ", heard" : ", unheard"));
            EventProgramWriter w;
            w.groups.push_back(event({always(), equals(A, 20)}, {record(B, c.e), record(A, 9)}));
            if (heard) w.groups.push_back(event({raised(A)}, {record(A, plus(valueOf(A), 57))}));
            EngineFrame f(w);
            ASSERT_NE(f.run, nullptr);
            f.setValues(A, {10, 20, 30});
            f.setValues(B, {5, 25});
            const int raiser = f.id(A, 1), b0 = f.id(B, 0), b1 = f.id(B, 1);
            std::vector<Ran> want;
            for (int b : {b0, b1}) {
                if (heard) want.push_back({raiser, 77});
                want.push_back({b, c.value});
                if (b == b0) want.push_back({raiser, 9});
            }
            EXPECT_EQ(f.ranOnTick(), want);
        }
    }
}

}  // namespace eventraisenesting_test
