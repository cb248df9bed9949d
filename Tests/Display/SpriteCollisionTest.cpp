#include <gtest/gtest.h>

#include "Display/SpriteTestSupport.h"

namespace {

constexpr uint32_t kSolid = 0xFF0000FFu;
CObject* objectTag(uintptr_t n) { return reinterpret_cast<CObject*>(n); }

// A 32 x 16 image, hot spot (16, 8), solid in its left half only.
struct HalfFixture : SpriteFixture {
    int16_t half = image(32, 16, 16, 8, [](int x, int) { return x < 16 ? kSolid : 0u; });
    CSprite* add(int x, int y, int32_t flags = SF_COLLIDES, int16_t layer = 0, int16_t img = -2) {
        CSprite* s = list->addSprite(x, y, img == -2 ? half : img, layer, 0, 0, flags, nullptr);
        return s;
    }
};

TEST(SpriteCollision, PointQueryByBoxAndByMask) {
    HalfFixture f;
    CSprite* plain = f.add(100, 50);
    CSprite* turned = f.add(200, 50);
    f.list->setSpriteAngle(turned, 90, false);  // box (192, 35)-(208, 67); the solid half points down
    CSprite* corner = f.add(300, 50, SF_COLLIDES | SF_NOHOTSPOT);  // box (300, 50)-(332, 66)
    CSprite* boxOnly = f.add(400, 50, SF_COLLIDES | SF_BOXONLY);
    CSprite* outside = f.add(500, 50, 0);  // not in collisions
    f.list->spriteUpdate();
    struct Case {
        int x, y;
        int16_t colMode;
        int32_t flags;
        CSprite* want;
    } cases[] = {
        {90, 50, 1, 0, plain},        // solid pixel
        {105, 50, 1, 0, nullptr},     // transparent pixel
        {105, 50, 0, 0, plain},       // box only
        {115, 50, 0, 0, plain},       // last column of the box
        {116, 50, 0, 0, nullptr},     // the right edge column is outside
        {200, 60, 1, 0, turned},      // turned: solid below the hot spot
        {200, 40, 1, 0, nullptr},     // turned: transparent above it
        {305, 55, 1, 0, corner},      // no hot spot: the position is the image's corner
        {320, 55, 1, 0, nullptr},
        {410, 50, 1, 0, boxOnly},     // box-only sprite over a transparent pixel
        {490, 50, 0, 0, nullptr},     // not in collisions
        {490, 50, 0, SCF_ALL, outside},
        {90, 50, 1, SCF_BACKGROUND, nullptr},  // background sprites only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " mode " << c.colMode);
        f.list->winSetColMode(c.colMode);
        EXPECT_EQ(f.list->spriteCol_TestPoint(nullptr, -1, c.x, c.y, c.flags), c.want);
    }
    f.list->winSetColMode(1);
    EXPECT_EQ(f.list->spriteCol_TestPoint(nullptr, 0, 90, 50, 0), plain);
    EXPECT_EQ(f.list->spriteCol_TestPoint(nullptr, 1, 90, 50, 0), nullptr) << "another layer";
    EXPECT_EQ(f.list->spriteCol_TestPoint(plain, -1, 90, 50, 0), nullptr) << "starts after the given sprite";
}

TEST(SpriteCollision, PointQuerySkipsASpriteScaledToNothing) {
    SpriteFixture f;
    f.list->winSetColMode(1);
    int16_t img = f.solid(16, 16, 8, 8);
    CSprite* s = f.list->addSprite(50, 50, img, 0, 0, 0, SF_COLLIDES, nullptr);
    f.list->setSpriteAngle(s, 45, false);
    f.list->setSpriteScale(s, 0, 0, false);
    f.list->spriteUpdate();
    ASSERT_EQ(s->sprX1, 50);  // a one-pixel box at the position
    EXPECT_EQ(f.list->spriteCol_TestPoint(nullptr, -1, 50, 50, 0), nullptr);
    f.list->winSetColMode(0);
    EXPECT_EQ(f.list->spriteCol_TestPoint(nullptr, -1, 50, 50, 0), s);
}

TEST(SpriteCollision, OwnerDrawnMaskLiesAtItsBox) {
    SpriteFixture f;
    f.list->winSetColMode(1);
    f.solid(4, 4, 5, 5);  // image 0, with a hot spot the owner-drawn sprite must not use
    int16_t right = f.image(16, 16, 0, 0, [](int x, int) { return x >= 8 ? kSolid : 0u; });
    RecordingOwner owner;
    owner.mask = f.bank->getImageFromHandle(right)->getMask(0);
    f.list->addOwnerDrawSprite(10, 10, 26, 26, 0, 0, 0, SF_COLLIDES, nullptr, &owner);
    EXPECT_EQ(f.list->spriteCol_TestPoint(nullptr, -1, 14, 12, 0), nullptr);
    EXPECT_NE(f.list->spriteCol_TestPoint(nullptr, -1, 20, 12, 0), nullptr);
}

TEST(SpriteCollision, PlatformsAndBackgroundSprites) {
    SpriteFixture f;
    f.list->winSetColMode(1);
    int16_t img = f.solid(16, 16, 0, 0);
    CSprite* platform = f.list->addSprite(0, 0, img, 0, 0, 0, SF_COLLIDES | SF_BACKGROUND | SF_PLATFORM, nullptr);
    CSprite* wall = f.list->addSprite(40, 0, img, 0, 0, 0, SF_COLLIDES | SF_BACKGROUND, nullptr);
    EXPECT_EQ(f.list->spriteCol_TestPoint(nullptr, 0, 5, 3, SCF_BACKGROUND), platform) << "its top rows";
    EXPECT_EQ(f.list->spriteCol_TestPoint(nullptr, 0, 5, 10, SCF_BACKGROUND), nullptr) << "below the platform mask";
    EXPECT_EQ(f.list->spriteCol_TestPoint(nullptr, 0, 45, 10, SCF_BACKGROUND), wall);
    EXPECT_EQ(f.list->spriteCol_TestPoint(nullptr, 0, 5, 3, SCF_BACKGROUND | SCF_NOPLATFORM), nullptr);
    EXPECT_EQ(f.list->spriteCol_TestRect(nullptr, -1, 0, 8, 60, 4, SCF_BACKGROUND), wall);
    EXPECT_EQ(f.list->spriteCol_TestPoint(nullptr, -1, 5, 3, 0), nullptr) << "ordinary sprites only";
}

TEST(SpriteCollision, RectangleQuery) {
    HalfFixture f;
    CSprite* plain = f.add(100, 50);  // box (84, 42)-(116, 58)
    CSprite* turned = f.add(200, 50);
    f.list->setSpriteAngle(turned, 90, false);  // box (192, 35)-(208, 67)
    f.list->spriteUpdate();
    struct Case {
        int x, y, w, h;
        int16_t colMode;
        CSprite* want;
    } cases[] = {
        {116, 50, 4, 4, 0, plain},    // starting on the right edge meets the box
        {117, 50, 4, 4, 0, nullptr},
        {82, 58, 4, 4, 0, plain},     // and on the bottom edge
        {80, 50, 4, 4, 0, nullptr},   // but not the left edge
        {116, 50, 4, 4, 1, nullptr},  // but no mask pixel
        {86, 44, 4, 4, 1, plain},
        {104, 44, 4, 4, 1, nullptr},  // transparent half
        {198, 60, 2, 2, 1, turned},   // turned mask: solid below the hot spot
        {198, 38, 2, 2, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " mode " << c.colMode);
        f.list->winSetColMode(c.colMode);
        EXPECT_EQ(f.list->spriteCol_TestRect(nullptr, -1, c.x, c.y, c.w, c.h, 0), c.want);
    }
}

TEST(SpriteCollision, SpriteAgainstSprites) {
    HalfFixture f;
    int16_t block = f.solid(16, 16, 0, 0);
    CSprite* mover = f.add(0, 200);
    CSprite* c = f.list->addSprite(100, 42, block, 0, 0, 0, SF_COLLIDES, objectTag(1));  // (100, 42)-(116, 58)
    f.list->addSprite(130, 42, block, 0, 0, 0, SF_COLLIDES, objectTag(2));  // d: (130, 42)-(146, 58)
    f.list->addSprite(100, 42, block, 1, 0, 0, SF_COLLIDES, objectTag(3));                // another layer
    f.list->spriteUpdate();
    f.list->winSetColMode(1);
    // The mover at (100, 50) spans 84..116; its solid half 84..100 misses c.
    EXPECT_EQ(f.list->spriteCol_TestSprite(mover, f.half, 100, 50, 0, 1, 1, 0, 0), nullptr);
    EXPECT_EQ(f.list->spriteCol_TestSprite_All(mover, f.half, 100, 50, 0, 1, 1, 0), nullptr);
    f.list->winSetColMode(0);
    EXPECT_EQ(f.list->spriteCol_TestSprite(mover, f.half, 100, 50, 0, 1, 1, 0, 0), c);
    f.list->winSetColMode(1);
    mover->sprFlags |= SF_BOXONLY;
    EXPECT_EQ(f.list->spriteCol_TestSprite(mover, f.half, 100, 50, 0, 1, 1, 0, 0), c) << "box-only mover";
    mover->sprFlags &= ~SF_BOXONLY;
    // At (130, 50) the solid half 114..130 meets c, and the box 114..146 touches d only through
    // its transparent half.
    EXPECT_EQ(f.list->spriteCol_TestSprite(mover, f.half, 130, 50, 0, 1, 1, 0, 0), c);
    auto all = f.list->spriteCol_TestSprite_All(mover, f.half, 145, 50, 0, 1, 1, 0);  // 129..161: c? no; d yes
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->numberOfEntries, 1);
    EXPECT_EQ(all->get(0), objectTag(2));
    all = f.list->spriteCol_TestSprite_All(mover, block, 110, 50, 0, 1, 1, 0);  // a block over c
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->numberOfEntries, 1);
    // Turned: at 90 degrees over c the solid half lies below the hot spot.
    EXPECT_EQ(f.list->spriteCol_TestSprite(mover, f.half, 108, 34, 90, 1, 1, 0, 0), c);
    EXPECT_EQ(f.list->spriteCol_TestSprite(mover, f.half, 108, 66, 90, 1, 1, 0, 0), nullptr);

    f.list->delSprite(c);
    EXPECT_EQ(f.list->spriteCol_TestSprite(mover, f.half, 130, 50, 0, 1, 1, 0, 0), nullptr) << "marked for deletion";
    EXPECT_EQ(f.list->spriteCol_TestRect(nullptr, 0, 100, 42, 4, 4, SCF_ALL), nullptr);
    EXPECT_EQ(f.list->spriteCol_TestPoint(nullptr, 0, 102, 44, 0), nullptr);
    EXPECT_EQ(f.list->spriteCol_TestPoint(nullptr, 0, 102, 44, SCF_ALL), c);
    mover->sprFlags &= ~SF_COLLIDES;
    EXPECT_EQ(f.list->spriteCol_TestSprite(mover, block, 130, 42, 0, 1, 1, 0, 0), nullptr) << "mover not in collisions";
}

TEST(SpriteCollision, FootLimitsTheMoverToItsLowestRows) {
    SpriteFixture f;
    f.list->winSetColMode(1);
    // 16 x 32: the top 4 rows solid, and the lowest 4 rows solid from column 8.
    int16_t tall = f.image(16, 32, 0, 0, [](int x, int y) { return y < 4 || (y >= 28 && x >= 8) ? kSolid : 0u; });
    int16_t small = f.solid(8, 8, 0, 0);
    CSprite* mover = f.list->addSprite(0, 100, tall, 0, 0, 0, SF_COLLIDES, nullptr);
    CSprite* high = f.list->addSprite(0, 0, small, 0, 0, 0, SF_COLLIDES, nullptr);   // rows 0..7
    CSprite* left = f.list->addSprite(0, 30, small, 0, 0, 0, SF_COLLIDES, nullptr);  // under the clear part
    CSprite* right = f.list->addSprite(8, 30, small, 0, 0, 0, SF_COLLIDES, nullptr);
    f.list->spriteUpdate();
    EXPECT_EQ(f.list->spriteCol_TestSprite(mover, tall, 0, 0, 0, 1, 1, 0, 0), high);
    EXPECT_EQ(f.list->spriteCol_TestSprite(mover, tall, 0, 0, 0, 1, 1, 4, 0), right);
    f.list->winSetColMode(0);
    EXPECT_EQ(f.list->spriteCol_TestSprite(mover, tall, 0, 0, 0, 1, 1, 4, 0), left);
}

}  // namespace
