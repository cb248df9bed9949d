#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Events/EventEngineFixture.h"

namespace {

using namespace engine;

// Instance k of a type, as the log names it; values are set per row.
struct Who {
    int16_t oi;
    size_t k;
};

std::vector<Ran> expected(const EngineFrame& f, const std::vector<std::pair<Who, int32_t>>& runs) {
    std::vector<Ran> out;
    for (auto [who, arg] : runs) out.push_back({f.id(who.oi, who.k), arg});
    return out;
}

struct EventCase {
    const char* name;
    std::vector<EventGroup> events;
    std::vector<std::pair<Who, int32_t>> ran;  // in order
};

// Each row: A holds 10, 20, 30 and B holds 5, 25; one tick runs the program.
void runCases(const std::vector<EventCase>& cases) {
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.groups = c.events;
        EngineFrame f(w);
        ASSERT_NE(f.run, nullptr);
        f.setValues(A, {10, 20, 30});
        f.setValues(B, {5, 25});
        EXPECT_EQ(f.ranOnTick(), expected(f, c.ran));
    }
}

EventGroup event(std::vector<EventRecord> conditions, std::vector<EventRecord> actions) {
    EventGroup g;
    g.conditions = std::move(conditions);
    g.actions = std::move(actions);
    return g;
}

TEST(EventEngine, ActionsRunOncePerSelectedInstanceAndReadTheInstanceOfTheirPass) {
    runCases({
        {"every instance, each reading its own value",
         {event({always()}, {record(A, valueOf(A))})},
         {{{A, 0}, 10}, {{A, 1}, 20}, {{A, 2}, 30}}},
        {"another type's value: its instances follow the passes and start over",
         {event({always()}, {record(A, valueOf(B))})},
         {{{A, 0}, 5}, {{A, 1}, 25}, {{A, 2}, 5}}},
        {"an action on a type of fewer instances stops while the other goes on",
         {event({always()}, {record(B, valueOf(B)), record(A, valueOf(A))})},
         {{{B, 0}, 5}, {{A, 0}, 10}, {{B, 1}, 25}, {{A, 1}, 20}, {{A, 2}, 30}}},
    });
}

}  // namespace
