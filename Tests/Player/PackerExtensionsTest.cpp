// The packer's forms for extension objects and object expressions, played in this process: a name
// of the extension table is lent to a test class, the packer writes a description that uses it, and
// the engine plays the data file here, so the class answers its expressions and reads its
// parameters. The player's dump adds the class's own fields.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Application/JoystickSupport.h"
#include "CActExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CRCom.h"
#include "CRSpr.h"
#include "CRun.h"
#include "CRunExtension.h"
#include "CSprite.h"
#include "CSpriteGen.h"
#include "DumpSink.h"
#include "LaunchedGame.h"
#include "Player/PlayerDump.h"
#include "PlayerSupport.h"
#include "Support/ScopedExtMaker.h"

namespace packerextensions_test {

using nlohmann::json;

// It has to equal the "extension" field of the Answer object in game(): the lent maker is found by
// this name, so a change on one side alone leaves that object without the Answerer class.
constexpr const char16_t* LENT_NAME = u"CalcRect";
// WALKER and WALKER_X repeat the handle and the x that game() gives the Walker, so both places
// change together. POINTER_X stands nowhere in the description: it reaches the engine only through
// the touch the first test makes.
constexpr int WALKER = 1, WALKER_X = 37, POINTER_X = 123;

// What the test class's action read from its parameters, and how often its dump ran.
struct Seen {
    std::u16string file, file8;
    std::vector<int> data;
    // Neither -1 is a value the test expects (3 and 24), so an action that never ran cannot pass
    // for one that read its parameters.
    int animation = -1, direction = -1;
};
// One record serves every Answerer, because the engine creates the object itself and the test
// holds no pointer to it. It outlives each game, so a test that plays several has to reset it
// between them.
Seen& seen() {
    static Seen s;
    return s;
}

// Expression 0: the sum of its two arguments plus the host's private value. Action 0 reads a file
// name of each form, its own bytes, an animation and a direction. The dump shows a count, a label,
// a list and a nested object, and tries to replace the common "x".
class Answerer : public CRunExtension {
public:
    // With the arguments 20 and 22 and a private value of 100 the answer is 142. A null argument
    // counts as 0, and any other expression number answers null.
    CValue* expression(int32_t num) override {
        if (num != 0) return nullptr;
        // Each call of getExpParam hands over the next argument, so the calls stand in argument
        // order. The first number is taken out of its value before the second call, and so does
        // not depend on that value staying unchanged.
        CValue* a = ho->getExpParam();
        int32_t first = a != nullptr ? a->getInt() : 0;
        CValue* b = ho->getExpParam();
        int32_t second = b != nullptr ? b->getInt() : 0;
        return rh->getTempValue(first + second + ho->privateData);
    }
    // The indexes 0 to 4 follow the order of "params" in the last action of game(); a parameter
    // moved there has to move here too.
    void action(int32_t num, CActExtension* act) override {
        if (num != 0) return;
        Seen& s = seen();
        s.file = act->getParamFilename(rh, 0);
        s.file8 = act->getParamFilename2(rh, 1);
        // The event runs on every tick, so without this the list would grow by three bytes each
        // time and no longer equal the expected one.
        s.data.clear();
        // The caller owns the file it gets, and the unique_ptr frees it on each run. A null one
        // leaves the list empty, which the test's comparison then reports.
        if (std::unique_ptr<CFile> f = act->getParamExtension(rh, 2))
            for (int i = 0; i < f->maxLength; i++) s.data.push_back(f->readAByte());
        s.animation = act->getParamAnimation(rh, 3);
        s.direction = act->getParamNewDirection(rh, 4);
        // Counted after the reads, once for each run of action 0. The dump test relies on this to
        // see 3 after three ticks.
        actions++;
    }
    void dumpFields(DumpSink& sink) override {
        sink.integer("actions", actions);
        sink.text("label", u"r\u00e9ponse");
        // The object stands at x 10, so -999 would show at once if a kind's field could replace
        // the common one.
        sink.integer("x", -999);
        sink.openList("steps");
        // Items of a list go in without a name, and the dump keeps their order and types: these
        // two come out as [1, true].
        sink.integer("", 1);
        sink.boolean("", true);
        // The list has to be closed before "box" is opened, or the object would become an item of
        // "steps" instead of a field beside it.
        sink.close();
        sink.openObject("box");
        sink.real("scale", 1.5);
        sink.close();
    }
    // This belongs to one object, unlike Seen, so it starts from 0 in each launched game without a
    // reset.
    int actions = 0;
};


// The four number 3 actions each store one expression in a global value, and the last action hands
// Answerer its five parameters. Globals count from 1 here but from 0 in global(), so {"global": 1}
// is read back as global(app, 0).
json game(bool unicode) {
    json g = json::parse(R"j({
      "name": "Extensions", "window": {"width": 320, "height": 240},
      "globals": {"values": [0, 0, 0, 0], "strings": [""]},
      "images": [{"handle": 0, "palette": {"a": "#FF0000"}, "rows": ["aaaa", "aaaa"]}],
      "objects": [
        {"handle": 5, "name": "Answer", "type": "extension", "extension": "CalcRect", "private": 100},
        {"handle": 1, "name": "Walker", "type": "active",
         "animations": [{"number": 0, "directions": [{"direction": 0, "frames": [0]}]}]}
      ],
      "frames": [{"name": "Only", "width": 320, "height": 240, "maxObjects": 2000,
        "layers": [{"name": "L", "objects": [{"object": 5, "x": 10, "y": 10}], "actives": [{"object": 1, "x": 37, "y": 50}]}],
        "events": [{"everyTick": true, "conditions": [{"number": -1}], "actions": [
          {"number": 3, "params": [{"global": 1}, {"expression": [{"object": 5, "expression": 0, "arguments": 2}, 20, ",", 2, "*", 11, ")", "+", 1]}]},
          {"number": 3, "params": [{"global": 2}, {"expression": [{"object": 1, "common": "x"}]}]},
          {"number": 3, "params": [{"global": 3}, {"expression": [{"pointer": "x"}]}]},
          {"number": 3, "params": [{"global": 4}, {"expression": [{"object": 5, "common": "x"}, "+", {"object": 1, "alterableValue": 25}]}]},
          {"object": 5, "number": 0, "params": [{"fileName": "donn\u00e9es/\u00e9t\u00e9.txt"}, {"fileName8": "caf\u00e9.ini"},
            {"extensionData": "01ff7f"}, {"animation": 3}, {"newDirection": 24}]}
        ]}]}]
    })j");
    // Set outside the literal so that both encodings play the same description and differ in
    // nothing else.
    g["unicode"] = unicode;
    return g;
}

// Packs the description with the packer into the folder and answers the data file's path.
std::string pack(const TempFolder& tmp, const json& description) {
    {
        // The inner block closes the stream, which flushes it, before the packer is started on the
        // file.
        std::ofstream out(tmp.file("game.json"));
        out << description.dump();
    }
    // An ASSERT cannot be used in a function that returns a value, so a failed pack is reported
    // here and the path is returned all the same. The callers then stop at their own check of the
    // view.
    PlayerResult r = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
    EXPECT_EQ(r.status, 0) << r.errors;
    return tmp.file("game.gvd");
}

// A missing value gives INT32_MIN, which no test expects, so it is not mistaken for a real 0.
int32_t global(CRunApp* app, int index) {
    CValue* v = app->getGlobalValueAt(index);
    return v != nullptr ? v->getInt() : INT32_MIN;
}

// The result points into the dump passed in, so that dump has to outlive it and must not be a
// temporary. It is the first object of that name, or null.
const json* objectNamed(const json& dump, const std::string& name) {
    for (const json& o : dump["objects"])
        if (o["name"] == name) return &o;
    return nullptr;
}

TEST(PackerExtensions, OperandsAndParametersOfTheNewFormsReachTheEngine) {
    // Declared before any game is launched: locals are destroyed in reverse order, so the maker is
    // still lent while each game is torn down.
    ScopedExtMaker lend(LENT_NAME, CExtMaker::of<Answerer>());
    ASSERT_TRUE(lend.lent());
    for (bool unicode : {true, false}) {
        SCOPED_TRACE(unicode ? "unicode" : "8-bit");
        // Without this the 8-bit pass could succeed on what the unicode pass had read.
        seen() = Seen{};
        TempFolder tmp;
        Launched l(pack(tmp, game(unicode)), 0);
        ASSERT_NE(l.view, nullptr);
        l.tick();
        ASSERT_NE(l.app->run, nullptr);
        EXPECT_EQ(l.app->run->rhMaxObjects, 2000);
        // The finger goes down before the three ticks and is lifted only after the checks, so the
        // events that copy the pointer's x run while it is held.
        l.view->touchesBegan({touchAt(1, POINTER_X, 40)});
        for (int i = 0; i < 3; i++) l.tick();
        // The extension's expression, given 20 and 2 * 11, adds its private value; the operator
        // after its arguments applies to its answer.
        EXPECT_EQ(global(l.app, 0), 20 + 22 + 100 + 1);
        EXPECT_EQ(global(l.app, 1), WALKER_X);
        EXPECT_EQ(global(l.app, 2), POINTER_X);
        EXPECT_EQ(global(l.app, 3), 10);  // the extension object's x, plus the Walker's value Z, 0
        EXPECT_EQ(seen().file, u"donn\u00e9es/\u00e9t\u00e9.txt");
        EXPECT_EQ(seen().file8, u"caf\u00e9.ini");
        // The middle byte shows that bytes arrive unsigned: read as a signed one, 0xFF would be -1
        // and not 255.
        EXPECT_EQ(seen().data, (std::vector<int>{0x01, 0xFF, 0x7F}));
        EXPECT_EQ(seen().animation, 3);
        EXPECT_EQ(seen().direction, 24);
        l.view->touchesEnded({touchAt(1, POINTER_X, 40)});
    }
}

TEST(PackerExtensions, AFrameWithoutEventsTakesItsMaximumObjectCount) {
    struct Case {
        const char* frame;
        // What rhMaxObjects must hold once the game runs: 12000 is kept, 40 is raised to 300, and
        // a frame that gives none gets 500.
        int32_t max;
    } cases[] = {
        {R"j({"name": "Only", "maxObjects": 12000})j", 12000},
        {R"j({"name": "Only", "maxObjects": 40})j", 300},  // the engine's least
        {R"j({"name": "Only"})j", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        TempFolder tmp;
        // The frame is wrapped in json::array so that "frames" is a list of one. There are no
        // objects, layers or events, so the count has to arrive without them.
        json description = {{"name", "Max"}, {"frames", json::array({json::parse(c.frame)})}};
        Launched l(pack(tmp, description), 0);
        ASSERT_NE(l.view, nullptr);
        l.tick();
        ASSERT_NE(l.app->run, nullptr);
        EXPECT_EQ(l.app->run->rhMaxObjects, c.max);
    }
}

TEST(PackerExtensions, FormsThatCannotBeWrittenAreRefused) {
    // Several cases stand one step outside their range (17 arguments of 16, alterable value 26 of
    // 25, direction 32 of 31, animation -1, maxObjects 0), so a limit loosened by one is noticed.
    struct Case {
        const char* what;
        const char* events;  // the frame's events, or the whole frame when it starts with "{"
        const char* says;
    } cases[] = {
        {"an own expression of an active", R"j([{"conditions": [{"number": -1}], "actions": [{"number": 3, "params": [{"global": 1}, {"expression": [{"object": 1, "expression": 0}]}]}]}])j",
         "only an extension object has expressions of its own"},
        {"an unknown common expression", R"j([{"conditions": [{"number": -1}], "actions": [{"number": 3, "params": [{"global": 1}, {"expression": [{"object": 1, "common": "width"}]}]}]}])j",
         "no common expression \"width\""},
        {"an object no event names", R"j([{"conditions": [{"number": -1}], "actions": [{"number": 3, "params": [{"global": 1}, {"expression": [{"object": 9, "common": "x"}]}]}]}])j",
         "object 9 is not an object that events name"},
        {"arguments not closed", R"j([{"conditions": [{"number": -1}], "actions": [{"number": 3, "params": [{"global": 1}, {"expression": [{"object": 5, "expression": 1, "arguments": 2}, 1, ",", 2]}]}]}])j",
         "extension expression 1's argument list is not closed"},
        {"too many arguments", R"j([{"conditions": [{"number": -1}], "actions": [{"number": 3, "params": [{"global": 1}, {"expression": [{"object": 5, "expression": 1, "arguments": 17}]}]}]}])j",
         "arguments go from 0 to 16"},
        {"alterable value 26", R"j([{"conditions": [{"number": -1}], "actions": [{"number": 3, "params": [{"global": 1}, {"expression": [{"object": 1, "alterableValue": 26}]}]}]}])j",
         "alterableValue goes from 0 to 25"},
        {"a pointer's z", R"j([{"conditions": [{"number": -1}], "actions": [{"number": 3, "params": [{"global": 1}, {"expression": [{"pointer": "z"}]}]}]}])j",
         "a pointer expression is"},
        {"direction 32", R"j([{"conditions": [{"number": -1}], "actions": [{"object": 5, "number": 0, "params": [{"newDirection": 32}]}]}])j",
         "newDirection is a direction from 0 to 31"},
        {"an 8-bit name out of Windows-1252", R"j([{"conditions": [{"number": -1}], "actions": [{"object": 5, "number": 0, "params": [{"fileName8": "\u0101.txt"}]}]}])j",
         "holds a character that Windows-1252 lacks"},
        {"odd extension data", R"j([{"conditions": [{"number": -1}], "actions": [{"object": 5, "number": 0, "params": [{"extensionData": "abc"}]}]}])j",
         "extensionData is a string of hexadecimal byte pairs"},
        {"animation -1", R"j([{"conditions": [{"number": -1}], "actions": [{"object": 5, "number": 0, "params": [{"animation": -1}]}]}])j",
         "animation is an animation number from 0 to 32767"},
        {"maxObjects 0", R"j({"name": "F", "maxObjects": 0})j", "maxObjects of a frame goes from 1 to 32767"},
        {"maxObjects 40000", R"j({"name": "F", "maxObjects": 40000})j", "maxObjects of a frame goes from 1 to 32767"},
    };
    for (const Case& c : cases) {
        json g = game(true);
        // A case that starts with "[" is only the event list and gets a frame around it. Objects 1
        // and 5 still come from game(), so the events can name them, while object 9 exists
        // nowhere.
        json frame = c.events[0] == '{' ? json::parse(c.events) : json{{"name", "F"}, {"events", json::parse(c.events)}};
        g["frames"] = json::array({frame});
        expectPackerRefuses(g.dump(), c.what, c.says);
    }
}

TEST(PackerExtensions, TheDumpAddsAKindsFieldsAndReadsTheOrderFromTheSpriteList) {
    ScopedExtMaker lend(LENT_NAME, CExtMaker::of<Answerer>());
    ASSERT_TRUE(lend.lent());
    TempFolder tmp;
    json g = game(true);
    // A second Walker in the same layer, drawn after the first.
    g["frames"][0]["layers"][0]["actives"].push_back({{"object", WALKER}, {"x", 80}, {"y", 50}});
    Launched l(pack(tmp, g), 0);
    ASSERT_NE(l.view, nullptr);
    for (int i = 0; i < 3; i++) l.tick();
    ASSERT_NE(l.app->run, nullptr);

    json dump = playerdump::dumpState(l.delegate, l.view->ticks);
    const json* answer = objectNamed(dump, "Answer");
    ASSERT_NE(answer, nullptr) << dump.dump();
    EXPECT_EQ((*answer)["extension"], "CalcRect");
    // One action for each of the three ticks above.
    EXPECT_EQ((*answer)["actions"], 3);
    EXPECT_EQ((*answer)["label"], "r\u00e9ponse");
    EXPECT_EQ((*answer)["steps"], json::parse("[1, true]"));
    EXPECT_EQ((*answer)["box"], json::parse(R"j({"scale": 1.5})j"));
    EXPECT_EQ((*answer)["x"], 10) << "a kind's field does not replace a common one";

    // The object list can hold empty slots, hence the null check. The test takes this list and the
    // dump to give the Walkers in the same order, so walkers[0] is the one whose order comes first
    // in orders().
    std::vector<CObject*> walkers;
    for (CObject* o : l.app->run->rhObjectList)
        if (o != nullptr && o->hoOi == WALKER) walkers.push_back(o);
    ASSERT_EQ(walkers.size(), 2u);
    // Each call writes a fresh dump, so a change to the sprites shows in the next call.
    auto orders = [&] {
        json d = playerdump::dumpState(l.delegate, l.view->ticks);
        std::vector<int> out;
        for (const json& o : d["objects"])
            if (o["name"] == "Walker") out.push_back(o["order"].get<int>());
        return out;
    };
    std::vector<int> before = orders();
    ASSERT_EQ(before.size(), 2u);
    // A lower order is drawn earlier, and the second Walker was placed after the first.
    EXPECT_LT(before[0], before[1]);
    // As a kind that reorders the sprites would: the first Walker goes to the front of its layer,
    // and the dump written at once shows it there, without a tick.
    CSprite* first = walkers[0]->roc ? walkers[0]->roc->rcSprite : nullptr;
    ASSERT_NE(first, nullptr);
    // Only the sprite list changes here, not the object list, so the comparison can flip only if
    // the dump takes its order from the sprites.
    walkers[0]->ros->spriteGen->moveSpriteToFront(first);
    std::vector<int> after = orders();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_GT(after[0], after[1]);
}

}  // namespace packerextensions_test
