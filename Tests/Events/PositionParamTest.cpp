/*
 * Resolves hand-built position records through resolvePositionParam and compares the point,
 * direction, layer, repeat flag and answer with worked values. PositionFrame links a small frame
 * with no events and builds the records, each a byte buffer viewed in place through tagPPA.
 * Positions relative to the frame need no selection. Those relative to a parent type draw on the
 * event program's counters, so a test first bumps these to begin a new action run. The last test
 * plays an application with an image bank instead, because an action point depends on the image
 * the parent shows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CRCom.h"
#include "CRunFrame.h"
#include "Events/EventLinkFixtures.h"
#include "ImageWriter.h"
#include "Objects/ObjectTableFixtures.h"
#include "PositionParam.h"

using namespace eventlink;

namespace {

// Object types, not objects: the level objects made from them carry the handles 10 to 14.
constexpr int16_t PARENT = 1, LONE = 2, ABSENT = 3;

// A frame of three layers: three parents on layer 1, one lone object on layer 2 and a type with no
// object; an empty program, linked.
struct PositionFrame {
    // Owns the run that the pointer below borrows. A null run means that linking failed, so each
    // test asserts on it before using the frame.
    std::unique_ptr<LinkedRun> linked;
    CRun* run = nullptr;

    PositionFrame() {
        LinkFrame f;
        f.types = {{PARENT, gvdwriter::objtype::active, SPRITES | MOVES, {}},
                   {LONE, gvdwriter::objtype::active, SPRITES | MOVES, {}},
                   {ABSENT, gvdwriter::objtype::active, SPRITES | MOVES, {}}};
        // Handle, type, x and y come first and the layer last. Parents on layer 1 and the lone
        // object on layer 2 let a result show that the layer came from the parent, since the
        // records in the parent table ask for layer 0.
        f.objects = {{10, PARENT, 100, 50, 0, 0, 1}, {11, PARENT, 200, 60, 0, 0, 1}, {12, PARENT, 300, 70, 0, 0, 1},
                     {13, LONE, 40, 30, 0, 0, 2}, {14, ABSENT, 0, 0, 0, 0, 0}};
        f.layers = std::vector<LayerRecord>(3);
        EventProgramWriter program;
        linked = std::make_unique<LinkedRun>(f, program);
        run = linked->run;
        if (run == nullptr) return;
        // The type without objects: its one level object's instance is gone.
        for (CObject* ho : linked->objects(ABSENT)) run->f_KillObject(ho->hoNumber, true);
        // Set by hand so that the expected answers don't depend on the frame's size. Both ends
        // belong to the zone: x 800 passes and 801 fails, and y -401 lies one above the top limit
        // of -400.
        run->rh3XMinimumKill = -500, run->rh3XMaximumKill = 800;
        run->rh3YMinimumKill = -400, run->rh3YMaximumKill = 600;
    }

    // A record relative to the frame or to a type (its object-list index filled as linking does).
    struct Record {
        std::vector<uint8_t> bytes;
        // The view points into bytes, so the record has to outlive it.
        tagPPA ppa() { return tagPPA{bytes.data()}; }
    };
    Record record(const EventPosition& pos) const {
        Record r{eventparam::position(pos).data};
        // A parent of -1 means the frame, which has no entry in the object list, so the field
        // stays as it was written.
        if (pos.parentOi != -1) tagPPA{r.bytes.data()}.setPosOiList(linked->index(static_cast<int16_t>(pos.parentOi)));
        return r;
    }
    // A new action run over no selection, as an action that begins.
    void newActionRun() const {
        run->rhEvtProg->rh2ActionCount++;
        run->rhEvtProg->rh2EventCount++;
    }
};

// Covers records with no parent. The direction field is a mask with one bit per direction, and
// each row sets a single bit so that the result is fixed: 1 << 12 must give 12. Layers are clamped
// to the three that exist, so 5 becomes 2 and -4 becomes 0.
TEST(PositionParam, FramePositionsTable) {
    PositionFrame f;
    ASSERT_NE(f.run, nullptr);
    ASSERT_EQ(f.run->rhFrame->layers.size(), 3u);
    constexpr int32_t KEPT = 99;  // the direction left in place when none is asked for
    struct Case {
        const char* what;
        EventPosition pos;
        int32_t request;
        bool answer;
        int32_t x, y, dir, layer;
    };
    const Case cases[] = {
        {"plain", {-1, 0, 12, -7, 0, 0, 1 << 12, 0, 1}, PPA_DIRINFRAME, true, 12, -7, 12, 1},
        {"layer above the count", {-1, 0, 1, 2, 0, 0, 1, 0, 5}, 0, true, 1, 2, KEPT, 2},
        {"negative layer", {-1, 0, 1, 2, 0, 0, 1, 0, -4}, 0, true, 1, 2, KEPT, 0},
        {"no direction", {-1, POSFLAG_NODIR, 0, 0, 0, 0, 1 << 3, 0, 0}, PPA_DIRINFRAME | PPA_GETDIR, true, 0, 0, -1, 0},
        {"any request gives the direction", {-1, 0, 0, 0, 0, 0, 1 << 20, 0, 0}, PPA_TESTKILL, true, 0, 0, 20, 0},
        // Offsets, angles and the parent's direction mean nothing in the frame.
        {"parent flags ignored", {-1, POSFLAG_SLOPE | POSFLAG_PARENTDIR, 30, 40, 100, 8, 1 << 4, 0, 0}, PPA_GETDIR,
         true, 30, 40, 4, 0},
        {"kill zone edge", {-1, 0, 800, 600, 0, 0, 1, 0, 0}, PPA_TESTKILL, true, 800, 600, 0, 0},
        {"beyond the kill zone", {-1, 0, 801, 0, 0, 0, 1, 0, 0}, PPA_TESTKILL, false, 801, 0, 0, 0},
        {"above the kill zone", {-1, 0, 0, -401, 0, 0, 1, 0, 0}, PPA_TESTKILL, false, 0, -401, 0, 0},
        {"no kill test asked", {-1, 0, 801, -401, 0, 0, 1, 0, 0}, 0, true, 801, -401, KEPT, 0},
    };
    for (const Case& c : cases) {
        auto r = f.record(c.pos);
        CPositionInfo info;
        // Both fields start with values the call has to deal with: the direction must survive when
        // no request is made, and the repeat flag must be cleared, since a frame position has no
        // further parents to hand out.
        info.dir = KEPT;
        info.bRepeat = true;
        // The point is checked whatever the answer, because a position refused by the kill test
        // still has its coordinates written, as in the row that expects false with x 801.
        EXPECT_EQ(resolvePositionParam(f.run, r.ppa(), c.request, info), c.answer) << c.what;
        EXPECT_EQ(info.x, c.x) << c.what;
        EXPECT_EQ(info.y, c.y) << c.what;
        EXPECT_EQ(info.dir, c.dir) << c.what;
        EXPECT_EQ(info.layer, c.layer) << c.what;
        EXPECT_FALSE(info.bRepeat) << c.what;
    }
}

// Covers records with a parent. A slope replaces the offset: in the first slope row 500, 500 is
// ignored, and distance 10 along direction 8 takes (40, 30) to (40, 20). PPA_DIRINFRAME alone
// leaves the direction untouched here, although it fills it in for a frame position.
TEST(PositionParam, ParentPositionsTable) {
    PositionFrame f;
    ASSERT_NE(f.run, nullptr);
    std::vector<CObject*> parents = f.linked->objects(PARENT);
    ASSERT_EQ(parents.size(), 3u);
    for (CObject* ho : parents) {
        ASSERT_TRUE(ho->roc);
        // All three parents get the same direction, so the row with three parents expects 4
        // whichever of them is handed out.
        ho->roc->rcDir = 4;
    }
    CObject* lone = f.linked->objects(LONE).at(0);
    // Differs from the 9 in the records' masks, so a result shows whether the direction came from
    // the parent or from the record. It is also the base to which the slope angles are added.
    lone->roc->rcDir = 30;
    struct Case {
        const char* what;
        EventPosition pos;
        int32_t request;
        int32_t x, y, dir, layer;
        bool repeat;
    };
    // The first parent handed out is the type's chain head; the lone object is at (40, 30).
    const Case cases[] = {
        {"offset", {LONE, 0, 5, -7, 0, 0, 1 << 9, 0, 0}, PPA_DIRINFRAME | PPA_GETDIR, 45, 23, 9, 2, false},
        {"no direction asked", {LONE, 0, 5, -7, 0, 0, 1 << 9, 0, 0}, PPA_DIRINFRAME, 45, 23, 77, 2, false},
        // 30 + 10 = 40, and 40 AND 31 = 8: straight up.
        {"slope", {LONE, POSFLAG_SLOPE, 500, 500, 10, 10, 1 << 9, 0, 0}, PPA_GETDIR, 40, 20, 9, 2, false},
        // 30 - 14 = 16: left.
        {"slope, negative angle", {LONE, POSFLAG_SLOPE, 0, 0, 16, -14, 1, 0, 0}, 0, 24, 30, 77, 2, false},
        {"parent's direction", {LONE, POSFLAG_PARENTDIR, 0, 0, 0, 0, 1 << 9, 0, 0}, PPA_GETDIR, 40, 30, 30, 2, false},
        {"no direction wins", {LONE, POSFLAG_PARENTDIR | POSFLAG_NODIR, 0, 0, 0, 0, 1, 0, 0}, PPA_GETDIR, 40, 30, -1,
         2, false},
        {"layer of the record ignored", {LONE, 0, 0, 0, 0, 0, 1, 0, 0}, 0, 40, 30, 77, 2, false},
        {"three parents", {PARENT, POSFLAG_PARENTDIR, 1, 1, 0, 0, 1, 0, 0}, PPA_GETDIR, -1, -1, 4, 1, true},
    };
    for (const Case& c : cases) {
        auto r = f.record(c.pos);
        // Without a new run, a row would carry on from the state the previous row left in the same
        // type.
        f.newActionRun();
        CPositionInfo info;
        // Lies outside the directions 0 to 31, so finding it afterwards proves that the call left
        // the field alone.
        info.dir = 77;
        ASSERT_TRUE(resolvePositionParam(f.run, r.ppa(), c.request, info)) << c.what;
        // An x of -1 marks the row whose point isn't compared; its direction, layer and repeat
        // flag still are.
        if (c.x != -1) {
            EXPECT_EQ(info.x, c.x) << c.what;
            EXPECT_EQ(info.y, c.y) << c.what;
        }
        EXPECT_EQ(info.dir, c.dir) << c.what;
        EXPECT_EQ(info.layer, c.layer) << c.what;
        EXPECT_EQ(info.bRepeat, c.repeat) << c.what;
    }
}

// Each pass of an action run hands out the next selected parent; the last pass clears the repeat.
TEST(PositionParam, ParentsOfOneActionRunInTurn) {
    PositionFrame f;
    ASSERT_NE(f.run, nullptr);
    auto r = f.record({PARENT, 0, 1, 2, 0, 0, 1, 0, 0});
    // Called once, before the loop: a new run for each pass would start over at the first parent.
    f.newActionRun();
    CEventProgram* prog = f.run->rhEvtProg;
    std::vector<std::pair<int32_t, int32_t>> points;
    std::vector<bool> repeats;
    for (int pass = 0; pass < 3; pass++) {
        CPositionInfo info;
        ASSERT_TRUE(resolvePositionParam(f.run, r.ppa(), 0, info));
        points.emplace_back(info.x, info.y);
        repeats.push_back(info.bRepeat);
        // Stands in for the evaluator, which raises this count between passes. The changed count
        // is what moves the type on to its next parent.
        prog->rh2ActionLoopCount++;
    }
    // The order of the chain isn't under test, so the points are sorted. The repeat flags stay in
    // pass order, since the final false must belong to the last pass. Each point is a parent plus
    // (1, 2), so (100, 50) gives (101, 52).
    std::sort(points.begin(), points.end());
    EXPECT_EQ(points, (std::vector<std::pair<int32_t, int32_t>>{{101, 52}, {201, 62}, {301, 72}}));
    EXPECT_EQ(repeats, (std::vector<bool>{true, true, false}));
}

// With no parent to be found, the call answers false and leaves the point as it was, unlike a
// refusal by the kill zone, which writes the point first.
TEST(PositionParam, NoParentAnswersFalse) {
    PositionFrame f;
    ASSERT_NE(f.run, nullptr);
    ASSERT_TRUE(f.linked->objects(ABSENT).empty());
    struct Case {
        const char* what;
        int16_t oiList;
    };
    const Case cases[] = {
        {"a type without objects", f.linked->index(ABSENT)},
        {"no type", -1},
        {"an index beyond the types", 40},
    };
    for (const Case& c : cases) {
        auto r = f.record({ABSENT, 0, 0, 0, 0, 0, 1, 0, 0});
        // Replaces the index that record() filled in, so that one record serves a valid index with
        // no objects, a negative index and one past the three types.
        r.ppa().setPosOiList(c.oiList);
        f.newActionRun();
        CPositionInfo info;
        info.x = 1234;
        EXPECT_FALSE(resolvePositionParam(f.run, r.ppa(), PPA_DIRINFRAME | PPA_GETDIR, info)) << c.what;
        EXPECT_EQ(info.x, 1234) << c.what;
        EXPECT_FALSE(info.bRepeat) << c.what;
    }
}

TEST(PositionParam, ParentPointTestedAgainstTheKillZone) {
    PositionFrame f;
    ASSERT_NE(f.run, nullptr);
    auto inside = f.record({LONE, 0, 760, 0, 0, 0, 1, 0, 0});   // x 800
    auto outside = f.record({LONE, 0, 761, 0, 0, 0, 1, 0, 0});  // x 801
    CPositionInfo info;
    f.newActionRun();
    EXPECT_TRUE(resolvePositionParam(f.run, inside.ppa(), PPA_TESTKILL, info));
    f.newActionRun();
    // The test applies to the resolved point, not to the offset: 761 alone would lie inside the
    // zone, but added to the parent's x of 40 it gives 801.
    EXPECT_FALSE(resolvePositionParam(f.run, outside.ppa(), PPA_TESTKILL, info));
    EXPECT_EQ(info.x, 801);
}

}  // namespace

namespace {

using objecttable::PlayedApp;
using objecttable::Type;
using objecttable::frameOf;

// From the action point of the image the parent shows, as turned and scaled, to its hot spot.
TEST(PositionParam, FromTheParentsActionPoint) {
    DataWriter bank;
    // A 20 by 10 image with its hot spot at (3, 4). With the action point at (10, 2), the way from
    // hot spot to action point is (7, -2), which the expected values below add to the parent's
    // position (50, 60).
    ImageRecord image = solidImage(1, 20, 10, 3, 4);
    image.xAP = 10, image.yAP = 2;
    writeImageBankBody(bank, 2, {image});
    gvdwriter::AnimDirection dir{0, 0, 0, 0, {1}};
    Type shown{PARENT, gvdwriter::objtype::active, objecttable::MOVES | objecttable::ANIMS | objecttable::SPRITES, u"Shown"};
    shown.animations = gvdwriter::animationBlock({gvdwriter::animationOf({0}, dir)});
    PlayedApp played({shown}, {frameOf({{10, PARENT, 50, 60, 0, 0, 0}})}, bank.bytes);
    ASSERT_NE(played.run, nullptr);
    CRun* run = played.run;
    CObject* parent = played.object(0);
    ASSERT_NE(parent, nullptr);
    // The offsets hold for this image alone, so the parent has to be showing it before any case
    // runs.
    ASSERT_EQ(parent->roc->rcImage, 1);
    int16_t index = -1;
    for (size_t i = 0; i < run->rhOiList.size(); i++)
        if (run->rhOiList[i] && run->rhOiList[i]->oilOi == PARENT) index = static_cast<int16_t>(i);
    struct Case {
        const char* what;
        EventPosition pos;
        float scale;
        bool animated;
        int32_t x, y;
    };
    const Case cases[] = {
        {"action point", {PARENT, POSFLAG_ACTIONPOINT, 1, 1, 0, 0, 1, 2, 0}, 1.0f, true, 50 + 7 + 1, 60 - 2 + 1},
        {"scaled by 2", {PARENT, POSFLAG_ACTIONPOINT, 0, 0, 0, 0, 1, 2, 0}, 2.0f, true, 50 + 14, 60 - 4},
        // Distance 8 along direction 0 (the parent's 0 plus angle 0): 8 to the right.
        {"and a distance", {PARENT, POSFLAG_ACTIONPOINT | POSFLAG_SLOPE, 0, 0, 8, 0, 1, 2, 0}, 1.0f, true, 50 + 7 + 8, 58},
        {"no animation part", {PARENT, POSFLAG_ACTIONPOINT, 1, 1, 0, 0, 1, 2, 0}, 1.0f, false, 51, 61},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = eventparam::position(c.pos).data;
        tagPPA ppa{bytes.data()};
        ppa.setPosOiList(index);
        // The scale multiplies the offset between the two points: at 2.0, (7, -2) becomes (14, -4)
        // and the result is (64, 56).
        parent->roc->rcScaleX = parent->roc->rcScaleY = c.scale;
        uint32_t flags = parent->hoOEFlags;
        // Without this flag the parent counts as having no animation, so the action point adds
        // nothing and just the record's offset of (1, 1) remains. The saved flags go back at the
        // end of the pass for the next case.
        if (!c.animated) parent->hoOEFlags &= ~CObject::OEFLAG_ANIMATIONS;
        run->rhEvtProg->rh2ActionCount++;
        run->rhEvtProg->rh2EventCount++;
        CPositionInfo info;
        EXPECT_TRUE(resolvePositionParam(run, ppa, 0, info)) << c.what;
        EXPECT_EQ(info.x, c.x) << c.what;
        EXPECT_EQ(info.y, c.y) << c.what;
        parent->hoOEFlags = flags;
    }
}

}  // namespace
