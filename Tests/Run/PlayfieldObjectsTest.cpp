// What the playfield does with frame objects: the quick-display chain drawn after the sprites,
// objects pasted into the background, redraw requests of objects that changed their look, the reset
// of the layers at the frame's end, and the deferred background-drawing records.
#include <gtest/gtest.h>

#include "CBackDraw.h"
#include "CObject.h"
#include "CObjectCommon.h"
#include "CPlayfieldParts.h"
#include "Run/PlayfieldPixelFixture.h"

namespace playfieldobjects_test {

constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u;

// An object that draws itself as a box of its colour (red in bits 0-7) at its place in the window,
// and answers a collision mask when it has one.
class BoxObject : public CObject {
public:
    uint32_t colour = 0;
    CMask* mask = nullptr;
    int draws = 0;
    void draw(CRenderer* r) override {
        draws++;
        if (r != nullptr) r->renderSolidColor(static_cast<int32_t>(colour & 0xFFFFFF), hoX, hoY, hoImgWidth, hoImgHeight, 0, 0);
    }
    CMask* getCollisionMask(int32_t) override { return mask; }
};

// Objects put in the run's table by number, without the object area.
struct TableObjects {
    CRun& run;
    std::vector<std::unique_ptr<BoxObject>> objects;
    explicit TableObjects(CRun& r, size_t n) : run(r) {
        run.rhObjectList.assign(n, nullptr);
        for (size_t i = 0; i < n; i++) {
            objects.push_back(std::make_unique<BoxObject>());
            objects[i]->hoNumber = static_cast<int16_t>(i);
            objects[i]->hoAdRunHeader = &run;
            objects[i]->ros = std::make_unique<CRSpr>();
            run.rhObjectList[i] = objects[i].get();
        }
        run.headerObjectsChanged();
    }
    ~TableObjects() {
        run.rhObjectList.assign(run.rhObjectList.size(), nullptr);
        run.headerObjectsChanged();
    }
    BoxObject& operator[](size_t i) { return *objects[i]; }
};

class PlayfieldObjectPixels : public PlayfieldPixelTest {
protected:
    PlayfieldObjectPixels() : PlayfieldPixelTest(64, 1) {}
};

TEST_P(PlayfieldObjectPixels, QuickDisplayObjectsAreDrawnInChainOrderOverTheSprites) {
    f->place(f->backdrop(f->solid(64, 48, kBlue)), 0, 0, 0);
    TableObjects objects(*f->run, 5);
    struct Box {
        int x, y, w, h;
        uint32_t colour;
    } boxes[] = {{10, 10, 20, 20, kRed}, {20, 20, 20, 20, kGreen}, {0, 0, 8, 8, kRed}, {40, 0, 8, 8, kGreen}, {4, 30, 10, 10, kGreen}};
    for (size_t i = 0; i < 5; i++) {
        objects[i].hoX = boxes[i].x, objects[i].hoY = boxes[i].y;
        objects[i].hoImgWidth = boxes[i].w, objects[i].hoImgHeight = boxes[i].h;
        objects[i].colour = boxes[i].colour;
    }
    // Added 1, 0, 2, 3, 4: the red box 0 is drawn after the green box 1 and covers their overlap.
    for (size_t i : {1, 0, 2, 3, 4}) f->run->add_QuickDisplay(&objects[i]);
    objects[2].ros->rsFlags |= CRSpr::RSFLAG_HIDDEN;
    objects[3].ros->rsFlags |= CRSpr::RSFLAG_SLEEPING;
    objects[4].ros->rsFlags |= CRSpr::RSFLAG_INACTIVE;  // other flags do not keep it from being drawn
    f->run->rh3Scrolling = 0x2;
    h->renderer->clear(0, 0, 0);
    f->run->screen_Update();
    expectColour(25, 25, kRed);     // overlap: the later one
    expectColour(35, 35, kGreen);   // the green box alone
    expectColour(12, 12, kRed);
    expectColour(50, 40, kBlue);    // the backdrop sprite beneath
    expectColour(2, 2, kBlue);      // hidden in its sprite part
    expectColour(42, 2, kBlue);     // flagged 0x4
    expectColour(6, 32, kGreen);
    // The objects not drawn stay in the chain, and are drawn once their flags are cleared.
    EXPECT_EQ(objects[1].hoNextQuickDisplay, 0);
    EXPECT_EQ(objects[0].hoNextQuickDisplay, 2);
    EXPECT_EQ(objects[2].hoNextQuickDisplay, 3);
    objects[2].ros->rsFlags = 0;
    h->renderer->clear(0, 0, 0);
    f->run->screen_Update();
    expectColour(2, 2, kRed);
    EXPECT_EQ(objects[3].draws, 0);
}

// The colours of the application a view shows.
struct ShownApplication : IRendererApplication {
    bool hasFrame = true;
    int32_t background = 0, border = 0;
    bool rendererHasFrame() override { return hasFrame; }
    int32_t rendererFrameBackground() override { return background; }
    int32_t rendererBorderColour() override { return border; }
};

TEST_P(PlayfieldObjectPixels, TheScreenUpdateClearsToTheColourOfTheRunsOwnApplication) {
    // The view shows a parent application whose frame is green; the run is a sub-application's.
    ShownApplication parent;
    parent.background = 0x00FF00;
    parent.border = 0x00FF00;
    h->view.app = &parent;
    CRunApp parentApp;
    f->app.parentApp = &parentApp;
    f->frame->leBackground = 0xFF0000;  // blue, with red and blue exchanged
    f->app.gaBorderColour = 0xFF0000;   // red, 0x00RRGGBB
    h->renderer->clear(0, 0, 0);
    f->run->screen_Update();
    h->renderer->flushDraws();
    expectColour(10, 10, kBlue);
    // Between frames the application's border colour.
    std::unique_ptr<CRunFrame> frame = std::move(f->app.frame);
    h->renderer->clear(0, 0, 0);
    f->run->screen_Update();
    h->renderer->flushDraws();
    expectColour(10, 10, kRed);
    f->app.frame = std::move(frame);
    f->app.parentApp = nullptr;
    h->view.app = nullptr;
}

TEST_P(PlayfieldObjectPixels, DeferredClearsFillTheWindowOrAZone) {
    CBackDrawCls cls;
    cls.color = 0x0000FF;  // red in bits 0-7
    CBackDrawClsZone zone;
    zone.color = 0x00FF00;
    zone.x1 = 10, zone.y1 = 5, zone.x2 = 20, zone.y2 = 15;
    h->renderer->clear(0, 0, 0);
    cls.execute(f->run, h->renderer.get());
    zone.execute(f->run, h->renderer.get());
    h->renderer->flushDraws();
    expectColour(63, 47, kRed);
    expectColour(9, 5, kRed);
    expectColour(10, 5, kGreen);
    expectColour(19, 14, kGreen);
    expectColour(20, 14, kRed);
    expectColour(19, 15, kRed);
    // A record carried out without a drawing target or a run does nothing.
    cls.execute(nullptr, h->renderer.get());
    zone.execute(f->run, nullptr);
}

TEST_P(PlayfieldObjectPixels, TheCapturedFrameImageHoldsTheWholeFrame) {
    f->place(f->backdrop(f->solid(64, 48, kBlue)), 0, 0, 0);
    f->run->redrawLevel(0x102);
    f->app.oldFrameImage = std::make_unique<TestTexture>(2, 2, [](int, int) { return 0u; });
    CPlayfieldParts parts;
    parts.captureFrameImage(*f->run);
    ASSERT_NE(f->app.oldFrameImage, nullptr);
    ITexture& image = *f->app.oldFrameImage;
    EXPECT_EQ(image.getWidth(), 64);
    EXPECT_EQ(image.getHeight(), 48);
    EXPECT_EQ(f->run->rh3Scrolling, 0);
    // The screen is drawn again from the picture alone.
    h->renderer->clear(0, 0, 0);
    h->renderer->renderBlitFull(&image);
    expectColour(10, 10, kBlue);
    expectColour(60, 44, kBlue);
}

TEST_P(PlayfieldObjectPixels, TheFrameEndLeavesNoTextureOnTheRenderersPruneList) {
    // A texture of the ending frame, waiting to be pruned, is freed with the frame's images.
    TestTexture texture(4, 4, [](int, int) { return 0xFF0000FFu; });
    h->renderer->texturesToRemove.push_back(&texture);
    f->run->freeRunHeader();
    EXPECT_TRUE(h->renderer->texturesToRemove.empty());
    h->renderer->pruneTexture();
    EXPECT_EQ(texture.deletes, 0);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, PlayfieldObjectPixels, ::testing::Values(false, true), backEndName);

TEST(PlayfieldObjects, QuickDisplayChainWithALoopIsCut) {
    PlayfieldFixture f(64, 48, 64, 48, 1);
    TableObjects objects(*f.run, 2);
    f.run->add_QuickDisplay(&objects[0]);
    f.run->add_QuickDisplay(&objects[1]);
    objects[1].hoNextQuickDisplay = 0;  // a damaged chain
    f.run->draw_QuickDisplay(nullptr);
    EXPECT_EQ(objects[0].draws + objects[1].draws, 2);
}

// The left half of a 20 x 20 image is opaque; the hot spot is at its centre.
int16_t halfImage(PlayfieldFixture& f) {
    return f.image(20, 20, 10, 10, [](int x, int) { return x < 10 ? 0xFF0000FFu : 0u; });
}

TEST(PlayfieldObjects, ActiveToBackdropPastesTheCurrentImageAtItsHotSpot) {
    struct Case {
        int layer, obstacle;
        bool boxCollisions;
        bool solidLeft, solidRight;  // obstacle-plane answers in the opaque and the transparent half
    } cases[] = {
        {0, 1, false, true, false},  // the image's mask
        {0, 1, true, true, true},    // the sprite part collides by box: the image's rectangle
        {0, 0, false, false, false},
        {1, 1, false, true, false},  // layer 1: its element test, no collision mask
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layer " << c.layer << " obstacle " << c.obstacle << " box " << c.boxCollisions);
        PlayfieldFixture f(640, 480, 320, 240, 2);
        int16_t img = halfImage(f);
        f.scrollTo(100, 40);
        TableObjects objects(*f.run, 1);
        BoxObject& ho = objects[0];
        ho.roc = std::make_unique<CRCom>();
        ho.roc->rcImage = img;
        ho.hoX = 300, ho.hoY = 140, ho.hoLayer = c.layer;
        ho.ros->rsEffect = 13, ho.ros->rsEffectParam = 0x80000000;
        if (c.boxCollisions) ho.ros->rsCreaFlags |= SF_BOXONLY;
        f.run->activeToBackdrop(&ho, c.obstacle, true);
        ASSERT_EQ(f.backdrops(c.layer), 1);
        CBkd2* b = f.backdrop2(c.layer, 0);
        EXPECT_EQ(b->img, img);
        EXPECT_EQ(b->x, 300);
        EXPECT_EQ(b->y, 140);
        EXPECT_EQ(b->colMode, c.boxCollisions ? CBkd2::COLMODE_BOX : CBkd2::COLMODE_MASK);
        EXPECT_EQ(b->inkEffect, 13);
        ASSERT_NE(b->pSpr[0], nullptr);
        EXPECT_EQ(b->pSpr[0]->sprEffect, 13);
        f.tick();
        // Drawn with the hot spot at (300 - 100, 140 - 40): the box is 190..209 x 90..109.
        EXPECT_EQ(b->pSpr[0]->sprX1, 190);
        EXPECT_EQ(b->pSpr[0]->sprY1, 90);
        CRunFrame& fr = *f.frame;
        EXPECT_EQ(fr.bkdCol_TestPoint(191, 100, c.layer, 0), c.solidLeft);
        EXPECT_EQ(fr.bkdCol_TestPoint(205, 100, c.layer, 0), c.solidRight);
        EXPECT_FALSE(fr.bkdCol_TestPoint(189, 100, c.layer, 0));
        EXPECT_FALSE(fr.bkdCol_TestPoint(191, 110, c.layer, 0));
        if (c.layer != 0) { EXPECT_FALSE(fr.bkdCol_TestPoint(191, 100, 0, 0)); }
    }
    // An object without its common run data has no image: nothing is pasted.
    PlayfieldFixture f(640, 480, 320, 240, 1);
    CObject bare;
    f.run->activeToBackdrop(&bare, 1, false);
    EXPECT_EQ(f.backdrops(0), 0);
}

TEST(PlayfieldObjects, ModifRedrawLevelRebuildsTheMaskForTheObstacleTypesThatReachIt) {
    PlayfieldFixture f(64, 48, 64, 48, 2);
    TableObjects objects(*f.run, 1);
    BoxObject& ho = objects[0];
    CObjectCommon common;
    ho.hoCommon = &common;
    CMask someMask;
    struct Case {
        int layer, obstacle;
        bool hasMask;
        uint8_t scrolling;
    } cases[] = {
        {0, 0, true, 0xC}, {0, 1, true, 0xC}, {0, 2, true, 0xC}, {0, 3, true, 0x4},
        {1, 0, true, 0x4}, {1, 1, true, 0xC}, {1, 2, true, 0xC}, {1, 3, true, 0x4},
        {0, 1, false, 0x4},
    };
    for (const Case& c : cases) {
        ho.hoLayer = c.layer;
        common.ocFlags2 = static_cast<uint16_t>(0x8 | (c.obstacle << 4));
        ho.mask = c.hasMask ? &someMask : nullptr;
        f.run->rh3Scrolling = 0;
        f.run->modif_RedrawLevel(&ho);
        EXPECT_EQ(f.run->rh3Scrolling, c.scrolling) << "layer " << c.layer << " obstacle " << c.obstacle;
    }
    f.run->rh3Scrolling = 0;
    f.run->modif_RedrawLevel(nullptr);
    EXPECT_EQ(f.run->rh3Scrolling, 0x4);
}

TEST(PlayfieldObjects, FindHeaderObjectAnswersTheFirstLiveObjectOfTheLevelObject) {
    PlayfieldFixture f(64, 48, 64, 48, 1);
    TableObjects objects(*f.run, 3);
    objects[0].hoHFII = 7, objects[0].hoFlags = CObject::HOF_DESTROYED;
    objects[1].hoHFII = 7;
    objects[2].hoHFII = 7;
    EXPECT_EQ(f.run->find_HeaderObject(7), &objects[1]);
    EXPECT_EQ(f.run->find_HeaderObject(8), nullptr);
}

TEST(PlayfieldObjects, ResetFrameLayersRestoresTheLoadedLayers) {
    PlayfieldFixture f(640, 480, 320, 240, 2);
    int16_t sq = f.solid(20, 20);
    for (int i = 0; i < 2; i++) {
        f.layer(i).backUp_dwOptions = 0x10, f.layer(i).backUp_xCoef = f.layer(i).backUp_yCoef = 1;
        f.layer(i).backUp_nBkdLOs = 1, f.layer(i).backUp_nFirstLOIndex = i;
    }
    f.place(f.backdrop(sq, 3), 10, 10, 0);
    f.place(f.backdrop(sq), 10, 10, 1);
    f.run->redrawLevel(0x102);
    f.paste(sq, 50, 50, 1, 0);
    f.paste(sq, 50, 50, 0, 1);
    f.tick();
    ASSERT_EQ(f.liveSprites(), 4);
    f.layer(0).dwOptions = 0x20010, f.layer(0).xCoef = 3, f.layer(0).x = 5, f.layer(0).dy = 2;
    f.layer(1).dwOptions = 0x21;
    f.run->resetFrameLayers(1, false);  // only layer 1
    f.tick();
    EXPECT_EQ(f.liveSprites(), 2);
    EXPECT_EQ(f.layer(1).pBkd2, nullptr);
    EXPECT_EQ(f.layer(1).dwOptions, 0x10);
    EXPECT_EQ(f.layer(0).dwOptions, 0x20010);
    EXPECT_NE(f.layer(0).pLadders, nullptr);
    EXPECT_EQ(f.lo(0).loSpr[0] != nullptr, true);
    f.run->resetFrameLayers(-1, false);
    f.tick();
    EXPECT_EQ(f.liveSprites(), 0);
    EXPECT_EQ(f.lo(0).loSpr[0], nullptr);
    EXPECT_EQ(f.layer(0).pBkd2, nullptr);
    EXPECT_EQ(f.layer(0).pLadders, nullptr);
    EXPECT_EQ(f.layer(0).dwOptions, 0x10);
    EXPECT_EQ(f.layer(0).xCoef, 1);
    EXPECT_EQ(f.layer(0).x, 0);
    EXPECT_EQ(f.layer(0).dy, 0);
}

TEST(PlayfieldObjects, DeferredPasteWritesTheMaskAndTheLaddersByObstacleType) {
    PlayfieldFixture f(640, 480, 320, 240, 1);
    f.scrollTo(100, 0);
    CRunFrame& fr = *f.frame;
    int16_t half = halfImage(f);
    auto paste = [&](int obstacle, int x, int y) {
        CBackDrawPaste p;
        p.img = half, p.x = x, p.y = y;
        p.typeObst = static_cast<int16_t>(obstacle);
        p.execute(f.run, nullptr);
    };
    paste(1, 210, 50);  // box 200..219 x 40..59 of the frame: 100.. of the window
    EXPECT_TRUE(fr.bkdCol_TestPoint(100, 40, 0, 0));
    EXPECT_TRUE(fr.bkdCol_TestPoint(109, 59, 0, 0));
    EXPECT_FALSE(fr.bkdCol_TestPoint(110, 50, 0, 0));  // transparent half
    EXPECT_FALSE(fr.bkdCol_TestPoint(100, 60, 0, 0));
    paste(0, 210, 50);  // no obstacle: erases
    EXPECT_FALSE(fr.bkdCol_TestPoint(100, 40, 0, 0));
    paste(4, 210, 50);
    paste(2, 210, 150);  // a platform: obstacle and platform planes
    EXPECT_FALSE(fr.bkdCol_TestPoint(100, 140, 0, 0));
    EXPECT_TRUE(fr.bkdCol_TestPoint(100, 140, 0, 1));
    paste(3, 410, 50);
    ASSERT_NE(f.layer(0).pLadders, nullptr);
    ASSERT_EQ(f.layer(0).pLadders->size(), 1);
    auto* r = static_cast<CRect*>(f.layer(0).pLadders->get(0));
    EXPECT_TRUE(isEqualRect(*r, CRect{300, 40, 320, 60}));  // window coordinates
}

}  // namespace playfieldobjects_test
