// The playfield with the frame objects of the run's object table: objects that act as background in
// the level drawing and the background tests, objects that follow the window when it scrolls, and
// the showing and hiding of a layer's objects.
#include <gtest/gtest.h>

#include "CActive.h"
#include "CObjectCommon.h"
#include "CRSpr.h"
#include "Run/PlayfieldFixture.h"

namespace {

constexpr uint32_t BACKGROUND = 0x2, MOVES = 0x10, SPRITES = 0x200, STAYS_ON_SCREEN = 0x800;
constexpr uint16_t VISIBLE_AT_START = 0x8, BOX_COLLISION = 0x4;

uint16_t obstacleFlags(int obstacle, bool box) {
    return static_cast<uint16_t>(VISIBLE_AT_START | (obstacle << 4) | (box ? BOX_COLLISION : 0));
}

// A frame of the playfield fixture whose object types are definitions of frame objects, with the
// run header set up so that the object table makes them.
struct ObjectFrame : PlayfieldFixture {
    ObjectFrame(int layers = 1) : PlayfieldFixture(640, 480, 320, 240, layers) {}
    ~ObjectFrame() { run->killFrameObjects(); }

    int16_t objectType(uint32_t oeFlags, uint16_t flags2 = VISIBLE_AT_START, int16_t kind = 2) {
        auto oc = std::make_unique<CObjectCommon>();
        oc->ocOEFlags = oeFlags;
        oc->ocFlags2 = flags2;
        return addOI(kind, std::move(oc));
    }
    // Once every type is there.
    void start() {
        run->allocRunHeader();
        run->prepareFrame();
    }
    // An object of the level object at its place, with a box of w x h around the hot spot.
    CObject* create(const CLO& lo, int w = 40, int h = 20, int xSpot = 10, int ySpot = 5) {
        int32_t n = run->f_CreateObject(lo.loHandle, lo.loOiHandle, lo.loX, lo.loY, 0, 0, lo.loLayer, -1);
        CObject* ho = n >= 0 ? run->rhObjectList[static_cast<size_t>(n)] : nullptr;
        if (ho != nullptr) ho->hoImgWidth = w, ho->hoImgHeight = h, ho->hoImgXSpot = xSpot, ho->hoImgYSpot = ySpot;
        return ho;
    }
    // An object made by the table without a level object.
    CObject* create(int16_t oi, int x, int y, int layerIndex) {
        int32_t n = run->f_CreateObject(-1, oi, x, y, 0, 0, layerIndex, -1);
        return n >= 0 ? run->rhObjectList[static_cast<size_t>(n)] : nullptr;
    }
    CSprite* sprite(size_t lo, int copy = 0) { return static_cast<CSprite*>(this->lo(lo).loSpr[copy]); }
};

TEST(PlayfieldFrameObjects, ABackgroundObjectIsDrawnAndWrittenIntoTheBackgroundWhereItStands) {
    struct Case {
        int obstacle;
        int32_t spriteFlags;
        bool obstacleAt[2];  // plane 0 at the box's top-left and just outside its right edge
        bool platformTop, platformRow6;  // plane 1 at rows 0 and 6 of the box
        bool ladder;
    } cases[] = {
        {0, 0x480008, {false, false}, false, false, false},
        {1, 0x490028, {true, false}, true, true, false},
        {2, 0x4A0028, {false, false}, true, false, false},
        {3, 0x480008, {false, false}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "obstacle " << c.obstacle);
        ObjectFrame f;
        int16_t oi = f.objectType(BACKGROUND, obstacleFlags(c.obstacle, true));
        f.place(oi, 200, 100);
        f.start();
        CObject* ho = f.create(f.lo(0));
        ASSERT_NE(ho, nullptr);
        f.run->redrawLevel(0x102);
        f.scrollTo(100, 50);  // the sprites are placed for the new window, and the mask follows it
        f.tick();
        // The box 190..229 x 95..114 of the frame is 90..129 x 45..64 of the window.
        CSprite* s = f.sprite(0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->sprExtraInfo, ho);
        EXPECT_EQ(s->sprRout, ho);
        EXPECT_EQ(s->sprFlags & ~SF_CHANGED, c.spriteFlags | 0x20000100 | SF_OWNERDRAW);
        EXPECT_EQ(s->sprX1, 90);
        EXPECT_EQ(s->sprY1, 45);
        EXPECT_EQ(s->sprX2, 130);
        EXPECT_EQ(s->sprY2, 65);
        CRunFrame& fr = *f.frame;
        EXPECT_EQ(fr.bkdCol_TestPoint(90, 45, 0, 0), c.obstacleAt[0]);
        EXPECT_EQ(fr.bkdCol_TestPoint(129, 64, 0, 0), c.obstacleAt[0]);
        EXPECT_EQ(fr.bkdCol_TestPoint(130, 64, 0, 0), c.obstacleAt[1]);
        EXPECT_EQ(fr.bkdCol_TestPoint(90, 45, 0, 1), c.platformTop);
        EXPECT_EQ(fr.bkdCol_TestPoint(90, 51, 0, 1), c.platformRow6);
        auto& ladders = f.layer(0).pLadders;
        ASSERT_EQ(ladders != nullptr && ladders->size() == 1, c.ladder);
        if (c.ladder) {
            EXPECT_TRUE(isEqualRect(*static_cast<CRect*>(ladders->get(0)), CRect{90, 45, 130, 65}));
        }
    }
}

TEST(PlayfieldFrameObjects, OnlyLiveBackgroundObjectsTakePartAndTheirSpritesFollowThem) {
    ObjectFrame f;
    int16_t bg = f.objectType(BACKGROUND, obstacleFlags(1, true));
    int16_t plain = f.objectType(0, obstacleFlags(1, true));
    f.place(bg, 200, 100);
    f.place(plain, 300, 100);  // in the backdrop range, but not background
    f.place(bg, 400, 100);     // no object made from it
    f.start();
    CObject* ho = f.create(f.lo(0));
    ASSERT_NE(f.create(f.lo(1)), nullptr);
    f.run->redrawLevel(0x102);
    f.tick();
    ASSERT_NE(f.sprite(0), nullptr);
    EXPECT_EQ(f.sprite(1), nullptr);
    EXPECT_EQ(f.sprite(2), nullptr);
    CRunFrame& fr = *f.frame;
    EXPECT_TRUE(fr.bkdCol_TestPoint(190, 95, 0, 0));
    EXPECT_FALSE(fr.bkdCol_TestPoint(290, 95, 0, 0));
    EXPECT_FALSE(fr.bkdCol_TestPoint(300, 100, 0, 0));

    // It moves: the next redraw moves its sprite and its place in the mask.
    ho->hoX = 60;
    f.run->ohRedrawLevel(true);
    f.run->screen_Update();
    f.tick();
    ASSERT_NE(f.sprite(0), nullptr);
    EXPECT_EQ(f.sprite(0)->sprX1, 50);
    EXPECT_TRUE(fr.bkdCol_TestPoint(50, 95, 0, 0));
    EXPECT_FALSE(fr.bkdCol_TestPoint(190, 95, 0, 0));

    // Once it is gone, its level object is not drawn: the sprite goes and so does the obstacle.
    f.run->f_KillObject(ho->hoNumber, true);
    f.run->ohRedrawLevel(true);
    f.run->screen_Update();
    f.tick();
    EXPECT_EQ(f.sprite(0), nullptr);
    EXPECT_FALSE(fr.bkdCol_TestPoint(50, 95, 0, 0));
}

TEST(PlayfieldFrameObjects, TheObjectOfALevelObjectIsFoundAsTheTableCreatesAndKillsObjects) {
    ObjectFrame f;
    int16_t bg = f.objectType(BACKGROUND, obstacleFlags(1, true));
    int16_t other = f.objectType(0);
    f.place(bg, 100, 100);
    f.place(bg, 200, 100);
    CLO& odd = f.place(bg, 300, 100);
    odd.loHandle = -4;  // a handle the list cannot index
    f.start();
    CRun& run = *f.run;
    EXPECT_EQ(run.find_HeaderObject(0), nullptr);
    CObject* a = f.create(f.lo(0));
    CObject* b1 = f.create(f.lo(1));
    CObject* b2 = f.create(f.lo(1));
    CObject* c = f.create(f.lo(2));
    CObject* loose = f.create(other, 0, 0, 0);  // made from no level object
    ASSERT_TRUE(a && b1 && b2 && c && loose);
    EXPECT_EQ(run.find_HeaderObject(0), a);
    EXPECT_EQ(run.find_HeaderObject(1), b1);  // the first in table order
    EXPECT_EQ(run.find_HeaderObject(-4), c);
    EXPECT_EQ(run.find_HeaderObject(-1), loose);
    EXPECT_EQ(run.find_HeaderObject(2), nullptr);
    EXPECT_EQ(run.find_HeaderObject(32767), nullptr);

    run.f_KillObject(b1->hoNumber, false);
    EXPECT_EQ(run.find_HeaderObject(1), b2);
    // A new object takes the freed slot, ahead of b2 in the table.
    CObject* b3 = f.create(f.lo(1));
    ASSERT_NE(b3, nullptr);
    EXPECT_LT(b3->hoNumber, b2->hoNumber);
    EXPECT_EQ(run.find_HeaderObject(1), b3);
    b3->hoFlags |= CObject::HOF_DESTROYED;  // destroyed but not yet killed: not live
    EXPECT_EQ(run.find_HeaderObject(1), b2);
    b3->hoFlags &= ~CObject::HOF_DESTROYED;
    // An object made by the table from no level object of a type that the frame places takes the
    // type's first level object.
    CObject* made = f.create(bg, 10, 10, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->hoHFII, 0);
    run.f_KillObject(a->hoNumber, false);
    EXPECT_EQ(run.find_HeaderObject(0), made);

    run.killFrameObjects();
    for (int16_t h : {0, 1, -4, -1}) EXPECT_EQ(run.find_HeaderObject(h), nullptr) << h;
    CObject* again = f.create(f.lo(0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(run.find_HeaderObject(0), again);
}

// An object whose collision mask is the left half of its box.
class HalfMaskObject : public CActive {
public:
    CMask* mask = nullptr;
    CMask* getCollisionMask(int32_t) override { return mask; }
};

TEST(PlayfieldFrameObjects, ABackgroundObjectCollidesByItsMaskOnLayerZeroAndOnHigherLayers) {
    for (int layerIndex : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "layer " << layerIndex);
        ObjectFrame f(2);
        int16_t img = f.image(20, 20, 10, 10, [](int x, int) { return x < 10 ? 0xFF0000FFu : 0u; });
        CMask* mask = f.app.imageBank->getImageFromHandle(img)->getMask(0, 0, 1.0, 1.0);
        ASSERT_NE(mask, nullptr);
        int16_t oi = f.objectType(BACKGROUND, obstacleFlags(1, false));
        CLO& lo = f.place(oi, 100, 100, layerIndex);
        f.start();
        // An object of a kind with a mask, put into the table in the place the table gives it.
        HalfMaskObject ho;
        ho.mask = mask;
        ho.hoHFII = lo.loHandle;
        ho.hoCommon = static_cast<CObjectCommon*>(f.app.OIList->getOIFromHandle(oi)->oiOC.get());
        ho.hoX = 100, ho.hoY = 100, ho.hoLayer = layerIndex;
        ho.hoImgWidth = ho.hoImgHeight = 20, ho.hoImgXSpot = ho.hoImgYSpot = 10;
        f.run->rhObjectList[0] = &ho;
        f.run->rhNObjects = 1;
        f.run->headerObjectsChanged();
        f.run->redrawLevel(0x102);
        CRunFrame& fr = *f.frame;
        EXPECT_TRUE(fr.bkdCol_TestPoint(90, 95, layerIndex, 0));
        EXPECT_TRUE(fr.bkdCol_TestPoint(99, 109, layerIndex, 0));
        EXPECT_FALSE(fr.bkdCol_TestPoint(100, 95, layerIndex, 0));  // the transparent half
        EXPECT_FALSE(fr.bkdCol_TestPoint(89, 95, layerIndex, 0));
        if (layerIndex != 0) {
            EXPECT_FALSE(fr.bkdCol_TestPoint(90, 95, 0, 0));
        }
        f.run->rhObjectList[0] = nullptr;
        f.run->rhNObjects = 0;
        f.run->headerObjectsChanged();
        f.run->resetFrameLayers(-1, false);
    }
}

TEST(PlayfieldFrameObjects, ObjectsKeepTheirPlaceOnTheScreenOrOnTheirLayerWhenTheWindowMoves) {
    ObjectFrame f(2);
    CLayer& slow = f.layer(1);
    slow.dwOptions |= 0x1;  // x scrolls at half speed, y at full speed
    slow.xCoef = 0.5, slow.yCoef = 0.5;
    int16_t onScreen = f.objectType(STAYS_ON_SCREEN), onScreenMoving = f.objectType(STAYS_ON_SCREEN | MOVES);
    int16_t plain = f.objectType(0), moving = f.objectType(MOVES);
    f.start();
    struct Case {
        const char* name;
        int16_t oi;
        int layer;
        int dxScroll, dyScroll;  // the move of a scroll from (0, 0) to (100, 40)
        int dxOffset, dyOffset;  // the move when layer 1's offset changes by (6, -4)
        bool throughMovement;
    } cases[] = {
        {"on the screen", onScreen, 0, 100, 40, 0, 0, false},
        {"on the screen, moving", onScreenMoving, 1, 100, 40, 0, 0, true},
        {"layer 0", plain, 0, 0, 0, 0, 0, false},
        {"layer 0, moving", moving, 0, 0, 0, 0, 0, true},
        {"half-speed layer", plain, 1, 50, 0, -6, 4, false},
        {"half-speed layer, moving", moving, 1, 50, 0, -6, 4, true},
    };
    std::vector<CObject*> objects;
    for (const Case& c : cases) {
        objects.push_back(f.create(c.oi, 200, 150, c.layer));
        ASSERT_NE(objects.back(), nullptr) << c.name;
    }
    f.scrollTo(100, 40);
    for (size_t i = 0; i < objects.size(); i++) {
        const Case& c = cases[i];
        CObject& ho = *objects[i];
        EXPECT_EQ(ho.hoX, 200 + c.dxScroll) << c.name;
        EXPECT_EQ(ho.hoY, 150 + c.dyScroll) << c.name;
        if (ho.rom) {
            // The static movement changes the motion only when the place changes.
            EXPECT_EQ(ho.rom->rmMoveFlag, c.throughMovement && (c.dxScroll != 0 || c.dyScroll != 0)) << c.name;
            ho.rom->rmMoveFlag = false;
        }
    }
    // A change of layer 1's offset waits for the next redraw, which moves its objects back by it.
    slow.dx = 6, slow.dy = -4;
    f.run->ohRedrawLevel(false);
    f.run->screen_Update();
    for (size_t i = 0; i < objects.size(); i++) {
        const Case& c = cases[i];
        EXPECT_EQ(objects[i]->hoX, 200 + c.dxScroll + c.dxOffset) << c.name;
        EXPECT_EQ(objects[i]->hoY, 150 + c.dyScroll + c.dyOffset) << c.name;
    }
    EXPECT_EQ(slow.x, 6);
    EXPECT_EQ(slow.dx, 0);
}

// Counts the calls the window update makes on an object.
class CountingObject : public CObject {
public:
    int modifs = 0, displays = 0;
    void modif() override { modifs++; }
    void display() override { displays++; }
};

TEST(PlayfieldFrameObjects, TheWindowUpdateRedisplaysEveryObjectButTheBackgroundOnes) {
    PlayfieldFixture f(640, 480, 320, 240, 1);
    CObjectCommon plainDef, backgroundDef;
    backgroundDef.ocOEFlags = BACKGROUND;
    CountingObject plain, background, undefined;
    plain.hoCommon = &plainDef;
    background.hoCommon = &backgroundDef;
    background.hoOEFlags = 0;    // the definition's flags count
    undefined.hoOEFlags = BACKGROUND;  // without a definition, its own
    CObject* table[] = {&plain, &background, &undefined};
    f.run->rhObjectList.assign(std::begin(table), std::end(table));
    f.run->rhNObjects = 3;
    f.run->f_UpdateWindowPos(0, 0);  // nothing moves: redisplayed
    f.run->f_UpdateWindowPos(10, 0);  // the window moves: modified
    f.frame->layers[0]->dy = 1;
    f.run->f_UpdateWindowPos(10, 0);  // a layer's offset changes: modified
    EXPECT_EQ(plain.displays, 1);
    EXPECT_EQ(plain.modifs, 2);
    EXPECT_EQ(background.displays + background.modifs + undefined.displays + undefined.modifs, 0);
    f.run->rhObjectList.clear();
    f.run->rhNObjects = 0;
}

TEST(PlayfieldFrameObjects, HidingALayerHidesItsObjectsAndShowingItBringsBackThoseThatWereShown) {
    ObjectFrame f(2);
    int16_t oi = f.objectType(SPRITES);
    f.start();
    CObject* front1 = f.create(oi, 50, 50, 1);
    CObject* front2 = f.create(oi, 80, 50, 1);
    CObject* back = f.create(oi, 50, 50, 0);
    ASSERT_TRUE(front1 != nullptr && front2 != nullptr && back != nullptr);
    for (CObject* ho : {front1, front2, back}) {
        ASSERT_NE(ho->roc->rcSprite, nullptr);
        ho->ros->rsFlash = 3;
    }
    // The object and its sprite agree: hidden, or shown.
    auto hidden = [](CObject* ho) {
        bool object = (ho->ros->rsFlags & CRSpr::RSFLAG_HIDDEN) != 0;
        EXPECT_EQ(object, (ho->roc->rcSprite->sprFlags & SF_HIDDEN) != 0);
        return object;
    };

    f.layer(1).dwOptions |= 0x20000;  // hide pending: applied by the next full redraw
    f.run->redrawLevel(0x102);
    EXPECT_TRUE(hidden(front1));
    EXPECT_TRUE(hidden(front2));
    EXPECT_FALSE(hidden(back));
    EXPECT_EQ(front1->ros->rsFlash, 0);
    EXPECT_EQ(back->ros->rsFlash, 3);
    EXPECT_EQ(f.layer(1).dwOptions, 0);
    EXPECT_NE(front1->ros->rsFlags & CRSpr::RSFLAG_SHOWN, 0);  // still to be shown with its layer

    CRun::objectHide(front2);  // hidden by an action while its layer is hidden
    f.layer(1).dwOptions |= 0x40000;  // show pending: applied by the next scroll
    f.scrollTo(10, 0);
    EXPECT_FALSE(hidden(front1));
    EXPECT_TRUE(hidden(front2));
    EXPECT_EQ(f.layer(1).dwOptions, 0x10);

    f.run->f_ShowAllObjects(-1, false);
    EXPECT_TRUE(hidden(front1));
    EXPECT_TRUE(hidden(back));
    f.run->f_ShowAllObjects(0, true);
    EXPECT_FALSE(hidden(back));
    EXPECT_TRUE(hidden(front1));
}

}  // namespace
