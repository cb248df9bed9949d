/*
 * Runs object expressions and actions inside a small frame and checks their results after one
 * tick. An expression is tested by letting an event store it in a counter, whose value is then
 * copied out before the frame goes away. The layer and order tests build their own event, note the
 * sprite's state, tick once and compare. Object state has to be set between building the frame and
 * the tick, since the event reads it during the tick.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CCounter.h"
#include "CFontInfo.h"
#include "CLayer.h"
#include "CRunFrame.h"
#include "CSprite.h"
#include "CSpriteGen.h"
#include "Events/CommonRoutineFixture.h"

namespace commonexpression_test {

using namespace commontest;

// Value 0 of the first counter after one tick whose event sets it to the expression; `before`
// actions run first in the same event.
struct Evaluated {
    CValue value;
    // Stays false if the frame or the counter is missing. Many cases expect 0, so a value that was
    // never read must not pass for a result.
    bool ran = false;
};
Evaluated evaluate(const ExpressionWriter& e, int nB, const std::function<void(CommonFrame&)>& set,
                   std::vector<EventRecord> before = {}) {
    EventProgramWriter w;
    // Added last, so the actions in `before` have already done their work when the expression is
    // evaluated.
    before.push_back(action(7, 31, C, {eventparam::valueNumber(0), eventparam::expression(22, 0, e)}));
    w.event({always()}, before);
    // Three objects of the tested kind, nB of the other and one counter; the count expression
    // expects that 3, and nB = 0 makes the cases of a missing object.
    CommonFrame f(w, 3, nB, 1);
    Evaluated out;
    if (f.run == nullptr) return out;
    if (set) set(f);
    f.tick();
    CObject* c = f.objects(C).empty() ? nullptr : f.objects(C)[0];
    if (c == nullptr || !c->rov) return out;
    // The value is copied because the counter is gone once the frame ends with this function.
    out.value.forceValue(*c->rov->getValue(0));
    out.ran = true;
    return out;
}

ExpressionWriter of(int number, int oi = A) { return ExpressionWriter().object(2, number, oi); }
// Puts the arguments after the object token, with separators between them, and closes the bracket.
// No open() is written, as the token itself stands for the opening.
ExpressionWriter withArgs(int number, std::vector<int32_t> args, int oi = A) {
    ExpressionWriter e = of(number, oi);
    for (size_t i = 0; i < args.size(); i++) {
        if (i > 0) e.separator();
        e.integer(args[i]);
    }
    return e.close();
}

struct ExpressionCase {
    const char* name;
    ExpressionWriter expression;
    // 0 is for the cases that read an object which does not exist.
    int nB = 1;
    std::function<void(CommonFrame&)> set;
    CValue expected;
    std::vector<EventRecord> before;
};

// Every object of A has the same parts: the expressions read the one the action's pass stands at.
void knownParts(CommonFrame& f) {
  for (CObject* a : f.objects(A)) {
    // The edges come from these numbers: left 40 - 3 = 37, right 37 + 20 = 57, top 50 - 4 = 46,
    // bottom 46 + 30 = 76.
    a->hoX = 40;
    a->hoY = 50;
    a->hoImgXSpot = 3;
    a->hoImgYSpot = 4;
    a->hoImgWidth = 20;
    a->hoImgHeight = 30;
    a->hoLayer = 0;
    a->hoCreationId = 2;
    // Bit 3 alone, so flag 3 is on and flag 2 off; flag 35 wraps round at 32 to the same bit.
    a->rov->rvValueFlags = 0x8;
    a->rov->getValue(5)->forceInt(77);
    a->rov->setString(2, u"two");
    a->roc->rcDir = 12;
    a->roc->rcAngle = 45;
    a->roc->rcScaleX = 1.5f;
    a->roc->rcScaleY = 0.5f;
  }
}

TEST(CommonExpressions, ReadTheObjectsParts) {
    // Values out of range read as 0 and strings out of range as empty. The cases with "plus 5"
    // show that the arguments of a missing object are still stepped over: otherwise the addition
    // after the bracket would not give 5. Alpha is twice the blend value, so 64 reads back as 128.
    const std::vector<ExpressionCase> cases = {
        {"y", of(1), 1, knownParts, CValue(50), {}},
        {"direction", of(6), 1, knownParts, CValue(12), {}},
        {"left edge", of(7), 1, knownParts, CValue(37), {}},
        {"right edge", of(8), 1, knownParts, CValue(57), {}},
        {"top edge", of(9), 1, knownParts, CValue(46), {}},
        {"bottom edge", of(10), 1, knownParts, CValue(76), {}},
        {"x", of(11), 1, knownParts, CValue(40), {}},
        {"fixed value of the pass's object, number 2", of(12), 1, knownParts, CValue(int32_t{0x20002}), {}},
        {"flag 3 on", withArgs(13, {3}), 1, knownParts, CValue(1), {}},
        {"flag 35 is flag 3", withArgs(13, {35}), 1, knownParts, CValue(1), {}},
        {"flag 2 off", withArgs(13, {2}), 1, knownParts, CValue(0), {}},
        {"count of the type", of(15), 1, knownParts, CValue(3), {}},
        {"alterable value 5 by the token's number", ExpressionWriter().objectNumbered(2, 16, A, 5), 1, knownParts,
         CValue(77), {}},
        {"alterable value 26 by the token's number", ExpressionWriter().objectNumbered(2, 16, A, 26), 1, knownParts,
         CValue(0), {}},
        {"a value token too short for its number reads value 0",
         ExpressionWriter().token(evrec::makeCode(2, 16), {static_cast<uint8_t>(A), 0, 0xFF, 0xFF}), 1,
         [](CommonFrame& f) {
             // 9 instead of the usual 0, so that reading value 0 can be told from reading nothing.
             for (CObject* a : f.objects(A)) a->rov->getValue(0)->forceInt(9);
         }, CValue(9), {}},
        {"alterable string 2 by the token's number", ExpressionWriter().objectNumbered(2, 19, A, 2), 1, knownParts,
         CValue(std::u16string(u"two")), {}},
        {"layer from 1", of(23), 1, knownParts, CValue(1), {}},
        {"text colour of an active", of(22), 1, knownParts, CValue(0), {}},
        {"no routine 29", of(29), 1, knownParts, CValue(0), {}},
        {"value 5 by argument", withArgs(30, {5}), 1, knownParts, CValue(77), {}},
        {"value -1 by argument", withArgs(30, {-1}), 1, knownParts, CValue(0), {}},
        {"value 26 by argument", withArgs(30, {26}), 1, knownParts, CValue(0), {}},
        {"string 2 by argument", withArgs(31, {2}), 1, knownParts, CValue(std::u16string(u"two")), {}},
        {"string 10 by argument", withArgs(31, {10}), 1, knownParts, CValue(std::u16string()), {}},
        {"scale x", of(81), 1, knownParts, CValue(1.5), {}},
        {"scale y", of(82), 1, knownParts, CValue(0.5), {}},
        {"angle", of(83), 1, knownParts, CValue(45), {}},
        {"pixel without an image", withArgs(80, {1, 1}), 1, knownParts, CValue(0), {}},
        {"flag of a missing object, plus 5", withArgs(13, {3}, B).add().integer(5), 0, {}, CValue(5), {}},
        {"value of a missing object, plus 5", withArgs(30, {1}, B).add().integer(5), 0, {}, CValue(5), {}},
        {"pixel of a missing object, plus 5", withArgs(80, {1, 2}, B).add().integer(5), 0, {}, CValue(5), {}},
        {"x of a missing object", of(11, B), 0, {}, CValue(0), {}},
        {"font name of a missing object", of(20, B), 0, {}, CValue(std::u16string()), {}},
        {"semi-transparency 64 after blend", of(17), 1, {}, CValue(64), {action(2, 39, A, {expr(64)})}},
        {"alpha after blend 64", of(27), 1, {}, CValue(128), {action(2, 39, A, {expr(64)})}},
        {"semi-transparency at alpha 255", of(17), 1, {}, CValue(0), {action(2, 65, A, {expr(0)})}},
        {"alpha coefficient at alpha 255", of(27), 1, {}, CValue(0), {action(2, 65, A, {expr(0)})}},
        {"colour coefficient", of(28), 1, {}, CValue(0xFFFFFF), {action(2, 65, A, {expr(0)})}},
        {"colour coefficient without coefficients", of(28), 1, {}, CValue(0xFFFFFF), {}},
    };
    for (const ExpressionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Evaluated r = evaluate(c.expression, c.nB, c.set, c.before);
        ASSERT_TRUE(r.ran);
        // The types are compared first, since a whole number and a fraction are then both compared
        // as doubles.
        ASSERT_EQ(r.value.getType(), c.expected.getType());
        if (c.expected.getType() == CValue::TYPE_STRING)
            EXPECT_EQ(r.value.getString(), c.expected.getString());
        else
            EXPECT_DOUBLE_EQ(r.value.getDouble(), c.expected.getDouble());
    }
}

TEST(CommonTextStyle, FontActionsLeaveAnActiveAsItIs) {
    EventProgramWriter w;
    w.event({always()}, {action(2, 51, A, {expr(40), expr(1)}), action(2, 50, A, {textExpr(u"Other")})});
    CommonFrame f(w, 1, 1, 1);
    ASSERT_NE(f.run, nullptr);
    CObject* a = f.objects(A)[0];
    // A box set by hand before the tick, so that any resizing by the font actions would show.
    a->hoImgWidth = 16;
    a->hoImgHeight = 8;
    f.tick();
    EXPECT_EQ(a->hoImgWidth, 16);
    EXPECT_EQ(a->hoImgHeight, 8);
    EXPECT_NE(CRun::getObjectFont(a)->lfFaceName, u"Other");
}

// ---- Display order and layers

std::vector<LayerRecord> threeLayers(bool hideLast) {
    std::vector<LayerRecord> layers(3);
    for (size_t i = 0; i < layers.size(); i++) layers[i].name = u"L" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    for (LayerRecord& l : layers) l.options = 0x10;  // shown
    // Clearing the options takes away the shown bit, which is what hides the layer.
    if (hideLast) layers[2].options = 0;
    return layers;
}

struct LayerCase {
    const char* name;
    // Counted from 1, while the expected hoLayer counts from 0: target 3 ends on layer 2. With
    // three layers, 0 and 4 are out of range.
    int32_t target;
    bool hideLast;
    int32_t layer;  // expected hoLayer
    bool zChanged;
    bool hidden;
};

TEST(CommonLayers, MoveToLayer) {
    const std::vector<LayerCase> cases = {
        {"layer 0 does nothing", 0, false, 0, false, false},
        {"beyond the last does nothing", 4, false, 0, false, false},
        {"its own layer keeps the z-order", 1, false, 0, false, false},
        {"to the last layer", 3, false, 2, true, false},
        {"to a hidden layer hides it", 3, true, 2, true, true},
    };
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.event({always()}, {action(2, 61, A, {expr(c.target)})});
        CommonFrame f(w, 1, 1, 1, [&](AppDescription& d) { d.frames[0].layers = threeLayers(c.hideLast); });
        ASSERT_NE(f.run, nullptr);
        CObject* a = f.objects(A)[0];
        ASSERT_NE(a->roc->rcSprite, nullptr);
        int32_t z = a->roc->rcSprite->sprZOrder;
        // Found by the expected layer. Its highest z-order is read only after the tick, when the
        // move may have raised it, and the sprite must then hold that top place.
        const CLayer& target = *f.run->rhFrame->layers[static_cast<size_t>(c.layer)];
        f.tick();
        EXPECT_EQ(a->hoLayer, c.layer);
        EXPECT_EQ(a->roc->rcSprite->sprZOrder, c.zChanged ? target.nZOrderMax : z);
        // The z-order is kept in two places, the sprite and the object's own record, and both must
        // agree after a move.
        EXPECT_EQ(a->ros->rsZOrder, a->roc->rcSprite->sprZOrder);
        EXPECT_EQ(a->roc->rcSprite->getSpriteLayer(), c.layer);
        EXPECT_EQ((a->ros->rsFlags & CRSpr::RSFLAG_HIDDEN) != 0, c.hidden);
    }
}

TEST(CommonLayers, BackFromAHiddenLayerShowsTheObjectAgain) {
    EventProgramWriter go;
    auto to = [](int32_t l) { return action(2, 61, A, {expr(l)}); };
    // Both moves run in one event: the first hides the object on layer 3, and the second must
    // clear the flag again within the same tick.
    go.event({always()}, {to(3), to(1)});
    CommonFrame f(go, 1, 1, 1, [](AppDescription& d) { d.frames[0].layers = threeLayers(true); });
    ASSERT_NE(f.run, nullptr);
    CObject* a = f.objects(A)[0];
    f.tick();
    EXPECT_EQ(a->hoLayer, 0);
    EXPECT_EQ(a->ros->rsFlags & CRSpr::RSFLAG_HIDDEN, 0);
}

TEST(CommonOrder, BeforeAndAfterOnlyWithinALayerAndInTheirOwnDirection) {
    // A's object is drawn behind B's (made first): moving A before B needs B behind A.
    struct Case {
        const char* name;
        int number;
        bool otherLayer;
        bool aInFront;  // expected
    };
    const std::vector<Case> cases = {
        {"after the one in front: in front", 60, false, true},
        {"before the one in front: nothing", 59, false, false},
        {"after one on another layer: nothing", 60, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.event({always()}, {action(2, c.number, A, {eventparam::object(B, 2)})});
        CommonFrame f(w, 1, 1, 0, [&](AppDescription& d) {
            d.frames[0].layers = threeLayers(false);
            // Puts the second object of the level on another layer, where the order action has
            // nothing to do.
            if (c.otherLayer) (*d.frames[0].levelObjects)[1].layer = 1;
        });
        ASSERT_NE(f.run, nullptr);
        CSprite* sa = f.objects(A)[0]->roc->rcSprite;
        CSprite* sb = f.objects(B)[0]->roc->rcSprite;
        ASSERT_NE(sa, nullptr);
        ASSERT_NE(sb, nullptr);
        // Taken before the tick because on different layers the order does not come from the
        // action: that case expects it unchanged, while the cases on one layer go by aInFront
        // alone.
        bool wasAfter = CSpriteGen::isSpriteAfter(sa, sb);
        f.tick();
        EXPECT_EQ(CSpriteGen::isSpriteAfter(sa, sb), c.aInFront || (c.otherLayer && wasAfter));
    }
}

}  // namespace commonexpression_test
