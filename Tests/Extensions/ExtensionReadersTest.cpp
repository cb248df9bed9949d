// The parameter readers of extension conditions and actions, read from linked event programs: where
// the parameters lie, stored values against expressions, short and damaged parameters, numbers past
// the count, comparisons and positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "CFile.h"
#include "Extensions/ExtensionFixture.h"

namespace exttest {
namespace {

using namespace eventparam;

// Plays one-event programs around a probe extension object and calls the parameter readers from
// inside the probe's own action or condition, so they work on a record that went through the
// writer and the loaded frame. The fixture's two runners take the parameters and a callback, and
// each builds a fresh frame and ticks it once with the callback armed. Tests carry results out
// through captured locals and compare them after the frame is gone. The callbacks travel through
// the shared settings() hooks, so a hook must not outlive the run that installed it.
EventParam exprParam(int32_t v, int comparison = 0) {
    return expression(22, comparison, ExpressionWriter().integer(v));
}

class ExtensionReaders : public ::testing::Test {
protected:
    void SetUp() override { settings() = ProbeSettings{}; }
    // Resetting here also covers a runner that leaves early through ASSERT_NE, which skips its own
    // line that clears the hook. The hook holds references to that runner's locals.
    void TearDown() override { settings() = ProbeSettings{}; }

    // Runs the probe's action once with the parameters; `read` is called with its reader.
    void runAction(std::vector<EventParam> params, const std::function<void(CRun*, CActExtension*)>& read,
                   bool unicode = false, int instancesOfOther = 0) {
        int calls = 0;
        bool armed = false;  // the frame's opening tick runs it too
        // Captures by reference, so it is only good while this call is running. The hook is
        // installed before the frame is built because the opening tick already calls it.
        settings().onAction = [&](CRun* rh, CActExtension* act) {
            calls++;
            if (armed) read(rh, act);
        };
        EventProgramWriter w = programWriter();
        w.event({everyTick(condition(-1, -1))}, {action(KIND, 80 + ACT_READ, 1, std::move(params))});
        std::vector<LevelObjectRecord> objects = {{10, 1, 0, 0, 0, 0, 0}};
        // Each instance of type 2 gets its own x, so a test can tell from a position which
        // instance a pass used: two instances become handles 20 and 21 at x 100 and 110, both at y
        // 50.
        for (int i = 0; i < instancesOfOther; i++) objects.push_back({20 + i, 2, 100 + 10 * i, 50, 0, 0, 0});
        // Type 2 is declared even when it has no instances, so a parameter can name a type that
        // exists but is absent from the frame.
        ProbeFrame f({{1, 0, {}}, {2, 0, {}}}, objects, w, unicode);
        ASSERT_NE(f.run, nullptr);
        // Drops the calls made while the frame was opening; only the tick below is counted.
        calls = 0;
        armed = true;
        f.tick();
        // At least one and not exactly one: reading an object or a position can make the action
        // run again for further instances.
        EXPECT_GE(calls, 1);
        settings().onAction = nullptr;
    }
    void runCondition(std::vector<EventParam> params, const std::function<void(CRun*, CCndExtension*)>& read,
                      bool negated = false) {
        int calls = 0;
        bool armed = false;
        settings().onCondition = [&](CRun* rh, CCndExtension* cnd) {
            calls++;
            if (armed) read(rh, cnd);
            // The hook answers true whatever was read, so the outcome of the event never depends
            // on the reader being tested.
            return true;
        };
        EventProgramWriter w = programWriter();
        EventRecord cnd = everyTick(condition(KIND, -(81 + CND_READS), 1, std::move(params)));
        // The negation is a flag on the record and not part of the condition's number, so it is
        // set after the record is made.
        if (negated) cnd.flags2 |= EVFLAG2_NOT;
        w.event({cnd});
        ProbeFrame f({{1, 0, {}}}, {{10, 1, 0, 0, 0, 0, 0}}, w);
        ASSERT_NE(f.run, nullptr);
        calls = 0;
        armed = true;
        f.tick();
        // Exactly one call is expected here, in contrast to runAction: a condition is evaluated
        // once in the tick, whatever its readers do.
        EXPECT_EQ(calls, 1);
        settings().onCondition = nullptr;
    }
};

TEST_F(ExtensionReaders, ParametersFollowTheRecordHeaderBySize) {
    // Sizes 10, 8 and 12 (the 4-byte header included).
    std::vector<EventParam> params = {raw(14, {1, 0, 0, 0, 0, 0}), raw(14, {2, 0, 0, 0}),
                                      raw(14, {3, 0, 0, 0, 0, 0, 0, 0})};
    std::vector<ptrdiff_t> offsets;
    auto record = [&offsets](const CExtensionReader& r, const uint8_t* start) {
        offsets.clear();
        // An unfilled slot has a null pointer and is recorded as -1, which no real offset can
        // equal.
        for (const tagEVP& p : r.pParams) offsets.push_back(p.p != nullptr ? p.p - start : -1);
        // Keeps the three used slots and the first unused one, which must still be null.
        offsets.resize(4);
    };
    runCondition(params, [&](CRun*, CCndExtension* cnd) { record(*cnd, cnd->pEvent.p); });
    // A condition's parameters begin 16 bytes into its record, and each next one lies the previous
    // size further on: 16, 16 + 10 = 26, 26 + 8 = 34.
    EXPECT_EQ(offsets, (std::vector<ptrdiff_t>{16, 26, 34, -1}));
    runAction(params, [&](CRun*, CActExtension* act) { record(*act, act->pEvent.p); });
    // An action's header is two bytes shorter than a condition's, so the same parameters lie at
    // 14, 24 and 32.
    EXPECT_EQ(offsets, (std::vector<ptrdiff_t>{14, 24, 32, -1}));
}

TEST_F(ExtensionReaders, NumbersReadStoredValuesOrExpressions) {
    using Read = std::function<int64_t(CRun*, CActExtension*)>;
    const Read readColour = [](CRun* rh, CActExtension* a) { return a->getParamColour(rh, 0); };
    const Read readTime = [](CRun* rh, CActExtension* a) { return a->getParamTime(rh, 0); };
    const Read readAnim = [](CRun* rh, CActExtension* a) { return a->getParamAnimation(rh, 0); };
    const Read readDir = [](CRun* rh, CActExtension* a) { return a->getParamNewDirection(rh, 0); };
    const Read readExpr = [](CRun* rh, CActExtension* a) { return a->getParamExpression(rh, 0); };
    // Scaled by ten before the cast so the result fits the integer table while one decimal would
    // still show; 7 gives 70.
    const Read readReal = [](CRun* rh, CActExtension* a) { return static_cast<int64_t>(a->getParamExpDouble(rh, 0) * 10); };
    const Read readBorder = [](CRun* rh, CActExtension* a) { return a->getParamBorder(rh, 0); };
    const Read readClick = [](CRun* rh, CActExtension* a) { return a->getParamClick(rh, 0); };
    struct Case {
        const char* what;
        EventParam param;
        Read read;
        int64_t expected;
    };
    // Colours are stored with red in the low byte and come back with red in the third. For
    // 0xAB3456FF the top byte AB is dropped, FF moves up, 56 stays and 34 moves down, giving
    // 0x00FF5634. The two bytes FF 01 count as 0x000001FF and give 0x00FF0100. Expression results
    // go through the same exchange, as 255 shows. A parameter of a kind the reader does not accept
    // gives 0.
    const Case cases[] = {
        {"stored colour: red and blue exchanged", colour(0x000000FF), readColour, 0x00FF0000},
        {"stored colour: the top byte cleared", colour(0xAB3456FF), readColour, 0x00FF5634},
        {"colour from an expression", exprParam(255), readColour, 0x00FF0000},
        {"colour of two bytes: the missing ones read 0", raw(24, {0xFF, 0x01}), readColour, 0x00FF0100},
        {"stored time", time(1500), readTime, 1500},
        {"time from an expression", exprParam(700), readTime, 700},
        {"stored animation", animation(3), readAnim, 3},
        {"animation from an expression", exprParam(4), readAnim, 4},
        {"stored direction", newDirection(17), readDir, 17},
        {"integer expression", exprParam(-12), readExpr, -12},
        {"double of an integer expression", exprParam(7), readReal, 70},
        {"a colour read as an expression: not evaluated", colour(0x123456), readExpr, 0},
        {"a direction read as a colour", newDirection(9), readColour, 0},
        {"small stored value whatever its code", shortValue(14, -7), readBorder, -7},
        {"small value of a parameter without data", raw(14, {}), readClick, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No case expects -999, so a reader that was never called cannot pass.
        int64_t got = -999;
        runAction({c.param}, [&](CRun* rh, CActExtension* a) { got = c.read(rh, a); });
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(ExtensionReaders, NumbersPastTheCountReadNothing) {
    std::vector<int64_t> got;
    runAction({exprParam(5), exprParam(6)}, [&](CRun* rh, CActExtension* a) {
        // Index 1 is the last valid one and shows that the reader works at all. Index 2 is the
        // first past the count, 16 is past the last slot that can be recorded, and -1 is below the
        // range. Numbers must come back as 0, the string as empty and the pointers as null.
        got = {a->getParamExpression(rh, 1), a->getParamExpression(rh, 2), a->getParamExpression(rh, 16),
               a->getParamExpression(rh, -1), a->getParamColour(rh, 2), a->getParamBorder(rh, 3),
               static_cast<int64_t>(a->getParamExpString(rh, 2).size()), a->getParamEvery(rh, 2).p != nullptr,
               a->getParamObject(rh, 2) != nullptr, a->getParamExtension(rh, 2) != nullptr};
    });
    EXPECT_EQ(got, (std::vector<int64_t>{6, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Seventeen parameters: the seventeenth is not recorded.
    std::vector<EventParam> many;
    // Each parameter holds its own index as its value, so the number read tells which slot it came
    // from.
    for (int i = 0; i < 17; i++) many.push_back(exprParam(i));
    runAction(many, [&](CRun* rh, CActExtension* a) {
        got = {a->nParams, a->getParamExpression(rh, 15), a->getParamExpression(rh, 16)};
    });
    // The count stops at 16, so index 15 still reads its value while index 16 is refused like any
    // other index past the count.
    EXPECT_EQ(got, (std::vector<int64_t>{16, 15, 0}));
}

TEST_F(ExtensionReaders, FileNamesAndStringsStayInsideTheParameter) {
    struct Case {
        const char* what;
        EventParam param;
        bool unicode;
        bool eightBit;  // read with getParamFilename2
        std::u16string expected;
    };
    // The bytes of the parameter bound the text, not a terminator. In the odd-byte case 'x', 0
    // forms one 16-bit character and the single 'y' left over cannot form another, so only "x"
    // remains. Each reader accepts its own file name code and treats other codes as a string
    // expression, which is empty when there is none.
    const Case cases[] = {
        {"unicode name", filename(u"sav\u00e9\u0416.txt", true), true, false, u"sav\u00e9\u0416.txt"},
        {"8-bit name", filename(u"sav\u00e9.txt", false), false, false, u"sav\u00e9.txt"},
        {"8-bit form in a unicode application", filename8(u"d\u00e9j\u00e0"), true, true, u"d\u00e9j\u00e0"},
        {"a name without its end: cut at the parameter's end", raw(40, {'a', 'b', 'c'}), false, false, u"abc"},
        {"odd byte of a unicode name is dropped", raw(40, {'x', 0, 'y'}), true, false, u"x"},
        {"another code: the string expression", expression(45, 0, ExpressionWriter().string(u"expr")), false, false,
         u"expr"},
        {"another code that is no expression", raw(14, {'n', 'o', 0, 0}), false, false, u""},
        {"8-bit reader of code 40: the expression, none here", filename(u"x", false), false, true, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string got = u"unread";
        bool keptInSlot = false;
        runAction({c.param},
                  [&](CRun* rh, CActExtension* a) {
                      const std::u16string& name = c.eightBit ? a->getParamFilename2(rh, 0) : a->getParamFilename(rh, 0);
                      got = name;
                      // Compares addresses, not text: the readers return a reference to the run's
                      // one temporary string, even for an empty result. A caller that needs the
                      // text beyond the next read has to copy it, as the line above does.
                      keptInSlot = rh->rhTempString && &name == rh->rhTempString.get();
                  },
                  c.unicode);
        EXPECT_EQ(got, c.expected);
        EXPECT_TRUE(keptInSlot);
    }
}

TEST_F(ExtensionReaders, ExtensionDataAndZones) {
    struct Case {
        const char* what;
        EventParam param;
        int length;  // -1: no reader
    };
    // The stored length includes six bytes that come before the data, so length 6 means no data
    // and length 7 means one byte. A length of 200 over three data bytes is cut to 3, while a
    // negative length or a parameter too short to hold the length gives no reader.
    const Case cases[] = {
        {"length 6: nothing", extensionData(50, {}), -1},
        {"length 7: one byte", extensionData(50, {0x42}), 1},
        {"five bytes", extensionData(50, {1, 2, 3, 4, 5}), 5},
        {"a length past the parameter is cut to it", extensionData(50, {7, 8, 9}, 200), 3},
        {"a negative length", extensionData(50, {7, 8, 9}, -4), -1},
        {"too short for the length", raw(50, {9}), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at -2 because -1 already means that no reader was returned.
        int length = -2;
        uint8_t first = 0;
        bool unicode = false;
        runAction({c.param},
                  [&](CRun* rh, CActExtension* a) {
                      std::unique_ptr<CFile> file = a->getParamExtension(rh, 0);
                      length = file ? file->maxLength : -1;
                      if (file) first = file->readAByte(), unicode = file->bUnicode;
                  },
                  true);
        EXPECT_EQ(length, c.length);
        if (length > 0) {
            // The data starts after the six leading bytes, so the first byte read must be the one
            // at index 6.
            EXPECT_EQ(first, c.param.data[6]);
            EXPECT_TRUE(unicode);
        }
    }
    CExtZone zone;
    runAction({eventparam::zone(47, 10, -20, 300, 400)}, [&](CRun* rh, CActExtension* a) { zone = a->getParamZone(rh, 0); });
    EXPECT_EQ(std::vector<int>({zone.x1, zone.y1, zone.x2, zone.y2}), std::vector<int>({10, -20, 300, 400}));
    // Only x1 is present in these two bytes. The zone still holds 10, -20, 300, 400 from the run
    // before, so the zeros expected below prove that the missing fields are written and not left
    // as they were.
    runAction({raw(47, {5, 0})}, [&](CRun* rh, CActExtension* a) { zone = a->getParamZone(rh, 0); });
    EXPECT_EQ(std::vector<int>({zone.x1, zone.y1, zone.x2, zone.y2}), std::vector<int>({5, 0, 0, 0}));
}

TEST_F(ExtensionReaders, ConditionComparisons) {
    struct Case {
        const char* what;
        EventParam param;
        std::function<bool(CRun*, CCndExtension*)> read;
        bool expected;
    };
    // The lambda below holds this by reference, so it has to stay in scope until the last case has
    // run.
    CValue three(3);
    auto values = [&three](CRun* rh, CCndExtension* c) { return c->compareValues(rh, 0, three); };
    auto timeAt5000 = [](CRun* rh, CCndExtension* c) { return c->compareTime(rh, 0, 5000); };
    // The value passed by the caller is the left side and the parameter the right: 3 > 2.5 holds,
    // and 5000 >= 3000 holds. The second argument is the comparison code; the cases show 1 as
    // different, 2 as lower or equal, 3 as lower, 4 as greater or equal and 5 as greater. An
    // unknown code or a parameter that cannot be evaluated makes the comparison false.
    const Case cases[] = {
        {"lower or equal, equal values", exprParam(3, 2), values, true},
        {"lower, equal values", exprParam(3, 3), values, false},
        {"different", exprParam(4, 1), values, true},
        {"greater than a double", expression(22, 5, ExpressionWriter().real(2.5)), values, true},
        {"an unknown comparison code", exprParam(3, 7), values, false},
        {"a parameter that is no expression", raw(14, {0, 0, 3, 0}), values, false},
        {"5000 greater or equal to 3000", time(3000, 4), timeAt5000, true},
        {"5000 lower than 3000", time(3000, 3), timeAt5000, false},
        {"a time without its comparison code: equal", time(5000), timeAt5000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as the opposite of the expected answer, so a case whose reader never runs fails.
        bool got = !c.expected;
        runCondition({c.param}, [&](CRun* rh, CCndExtension* cnd) { got = c.read(rh, cnd); });
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(ExtensionReaders, ConditionObjectsAndTheNegation) {
    // Only the first value read may differ between the two rounds; the flag must not disturb the
    // parameter readers.
    for (bool negated : {false, true}) {
        SCOPED_TRACE(negated);
        std::vector<int64_t> got;
        runCondition({object(1, KIND), shortValue(14, 0x8000 | 3)},
                     [&](CRun* rh, CCndExtension* c) {
                         // The object and position readers of a condition hand back the parameter
                         // record itself, hence the pointer comparisons with pParams.
                         got = {c->isNegated(), c->getParamOi(rh, 0), c->getParamObject(rh, 0).p == c->pParams[0].p,
                                c->getParamPosition(rh, 1).p == c->pParams[1].p, c->getParamOi(rh, 1)};
                     },
                     negated);
        // A qualifier reference (bit 15) answers itself; a plain type its object-info handle.
        EXPECT_EQ(got, (std::vector<int64_t>{negated, 1, 1, 1, static_cast<int16_t>(0x8000 | 3)}));
    }
}

TEST_F(ExtensionReaders, PositionsArePackedAndRepeatedPerParent) {
    // A point in the frame: x in the low 16 bits, y in the high.
    uint32_t packed = 1;
    bool placed = false;
    EventPosition inFrame;
    inFrame.x = -5;
    inFrame.y = 20;
    runAction({position(inFrame)}, [&](CRun* rh, CActExtension* a) { packed = a->getParamPosition(rh, 0, &placed); });
    // -5 is FFFB in 16 bits and 20 is 0014. The sign of x must not spill into the upper half,
    // which would spoil y.
    EXPECT_EQ(packed, 0x0014FFFBu);
    EXPECT_TRUE(placed);

    // Relative to type 2: one pass per instance, each at its own point plus the offset.
    EventPosition relative;
    relative.parentOi = 2;
    relative.parentType = KIND;
    relative.x = 3;
    relative.y = -4;
    std::vector<uint32_t> points;
    runAction({position(relative)},
              [&](CRun* rh, CActExtension* a) {
                  bool ok = false;
                  uint32_t p = a->getParamPosition(rh, 0, &ok);
                  // Collects one point for each pass of the action, so the vector shows both how
                  // often it ran and in what order.
                  if (ok) points.push_back(p);
              },
              false, 2);
    // The instances stand at (100, 50) and (110, 50). With the offset (3, -4) they give (103, 46)
    // and (113, 46), and the instance written last comes first.
    EXPECT_EQ(points, (std::vector<uint32_t>{static_cast<uint32_t>(makeLong(113, 46)), static_cast<uint32_t>(makeLong(103, 46))}));
    // With no instance of the parent the action places nothing.
    runAction({position(relative)}, [&](CRun* rh, CActExtension* a) { packed = a->getParamPosition(rh, 0, &placed); });
    // Both variables still hold the successful result of the first run, so 0 and false show that
    // the reader writes them on failure too.
    EXPECT_EQ(packed, 0u);
    EXPECT_FALSE(placed);
}

TEST_F(ExtensionReaders, AnObjectAndAPositionRepeatTheActionWhicheverIsReadFirst) {
    // Two instances of type 2 at x 100 and 110; type 1 has the probe alone.
    EventPosition inFrame;
    inFrame.x = 7;
    inFrame.y = 8;
    std::vector<int32_t> seen;
    runAction({object(2, KIND), position(inFrame)},
              [&](CRun* rh, CActExtension* a) {
                  // The object is read first here, so its two instances drive the repetition; the
                  // position in the frame has a single point and must not end it early.
                  CObject* ho = a->getParamObject(rh, 0);
                  bool ok = false;
                  a->getParamPosition(rh, 1, &ok);
                  if (ho != nullptr && ok) seen.push_back(ho->hoX);
              },
              false, 2);
    // This half only checks that both instances were reached once each, so their order is removed.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int32_t>{100, 110}));

    EventPosition relative;
    relative.parentOi = 2;
    relative.parentType = KIND;
    std::vector<uint32_t> points;
    // Now the position is read first and its parent's two instances drive the passes. The object
    // parameter names type 1, whose single instance must be found again in each pass.
    runAction({position(relative), object(1, KIND)},
              [&](CRun* rh, CActExtension* a) {
                  bool ok = false;
                  uint32_t p = a->getParamPosition(rh, 0, &ok);
                  if (ok && a->getParamObject(rh, 1) != nullptr) points.push_back(p);
              },
              false, 2);
    EXPECT_EQ(points, (std::vector<uint32_t>{static_cast<uint32_t>(makeLong(110, 50)), static_cast<uint32_t>(makeLong(100, 50))}));
}

}  // namespace
}  // namespace exttest
