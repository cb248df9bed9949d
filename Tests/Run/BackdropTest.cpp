// Background collision tests of the frame and the run-time backdrops.
#include <gtest/gtest.h>

#include "Run/PlayfieldFixture.h"
#include "Run/RunFixtures.h"

namespace {

// The left half of a 20 x 20 image is opaque.
int16_t halfImage(PlayfieldFixture& f, int xSpot = 0, int ySpot = 0) {
    return f.image(20, 20, xSpot, ySpot, [](int x, int) { return x < 10 ? 0xFF0000FFu : 0u; });
}

TEST(BackgroundTests, PointsAndRectanglesLayerByLayer) {
    PlayfieldFixture f(640, 480, 320, 240, 3);
    int16_t sq = f.solid(20, 20);
    f.place(f.backdrop(sq, 1), 10, 10, 0);   // obstacle
    f.place(f.backdrop(sq, 2), 50, 10, 0);   // platform
    f.place(f.backdrop(sq, 3), 90, 10, 0);   // ladder
    f.place(f.backdrop(sq, 1), 130, 10, 2);  // obstacle on layer 2
    f.place(f.backdrop(halfImage(f), 1, 0), 170, 10, 2);  // mask-shaped
    f.place(f.backdrop(sq, 3), 210, 10, 2);  // ladder on layer 2
    f.run->redrawLevel(0x102);
    CRunFrame& fr = *f.frame;
    struct Case {
        int x, y, layer, plane;
        bool hit;
    };
    const Case cases[] = {
        {15, 15, 0, 0, true},   {15, 15, 0, 1, true},   {55, 15, 0, 0, false}, {55, 15, 0, 1, true},
        {95, 15, 0, 1, false},  {95, 15, -1, 1, false}, {135, 15, -1, 0, true}, {135, 15, 2, 0, true},
        {135, 15, 1, 0, false}, {135, 15, 0, 0, false}, {175, 15, 2, 0, true},  {185, 15, 2, 0, false},
        {215, 15, 2, 1, false}, {15, 15, 5, 1, false},  {30, 15, 0, 0, false},  {150, 15, 2, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fr.bkdCol_TestPoint(c.x, c.y, c.layer, c.plane), c.hit) << c.x << "," << c.y << " layer " << c.layer;
    // Rectangles: right and bottom excluded.
    EXPECT_FALSE(fr.bkdCol_TestRect(0, 0, 10, 10, 0, 0));
    EXPECT_TRUE(fr.bkdCol_TestRect(0, 0, 11, 11, 0, 0));
    EXPECT_FALSE(fr.bkdCol_TestRect(150, 0, 20, 40, 2, 0));
    EXPECT_TRUE(fr.bkdCol_TestRect(150, 0, 21, 40, -1, 0));
    EXPECT_FALSE(fr.bkdCol_TestRect(180, 0, 10, 40, 2, 0));  // the transparent half
    EXPECT_TRUE(fr.bkdCol_TestRect(179, 0, 10, 40, 2, 0));

    // Without a collision mask layer 0 answers false; the other layers still answer.
    fr.colMask.reset();
    EXPECT_FALSE(fr.bkdCol_TestPoint(15, 15, 0, 0));
    EXPECT_TRUE(fr.bkdCol_TestPoint(135, 15, -1, 0));
}

TEST(BackgroundTests, ScrolledCoefficientsAndWrapping) {
    PlayfieldFixture f(640, 480, 320, 240, 2);
    f.layer(1).dwOptions |= 0x1;
    f.layer(1).xCoef = 0.5;
    f.place(f.backdrop(f.solid(10, 10), 1), 100, 0, 1);
    f.place(f.backdrop(f.solid(10, 10), 1), 200, 0, 0);
    f.run->redrawLevel(0x102);
    f.scrollTo(100, 0);
    EXPECT_TRUE(f.frame->bkdCol_TestPoint(50, 5, 1, 0));  // 100 - 100 / 2
    EXPECT_FALSE(f.frame->bkdCol_TestPoint(0, 5, 1, 0));
    EXPECT_TRUE(f.frame->bkdCol_TestPoint(100, 5, 0, 0));  // layer 0 on the mask: 200 - 100
    EXPECT_FALSE(f.frame->bkdCol_TestPoint(200, 5, 0, 0));

    // A wrapping layer 0 is tested element by element, copies included.
    PlayfieldFixture w(640, 480, 640, 480, 1);
    w.layer(0).dwOptions |= 0x20;
    w.place(w.backdrop(w.solid(40, 10), 1), 620, 0, 0);
    w.run->redrawLevel(0x102);
    EXPECT_TRUE(w.frame->bkdCol_TestPoint(5, 5, 0, 0));
    EXPECT_TRUE(w.frame->bkdCol_TestPoint(5, 5, -1, 0));
    EXPECT_TRUE(w.frame->bkdCol_TestPoint(625, 5, 0, 0));
    EXPECT_FALSE(w.frame->bkdCol_TestPoint(25, 5, 0, 0));
}

TEST(BackgroundTests, SpritesWithBoxesMasksAndFeet) {
    PlayfieldFixture f(640, 480, 320, 240, 2);
    f.sprites->colMode = 1;
    f.place(f.backdrop(f.solid(100, 10), 2), 0, 100, 0);  // platform: top 6 rows 100..105
    f.place(f.backdrop(f.solid(20, 20), 1), 300, 100, 1);
    f.run->redrawLevel(0x102);
    int16_t body = f.solid(10, 20, 0xFF0000FFu, 5, 20);  // hot spot at the feet
    CSprite* s = f.sprites->addSprite(50, 90, body, 0, 1, 0, SF_COLLIDES, nullptr);
    CSprite* boxed = f.sprites->addSprite(50, 90, body, 0, 2, 0, SF_COLLIDES | SF_BOXONLY, nullptr);
    CSprite* front = f.sprites->addSprite(305, 90, body, 1, 1, 0, SF_COLLIDES, nullptr);
    f.tick();
    CRunFrame& fr = *f.frame;
    for (CSprite* sp : {s, boxed}) {
        SCOPED_TRACE(sp == s ? "by mask" : "by box");
        // Feet at 110: the body (90..109) crosses the band; the lowest 4 rows (106..109) do not.
        EXPECT_TRUE(fr.bkdCol_TestSprite(sp, 0, 50, 110, 0, 1, 1, 0, 1));
        EXPECT_FALSE(fr.bkdCol_TestSprite(sp, 0, 50, 110, 0, 1, 1, 0, 0));  // plane 0: no platform
        EXPECT_FALSE(fr.bkdCol_TestSprite(sp, 0, 50, 110, 0, 1, 1, 4, 1));
        EXPECT_TRUE(fr.bkdCol_TestSprite(sp, 0, 50, 104, 0, 1, 1, 4, 1));
        EXPECT_FALSE(fr.bkdCol_TestSprite(sp, 0, 50, 99, 0, 1, 1, 0, 1));
    }
    EXPECT_TRUE(fr.bkdCol_TestSprite(front, 0, 305, 110, 0, 1, 1, 0, 0));
    EXPECT_FALSE(fr.bkdCol_TestSprite(front, 0, 330, 110, 0, 1, 1, 0, 0));
    EXPECT_FALSE(fr.bkdCol_TestSprite(nullptr, 0, 0, 0, 0, 1, 1, 0, 1));

    // Scrolled: the sprite test on the mask adds the scroll offset.
    f.scrollTo(40, 0);
    EXPECT_TRUE(fr.bkdCol_TestSprite(s, 0, 10, 110, 0, 1, 1, 0, 1));
    EXPECT_FALSE(fr.bkdCol_TestSprite(s, 0, 70, 110, 0, 1, 1, 0, 1));
}

TEST(BackgroundTests, MaskBitsOfLayer0) {
    PlayfieldFixture f(640, 480, 320, 240, 2);
    int16_t sq = f.solid(8, 8);
    EXPECT_EQ(f.frame->getMaskBits(), 0);
    f.place(f.backdrop(sq, 3), 0, 0, 0);
    f.place(f.backdrop(sq, 1), 0, 0, 1);  // layer 1 ends the walk
    EXPECT_EQ(f.frame->getMaskBits(), 0);
    f.place(f.backdrop(sq, 2), 0, 0, 0);
    EXPECT_EQ(f.frame->getMaskBits(), 2);
    f.place(f.backdrop(sq, 1), 0, 0, 0);
    EXPECT_EQ(f.frame->getMaskBits(), 3);
}

TEST(RuntimeBackdrops, PastedAtTheirDrawnPlaceWithExactCollisions) {
    PlayfieldFixture f(640, 480, 320, 240, 2);
    int16_t img = f.solid(20, 10, 0xFF0000FFu, 10, 5);  // hot spot at the centre
    f.scrollTo(100, 0);
    f.paste(img, 200, 50, 1, 0, CBkd2::COLMODE_BOX);
    ASSERT_EQ(f.backdrops(0), 1);
    CBkd2* b = f.backdrop2(0, 0);
    ASSERT_NE(b->pSpr[0], nullptr);
    f.tick();
    // The sprite puts the hot spot at (200 - 100, 50): the box is 90..109 x 45..54 in the window.
    EXPECT_EQ(b->pSpr[0]->sprX1, 90);
    EXPECT_EQ(b->pSpr[0]->sprY1, 45);
    CRunFrame& fr = *f.frame;
    EXPECT_TRUE(fr.bkdCol_TestPoint(90, 45, 0, 0));
    EXPECT_TRUE(fr.bkdCol_TestPoint(109, 54, 0, 0));
    EXPECT_FALSE(fr.bkdCol_TestPoint(110, 50, 0, 0));  // no extra column
    EXPECT_FALSE(fr.bkdCol_TestPoint(100, 55, 0, 0));  // no extra row
    EXPECT_FALSE(fr.bkdCol_TestPoint(89, 50, 0, 0));

    // A platform by box writes its 6-row band; a redraw writes the same.
    f.paste(img, 300, 100, 2, 0, CBkd2::COLMODE_BOX);
    auto platformRows = [&] {
        int rows = 0;
        for (int y = 90; y < 110; y++) rows += fr.bkdCol_TestPoint(200, y, 0, 1) ? 1 : 0;
        return rows;
    };
    EXPECT_EQ(platformRows(), 6);
    EXPECT_TRUE(fr.bkdCol_TestPoint(200, 95, 0, 1));
    EXPECT_FALSE(fr.bkdCol_TestPoint(210, 95, 0, 1));
    f.run->ohRedrawLevel(true);
    f.run->screen_Update();
    EXPECT_EQ(platformRows(), 6);
    EXPECT_TRUE(fr.bkdCol_TestPoint(109, 54, 0, 0));
    EXPECT_FALSE(fr.bkdCol_TestPoint(110, 50, 0, 0));
    EXPECT_EQ(b->pSpr[0]->sprX1, 90);

    // Layer 1: a sprite and an element test at the same drawn place, no mask change.
    int16_t half = halfImage(f, 10, 10);
    f.paste(half, 300, 200, 1, 1, CBkd2::COLMODE_MASK);
    EXPECT_EQ(f.backdrops(1), 1);
    EXPECT_NE(f.backdrop2(1, 0)->pSpr[0], nullptr);
    EXPECT_TRUE(fr.bkdCol_TestPoint(190, 190, 1, 0));   // 300 - 100 - 10
    EXPECT_FALSE(fr.bkdCol_TestPoint(200, 190, 1, 0));  // transparent half
    EXPECT_FALSE(fr.bkdCol_TestPoint(189, 190, 1, 0));
    EXPECT_FALSE(fr.bkdCol_TestPoint(190, 190, 0, 0));
}

TEST(RuntimeBackdrops, OutsideTheWindowStillReachesTheMask) {
    PlayfieldFixture f(2000, 480, 320, 240, 1);
    f.paste(f.solid(10, 10), 1500, 100, 1, 0, CBkd2::COLMODE_BOX);
    EXPECT_EQ(f.backdrop2(0, 0)->pSpr[0], nullptr);  // not in the window: no sprite
    f.scrollTo(1400, 0);
    EXPECT_TRUE(f.frame->bkdCol_TestPoint(105, 105, 0, 0));
    EXPECT_NE(f.backdrop2(0, 0)->pSpr[0], nullptr);
}

TEST(RuntimeBackdrops, SamePlaceTwiceFullListAndHiddenLayers) {
    PlayfieldFixture f(640, 480, 320, 240, 2);
    int16_t a = f.solid(10, 10), b = f.solid(10, 10, 0xFF00FF00u);
    f.paste(a, 10, 10, 0);
    f.paste(b, 10, 10, 0);
    f.paste(a, 10, 10, 1);  // again: moved to the end, takes the new obstacle type
    ASSERT_EQ(f.backdrops(0), 2);
    EXPECT_EQ(f.backdrop2(0, 1)->img, a);
    EXPECT_EQ(f.backdrop2(0, 1)->obstacleType, 1);
    EXPECT_EQ(f.liveSprites(), 2);
    f.tick();
    EXPECT_FALSE(f.frame->bkdCol_TestPoint(15, 15, 0, 0));  // no mask write on a repeat
    EXPECT_EQ(f.sprites->lastSprite, f.backdrop2(0, 1)->pSpr[0]);

    f.frame->maxObjects = 2;
    f.paste(a, 50, 50, 1);
    EXPECT_EQ(f.backdrops(0), 2);
    EXPECT_FALSE(f.frame->bkdCol_TestPoint(55, 55, 0, 0));

    f.layer(1).dwOptions = 0;  // hidden: kept without sprite
    f.paste(a, 50, 50, 1, 1);
    EXPECT_EQ(f.backdrops(1), 1);
    EXPECT_EQ(f.backdrop2(1, 0)->pSpr[0], nullptr);

    f.paste(a, 0, 0, 1, 7);  // no such layer
    EXPECT_EQ(f.backdrops(1), 1);
}

TEST(RuntimeBackdrops, DeletingAtAPointAndAll) {
    PlayfieldFixture f(640, 480, 320, 240, 1);
    int16_t sq = f.solid(20, 20), half = halfImage(f);
    f.paste(sq, 10, 10, 1, 0, CBkd2::COLMODE_MASK);
    f.paste(half, 15, 15, 1, 0, CBkd2::COLMODE_MASK);
    f.paste(half, 100, 100, 1, 0, CBkd2::COLMODE_MASK);
    f.paste(sq, 200, 100, 1, 0, CBkd2::COLMODE_MASK);
    f.tick();
    int sprites = f.liveSprites();
    f.run->rh3Scrolling = 0;
    f.run->deleteBackdrop2At(0, 115, 105, true);  // transparent pixel: nothing goes
    EXPECT_EQ(f.backdrops(0), 4);
    EXPECT_EQ(f.run->rh3Scrolling, 0);
    f.run->deleteBackdrop2At(0, 115, 105, false);  // coarse: by the box
    EXPECT_EQ(f.backdrops(0), 3);
    f.run->deleteBackdrop2At(0, 20, 20, true);  // under both
    EXPECT_EQ(f.backdrops(0), 1);
    EXPECT_EQ(f.run->rh3Scrolling, 0x2);
    EXPECT_NE(f.layer(0).dwOptions & 0x10000, 0);
    EXPECT_EQ(f.liveSprites(), sprites - 3);
    EXPECT_TRUE(f.frame->bkdCol_TestPoint(15, 15, 0, 0));  // the mask keeps them until the redraw
    f.run->screen_Update();                                 // the full redraw
    EXPECT_FALSE(f.frame->bkdCol_TestPoint(15, 15, 0, 0));
    EXPECT_TRUE(f.frame->bkdCol_TestPoint(205, 105, 0, 0));

    f.run->deleteAllBackdrop2(0);
    EXPECT_EQ(f.layer(0).pBkd2, nullptr);
    EXPECT_EQ(f.run->rh3Scrolling, 0x2);
    EXPECT_EQ(f.liveSprites(), sprites - 4);
    f.run->screen_Update();
    EXPECT_FALSE(f.frame->bkdCol_TestPoint(205, 105, 0, 0));
    f.run->deleteAllBackdrop2(3);
    f.run->deleteBackdrop2At(-1, 0, 0, false);
}

TEST(RuntimeBackdrops, ADeletedObstacleLeavesTheMaskWhateverRequestMeetsTheFullRedraw) {
    struct Case {
        const char* what;
        int scrollTo;    // -1 for no scroll request
        int redraw;      // -1 for none, else ohRedrawLevel's argument
        bool deleteAll;  // else deleted at a point
    };
    const Case cases[] = {
        {"alone", -1, -1, true},
        {"with a small scroll", 10, -1, true},
        {"with a jump", 400, -1, false},
        {"with a scroll request that does not move", 0, -1, false},
        {"with a redraw request", -1, 0, false},
        {"with a redraw request and a scroll", 10, 0, true},
        {"with a redraw request of the mask", -1, 1, true},
    };
    for (const Case& c : cases) {
        PlayfieldFixture f(2000, 480, 480, 240, 1);
        f.paste(f.solid(20, 20), 100, 100, 1, 0, CBkd2::COLMODE_BOX);
        f.paste(f.solid(20, 20), 200, 100, 1, 0, CBkd2::COLMODE_BOX);
        ASSERT_TRUE(f.frame->bkdCol_TestPoint(105, 105, 0, 0)) << c.what;
        // One tick: the backdrop goes, and the other requests are made.
        if (c.deleteAll)
            f.run->deleteAllBackdrop2(0);
        else
            f.run->deleteBackdrop2At(0, 105, 105, false);
        if (c.scrollTo >= 0) {
            f.run->rh3DisplayX = c.scrollTo;
            f.run->rh3Scrolling |= 1;
        }
        if (c.redraw >= 0) f.run->ohRedrawLevel(c.redraw != 0);
        f.run->screen_Update();
        int x = c.scrollTo > 0 ? c.scrollTo : 0;
        EXPECT_EQ(f.run->rhWindowX, x) << c.what;
        EXPECT_FALSE(f.frame->bkdCol_TestPoint(105 - x, 105, 0, 0)) << c.what << ": no invisible wall";
        EXPECT_EQ(f.frame->bkdCol_TestPoint(205 - x, 105, 0, 0), !c.deleteAll) << c.what;
        EXPECT_EQ(f.run->rh3Scrolling, 0) << c.what;
    }
}

TEST(RuntimeBackdrops, AHiddenLayer0RedrawnForItsMaskGivesItsBackdropsNeitherSpriteNorMask) {
    const int redraws[] = {0x102, 0x84, 0x86, 0x12, 2};
    for (int flags : redraws) {
        PlayfieldFixture f(640, 480, 320, 240, 1);
        int16_t sq = f.solid(20, 20);
        f.place(f.backdrop(sq, 1), 200, 100);  // a level obstacle: still in the mask while hidden
        f.paste(sq, 10, 10, 1, 0, CBkd2::COLMODE_BOX);
        ASSERT_NE(f.backdrop2(0, 0)->pSpr[0], nullptr);
        f.layer(0).dwOptions |= 0x20000;  // hide pending: hidden by the next redraw
        f.run->redrawLevel(0x102);
        ASSERT_EQ(f.layer(0).dwOptions & 0x30010, 0);
        f.paste(sq, 50, 10, 1, 0, CBkd2::COLMODE_MASK);
        f.run->redrawLevel(flags);
        for (int i = 0; i < 2; i++) EXPECT_EQ(f.backdrop2(0, i)->pSpr[0], nullptr) << std::hex << flags << " " << i;
        EXPECT_EQ(f.lo(0).loSpr[0], nullptr) << std::hex << flags;
        if ((flags & 0x10) == 0) {
            EXPECT_FALSE(f.frame->bkdCol_TestPoint(15, 15, 0, 0)) << std::hex << flags;
            EXPECT_FALSE(f.frame->bkdCol_TestPoint(55, 15, 0, 0)) << std::hex << flags;
            EXPECT_TRUE(f.frame->bkdCol_TestPoint(205, 105, 0, 0)) << std::hex << flags;
        }
        f.tick();
        EXPECT_EQ(f.liveSprites(), 0) << std::hex << flags;

        // Shown again, the next redraw brings back their sprites and their part in the mask.
        f.layer(0).dwOptions |= 0x10;
        f.run->redrawLevel(0x102);
        for (int i = 0; i < 2; i++) EXPECT_NE(f.backdrop2(0, i)->pSpr[0], nullptr) << std::hex << flags << " " << i;
        EXPECT_TRUE(f.frame->bkdCol_TestPoint(15, 15, 0, 0)) << std::hex << flags;
        EXPECT_TRUE(f.frame->bkdCol_TestPoint(55, 15, 0, 0)) << std::hex << flags;
    }
}

TEST(RuntimeBackdrops, AnApplicationEndingMidFrameFreesTheBackdropsAndLadders) {
    // The run goes while its frame runs: the records and the ladder zones go with it, and so do the
    // backdrops' sprites, from the sprite list that outlives the run.
    PlayfieldFixture f(640, 480, 320, 240, 2);
    f.run->running = true;
    int16_t sq = f.solid(20, 20);
    f.paste(sq, 10, 10, 1);
    f.paste(sq, 40, 10, 3, 1);  // a ladder on layer 1
    f.paste(sq, 80, 10, 0, 1);
    ASSERT_EQ(f.liveSprites(), 3);
    ASSERT_TRUE(f.layer(1).pLadders);
    f.app.run.reset();
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(f.layer(i).pBkd2, nullptr) << i;
        EXPECT_EQ(f.layer(i).pLadders, nullptr) << i;
    }
    EXPECT_EQ(f.sprites->firstSprite, nullptr);

    // A frame that ends without its run frees what its layers still hold.
    {
        PlayfieldFixture g(640, 480, 320, 240, 1);
        g.paste(g.solid(20, 20), 10, 10, 3);
        ASSERT_EQ(g.backdrops(0), 1);
        g.app.run.reset();  // not running: the layers keep them
        ASSERT_EQ(g.backdrops(0), 1);
        g.app.frame.reset();
    }

    // An application ending in the middle of a frame, by its end or by its destruction.
    for (bool ended : {true, false}) {
        AppDescription d = runApplication(1);
        LayerRecord layer;
        layer.options = 0x10;
        d.frames[0].layers = std::vector<LayerRecord>{layer};
        auto app = loadedApp(d);
        ASSERT_NE(app, nullptr);
        app->startApplication();
        ASSERT_TRUE(app->playApplication(false));
        ASSERT_TRUE(app->run->running);
        auto* b = new CBkd2(app->run.get());
        b->obstacleType = 3;
        app->run->addBackdrop2(b);
        app->run->y_Ladder_Add(0, 0, 0, 10, 10);
        ASSERT_EQ(app->frame->layers.size(), 1u);
        ASSERT_TRUE(app->frame->layers[0]->pBkd2);
        EXPECT_EQ(app->frame->layers[0]->pBkd2->size(), 1);
        EXPECT_EQ(app->frame->layers[0]->pLadders->size(), 2);
        if (ended) app->endApplication();
        app.reset();
    }
}

TEST(RuntimeBackdrops, WrappingLayersAndLadders) {
    PlayfieldFixture f(640, 480, 640, 480, 2);
    f.layer(1).dwOptions |= 0x20;
    f.paste(f.solid(40, 10), 620, 0, 1, 1, CBkd2::COLMODE_BOX);
    CBkd2* b = f.backdrop2(1, 0);
    EXPECT_NE(b->pSpr[0], nullptr);
    EXPECT_NE(b->pSpr[1], nullptr);
    EXPECT_TRUE(f.frame->bkdCol_TestPoint(5, 5, 1, 0));
    f.run->deleteBackdrop2At(1, 5, 5, false);  // at the copy
    EXPECT_EQ(f.backdrops(1), 0);

    f.paste(f.solid(10, 40), 100, 20, 3, 0, CBkd2::COLMODE_BOX);
    ASSERT_TRUE(f.layer(0).pLadders);
    EXPECT_EQ(f.layer(0).pLadders->size(), 1);
    EXPECT_FALSE(f.frame->bkdCol_TestPoint(105, 30, 0, 1));  // a ladder never collides
    f.run->redrawLevel(0x102);
    EXPECT_EQ(f.layer(0).pLadders->size(), 1);  // reset and written again
}

}  // namespace
