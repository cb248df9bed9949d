// The boxes' remaining actions, conditions and expressions, box B's plain behaviour, the font
// service, the dump fields, and a record of another kind under a box's identifier.
#include <gtest/gtest.h>

#include <string>

#include "Boxes/JxBoxFrameData.h"
#include "DumpSink.h"
#include "Extensions/Boxes/BoxFixture.h"
#include "Support/LogCapture.h"

namespace boxtest {
namespace behaviourtest {

// Builds boxes inside a small test frame and checks them by two routes: an event program run by
// ticks and pointer input, whose outcome lands in globals, and direct calls to action, condition
// and expression on the box. The block made here is the shared starting point, and the tests vary
// its flags. One test puts a foreign record where the boxes keep their shared data; they must run
// without it and leave the record in place.
gvdwriter::BoxBlock plainBlock(uint32_t flags = 0) {
    gvdwriter::BoxBlock b;
    b.width = 40, b.height = 20;
    b.flags = flags;
    b.text = u"Label";
    return b;
}

TEST(BoxBehaviour, StateActionsConditionsAndExpressions) {
    EventProgramWriter w = boxProgram();
    // The expressions sit in the same event as action 0, so they must see the new size of 60 by 30
    // and not the block's 40 by 20. An event program numbers a box's expressions from 80, while
    // the direct calls further down pass the bare number.
    w.event({boxAlways()}, {boxAction(1, 0, {boxInt(60), boxInt(30)}), boxAction(1, 55, {boxText(u"Renamed")}),
                            setGlobal(1, ExpressionWriter().object(KIND_A, 80 + 31, 1)),
                            setGlobal(2, ExpressionWriter().object(KIND_A, 80 + 32, 1)),
                            setGlobal(3, ExpressionWriter().object(KIND_A, 80 + 34, 1)),
                            setGlobal(4, ExpressionWriter().object(KIND_A, 80 + 35, 1))});
    BoxFrame f({{1, plainBlock()}}, {{1, 7, 9}}, w);
    CRunJxBox* b = f.box(0);
    ASSERT_NE(b, nullptr);
    f.tick();
    EXPECT_EQ(b->ho->getWidth(), 60);
    EXPECT_EQ(b->ho->getHeight(), 30);
    EXPECT_EQ(b->pText, u"Renamed");
    EXPECT_EQ(f.global(1), 60);
    EXPECT_EQ(f.global(2), 30);
    EXPECT_EQ(f.global(3), 7);
    EXPECT_EQ(f.global(4), 9);
    CValue* text = b->expression(29);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), u"Renamed");
    CValue* tip = b->expression(30);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getString(), u"");

    // In the disabled and hidden rows the condition asks for the opposite of the bit, so it must
    // be false while the bit is set. The order of the action numbers varies: 3 sets and 2 clears,
    // but 4 sets and 5 clears.
    struct Toggle {
        int32_t on, off;
        uint32_t bit;
        int condition;
        bool conditionWhenOn;
    } toggles[] = {
        {3, 2, CRunJxBox::FLAG_DISABLED, CRunJxBoxA::CND_ISENABLED, false},
        {4, 5, CRunJxBox::FLAG_CHECKED, CRunJxBoxA::CND_ISCHECKED, true},
        {63, 62, CRunJxBox::FLAG_IMAGE_HIDDEN, CRunJxBoxA::CND_ISIMAGESHOWN, false},
    };
    for (const Toggle& t : toggles) {
        b->updated = false;
        b->action(t.on, nullptr);
        EXPECT_NE(b->rData.dwFlags & t.bit, 0u) << t.on;
        EXPECT_EQ(b->condition(t.condition, nullptr), t.conditionWhenOn) << t.on;
        b->action(t.off, nullptr);
        EXPECT_EQ(b->rData.dwFlags & t.bit, 0u) << t.off;
        EXPECT_EQ(b->condition(t.condition, nullptr), !t.conditionWhenOn) << t.off;
    }
    // The enabled and checked states mark the text; the image's does not need to.
    b->updated = false;
    // The loop left the checked bit cleared by action 5, so action 4 is a real change here and has
    // to set the mark again.
    b->action(4, nullptr);
    EXPECT_TRUE(b->updated);
    EXPECT_FALSE(b->condition(8, nullptr));
    EXPECT_EQ(b->getNumberOfConditions(), 8);
}

TEST(BoxBehaviour, BoxBWithButtonBitsNeverPushesAndIgnoresCheckAndReset) {
    constexpr uint32_t BITS = CRunJxBox::FLAG_BUTTON | CRunJxBox::FLAG_TOGGLE | CRunJxBox::FLAG_HYPERLINK;
    EventProgramWriter w = boxProgram();
    // The same conditions are tried in two positions: leading their event, counted in global 1,
    // and tested behind the condition that holds on a tick, counted in global 2.
    for (int n : {0, 2, 3, 4}) w.event({boxCondition(1, n, true)}, {addGlobal(1, 1)});
    for (int n : {0, 2, 3, 4}) w.event({boxAlways(), boxCondition(1, n, true)}, {addGlobal(2, 1)});
    w.event({boxAlways(), boxCondition(1, CRunJxBoxB::CND_MOUSEOVER, true)}, {addGlobal(3, 1)});
    BoxFrame f({{1, plainBlock(BITS), true}}, {{1, 20, 20}}, w);
    CRunJxBox* b = f.box(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getNumberOfConditions(), 7);
    f.pointer(30, 30, false);
    f.pointer(30, 30, true);
    EXPECT_EQ(b->rData.dwFlags, BITS);
    f.pointer(30, 30, false);
    EXPECT_EQ(f.global(1), 0);
    EXPECT_EQ(f.global(2), 0);
    // The point (30, 30) lies in the box, which spans 20 to 60 across and 20 to 40 down, so the
    // three pointer calls count 3. This also proves that the events ran, without which the zeros
    // above would mean nothing.
    EXPECT_EQ(f.global(3), 3);
    b->action(4, nullptr);
    EXPECT_EQ(b->rData.dwFlags & CRunJxBox::FLAG_CHECKED, 0u);
    EXPECT_TRUE(b->condition(CRunJxBoxB::CND_ISENABLED, nullptr));
    EXPECT_TRUE(b->condition(CRunJxBoxB::CND_ISIMAGESHOWN, nullptr));
    for (int n : {0, 2, 3, 4, 7}) EXPECT_FALSE(b->condition(n, nullptr)) << n;
}

TEST(BoxBehaviour, FontServiceCopiesUnderlinesForHyperlinksAndResizes) {
    BoxFrame f({{1, plainBlock(CRunJxBox::FLAG_HYPERLINK)}, {2, plainBlock(CRunJxBox::FLAG_HYPERLINK), true}},
               {{1, 10, 10}, {2, 10, 40}});
    for (CRunJxBox* b : {f.box(0, 1), f.box(0, 2)}) {
        ASSERT_NE(b, nullptr);
        // Both boxes carry the hyperlink flag, so the type alone decides whether the underlined
        // copy takes the new face; box B's must not.
        const bool plain = dynamic_cast<CRunJxBoxB*>(b) != nullptr;
        CFontInfo font;
        font.lfFaceName = u"Serif";
        font.lfHeight = 22;
        b->updated = false;
        b->setRunObjectFont(&font, nullptr);
        EXPECT_EQ(b->getRunObjectFont()->lfFaceName, u"Serif");
        EXPECT_TRUE(b->updated);
        EXPECT_EQ(b->wUnderlinedFont.lfFaceName == u"Serif", !plain);
        EXPECT_EQ(b->ho->getWidth(), 40);
        // A rectangle without height is disregarded as a whole: its 90 must not reach the width,
        // which stays 40.
        const CRect empty{0, 0, 90, 0};
        b->setRunObjectFont(&font, &empty);
        EXPECT_EQ(b->ho->getWidth(), 40);
        // The last two values become the size as they are: the height is 25, not 25 - 5 = 20.
        const CRect sized{0, 5, 90, 25};
        b->setRunObjectFont(&font, &sized);
        EXPECT_EQ(b->ho->getWidth(), 90);
        EXPECT_EQ(b->ho->getHeight(), 25);
    }
}

// Flattens a dump into one string, so a single comparison covers names, values and their order. A
// real leaves its name without the value, and close writes the same brace for objects and lists.
class RecordingSink : public DumpSink {
public:
    void integer(std::string_view name, int64_t v) override { out += std::string(name) + "=" + std::to_string(v) + ";"; }
    void real(std::string_view name, double) override { out += std::string(name) + ";"; }
    void boolean(std::string_view name, bool v) override { out += std::string(name) + (v ? "=true;" : "=false;"); }
    void text(std::string_view name, std::u16string_view v) override { out += std::string(name) + "=" + textToUtf8(v) + ";"; }
    void openObject(std::string_view name) override { out += std::string(name) + "{"; }
    void openList(std::string_view name) override { out += std::string(name) + "["; }
    void close() override { out += "}"; }
    std::string out;
};

TEST(BoxBehaviour, DumpFields) {
    BoxFrame f({{1, plainBlock(CRunJxBox::FLAG_CHECKED)}}, {{1, 10, 10}});
    CRunJxBox* b = f.box(0);
    ASSERT_NE(b, nullptr);
    b->action(60, nullptr);
    RecordingSink sink;
    b->dumpFields(sink);
    EXPECT_EQ(sink.out, "text=Label;checked=true;disabled=false;docked=true;");
}

class ForeignRecord : public CExtStorage {};

TEST(BoxBehaviour, RecordOfAnotherKindUnderTheIdentifierIsLeftAlone) {
    BoxFrame f({}, {});
    ASSERT_NE(f.run, nullptr);
    // The frame takes over the record; the raw pointer is kept to check later that the identifier
    // still leads to this same object.
    CExtStorage* foreign = f.run->addStorage(std::make_unique<ForeignRecord>(), ID_A);
    LogCapture log;
    // These flags ask for the features that rest on the shared list: pressing, being a container
    // and following one.
    gvdwriter::BoxBlock block = plainBlock(CRunJxBox::FLAG_BUTTON | CRunJxBox::FLAG_CONTAINER | CRunJxBox::FLAG_FOLLOWS);
    {
        // The inner scope is needed so that both boxes are destroyed while the frame and its
        // record still exist.
        LooseBox<CRunJxBoxA> a(f.run, block, 20, 20);
        LooseBox<CRunJxBoxA> b(f.run, block, 20, 20);
        EXPECT_EQ(a.box.frameData(), nullptr);
        EXPECT_EQ(f.run->getStorage(ID_A), foreign);
        EXPECT_EQ(log.lines.size(), 2u);
        EXPECT_TRUE(log.contains("JxBoxA"));
        // It runs without a list: no hit, no press, no container to follow.
        f.app->mouseMoved(30, 30);
        f.app->mouseDown(true);
        a.box.handleRunObject();
        EXPECT_FALSE(a.box.pointerOver());
        EXPECT_EQ(a.box.rData.dwFlags & CRunJxBox::FLAG_PRESSED, 0u);
        EXPECT_EQ(a.box.rLeftClickCount, -1);
        a.box.action(1, nullptr);
        EXPECT_EQ(a.host.getX(), 0);
    }
    // Destroyed, the boxes left the record where it was.
    EXPECT_EQ(f.run->getStorage(ID_A), foreign);
}

}  // namespace
}  // namespace boxtest
