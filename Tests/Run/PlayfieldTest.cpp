// Level drawing, scrolling and the screen update of the run's playfield.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "CPlayfieldParts.h"
#include "PlayfieldGeometry.h"
#include "Run/PlayfieldPixelFixture.h"

namespace playfield_test {

constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u;

std::vector<CSprite*> spritesOf(const CLO& lo) {
    std::vector<CSprite*> out;
    for (void* s : lo.loSpr) out.push_back(static_cast<CSprite*>(s));
    return out;
}

TEST(LevelDrawing, BackdropSpritesFollowTheLayerOffsets) {
    PlayfieldFixture f(1000, 480, 320, 240, 2);
    int16_t img = f.solid(20, 10);
    int16_t bd = f.backdrop(img);
    f.place(bd, 100, 50, 0);
    f.place(bd, 200, 60, 1);
    f.layer(1).dwOptions |= 0x1;  // x coefficient 0.5
    f.layer(1).xCoef = 0.5;
    f.run->redrawLevel(0x102);
    f.tick();
    auto* a = static_cast<CSprite*>(f.lo(0).loSpr[0]);
    auto* b = static_cast<CSprite*>(f.lo(1).loSpr[0]);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->sprX1, 100);
    EXPECT_EQ(b->sprX1, 200);
    EXPECT_EQ(a->sprFlags & 0x4A0028, 0x480008);  // background, no hot spot, no collisions

    f.scrollTo(100, 0);
    EXPECT_EQ(a->sprX1, 0);
    EXPECT_EQ(b->sprX1, 150);  // the layer moved by half
    EXPECT_EQ(f.lo(0).loSpr[0], a);  // moved, not made again
    EXPECT_EQ(f.frame->leX, 100);
    EXPECT_EQ(f.run->rhWindowX, 100);
    EXPECT_EQ(f.run->rh4WindowDeltaX, 100);
    EXPECT_EQ(f.run->rh3XMinimum, 36);
    EXPECT_EQ(f.run->rh3Scrolling, 0);

    f.scrollTo(400, 0);  // out of the window: the sprite goes
    EXPECT_EQ(f.lo(0).loSpr[0], nullptr);
    EXPECT_NE(f.lo(1).loSpr[0], nullptr);  // 200 - 200 = 0
}

TEST(LevelDrawing, WrappingLayersCopyTheBackdropsThatStickOut) {
    PlayfieldFixture f(640, 480, 640, 480, 1);
    f.layer(0).dwOptions |= 0x20 | 0x40;
    int16_t wide = f.solid(100, 20), corner = f.solid(30, 30);
    f.place(f.backdrop(wide), -40, 100);
    f.place(f.backdrop(corner), 620, 460);
    f.place(f.backdrop(wide), 200, 200);
    f.run->redrawLevel(0x102);
    f.tick();
    auto s = spritesOf(f.lo(0));
    ASSERT_NE(s[0], nullptr);
    ASSERT_NE(s[1], nullptr);
    EXPECT_EQ(s[1]->sprX1, 600);
    EXPECT_EQ(s[2], nullptr);
    EXPECT_EQ(s[3], nullptr);
    for (CSprite* c : spritesOf(f.lo(1))) ASSERT_NE(c, nullptr);  // four copies at the corner
    EXPECT_EQ(static_cast<CSprite*>(f.lo(1).loSpr[3])->sprX1, -20);
    EXPECT_EQ(static_cast<CSprite*>(f.lo(1).loSpr[3])->sprY1, -20);
    // Z-orders: 4 per level object, plus the copy.
    EXPECT_EQ(s[0]->sprZOrder, 0);
    EXPECT_EQ(s[1]->sprZOrder, 1);
    EXPECT_EQ(static_cast<CSprite*>(f.lo(1).loSpr[2])->sprZOrder, 6);
    EXPECT_EQ(static_cast<CSprite*>(f.lo(2).loSpr[0])->sprZOrder, 8);

    f.lo(0).loX = 10;  // no longer sticks out
    f.run->redrawLevel(0x12);
    f.tick();
    EXPECT_EQ(f.lo(0).loSpr[1], nullptr);
    EXPECT_EQ(f.liveSprites(), 1 + 4 + 1);
}

TEST(LevelDrawing, HiddenLayersLoseTheirSpritesUntilShown) {
    PlayfieldFixture f(640, 480, 640, 480, 2);
    int16_t bd = f.backdrop(f.solid(10, 10));
    f.place(bd, 10, 10, 1);
    f.run->redrawLevel(0x102);
    ASSERT_NE(f.lo(0).loSpr[0], nullptr);
    f.layer(1).dwOptions |= 0x20000;  // hide pending
    f.run->redrawLevel(0x102);
    EXPECT_EQ(f.lo(0).loSpr[0], nullptr);
    EXPECT_EQ(f.layer(1).dwOptions & 0x30010, 0);  // hidden now
    f.run->redrawLevel(0x12);
    EXPECT_EQ(f.lo(0).loSpr[0], nullptr);
    f.layer(1).dwOptions |= 0x40000;  // show pending
    f.run->redrawLevel(0x102);
    EXPECT_NE(f.lo(0).loSpr[0], nullptr);
    EXPECT_EQ(f.layer(1).dwOptions & 0x40010, 0x10);
}

TEST(LevelDrawing, Layer0WritesTheCollisionMask) {
    PlayfieldFixture f(640, 480, 320, 240, 2);
    int16_t tall = f.solid(40, 40), flat = f.solid(40, 4);
    f.place(f.backdrop(tall, 1), 0, 0);       // obstacle
    f.place(f.backdrop(tall, 0), 20, 0);      // plain backdrop over it: erases
    f.place(f.backdrop(tall, 2), 100, 100);   // platform 40 tall by box
    f.place(f.backdrop(flat, 2), 200, 100);   // platform 4 tall
    f.place(f.backdrop(tall, 1), 300, 0, 1);  // layer 1: never in the mask
    f.run->redrawLevel(0x102);
    CColMask& m = *f.frame->colMask;
    EXPECT_TRUE(m.testPoint(19, 39, 0));
    EXPECT_FALSE(m.testPoint(20, 0, 0));  // erased by the plain backdrop
    EXPECT_FALSE(m.testPoint(40, 0, 0));
    EXPECT_FALSE(m.testPoint(100, 100, 0));  // a platform is not an obstacle
    EXPECT_TRUE(m.testPoint(139, 105, 1));
    EXPECT_FALSE(m.testPoint(140, 105, 1));
    EXPECT_FALSE(m.testPoint(100, 106, 1));  // only the top 6 rows
    EXPECT_TRUE(m.testPoint(200, 103, 1));
    EXPECT_FALSE(m.testPoint(200, 104, 1));
    EXPECT_FALSE(m.testPoint(310, 10, 1));

    // A plain backdrop before any obstacle after a full clear writes nothing.
    PlayfieldFixture g(640, 480, 320, 240, 1);
    g.frame->colMask->fill(-1);
    g.place(g.backdrop(g.solid(10, 10), 0), 0, 0);
    g.run->redrawLevel(0x102);
    EXPECT_FALSE(g.frame->colMask->testPoint(5, 5, 0));
}

TEST(LevelDrawing, MaskShapedBackdropsWriteTheirPixels) {
    PlayfieldFixture f(640, 480, 320, 240, 1);
    // The left half is opaque.
    int16_t half = f.image(20, 20, 0, 0, [](int x, int) { return x < 10 ? 0xFF0000FFu : 0u; });
    f.place(f.backdrop(half, 1, 0), 50, 50);
    f.place(f.backdrop(half, 2, 0), 150, 50);
    f.run->redrawLevel(0x102);
    CColMask& m = *f.frame->colMask;
    EXPECT_TRUE(m.testPoint(55, 60, 0));
    EXPECT_FALSE(m.testPoint(65, 60, 0));
    EXPECT_TRUE(m.testPoint(155, 50, 1));
    EXPECT_FALSE(m.testPoint(165, 50, 1));
}

TEST(LevelDrawing, LaddersAreKeptPerLayerInWindowCoordinates) {
    PlayfieldFixture f(640, 480, 320, 240, 1);
    f.place(f.backdrop(f.solid(10, 50), 3), 100, 20);
    f.scrollTo(30, 10);
    ASSERT_TRUE(f.layer(0).pLadders);
    ASSERT_EQ(f.layer(0).pLadders->size(), 1);
    auto* r = static_cast<CRect*>(f.layer(0).pLadders->get(0));
    EXPECT_EQ(r->left, 70);
    EXPECT_EQ(r->top, 10);
    EXPECT_EQ(r->right, 80);
    EXPECT_EQ(r->bottom, 60);
    EXPECT_FALSE(f.frame->colMask->testPoint(75, 20, 1));  // a ladder is no obstacle
}

TEST(Scrolling, RedrawFlagsFollowTheScroll) {
    PlayfieldFixture f(2000, 480, 480, 240, 1);
    CColMask& m = *f.frame->colMask;
    // The mask keeps a mark when a scroll leaves it alone (0x10) and loses it on a full redraw.
    auto marked = [&] {
        m.setOrigin(0, 0);
        m.fillRectangle(1000, 100, 1000, 100, 3);
    };
    auto markKept = [&] {
        m.setOrigin(0, 0);
        return m.testPoint(1000, 100, 0);
    };
    marked();
    f.scrollTo(10, 0);  // 0x12
    EXPECT_EQ(m.mDxScroll, 10);  // the mask follows the window
    EXPECT_TRUE(markKept());
    marked();
    f.scrollTo(410, 0);  // kept columns 80, at most 120: 2
    EXPECT_FALSE(markKept());
    EXPECT_EQ(f.frame->leLastScrlX, 410);

    // A coefficient of 0.5 on layer 0: 100 to 101 does not move it, layer 0 is left alone (0x52).
    f.layer(0).dwOptions |= 0x1;
    f.layer(0).xCoef = 0.5;
    f.scrollTo(100, 0);
    f.layer(0).dx = 5;
    f.scrollTo(101, 0);
    EXPECT_EQ(f.layer(0).dx, 5);
    EXPECT_EQ(f.frame->leLastScrlX, 100);
    f.layer(0).dwOptions |= 0x10000;
    f.scrollTo(100, 0);  // 0x12: layer 0 redrawn, the offset applied
    EXPECT_EQ(f.layer(0).dx, 0);
    EXPECT_EQ(f.layer(0).x, 5);
}

TEST(Scrolling, RedrawRequests) {
    PlayfieldFixture f(640, 480, 320, 240, 1);
    CColMask& m = *f.frame->colMask;
    auto markThenUpdate = [&](auto request) {
        m.fillRectangle(300, 300, 300, 300, 3);
        request();
        f.run->screen_Update();
        return m.testPoint(300 - m.mDxScroll, 300 - m.mDyScroll, 0);
    };
    EXPECT_TRUE(markThenUpdate([&] { f.run->ohRedrawLevel(false); }));  // 0x94: mask kept
    EXPECT_FALSE(markThenUpdate([&] { f.run->ohRedrawLevel(true); }));  // 0x84 despite the frame flag
    EXPECT_FALSE(markThenUpdate([&] { f.run->transitionDrawFrame(); }));  // 0x86
    EXPECT_EQ(f.run->rh3Scrolling, 0);

    // A redraw request moves to the asked position first.
    f.run->rh3DisplayX = 50;
    f.run->ohRedrawLevel(false);
    f.run->screen_Update();
    EXPECT_EQ(f.frame->leX, 50);
    EXPECT_EQ(f.run->rhWindowX, 50);
    EXPECT_EQ(f.run->rh3DisplayX, 50);
}

TEST(Scrolling, SetDisplayCentresAndHoldsTheWindowInTheFrame) {
    PlayfieldFixture f(1000, 1000, 320, 240, 2);
    f.run->rhWindowX = 50, f.run->rhWindowY = 50;
    f.run->setDisplay(10, 10, -1, 3);
    EXPECT_EQ(f.run->rh3DisplayX, 0);
    EXPECT_EQ(f.run->rh3DisplayY, 0);
    EXPECT_EQ(f.run->rh3Scrolling, 1);
    f.run->rh3Scrolling = 0;
    f.run->rh3DisplayX = -7;
    f.run->setDisplay(50 + 160, 5000, -1, 1);  // x is the current window: nothing asked
    EXPECT_EQ(f.run->rh3Scrolling, 0);
    EXPECT_EQ(f.run->rh3DisplayX, -7);
    f.run->setDisplay(5000, 5000, -1, 2);  // vertical only, held at 1000 - 240
    EXPECT_EQ(f.run->rh3DisplayY, 760);
    EXPECT_EQ(f.run->rh3DisplayX, -7);
    // A layer of coefficient 2 divides the distance.
    f.layer(1).xCoef = 2;
    f.run->setDisplay(50 + 160 + 100, 0, 1, 1);
    EXPECT_EQ(f.run->rh3DisplayX, 100);
}

// An element whose box ends at the bottom of the coordinate range (a damaged frame's) writes
// nothing, and one running to its top fills to the mask's edge: the last row and column are taken
// without overflow.
TEST(LevelDrawing, MaskElementsAtTheEndsOfTheRangeAreWrittenWithoutOverflow) {
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
    auto mask = CColMask::create(0, 0, 64, 64, 3);
    ASSERT_NE(mask, nullptr);
    bool cleared = true;
    playfield::writeColMask(*mask, playfield::OBST_OBSTACLE, true, nullptr, nullptr, lowest, lowest, lowest, lowest, cleared);
    playfield::writeColMask(*mask, playfield::OBST_PLATFORM, true, nullptr, nullptr, lowest, lowest, lowest, lowest, cleared);
    EXPECT_FALSE(mask->testPoint(0, 0, 0));
    EXPECT_FALSE(mask->testPoint(0, 0, 1));
    playfield::writeColMask(*mask, playfield::OBST_OBSTACLE, true, nullptr, nullptr, 10, 20, highest, highest, cleared);
    EXPECT_TRUE(mask->testPoint(63, 63, 0));
    EXPECT_FALSE(mask->testPoint(9, 63, 0));
    playfield::writeColMask(*mask, playfield::OBST_PLATFORM, true, nullptr, nullptr, 0, highest - 3, 8, highest, cleared);
    EXPECT_FALSE(mask->testPoint(0, 0, 1));
}

TEST(LevelDrawing, FramesOfSizesWithoutPixelsShowNothingOnLayersThatWrap) {
    // Sizes a damaged file can give: the window is as large as the frame, so it has no pixel.
    const int32_t kLeast = std::numeric_limits<int32_t>::min();
    const std::pair<int32_t, int32_t> sizes[] = {{kLeast, 480}, {640, kLeast}, {kLeast, kLeast}, {0, 0}, {-1, -7}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        PlayfieldFixture f(w, h, std::min(w, 320), std::min(h, 240), 2, false);
        for (int i = 0; i < 2; i++) f.layer(i).dwOptions |= 0x20 | 0x40;
        int16_t sq = f.solid(20, 20);
        f.place(f.backdrop(sq, 1), 10, 10, 0);
        f.place(f.backdrop(sq, 1), -10, 600, 1);
        f.paste(sq, 20, 20, 1, 0);
        f.paste(sq, 700, -5, 2, 1);
        f.run->redrawLevel(0x102);
        f.scrollTo(5, 5);
        f.run->transitionDrawFrame();
        f.tick();
        EXPECT_EQ(f.liveSprites(), 0);
        EXPECT_FALSE(f.frame->bkdCol_TestPoint(15, 15, 1, 0));
        f.run->deleteBackdrop2At(0, 25, 25, false);
        f.run->deleteBackdrop2At(1, 705, 0, false);
    }
}

class PlayfieldPixels : public PlayfieldPixelTest {
protected:
    PlayfieldPixels() : PlayfieldPixelTest(256, 3) {}
};

TEST_P(PlayfieldPixels, LayersScrollWrapAndHide) {
    f->place(f->backdrop(f->solid(16, 16, kRed)), 24, 8, 0);
    f->place(f->backdrop(f->solid(16, 16, kGreen)), 40, 28, 1);
    f->place(f->backdrop(f->solid(16, 16, kBlue)), 4, 28, 2);
    f->layer(1).dwOptions |= 0x1 | 0x20;  // half speed, wraps horizontally
    f->layer(1).xCoef = 0.5;
    f->layer(2).dwOptions = 0;  // hidden
    CPlayfieldParts parts;
    f->run->rh3Scrolling = 0x2;
    h->renderer->clear(0, 0, 0);
    parts.screen_Update(*f->run);
    expectColour(30, 12, kRed);
    expectColour(45, 32, kGreen);
    expectColour(8, 32, 0xFF000000u);  // the hidden layer draws nothing

    f->run->rh3DisplayX = 16;
    f->run->rh3Scrolling = 1;
    h->renderer->clear(0, 0, 0);
    parts.screen_Update(*f->run);
    expectColour(10, 12, kRed);    // 24 - 16
    expectColour(33, 32, kGreen);  // 40 - 8
    expectColour(30, 12, 0xFF000000u);

    // The wrapping layer's offset is taken modulo the frame width: at 192 with x 200 it is
    // (96 + 200) % 256 = 40, and the backdrop is at 0.
    f->run->rh3DisplayX = 192;
    f->run->rh3Scrolling = 1;
    f->layer(1).x = 200;
    h->renderer->clear(0, 0, 0);
    parts.screen_Update(*f->run);
    expectColour(2, 32, kGreen);
    expectColour(10, 12, 0xFF000000u);
    // With x 144 the offset is 240: the backdrop at -200 sticks out on the left and its copy is
    // drawn at 56.
    f->layer(1).x = 144;
    f->run->ohRedrawLevel(false);
    h->renderer->clear(0, 0, 0);
    parts.screen_Update(*f->run);
    expectColour(2, 32, 0xFF000000u);
    expectColour(60, 32, kGreen);
}

TEST_P(PlayfieldPixels, QuickBackdropsDrawTheirGradient) {
    f->place(f->quickBackdrop(20, 10, 0xFF0000, 0xFF0000), 4, 4, 0);   // solid red (0x00RRGGBB)
    f->place(f->quickBackdrop(20, 10, 0x00FF00, 0x0000FF), 30, 4, 0);  // green to blue, left to right
    auto line = std::make_unique<COCQBackdrop>();
    line->ocShape = CShapeFill::SHAPE_LINE;
    line->ocCx = line->ocCy = 10;
    f->place(f->addOI(0, std::move(line)), 4, 30, 0);
    auto motif = std::make_unique<COCQBackdrop>();
    motif->ocShape = CShapeFill::SHAPE_RECTANGLE;
    motif->ocFillType = CShapeFill::FILLTYPE_MOTIF;
    motif->ocImage = 77;  // not loaded
    motif->ocCx = motif->ocCy = 10;
    f->place(f->addOI(0, std::move(motif)), 30, 30, 0);
    f->run->rh3Scrolling = 0x2;
    h->renderer->clear(0, 0, 0);
    f->run->screen_Update();
    expectColour(5, 5, kRed);
    expectColour(22, 12, kRed);
    auto left = h->pixel(31, 8), right = h->pixel(48, 8);
    EXPECT_GT(left[1], 200);
    EXPECT_LT(left[2], 50);
    EXPECT_GT(right[2], 200);
    EXPECT_LT(right[1], 50);
    expectColour(6, 32, 0xFF000000u);
    expectColour(32, 32, 0xFF000000u);
    // The sprite of a quick backdrop is owner-drawn by its definition.
    auto* s = static_cast<CSprite*>(f->lo(0).loSpr[0]);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sprRout, dynamic_cast<IDrawable*>(f->app.OIList->getOIFromHandle(0)->oiOC.get()));
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, PlayfieldPixels, ::testing::Values(false, true), backEndName);

}  // namespace playfield_test
