/*
 * Runs event programs on a frame with texts, counters and a question, and checks how their
 * actions, conditions and expressions behave. TextFrame describes the objects, links the program
 * and has already run one loop when its constructor returns. Events written with always() have
 * therefore run before a test calls tick and run again in it, so most programs here give the same
 * result when repeated. Expressions are observed from inside the program: their answers are stored
 * in counter R or text N, which the test then reads.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CCounter.h"
#include "CFontInfo.h"
#include "CQuestion.h"
#include "CText.h"
#include "FontWriter.h"
#include "ObjectWriter.h"
#include "Events/EventLinkFixtures.h"
#include "Helpers.h"

namespace textcounterroutine_test {

using namespace gvdwriter;

// Text T with three paragraphs at (50, 50), text N without paragraphs at (60, 60), counter K
// (0 from 0 to 10) and counter R (0, over the whole integer range) that receives expression values.
constexpr int16_t T = 1, N = 2, K = 3, R = 4, Q = 5;
constexpr int TEXT = 3, QUESTION = 4, COUNTER = 7;

// Owns the linked program and finds its objects for the tests. A test first checks that run isn't
// null, since the other helpers go on to use the run and its objects.
struct TextFrame {
    // With `question`, a question (its second answer the correct one) asks at start.
    // With `grouped`, the texts T belong to qualifier 1.
    explicit TextFrame(EventProgramWriter program, bool question = false, bool grouped = false) {
        eventlink::LinkFrame f;
        f.types = {{T, TEXT, 0, {}}, {N, TEXT, 0, {}}, {K, COUNTER, 0, {}}, {R, COUNTER, 0, {}}};
        f.objects = {{10, T, 50, 50, 0, 0, 0}, {11, N, 60, 60, 0, 0, 0}, {12, K, 0, 0, 0, 0, 0}, {13, R, 0, 100, 0, 0, 0}};
        // The question's type is declared in every case, because the object infos below describe
        // it too. Only its placement in the frame depends on the flag, so a frame without it asks
        // nothing.
        f.types.push_back({Q, QUESTION, 0, {}});
        if (question) f.objects.push_back({14, Q, 10, 10, 0, 0, 0});
        // Replaces the object infos and the font bank of the application description with the ones
        // built here. The flag is captured by value, so the callback doesn't depend on the
        // constructor's parameter.
        f.adjust = [grouped](AppDescription& d) {
            // Builds a definition around the data of one kind of object. A qualifier of -1 means
            // none, which is what the objects get except for T in a grouped frame.
            auto def = [](const Bytes& kind, const Bytes& values, int16_t qualifier = -1) {
                ObjectDefinition o;
                o.flags2 = 0x8;
                o.oeFlags = oeflags::sprites;
                o.qualifiers[0] = qualifier;
                o.kindData = kind;
                o.counterValues = values;
                return o.bytes();
            };
            auto texts = [](std::vector<std::u16string> ps) {
                std::vector<TextParagraph> p;
                for (auto& t : ps) p.push_back({0, 0, 0xFFFFFF, t});
                return textsBlock(100, 20, p, false);
            };
            CounterDisplay display;
            display.cx = 40;
            display.cy = 12;
            DataWriter w;
            // R has limits at both ends of the integer range so that it stores what it receives
            // unclipped. K gets the narrow range 0 to 10, which the limit tests need.
            writeObjectInfos(w, {{T, TEXT, 0, 0, 0, u"T", def(texts({u"one", u"two", u"42"}), {}, grouped ? 1 : -1)},
                                 {N, TEXT, 0, 0, 0, u"N", def(texts({}), {})},
                                 {K, COUNTER, 0, 0, 0, u"K", def(display.bytes(), counterValuesBlock(0, 0, 10))},
                                 {R, COUNTER, 0, 0, 0, u"R", def(display.bytes(), counterValuesBlock(0, -0x7FFFFFFF, 0x7FFFFFFF))},
                                 {Q, QUESTION, 0, 0, 0, u"Q",
                                  questionDefinition(u"Which?", {{u"first", false}, {u"second", true}}, false)}});
            d.objectInfos = w.bytes;
            FontRecord font;
            font.height = -10;
            d.fontBank = fontBankBody({font}, true);
        };
        // The first seven slots are filled from this list, and object type t has slot 7 + t: 14
        // for counters, 11 for questions. The question's 3 covers conditions -81 to -83 and the
        // counter's 1 covers -81, the ones used below. program is the constructor's own copy, so
        // the caller's writer keeps its counts, and they must be set before the program is linked.
        const int systemConditions[] = {6, 12, 23, 5, 10, 9, 26};
        for (int t = 0; t < 7; t++) program.nConditions[static_cast<size_t>(t)] = systemConditions[t];
        program.nConditions[7 + COUNTER] = 1;
        program.nConditions[7 + QUESTION] = 3;
        linked = std::make_unique<eventlink::LinkedRun>(f, program);
        run = linked->run;
    }
    std::vector<CObject*> objects(int16_t oi) const {
        std::vector<CObject*> out;
        // Destroyed objects can still be in the run's list, so they are left out here. Hidden ones
        // are kept, which the test of destroying and displaying depends on.
        for (CObject* ho : linked->objects(oi))
            if ((ho->hoFlags & CObject::HOF_DESTROYED) == 0) out.push_back(ho);
        return out;
    }
    CText* text(int16_t oi = T) const { return objects(oi).empty() ? nullptr : dynamic_cast<CText*>(objects(oi)[0]); }
    // Finds a text by its exact position. The tests use this to tell the frame's own T at (50, 50)
    // from those that actions make elsewhere. The answer is null if no live text stands there.
    CText* textAt(int32_t x, int32_t y) const {
        for (CObject* ho : objects(T))
            if (ho->hoX == x && ho->hoY == y) return dynamic_cast<CText*>(ho);
        return nullptr;
    }
    CCounter* counter(int16_t oi = K) const {
        return objects(oi).empty() ? nullptr : dynamic_cast<CCounter*>(objects(oi)[0]);
    }
    void tick() {
        // The clock moves on before the loop, so a loop run by tick sees 20 more than the one
        // before it.
        linked->clock.advance(20);
        run->doRunLoop();
    }
    std::unique_ptr<eventlink::LinkedRun> linked;
    // Taken from linked and valid only as long as that object lives.
    CRun* run = nullptr;
};

EventRecord always() { return everyTick(condition(-1, -1)); }
EventParam number(int32_t v) { return eventparam::expression(22, 0, ExpressionWriter().integer(v)); }
EventParam real(double v) { return eventparam::expression(22, 0, ExpressionWriter().real(v)); }
EventParam at(int x, int y) {
    EventPosition p;
    p.x = x;
    p.y = y;
    return eventparam::position(p);
}
// The paragraph is an index from 0, so 2 shows the third one, "42".
EventRecord displayAt(int x, int y, int paragraph, int oi = T) {
    return action(TEXT, 81, oi, {at(x, y), eventparam::shortValue(31, paragraph)});
}
// Counter R set to an expression.
EventRecord receive(const ExpressionWriter& e) { return action(COUNTER, 80, R, {eventparam::expression(22, 0, e)}); }
// Text N's string set to a string expression.
EventRecord receiveText(const ExpressionWriter& e) { return action(TEXT, 88, N, {eventparam::expression(45, 0, e)}); }

TEST(TextRoutines, DisplayTwiceAtAPointReusesTheText) {
    EventProgramWriter w;
    // The first action makes a text at the point; the second finds it there and switches it to
    // paragraph 2. Later loops find it too, so the count stays at 2 however often the event runs.
    w.event({always()}, {displayAt(100, 90, 0), displayAt(100, 90, 2)});
    TextFrame f(w);
    ASSERT_NE(f.run, nullptr);
    f.tick();
    ASSERT_EQ(f.objects(T).size(), 2u);  // the one of the frame and one made at the point
    CText* made = f.textAt(100, 90);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->hoX, 100);
    EXPECT_EQ(made->hoY, 90);
    EXPECT_EQ(made->rsMini, 2);
    EXPECT_EQ(made->rsTextBuffer, u"42");
}

TEST(TextRoutines, MadeAtParagraphZeroKeepsAnEmptyBufferAndFlashesByHandleOnly) {
    EventProgramWriter w;
    // Two ways to name the same texts: by the handle T and by the qualifier 1, marked with 0x8000.
    // Only the first stores the 300 as the flash time of the text it makes; the second shows the
    // paragraph but leaves the time at 0.
    EventRecord flashByHandle = action(TEXT, 82, T, {at(100, 90), eventparam::shortValue(31, 0), eventparam::time(300)});
    EventRecord flashByGroup = action(TEXT, 82, 0x8000 | 1, {at(200, 90), eventparam::shortValue(31, 1), eventparam::time(300)});
    // The qualifier has to be listed for the text type, and the frame built with grouped set, or
    // the second action would have no object type to work on.
    w.qualifiers = {{0x8000 | 1, TEXT}};
    w.event({always()}, {flashByHandle, flashByGroup});
    TextFrame f(w, false, true);
    ASSERT_NE(f.run, nullptr);
    // The frame's first loop has run the event once; a second would reuse the texts.
    ASSERT_EQ(f.objects(T).size(), 3u);
    // Different points keep the two made texts apart: the actions run in the same event, and a
    // shared point would let the second reuse the first.
    CText* zero = f.textAt(100, 90);
    CText* grouped = f.textAt(200, 90);
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(grouped, nullptr);
    EXPECT_EQ(zero->rsMini, 0);
    EXPECT_EQ(zero->rsTextBuffer, u"");
    ASSERT_TRUE(zero->ros && grouped->ros);
    EXPECT_EQ(zero->ros->rsFlash, 300);
    EXPECT_EQ(grouped->hoX, 200);
    EXPECT_EQ(grouped->rsTextBuffer, u"two");
    EXPECT_EQ(grouped->ros->rsFlash, 0);
}

TEST(TextRoutines, DestroyThenDisplayShowsANewText) {
    // Each loop destroys the texts T and shows one at (100, 90). The frame's own text only hides
    // (texts placed in the frame hide when destroyed); the one made at the point is destroyed for
    // good, and the display makes another in its place: never a loop without a text there.
    EventProgramWriter w;
    // The order matters: a display before the destroy would have its text destroyed again in the
    // same loop. This way each loop ends with a new text at the point.
    w.event({always()}, {action(TEXT, 80, T), displayAt(100, 90, 1)});
    TextFrame f(w);
    ASSERT_NE(f.run, nullptr);
    for (int loop = 0; loop < 3; loop++) {
        SCOPED_TRACE(loop);
        // The colour is a mark. A text made anew starts with its own colour, so finding the mark
        // again after the tick would mean that the old object had been reused.
        if (CText* shown = f.textAt(100, 90)) shown->rsTextColor = 0x123456;  // kept by a reused text
        f.tick();
        CText* now = f.textAt(100, 90);
        ASSERT_NE(now, nullptr);
        EXPECT_NE(now->rsTextColor, 0x123456);
        EXPECT_EQ(now->rsTextBuffer, u"two");
        CText* frameText = f.textAt(50, 50);
        ASSERT_NE(frameText, nullptr);
        EXPECT_NE(frameText->hoFlags & CObject::HOF_HIDDEN, 0);
    }
}

TEST(TextRoutines, ParagraphActions) {
    struct Case {
        const char* name;
        std::vector<EventRecord> actions;
        int32_t shown;
        std::u16string buffer;
    };
    auto show = [](EventParam p) { return action(TEXT, 84, T, {std::move(p)}); };
    // A short value is an index from 0, while an expression counts from 1: number(3) shows index
    // 2. The expression 0 selects the set string, for which rsMini is -1. Numbers past the end
    // stop at the last paragraph, and stepping stops at both ends instead of wrapping round.
    const std::vector<Case> cases = {
        {"by index", {show(eventparam::shortValue(31, 1))}, 1, u"two"},
        {"by expression 0: the set string", {show(number(0))}, -1, u"one"},
        {"beyond the last: the last", {show(number(10))}, 2, u"42"},
        {"next on the last: unchanged", {show(number(3)), action(TEXT, 86, T)}, 2, u"42"},
        {"previous from the first: stays", {action(TEXT, 85, T)}, 0, u"one"},
        {"set string", {action(TEXT, 88, T, {eventparam::expression(45, 0, ExpressionWriter().string(u"hi"))})}, -1,
         u"hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.event({always()}, c.actions);
        TextFrame f(w);
        ASSERT_NE(f.run, nullptr);
        f.tick();
        CText* t = f.text();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->rsMini, c.shown);
        EXPECT_EQ(t->rsTextBuffer, c.buffer);
    }
}

TEST(TextRoutines, Expressions) {
    // Here the paragraph argument counts from 0, unlike the expression given to the display
    // action: 1 answers "two".
    auto fn = [](int oi, int n, int32_t arg) { return ExpressionWriter().object(TEXT, n, oi).integer(arg).close(); };
    struct Case {
        const char* name;
        EventRecord action;
        CValue expected;
    };
    // The first group of cases writes its answer into text N, the second into counter R. The
    // paragraph number is answered from 1, so the first paragraph gives 1 although its index is 0.
    // An argument past the end takes the last paragraph, a negative one the text shown, and a text
    // without paragraphs gives an empty string.
    const std::vector<Case> cases = {
        {"paragraph 100 of three", receiveText(fn(T, 82, 100)), CValue(std::u16string(u"42"))},
        {"paragraph 1", receiveText(fn(T, 82, 1)), CValue(std::u16string(u"two"))},
        {"paragraph of a text without any", receiveText(fn(N, 82, 3)), CValue(std::u16string())},
        {"a negative paragraph: the text shown", receiveText(fn(T, 82, -1)), CValue(std::u16string(u"one"))},
        {"the text shown", receiveText(ExpressionWriter().object(TEXT, 81, T)), CValue(std::u16string(u"one"))},
        {"paragraph number", receive(ExpressionWriter().object(TEXT, 80, T)), CValue(1)},
        {"paragraph count", receive(ExpressionWriter().object(TEXT, 84, T)), CValue(3)},
        {"paragraph count without paragraphs", receive(ExpressionWriter().object(TEXT, 84, N)), CValue(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.event({always()}, {c.action});
        TextFrame f(w);
        ASSERT_NE(f.run, nullptr);
        f.tick();
        // The type of the expected value tells which receiver the case used, so it has to match
        // the helper that built the action.
        if (c.expected.getType() == CValue::TYPE_STRING) {
            ASSERT_NE(f.text(N), nullptr);
            EXPECT_EQ(f.text(N)->rsTextBuffer, c.expected.getString());
        } else {
            ASSERT_NE(f.counter(R), nullptr);
            EXPECT_EQ(f.counter(R)->rsValue->getInt(), c.expected.getInt());
        }
    }
}

TEST(TextRoutines, NumericValueOfTheText) {
    EventProgramWriter w;
    // The actions of an event run in order, so the expression already sees the paragraph chosen
    // just before it: "42" is read as the number 42.
    w.event({always()}, {action(TEXT, 84, T, {eventparam::shortValue(31, 2)}),
                         receive(ExpressionWriter().object(TEXT, 83, T))});
    TextFrame f(w);
    ASSERT_NE(f.run, nullptr);
    f.tick();
    EXPECT_EQ(f.counter(R)->rsValue->getInt(), 42);
}

TEST(TextRoutines, FontSizeWithResizeDoublesTheBoxAndItalicKeepsTheLowByte) {
    EventProgramWriter w;
    w.event({always()}, {action(TEXT, 51, T, {number(20), number(1)}), action(TEXT, 53, T, {number(256)}),
                         action(TEXT, 52, T, {number(3)})});
    TextFrame f(w);
    ASSERT_NE(f.run, nullptr);
    CText* t = f.text();
    ASSERT_NE(t, nullptr);
    // The loop run on loading has already applied the three actions, so the font is put back to a
    // known start. The height is a magnitude with a sign, so going from -10 to 20 scales the box
    // by 2 and not by -2. Italic starts at 1 to make the later 0 meaningful.
    CFontInfo start = *CRun::getObjectFont(t);
    start.lfHeight = -10;
    start.lfItalic = 1;
    t->setFont(&start, nullptr);
    ASSERT_EQ(CRun::getObjectFont(t)->lfHeight, -10);
    // Read after the font is put back, because the box must be compared with its size just before
    // the tick.
    int32_t w0 = t->hoImgWidth, h0 = t->hoImgHeight;
    f.tick();
    std::unique_ptr<CFontInfo> font = CRun::getObjectFont(t);
    EXPECT_EQ(font->lfHeight, 20);
    // Only the low byte of 256 is kept, and that is 0, so a number other than 0 can still switch
    // italic off.
    EXPECT_EQ(font->lfItalic, 0);
    EXPECT_EQ(font->lfWeight, 600);
    EXPECT_EQ(t->hoImgWidth, 2 * w0);
    EXPECT_EQ(t->hoImgHeight, 2 * h0);
}

TEST(TextRoutines, ColourIsStoredSwappedAndTheExpressionAnswersItAsStored) {
    EventProgramWriter w;
    w.event({always()}, {action(TEXT, 83, T, {eventparam::colour(0x112233)}),
                         receive(ExpressionWriter().object(TEXT, 22, T))});
    TextFrame f(w);
    ASSERT_NE(f.run, nullptr);
    f.tick();
    // Red and blue change places on the way in: 0x112233 is stored as 0x332211. The expression
    // gives back the stored form and doesn't swap again, so the colour read differs from the
    // colour set.
    EXPECT_EQ(f.text()->rsTextColor, 0x332211);
    EXPECT_EQ(f.counter(R)->rsValue->getInt(), 0x332211);
}

TEST(QuestionRoutines, TheSecondButtonRaisesItsNumberThenTheRightAnswer) {
    EventProgramWriter w;
    // Each handler adds its own power of ten, so the digits of R tell which handlers ran and how
    // often.
    auto onAnswer = [&](EventRecord cnd, int32_t add) { w.event({cnd}, {action(COUNTER, 81, R, {number(add)})}); };
    onAnswer(condition(QUESTION, -83, Q, {number(2)}), 1);
    onAnswer(condition(QUESTION, -83, Q, {number(1)}), 1000);
    onAnswer(condition(QUESTION, -81, Q), 10);
    onAnswer(condition(QUESTION, -82, Q), 100);
    // Tested, the answer conditions never hold.
    w.event({always(), condition(QUESTION, -81, Q)}, {action(COUNTER, 81, R, {number(10000)})});
    TextFrame f(w, true);
    ASSERT_NE(f.run, nullptr);
    f.tick();
    CQuestion* q = f.objects(Q).empty() ? nullptr : dynamic_cast<CQuestion*>(f.objects(Q)[0]);
    ASSERT_NE(q, nullptr);
    ASSERT_NE(q->alert, nullptr);
    EXPECT_EQ(f.counter(R)->rsValue->getInt(), 0);
    // The button index counts from 0 and the condition's number from 1, so index 1 is answer 2.
    q->alertViewClickedButtonAtIndex(q->alert.get(), 1);
    EXPECT_EQ(f.counter(R)->rsValue->getInt(), 0);  // pushed: nothing runs before the next step
    f.tick();
    // 11 is 1 for answer number 2 plus 10 for the right answer. Answer 1 would have added 1000,
    // the wrong answer 100 and the tested condition 10000. The sum shows which handlers ran, but
    // not in which order.
    EXPECT_EQ(f.counter(R)->rsValue->getInt(), 11);
}

// ---- Counter

TEST(CounterRoutines, ValuesLimitsAndColours) {
    struct Case {
        const char* name;
        std::vector<EventRecord> actions;
        double value;  // of K
        bool isDouble;
        double received;  // by R
    };
    auto set = [](EventParam p) { return action(COUNTER, 80, K, {std::move(p)}); };
    auto add = [](EventParam p) { return action(COUNTER, 81, K, {std::move(p)}); };
    auto sub = [](EventParam p) { return action(COUNTER, 82, K, {std::move(p)}); };
    auto kExp = [](int n) { return ExpressionWriter().object(COUNTER, n, K); };
    // K starts at 0 with limits 0 and 10, so 15 is stored as 10, and a new minimum of 4 lifts the
    // value to 4. Storing 2.5 turns the counter into a double, and a limit can then be a fraction
    // such as 7.5. Colours come back with red and blue swapped: 0x0000FF is read as 0xFF0000.
    const std::vector<Case> cases = {
        {"set 15 within 0 to 10", {set(number(15))}, 10, false, 0},
        {"set 2.5 makes a double counter", {set(real(2.5)), receive(kExp(80))}, 2.5, true, 2.5},
        {"add at the maximum", {set(number(10)), add(number(5))}, 10, false, 0},
        {"subtract at the minimum", {sub(number(5))}, 0, false, 0},
        {"maximum as an integer", {receive(kExp(82))}, 0, false, 10},
        {"maximum as a double", {set(real(0.5)), action(COUNTER, 84, K, {real(7.5)}), receive(kExp(82))}, 0.5, true, 7.5},
        {"minimum after a new one", {action(COUNTER, 83, K, {number(4)}), receive(kExp(81))}, 4, false, 4},
        {"colour 1 as stored", {action(COUNTER, 85, K, {eventparam::colour(0x0000FF)}), receive(kExp(83))}, 0, false,
         0xFF0000},
        {"colour 2 as stored", {action(COUNTER, 86, K, {number(0xFF0000)}), receive(kExp(84))}, 0, false, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.event({always()}, c.actions);
        TextFrame f(w);
        ASSERT_NE(f.run, nullptr);
        f.tick();
        CCounter* k = f.counter();
        ASSERT_NE(k, nullptr);
        // The type is checked separately, because the comparison below reads the value as a double
        // and would accept an integer counter too.
        EXPECT_EQ(k->rsValue->getType() == CValue::TYPE_DOUBLE, c.isDouble);
        EXPECT_DOUBLE_EQ(k->rsValue->getDouble(), c.value);
        EXPECT_DOUBLE_EQ(f.counter(R)->rsValue->getDouble(), c.received);
    }
}

TEST(CounterRoutines, CompareKeepsTheCountersThatPass) {
    EventProgramWriter w;
    // Counter K compared with 0 (equal) then with 5 (greater): the first sets R to 1.
    w.event({always(), condition(COUNTER, -81, K, {eventparam::expression(22, 0, ExpressionWriter().integer(0))})},
            {action(COUNTER, 81, R, {number(1)})});
    w.event({always(), condition(COUNTER, -81, K, {eventparam::expression(22, 5, ExpressionWriter().integer(5))})},
            {action(COUNTER, 81, R, {number(100)})});
    TextFrame f(w);
    ASSERT_NE(f.run, nullptr);
    f.tick();
    // One loop or more ran: each added 1 from the first event, nothing from the second.
    int32_t r = f.counter(R)->rsValue->getInt();
    // The number of loops is left open, so only a range is checked. A single pass of the second
    // event would add 100 and break the upper limit.
    EXPECT_GT(r, 0);
    EXPECT_LT(r, 100);
}

}  // namespace textcounterroutine_test
