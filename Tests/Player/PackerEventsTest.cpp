// Event programs written by the packer from a game description, played by the player: the
// expression tokens, parameters and event flags of the description reach the event engine as
// written, and descriptions the packer cannot write are refused with one clear line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "PlayerSupport.h"

namespace packerevents_test {

using nlohmann::json;

json gameWithEvents(const json& events, bool unicode) {
    // The list of global values is empty here. A test that plays its events must size it first for
    // the globals it sets, as the two playing tests do; the refusal test leaves it empty.
    json game = json::parse(R"j({"name": "Events", "globals": {"values": [], "strings": [""]}, "frames": [{"name": "Only"}]})j");
    game["unicode"] = unicode;
    game["frames"][0]["events"] = events;
    return game;
}

void writeJson(const std::string& path, const json& j) {
    // Closed on return, so the packer finds the complete text.
    std::ofstream out(path);
    out << j.dump();
}

// Packs the game and plays it headless for the ticks; `dump` is the player's state at the end.
void packAndPlay(const json& game, int ticks, json& dump) {
    // The ASSERT macros return from the function they stand in without a value, which is why this
    // one is void and hands its result back through a reference. A caller must wrap it in
    // ASSERT_NO_FATAL_FAILURE, or it would carry on after a failure here.
    TempFolder tmp;
    writeJson(tmp.file("game.json"), game);
    PlayerResult packed = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
    ASSERT_EQ(packed.status, 0) << packed.errors;
    std::string file = tmp.file("dump.json");
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", std::to_string(ticks), "--dump", file,
                                tmp.file("game.gvd")});
    ASSERT_EQ(r.status, 0) << r.errors;
    // Reached only when both programs succeeded; after a failure the caller's json is left as it
    // was.
    dump = json::parse(readText(file));
}

// An event setting global value `global` (from 1) to the expression when the conditions hold.
json setGlobal(int global, const json& tokens, const char* conditions = R"j([{"number": -1}])j", bool everyTick = true) {
    // The conditions come as JSON text and the expression as parsed tokens, which are stored
    // untouched. That lets the refusal test send malformed expressions through the same helper.
    json e = {{"everyTick", everyTick}, {"conditions", json::parse(conditions)}};
    e["actions"] = json::array({{{"number", 3}, {"params", json::array({{{"global", global}}, {{"expression", tokens}}})}}});
    return e;
}

TEST(PackerEvents, ExpressionsParametersAndFlagsPlayAsWritten) {
    struct Expression {
        const char* what;
        // Some rows show how the engine evaluates: 7 * 5 / 2 is 7 * (5 / 2) = 7 * 2 = 14, where
        // working from the left would give 35 / 2 = 17; and 1 + 7 * 2 = 15 once the function has
        // turned 7.9 into 7. The last row needs the first to have stored 14 in global 1, so the
        // first row must keep its place and its value.
        const char* tokens;
        json value;  // with its type: an integer or a double
    } expressions[] = {
        {"multiplication before addition", R"j([2, "+", 3, "*", 4])j", 14},
        {"the engine's grouping of * and /", R"j([7, "*", 5, "/", 2])j", 14},
        {"unary minus of a parenthesis", R"j(["-", "(", 3, "+", 1, ")"])j", -4},
        {"remainder", R"j([10, "mod", 4])j", 2},
        {"a double constant", R"j([2.5, "*", 2])j", 5.0},
        {"a two-argument function", R"j([{"function": 40}, 2.5, ",", 1, ")"])j", 1.0},
        {"length of a text with a non-ASCII letter", R"j([{"function": 22}, {"string": "h\u00e9llo"}, ")"])j", 5},
        {"text to number of number to text", R"j([{"function": 5}, {"function": 4}, 42, ")", ")"])j", 42},
        {"a function inside arithmetic", R"j([1, "+", {"function": 28}, 7.9, ")", "*", 2])j", 15},
        {"global value 1 read back", R"j([{"function": 2}, 1, ")", "+", 1])j", 15},
    };
    // Ten expressions, so globals 1 to 10 take their results and 11 to 15 belong to the extra
    // events below. Globals count from 1 and the dumped list from 0, which puts global n + 1 at
    // values[n].
    const int n = static_cast<int>(std::size(expressions));
    // The same events are packed with both settings of unicode, and the texts with a non-ASCII
    // letter must come out alike: the length in letters is 5 either way.
    for (bool unicode : {true, false}) {
        json events = json::array();
        for (int i = 0; i < n; i++) events.push_back(setGlobal(i + 1, json::parse(expressions[i].tokens)));
        json one = json::array({1});
        // Global 1 holds 14 by now, set by the first event of the list. The comparison "=" with 14
        // therefore holds, and the "<" of the next event fails and leaves its global at 0.
        events.push_back(setGlobal(n + 1, one, R"j([{"number": -8, "params": [{"global": 1}, {"expression": [14], "comparison": "="}]}])j"));
        events.push_back(setGlobal(n + 2, one, R"j([{"number": -8, "params": [{"global": 1}, {"expression": [14], "comparison": "<"}]}])j"));
        events.push_back(setGlobal(n + 3, one, R"j([{"number": -1}])j", false));  // heads no list that runs
        // The second branch of an OR event is a head of the every-tick list too.
        events.push_back(setGlobal(n + 4, one, R"j([{"number": -8, "params": [{"global": 1}, {"expression": [99]}]},
                                                   {"number": -24}, {"number": -1}])j"));
        // Its first action gets the number of its global from an expression, put in below because
        // it depends on n. The second sets a global string, not value 1, to a text joined from a
        // constant and the text of 1.5.
        json last = json::parse(R"j({"everyTick": true, "conditions": [{"number": -1}], "actions": [
            {"number": 3, "params": [{"globalExpression": []}, {"expression": [9]}]},
            {"number": 19, "params": [{"global": 1}, {"stringExpression": [{"string": "n\u00e9 "}, "+", {"function": 4}, 1.5, ")"]}]}
        ]})j");
        // Gives [10, "+", 5], so the 9 must land in global 15, the last of the list.
        last["actions"][0]["params"][0]["globalExpression"] = json::array({n, "+", 5});
        events.push_back(last);

        json game = gameWithEvents(events, unicode);
        // One integer zero for each global that the events set. Because they start as integers, a
        // double in the dump must have come from the expression.
        game["globals"]["values"] = std::vector<int>(static_cast<size_t>(n + 5), 0);
        json j;
        ASSERT_NO_FATAL_FAILURE(packAndPlay(game, 2, j));
        const json& values = j["globals"]["values"];
        // The size is settled before the loop and the checks after it index up to n + 4.
        ASSERT_EQ(values.size(), static_cast<size_t>(n + 5));
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(values[i], expressions[i].value) << expressions[i].what << ", unicode " << unicode;
            // The type needs a check of its own, because the json library holds 5 and 5.0 to be
            // equal and the comparison above would accept either.
            EXPECT_EQ(values[i].is_number_float(), expressions[i].value.is_number_float())
                << expressions[i].what << ", unicode " << unicode;
        }
        EXPECT_EQ(values[n], 1) << "a comparison that holds";
        EXPECT_EQ(values[n + 1], 0) << "a comparison that fails";
        EXPECT_EQ(values[n + 2], 0) << "an event not evaluated every tick";
        EXPECT_EQ(values[n + 3], 1) << "an OR event whose second branch holds";
        EXPECT_EQ(values[n + 4], 9) << "a global numbered by an expression";
        EXPECT_EQ(j["globals"]["strings"], json::array({"n\u00e9 1.5"})) << "unicode " << unicode;
    }
}

TEST(PackerEvents, TheFrameTimerAndKeyboardObjectsEventsPlayAsWritten) {
    // Action 5 adds 1 to its global, so each value ends as the number of times its event ran. The
    // globals don't follow the order of the events: the second zone counts in global 4 and the
    // start of the frame in global 3.
    json events = json::parse(R"j([
        {"everyTick": true, "conditions": [{"object": "timer", "number": -4, "params": [{"every": 100}]}],
         "actions": [{"number": 5, "params": [{"global": 1}, {"expression": [1]}]}]},
        {"everyTick": true, "conditions": [{"object": "keyboard", "number": -3, "params": [{"zone": [0, 0, 10, 10]}]}],
         "actions": [{"number": 5, "params": [{"global": 2}, {"expression": [1]}]}]},
        {"everyTick": true, "conditions": [{"object": "keyboard", "number": -3, "params": [{"zone": [5, 5, 10, 10]}]}],
         "actions": [{"number": 5, "params": [{"global": 4}, {"expression": [1]}]}]},
        {"conditions": [{"object": "frame", "number": -1}],
         "actions": [{"object": "frame", "number": 23, "params": [{"colour": "#112233"}]},
                     {"number": 5, "params": [{"global": 3}, {"expression": [1]}]}]}
    ])j");
    json game = gameWithEvents(events, false);
    // One zero for each of the four counters; gameWithEvents leaves the list empty.
    game["globals"]["values"] = {0, 0, 0, 0};
    json j;
    // The time left over is carried on. Loop 8 has 7 * 16 = 112 ms, leaving 12; six loops later 12
    // + 96 = 108 leaves 8; at loop 20 it is 104, leaving 4. The next run would need loop 26, so 25
    // ticks give three. If the rest were dropped, the runs would fall in loops 8, 15 and 22.
    ASSERT_NO_FATAL_FAILURE(packAndPlay(game, 25, j));
    // The first loop has no tick duration, each later one counts 16 ms towards the every-period: it
    // ran in loops 8, 14 and 20. The pointer, at the window's top-left, is in the first zone and
    // never in the second. The start of frame runs once.
    EXPECT_EQ(j["globals"]["values"], json::array({3, 25, 1, 0})) << j["frame"].dump();
    // The three channels differ, so a colour written in the opposite order would show up as
    // #332211.
    EXPECT_EQ(j["frame"]["background"], "#112233");
}

TEST(PackerEvents, DescriptionsItCannotWriteAreRefusedWithOneLine) {
    // An event of one condition and one action, with the expression given in its action.
    auto expression = [](const char* tokens) {
        // The event around the expression is valid, so only the tokens can be refused. json::array
        // wraps it because the events must be a list.
        return json::array({setGlobal(1, json::parse(tokens))});
    };
    // A hundred parentheses around a 1, each of them closed, so the expression is well formed and
    // its depth is the only reason to refuse it.
    std::string deep = "[";
    for (int i = 0; i < 100; i++) deep += "\"(\", ";
    deep += "1";
    for (int i = 0; i < 100; i++) deep += ", \")\"";
    deep += "]";
    // Unary minus needs no closing token, yet each one nests its operand a level deeper. The limit
    // of 64 has to count these as well as parentheses, or a chain this long would take the reader
    // 100000 levels down.
    std::string negations = "[";
    for (int i = 0; i < 100000; i++) negations += "\"-\", ";
    negations += "1]";
    struct Case {
        const char* what;
        // The whole events value, not just one record, so that a case can also get the list itself
        // wrong, as the first does with an object.
        json events;
        // Part of the line expected from the packer, naming the rule that was broken. For instance
        // 4294967296 is 2^32, one more than the largest number 32 bits can hold, and function 19
        // is given one argument where it takes two.
        const char* says;
    } cases[] = {
        {"events not a list", json::parse(R"j({"a": 1})j"), "events must be an array"},
        {"an event without actions", json::parse(R"j([{"conditions": [{"number": -1}], "actions": []}])j"),
         "event 1: an event needs 1 to 255 actions"},
        {"an event without conditions", json::parse(R"j([{"actions": [{"number": 0}]}])j"), "needs 1 to 255 conditions"},
        {"an unknown field", json::parse(R"j([{"conditions": [{"number": -1}], "actions": [{"number": 0}], "every": 1}])j"),
         "unknown field every"},
        {"a condition beyond the system's", json::parse(R"j([{"conditions": [{"number": -27}], "actions": [{"number": 0}]}])j"),
         "no system condition -27"},
        {"a group start", json::parse(R"j([{"conditions": [{"number": -10}], "actions": [{"number": 0}]}])j"),
         "no system condition -10"},
        {"a group action", json::parse(R"j([{"conditions": [{"number": -1}], "actions": [{"number": 7}]}])j"),
         "no system action 7"},
        {"an action without its number", json::parse(R"j([{"conditions": [{"number": -1}], "actions": [{}]}])j"),
         "an action needs its number"},
        {"an OR marker first",
         json::parse(R"j([{"conditions": [{"number": -24}, {"number": -1}], "actions": [{"number": 0}]}])j"),
         "an OR marker stands between"},
        {"an unknown parameter",
         json::parse(R"j([{"conditions": [{"number": -1}], "actions": [{"number": 5, "params": [{"value": 1}]}]}])j"),
         "a parameter is one of"},
        {"global 0",
         json::parse(R"j([{"conditions": [{"number": -1}], "actions": [{"number": 5, "params": [{"global": 0}]}]}])j"),
         "global numbers go from 1"},
        {"a negative time",
         json::parse(R"j([{"conditions": [{"number": -4, "params": [{"time": -1}]}], "actions": [{"number": 0}]}])j"),
         "time is a count of milliseconds"},
        {"an unknown comparison",
         json::parse(R"j([{"conditions": [{"number": -8, "params": [{"global": 1}, {"expression": [1], "comparison": "=="}]}],
                          "actions": [{"number": 0}]}])j"),
         "comparison is one of"},
        {"an empty expression", expression("[]"), "a non-empty array of tokens"},
        {"an operator at the end", expression(R"j([1, "+"])j"), "ends where an operand is expected"},
        {"two operands in a row", expression("[1, 2]"), "unexpected 2"},
        {"an operator where an operand stands", expression(R"j(["*", 2])j"), "unexpected \"*\" where an operand"},
        {"an open parenthesis", expression(R"j(["(", 1])j"), "\"(\" is not closed"},
        {"a function short of arguments", expression(R"j([{"function": 19}, {"string": "a"}, ")"])j"), "takes 2 arguments"},
        {"a function not closed", expression(R"j([{"function": 22}, {"string": "a"}])j"), "argument list is not closed"},
        {"a constant as a function", expression(R"j([{"function": 23}])j"), "function 23 is written as a constant"},
        {"no such function", expression(R"j([{"function": 37}])j"), "no system function 37"},
        {"an integer beyond 32 bits", expression("[4294967296]"), "does not fit 32 bits"},
        {"parentheses too deep", expression(deep.c_str()), "nests deeper than 64"},
        {"negations too deep", expression(negations.c_str()), "nests deeper than 64"},
    };
    // Only the events differ from one case to the next; the game around them is the same small one
    // that the playing tests use.
    for (const Case& c : cases) expectPackerRefuses(gameWithEvents(c.events, true).dump(), c.what, c.says);
}

}  // namespace packerevents_test
