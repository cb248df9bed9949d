// A packed game of each extension family, written with each pair of argument tokens, plays the
// same: its expressions with several arguments, inside larger expressions, give one dump.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "PlayerSupport.h"

namespace packerargumenttokens_test {
namespace {

using nlohmann::json;

// One row of the table of calls. The texts in it are JSON, parsed by game(), which builds a whole
// description around the call.
struct Family {
    const char* family;
    const char* extension;
    const char* call;               // the extension's expression with its arguments, as packer tokens
    // Without an answer the values themselves aren't checked, but the dumps of the different token
    // pairs must still be equal.
    std::optional<double> answer;   // what it answers, when the test knows it
    const char* fields = "{}";      // the object's own fields
};

// Global 1 = 1000 + the call + 100; global 2 = the call * 2 - 1.
std::string game(const Family& f, const json& tokens) {
    // The object keeps handle 5 throughout, because the calls in the table name it by that handle.
    // Its extension is left blank here and filled in for the family.
    json g = json::parse(R"j({
      "name": "Tokens", "window": {"width": 320, "height": 240},
      "globals": {"values": [0, 0]},
      "objects": [{"handle": 5, "name": "Kind", "type": "extension", "extension": ""}],
      "frames": [{"name": "Only", "width": 320, "height": 240,
        "layers": [{"name": "L", "objects": [{"object": 5, "x": 10, "y": 10}]}],
        "events": [{"everyTick": true, "conditions": [{"number": -1}], "actions": []}]}]})j");
    g["objects"][0]["extension"] = f.extension;
    // Merges the family's own fields into the object: {"directions": 32} adds that key, and the
    // default {} changes nothing.
    g["objects"][0].update(json::parse(f.fields));
    const json call = json::parse(f.call);
    // The call stands in the middle of one expression and at the head of the other, with more
    // tokens after it in both, so a call whose end is misread spoils the result. An answer of 10
    // gives 1000 + 10 + 100 = 1110 and 10 * 2 - 1 = 19.
    json first = json::array({1000, "+"}), second = json::array();
    // The comma operator makes both pushes the body of the loop, so the two expressions receive
    // the same tokens.
    for (const json& t : call) first.push_back(t), second.push_back(t);
    first.push_back("+");
    first.push_back(100);
    for (const json& t : json::parse(R"(["*", 2, "-", 1])")) second.push_back(t);
    json& actions = g["frames"][0]["events"][0]["actions"];
    // Each doubled brace makes an object of one key, and json::array keeps the two parameters as a
    // list in order: the global to set, then the expression.
    actions.push_back({{"number", 3}, {"params", json::array({{{"global", 1}}, {{"expression", first}}})}});
    actions.push_back({{"number", 3}, {"params", json::array({{{"global", 2}}, {{"expression", second}}})}});
    // A null pair leaves the key out altogether, which gives a description that says nothing about
    // tokens.
    if (!tokens.is_null()) g["argumentTokens"] = tokens;
    return g.dump();
}

TEST(PackerArgumentTokens, EachFamilyPlaysTheSameWithEitherPair) {
    // Where an answer is given it follows from the arguments: 3 < 5 picks 10 and not 20, and from
    // (0, 0) to (3, 4) is 5. Several calls also carry a unary minus in an argument, and the one
    // for boxes has a parenthesis of its own, whose ")" must not be taken for the end of the call.
    const Family families[] = {
        {"logic", "IIF", R"j([{"object": 5, "expression": 0, "arguments": 5}, 3, ",", {"string": "<"}, ",", 5, ",", 10, ",", 20, ")"])j", 10},
        {"data", "jxarray", R"j([{"object": 5, "expression": 7, "arguments": 3}, 1, ",", 1, ",", "-", 1, ")"])j", 0},
        {"motion", "AdvDir", R"j([{"object": 5, "expression": 2, "arguments": 4}, 0, ",", "-", 0, ",", 3, ",", 4, ")"])j", 5, R"({"directions": 32})"},
        {"boards", "AdvGameBoard", R"j([{"object": 5, "expression": 0, "arguments": 2}, "-", 1, ",", "-", 1, ")"])j", -1},
        {"utility", "jxini", R"j([{"object": 5, "expression": 3, "arguments": 2}, {"string": "g"}, ",", {"string": "i"}, ")"])j", 0},
        {"inventory", "Inventory", R"j([{"object": 5, "expression": 13, "arguments": 2}, {"string": "a"}, ",", {"string": "b"}, ")"])j", 0},
        {"widgets", "jxlist", R"j([{"object": 5, "expression": 14, "arguments": 2}, {"string": "a"}, ",", "-", 1, ")"])j", std::nullopt},
        {"layers", "Layer", R"j([{"object": 5, "expression": 20, "arguments": 1}, "-", 3, ")"])j", 0},
        {"boxes", "JxBoxA", R"j([{"object": 5, "expression": 36, "arguments": 1}, "(", 1, "+", 2, ")", ")"])j", std::nullopt},
        {"device", "MultipleTouch", R"j([{"object": 5, "expression": 2, "arguments": 1}, "-", 1, ")"])j", std::nullopt},
        {"game service", "GameCenterLeaderboard", R"j([{"object": 5, "expression": 4, "arguments": 1}, "-", 1, ")"])j", 0, R"({"category": "best"})"},
    };
    // The null entry has to stay first: its run becomes the reference that the two written pairs
    // are compared with.
    const json pairs[] = {json(), json{{"closing", 0x00160000}, {"separator", 0x00140000}},
                          json{{"closing", -0x00020000}, {"separator", -0x00040000}}};
    for (const Family& f : families) {
        SCOPED_TRACE(f.family);
        // Declared inside the loop over families, so each family gets its own reference dump.
        std::optional<json> usual;
        for (const json& pair : pairs) {
            SCOPED_TRACE(pair.dump());
            TempFolder tmp;
            json state;
            // An ASSERT leaves the whole test, so a game that fails to pack or play also ends the
            // run for the families after it.
            ASSERT_TRUE(packPlayAndDump(tmp, game(f, pair), 2, state));
            const json& values = state["globals"]["values"];
            ASSERT_EQ(values.size(), 2u);
            if (f.answer) {
                // Read as doubles, so a global stored as an integer compares as well. An answer of
                // 5 expects 1105 here and 9 below.
                EXPECT_DOUBLE_EQ(values[0].get<double>(), 1100 + *f.answer);
                EXPECT_DOUBLE_EQ(values[1].get<double>(), *f.answer * 2 - 1);
            }
            // The first pair only stores its dump. Later ones compare the entire state, so a
            // difference outside the two globals is caught too.
            if (!usual)
                usual = state;
            else
                EXPECT_EQ(state, *usual);
        }
    }
}

TEST(PackerArgumentTokens, APairThatCannotBeWrittenIsRefused) {
    // The expression is the plain constant 1 with no call in it, which leaves the token pair as
    // the only thing to refuse.
    const Family f{"logic", "IIF", R"([1])", std::nullopt};
    // In order: a closing token without a separator, the same number for both, a closing token one
    // above 0x00140000 and so not a multiple of 65536, and a closing token of 65536 itself.
    for (const char* pair : {R"({"closing": 1310720})", R"({"closing": 1310720, "separator": 1310720})",
                             R"({"closing": 1310721, "separator": 1441792})", R"({"closing": 65536, "separator": 1441792})"}) {
        SCOPED_TRACE(pair);
        expectPackerRefuses(game(f, json::parse(pair)), pair, "argumentTokens");
    }
}

}  // namespace
}  // namespace packerargumenttokens_test
