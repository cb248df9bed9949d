// The collision pass a movement runs after each sub-step, the overlap list, the border tests and
// the ladders, watched through a recording double of the event program's trigger entry.
#include <gtest/gtest.h>

#include "CMove.h"
#include "CObject.h"
#include "CSprite.h"
#include "Movements/MovementFixture.h"

using namespace movetest;

namespace {

std::vector<std::unique_ptr<CMoveDef>> staticMovement() {
    std::vector<std::unique_ptr<CMoveDef>> defs;
    defs.push_back(plainDefinition(0));
    return defs;
}

}  // namespace

TEST(CollisionPass, BorderTests) {
    MovementFrame f(100, 80);
    struct Case {
        int x1, y1, x2, y2;
        int out, in;
    } cases[] = {
        {10, 10, 20, 20, 0, 0},
        {-5, 10, 20, 20, 1, 0},
        {-20, 10, 0, 20, 1, 1},        // x2 = 0 lies wholly outside
        {90, 10, 101, 20, 2, 0},
        {100, 10, 120, 20, 2, 2},
        {10, -1, 20, 5, 4, 0},
        {10, 70, 20, 81, 8, 0},
        {-5, -5, 20, 20, 5, 0},
        {90, 75, 110, 90, 10, 0},
        {-5, 10, 120, 20, 0, 0},       // both horizontal sides: entry 3
        {-5, -5, 120, 20, 0, 0},       // left, right and top: entry 7
        {-5, -5, 120, 90, 0, 0},       // all four: entry 15
        {10, -5, 20, 90, 0, 0},        // both vertical sides: entry 12
        {-5, -5, 20, 90, 0, 0},        // entry 13
        {-30, -30, -10, -10, 5, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.run->quadran_Out(c.x1, c.y1, c.x2, c.y2), c.out) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
        EXPECT_EQ(f.run->quadran_In(c.x1, c.y1, c.x2, c.y2), c.in) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    }
}

TEST(CollisionPass, RaisesEachEventOnceInOrderWithItsParameters) {
    MovementFrame f(200, 100);
    int16_t mover = f.objectType(staticMovement());
    int16_t other = f.objectType({});
    f.start();
    f.limits(mover, BORDERS | BACKGROUND | OBJECTS | COLLIDES, {other});
    f.limits(other, COLLIDES);
    f.frame->colMask->fillRectangle(0, 0, 3, 99, 3);
    int16_t image = f.solid(10, 10);
    CObject* ho = f.create(mover, -20, 40, 0, image);
    CObject* partner = f.create(other, 0, 40, 0, image);
    f.triggers.raised.clear();
    // From wholly left of the frame to across its left edge, over the obstacle and the other object.
    CRAni::recordState(*ho);
    ho->hoX = -5;
    EXPECT_EQ(f.run->newHandle_Collisions(ho), 0);
    ASSERT_EQ(f.triggers.raised.size(), 3u);
    const RaisedEvent& enter = f.triggers.raised[0];
    EXPECT_EQ(enter.number, -11);
    EXPECT_EQ(enter.object, ho);
    EXPECT_EQ(enter.type, 2);
    EXPECT_EQ(enter.param, 1);
    EXPECT_EQ(f.triggers.raised[1].number, -13);
    const RaisedEvent& hit = f.triggers.raised[2];
    EXPECT_EQ(hit.number, -14);
    EXPECT_EQ(hit.object, ho);  // equal types: the moved object
    EXPECT_EQ(hit.param, other);
    EXPECT_EQ(hit.firstObject, partner->hoNumber);
    EXPECT_EQ(ho->rom->rmEventFlags, 1);
    // Then out across the right edge: one leave event with the side crossed.
    f.triggers.raised.clear();
    CRAni::recordState(*ho);
    ho->hoX = 195;
    f.run->newHandle_Collisions(ho);
    ASSERT_EQ(f.numbers(), std::vector<int32_t>{-12});
    EXPECT_EQ(f.triggers.raised[0].param, 2);
    EXPECT_EQ(ho->rom->rmEventFlags, 2);
    // The answer tells that an event replaced the movement.
    f.triggers.raised.clear();
    f.triggers.onEvent = [](CRun&, CObject* o, int32_t) { o->rom->initSimple(o, 11, false); };
    CRAni::recordState(*ho);
    ho->hoX = 5;
    EXPECT_EQ(f.run->newHandle_Collisions(ho), 1);
    EXPECT_EQ(f.run->collisionMoveChanged, 1);
}

TEST(CollisionPass, AnObjectWithoutAnimationsDoesNotEnterTheFrameAtEveryPass) {
    MovementFrame f(200, 100);
    int16_t mover = f.objectType(staticMovement(), MOVES | SPRITES);
    f.start();
    f.limits(mover, BORDERS);
    CObject* ho = f.create(mover, 100, 50);
    MovementFrame::box(ho, 10, 10);
    for (int tick = 0; tick < 3; tick++) {
        ho->roc->rcCheckCollides = 1;
        ho->rom->move();
    }
    EXPECT_TRUE(f.triggers.raised.empty());
    EXPECT_EQ(ho->roc->rcOldX, 100);
    EXPECT_EQ(ho->roc->rcOldX2, 110);
}

TEST(CollisionPass, Wrapping) {
    struct Case {
        uint8_t wrap;
        int x, y;
        int endX, endY;
        bool leaves;
    } cases[] = {
        {1 | 2, 205, 50, 5, 50, false},    // wholly past the right edge: moved left by the frame width
        {1 | 2, -15, 50, 185, 50, false},
        {4 | 8, 50, 105, 50, 5, false},
        {1, 205, 50, 205, 50, true},       // not wrapping on the right: it leaves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.wrap) << " at " << c.x << "," << c.y);
        MovementFrame f(200, 100);
        int16_t mover = f.objectType(staticMovement());
        f.start();
        f.limits(mover, BORDERS);
        f.info(mover).oilWrap = c.wrap;
        CObject* ho = f.create(mover, 100, 50);
        MovementFrame::box(ho, 10, 10);
        EXPECT_EQ(ho->rom->rmWrapping, c.wrap);
        CRAni::recordState(*ho);
        ho->hoX = c.x, ho->hoY = c.y;
        f.run->newHandle_Collisions(ho);
        EXPECT_EQ(ho->hoX, c.endX);
        EXPECT_EQ(ho->hoY, c.endY);
        EXPECT_EQ(!f.triggers.raised.empty(), c.leaves);
    }
}

TEST(CollisionPass, OverlapsByBoxAndByMaskAcrossLayers) {
    MovementFrame f(640, 480, 2);
    int16_t a = f.objectType(staticMovement());
    int16_t b = f.objectType({});
    int16_t counter = f.objectType({}, MOVES, 7);
    f.start();
    f.limits(a, COLLIDES);
    f.limits(b, COLLIDES);
    // A 20 x 20 image whose pixels fill only its top-left quarter.
    int16_t corner = f.image(20, 20, 0, 0, [](int x, int y) { return x < 10 && y < 10 ? 0xFF0000FFu : 0u; });
    CObject* ho = f.create(a, 100, 100, 0, corner);
    CObject* near = f.create(b, 115, 115, 0, corner);   // boxes meet, pixels do not
    CObject* far = f.create(b, 105, 105, 1, corner);    // pixels meet, on the other layer
    CObject* count = f.create(counter, 112, 112, 1);
    MovementFrame::box(count, 4, 4);
    const CRCom& rc = *ho->roc;
    auto found = [&] {
        std::vector<CObject*> list;
        CRun::ObjectList l = f.run->objectAllCol_IXY(ho, rc.rcImage, rc.rcAngle, rc.rcScaleX, rc.rcScaleY, ho->hoX, ho->hoY,
                                                     nullptr);
        for (size_t i = 0; i < l.size(); i++) list.push_back(l[i]);
        return list;
    };
    EXPECT_EQ(found(), std::vector<CObject*>{count});  // by box, whatever the layer
    near->roc->rcSprite->sprFlags |= SF_BOXONLY;
    EXPECT_EQ(found(), (std::vector<CObject*>{near, count}));
    near->roc->rcSprite->sprFlags &= ~SF_BOXONLY;
    // On one layer the pixels decide.
    far->ros->rsLayer = 0;
    EXPECT_EQ(found(), (std::vector<CObject*>{far, count}));
    // A hidden text's bit: neither found nor testing.
    count->hoFlags |= CObject::HOF_HIDDEN;
    EXPECT_EQ(found(), std::vector<CObject*>{far});
    ho->hoFlags |= CObject::HOF_HIDDEN;
    EXPECT_TRUE(found().empty());
    ho->hoFlags &= ~CObject::HOF_HIDDEN;
    EXPECT_EQ(ho->hoFlags & CObject::HOF_HIDDEN, 0);
    // A collision list naming an absent type and a damaged index finds nothing there.
    int16_t list[] = {55, 40, b, 99, -1, -1};
    CRun::ObjectList none = f.run->objectAllCol_IXY(ho, rc.rcImage, 0, 1, 1, ho->hoX, ho->hoY, list);
    EXPECT_FALSE(none);
}

// Candidates of one image at two scales, in a mixed run: each meets by its own mask and the tested
// object by its own, whether or not they share a look, however the run alternates.
TEST(CollisionPass, CandidatesOfOneImageAtTwoScalesEachMeetByTheirOwnMask) {
    MovementFrame f(640, 480);
    int16_t a = f.objectType(staticMovement());
    int16_t b = f.objectType({});
    f.start();
    f.limits(a, COLLIDES);
    f.limits(b, COLLIDES);
    int16_t corner = f.image(20, 20, 0, 0, [](int x, int y) { return x < 10 && y < 10 ? 0xFF0000FFu : 0u; });
    auto scaled = [](CObject* ho, float scale) {
        ho->roc->rcScaleX = ho->roc->rcScaleY = scale;
        ho->setBoxFromImage(ho->roc->rcImage);
    };
    // The boxes all meet the tested one's. At 85 a candidate's pixels meet the tested ones only when
    // it is doubled; at 112 only when the tested object is.
    struct Candidate {
        int at;
        float scale;
    } const run[] = {{85, 1}, {85, 1}, {112, 2}, {85, 2}, {112, 1}, {85, 1}, {85, 2}, {85, 2}, {112, 1}, {85, 1}, {85, 2}};
    std::vector<CObject*> objects;
    for (const Candidate& c : run) {
        objects.push_back(f.create(b, c.at, c.at, 0, corner));
        scaled(objects.back(), c.scale);
    }
    CObject* ho = f.create(a, 100, 100, 0, corner);
    for (float own : {1.0f, 2.0f, 1.0f}) {
        scaled(ho, own);
        std::vector<CObject*> expected;
        for (size_t i = 0; i < objects.size(); i++)
            if (run[i].at == 85 ? run[i].scale == 2 : own == 2) expected.push_back(objects[i]);
        const CRCom& rc = *ho->roc;
        CRun::ObjectList l = f.run->objectAllCol_IXY(ho, rc.rcImage, rc.rcAngle, rc.rcScaleX, rc.rcScaleY, ho->hoX,
                                                     ho->hoY, nullptr);
        std::vector<CObject*> found;
        for (size_t i = 0; i < l.size(); i++) found.push_back(l[i]);
        EXPECT_EQ(found, expected) << "tested at scale " << own;
    }
}

TEST(CollisionPass, AnActiveAndATextCollideOnTheActive) {
    MovementFrame f;
    int16_t active = f.objectType(staticMovement());
    int16_t counter = f.objectType(staticMovement(), MOVES, 7);
    f.start();
    f.limits(active, OBJECTS | COLLIDES, {counter});
    f.limits(counter, OBJECTS, {active});
    CObject* ho = f.create(active, 100, 100, 0, f.solid(10, 10));
    CObject* c = f.create(counter, 105, 105);
    MovementFrame::box(c, 10, 10);
    f.triggers.raised.clear();
    f.run->newHandle_Collisions(c);
    ASSERT_EQ(f.triggers.raised.size(), 1u);
    EXPECT_EQ(f.triggers.raised[0].object, ho);
    EXPECT_EQ(f.triggers.raised[0].type, 2);
    EXPECT_EQ(f.triggers.raised[0].param, counter);
    EXPECT_EQ(f.triggers.raised[0].firstObject, c->hoNumber);
}

TEST(CollisionPass, BackgroundTestOfTheFootRows) {
    MovementFrame f(100, 100);
    int16_t mover = f.objectType(staticMovement(), MOVES);
    f.start();
    CObject* ho = f.create(mover, 0, 0);
    MovementFrame::box(ho, 8, 32);
    f.frame->colMask->fillRectangle(0, 27, 99, 27, 3);  // the row just above the foot
    EXPECT_NE(f.run->colMask_TestObject_IXY(ho, -1, 0, 1, 1, 10, 0, 0, 1), 0);
    EXPECT_EQ(f.run->colMask_TestObject_IXY(ho, -1, 0, 1, 1, 10, 0, 4, 1), 0);
    f.frame->colMask->fillRectangle(0, 31, 99, 31, 3);
    EXPECT_EQ(f.run->colMask_TestObject_IXY(ho, -1, 0, 1, 1, 10, 0, 4, 1), static_cast<int32_t>(0xFFF30002u));
}

TEST(CollisionPass, Ladders) {
    MovementFrame f(640, 480, 2);
    f.start();
    f.run->y_Ladder_Add(0, 50, 80, 10, 20);
    f.run->y_Ladder_Add(1, 200, 200, 220, 240);
    f.run->y_Ladder_Add(7, 0, 0, 10, 10);  // no such layer
    struct Case {
        int layer, x, y;
        CRect answer;
    } cases[] = {
        {0, 10, 20, {10, 20, 50, 80}},
        {0, 50, 40, {}},  // the right edge is outside
        {-1, 210, 239, {200, 200, 220, 240}},
        {0, 210, 239, {}},
        {5, 10, 20, {}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(isEqualRect(f.run->y_GetLadderAt(c.layer, c.x, c.y), c.answer)) << c.layer << " " << c.x << "," << c.y;
    f.frame->leX = 100;
    EXPECT_TRUE(isEqualRect(f.run->y_GetLadderAt_Absolute(-1, 310, 220), CRect{200, 200, 220, 240}));
    f.run->y_Ladder_Sub(1, 219, 239, 300, 300);
    EXPECT_TRUE(isEqualRect(f.run->y_GetLadderAt(-1, 210, 220), CRect{}));
    f.run->y_Ladder_Sub(0, 0, 0, 9, 19);  // short of the ladder
    EXPECT_TRUE(isEqualRect(f.run->y_GetLadderAt(0, 10, 20), CRect{10, 20, 50, 80}));
    f.run->y_Ladder_Sub(0, 0, 0, 10, 20);  // an end on the ladder's start counts as meeting it
    EXPECT_TRUE(isEqualRect(f.run->y_GetLadderAt(0, 10, 20), CRect{}));
}
