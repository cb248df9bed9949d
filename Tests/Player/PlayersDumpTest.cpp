// The player's dump of the players' scores, lives and names, changed by a game's events.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "EventRecords.h"
#include "EventWriter.h"
#include "PlayerSupport.h"

namespace {

using nlohmann::json;

// Wraps a literal integer as an expression parameter, built in the Unicode form to match the rest
// of the program.
EventParam number(int32_t v) { return eventparam::expression(22, 0, ExpressionWriter(true).integer(v)); }

TEST(PlayersDump, ReportsScoresLivesAndNames) {
    TempFolder tmp;
    AppDescription app = plainApplication(1, true);
    EventProgramWriter program(true);
    // The third argument of each action below is a player index from zero: 0, 2 and 1 come back at
    // those positions in the dumped arrays.
    EventRecord always = condition(OBJ_SYSTEM, -1);
    always.flags = EVFLAGS_ALWAYS;
    // Every tick: player 1 scores 10, player 3 has 6 lives; player 2 is named.
    program.event({always}, {action(OBJ_PLAYER, 4, 0, {number(10)}), action(OBJ_PLAYER, 1, 2, {number(6)}),
                             action(OBJ_PLAYER, 10, 1, {eventparam::expression(45, 0, program.expression().string(u"Zo\u00eb"))})});
    app.frames[0].events = program.body();
    tmp.write("Application.gvd", writeApplication(app));
    std::string dump = tmp.file("state.json");
    PlayerResult r = runPlayer({"--headless", "--ticks", "4", "--fixed-step", "--dump", dump, tmp.file("Application.gvd")});
    ASSERT_EQ(r.status, 0) << r.errors;
    json players = json::parse(readText(dump))["players"];
    // The score action adds on each of the four ticks, 4 x 10 = 40.
    ASSERT_EQ(players["scores"], (json{40, 0, 0, 0}));
    ASSERT_EQ(players["lives"].size(), 4u);
    // The lives action sets its value, so four runs still leave 6. The starting lives are not
    // pinned, just compared between the two untouched players.
    EXPECT_EQ(players["lives"][2], 6);
    EXPECT_EQ(players["lives"][0], players["lives"][1]);
    EXPECT_EQ(players["names"], (json{"", "Zo\u00eb", "", ""}));
}

}  // namespace
