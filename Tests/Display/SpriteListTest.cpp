/*
 * Checks the sprite list without reading pixels: bounding boxes, list order, walks, pending
 * changes, flags, deletion and calls to owners of owner-drawn sprites. Most tests build a fresh
 * SpriteFixture, change sprites through its list and then look at the sprites' fields or at what a
 * RecordingOwner noted. Position and image changes wait for the update pass, and deferred
 * deletions wait for the clear pass, so the place of each pass among the calls is part of what is
 * tested. The order helper walks the whole list and checks its links every time a test compares
 * the order.
 */
#include <gtest/gtest.h>

#include "Display/SpriteTestSupport.h"

namespace spritelist_test {

// Turns a number into a distinct object pointer for addSprite. It points at no real object and
// must not be dereferenced.
CObject* objectTag(uintptr_t n) { return reinterpret_cast<CObject*>(n); }

// Checks the list's links and order; the sprites in list order.
std::vector<CSprite*> order(SpriteFixture& f) {
    std::vector<CSprite*> all;
    CSprite* prev = nullptr;
    for (CSprite* s = f.list->firstSprite; s != nullptr; s = s->objNext) {
        EXPECT_EQ(s->objPrev, prev);
        if (prev != nullptr) {
            EXPECT_LE(prev->sprLayer, s->sprLayer);
            // sprLayer is the sort key, twice the layer plus one for an ordinary sprite, so
            // z-orders are comparable only between sprites of equal key.
            if (prev->sprLayer == s->sprLayer) { EXPECT_LE(prev->sprZOrder, s->sprZOrder); }
        }
        all.push_back(s);
        prev = s;
    }
    // For an empty list prev is still null, so lastSprite must be null as well.
    EXPECT_EQ(f.list->lastSprite, prev);
    EXPECT_EQ(f.list->getNSprites(), static_cast<int>(all.size()));
    return all;
}

// The turned boxes follow from turning pixels about the hot spot. The image has 16 columns left of
// it and 15 right of it, so at 180 degrees the left edge is 100 - 15 = 85, not 84. Scale 1.5 at 90
// degrees makes the 32 columns 48 rows, 27 to 75. Handle 77 has no image, which leaves a one-pixel
// box at the position.
TEST(CSprite, BoundingBoxAtEachAngleAndScale) {
    SpriteFixture f;
    int16_t img = f.solid(32, 16, 16, 8);
    struct Case {
        const char* name;
        int16_t image;
        int32_t angle;
        float sx, sy;
        int32_t flags;
        CRect box;
    } cases[] = {
        {"plain", img, 0, 1, 1, 0, {84, 42, 116, 58}},
        {"90", img, 90, 1, 1, 0, {92, 35, 108, 67}},
        {"180", img, 180, 1, 1, 0, {85, 43, 117, 59}},
        {"270", img, 270, 1, 1, 0, {93, 34, 109, 66}},
        {"45", img, 45, 1, 1, 0, {84, 33, 118, 67}},
        {"scale 2", img, 0, 2, 2, 0, {68, 34, 132, 66}},
        {"scale 1.5 at 90: across truncated", img, 90, 1.5f, 1, 0, {92, 27, 108, 75}},
        {"no hot spot", img, 0, 1, 1, SF_NOHOTSPOT, {100, 50, 132, 66}},
        {"image not loaded", 77, 0, 1, 1, 0, {100, 50, 101, 51}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSprite* s = f.list->addSprite(100, 50, c.image, 0, 0, 0, c.flags, nullptr);
        f.list->modifSpriteEx(s, 100, 50, c.image, c.sx, c.sy, false, c.angle, false);
        // No update pass runs after modifSpriteEx, so the box must already take in the new angle
        // and scale.
        CRect r = s->getSpriteRect();
        EXPECT_EQ(r.left, c.box.left);
        EXPECT_EQ(r.top, c.box.top);
        EXPECT_EQ(r.right, c.box.right);
        EXPECT_EQ(r.bottom, c.box.bottom);
    }
}

TEST(CSpriteGen, KeepsLayerBackgroundAndZOrder) {
    SpriteFixture f;
    CSprite* a = f.list->addSprite(0, 0, -1, 1, 5, 0, 0, objectTag(1));
    CSprite* b = f.list->addSprite(0, 0, -1, 0, 9, 0, 0, objectTag(2));
    CSprite* c = f.list->addSprite(0, 0, -1, 1, 5, 0, 0, objectTag(3));  // same key and z-order: after a
    CSprite* d = f.list->addSprite(0, 0, -1, 1, 0, 0, SF_BACKGROUND, objectTag(4));
    CSprite* e = f.list->addSprite(0, 0, -1, 1, 2, 0, 0, objectTag(5));
    CSprite* g = f.list->addSprite(0, 0, -1, 0, 1, 0, 0, objectTag(6));
    // The keys are 1 for g and b, 2 for the background sprite d, and 3 for e, a and c. That is why
    // b, with z-order 9, still comes before d, with z-order 0.
    EXPECT_EQ(order(f), (std::vector<CSprite*>{g, b, d, e, a, c}));
    EXPECT_EQ(d->sprLayer, 2);
    EXPECT_EQ(a->sprLayer, 3);
    EXPECT_EQ(d->getSpriteLayer(), 1);

    // Moving between layers: last of the new key, z-order one above the sprite before it.
    f.list->setSpriteLayer(b, 1);
    EXPECT_EQ(order(f), (std::vector<CSprite*>{g, d, e, a, c, b}));
    // The sprite before b is now c with z-order 5, so b's own 9 is replaced by 5 + 1 = 6.
    EXPECT_EQ(b->sprZOrder, 6);
    f.list->setSpriteLayer(c, 0);
    EXPECT_EQ(order(f), (std::vector<CSprite*>{g, c, d, e, a, b}));
    EXPECT_EQ(c->sprZOrder, 2);
    f.list->setSpriteLayer(d, 0);  // a background sprite keeps its kind: key 0, before g
    EXPECT_EQ(order(f), (std::vector<CSprite*>{d, g, c, e, a, b}));
    // Nothing stands before d, so its z-order starts at 1.
    EXPECT_EQ(d->sprZOrder, 1);

    // Deletions keep the links.
    f.list->delSpriteFast(g);
    // After g from the middle, this removes the last sprite and the next call the first, so both
    // ends of the list must be updated too.
    f.list->delSpriteFast(b);
    f.list->delSpriteFast(d);
    EXPECT_EQ(order(f), (std::vector<CSprite*>{c, e, a}));
}

TEST(CSpriteGen, ReordersWithinALayerKey) {
    SpriteFixture f;
    std::vector<CSprite*> s;
    for (int i = 0; i < 4; i++) s.push_back(f.list->addSprite(0, 0, -1, 0, i + 1, 0, 0, nullptr));
    CSprite* other = f.list->addSprite(0, 0, -1, 1, 1, 0, 0, nullptr);
    // Adding a sprite may leave it marked changed; the mark is cleared so that later checks see
    // only what the moves do.
    for (CSprite* x : s) x->sprFlags &= ~SF_CHANGED;

    // The front is the end of the sprite's own layer key, so s[1] stops before other. The places
    // keep z-orders 1 to 4, and s[1] takes the 4 of the last one.
    f.list->moveSpriteToFront(s[1]);
    EXPECT_EQ(order(f), (std::vector<CSprite*>{s[0], s[2], s[3], s[1], other}));
    EXPECT_EQ(s[1]->sprZOrder, 4) << "z-orders stay with the places";
    f.list->moveSpriteToBack(s[3]);
    EXPECT_EQ(order(f), (std::vector<CSprite*>{s[3], s[0], s[2], s[1], other}));

    s[1]->sprFlags &= ~SF_CHANGED;
    f.list->moveSpriteToFront(s[1]);  // already last of its layer: no move, but marked changed
    EXPECT_EQ(order(f), (std::vector<CSprite*>{s[3], s[0], s[2], s[1], other}));
    EXPECT_TRUE(s[1]->sprFlags & SF_CHANGED);

    // The first argument is the sprite that moves and the second stays as the reference.
    f.list->moveSpriteBefore(s[1], s[0]);
    EXPECT_EQ(order(f), (std::vector<CSprite*>{s[3], s[1], s[0], s[2], other}));
    f.list->moveSpriteAfter(s[3], s[0]);
    EXPECT_EQ(order(f), (std::vector<CSprite*>{s[1], s[0], s[3], s[2], other}));
    // Another layer's sprite, or one on the wrong side: nothing.
    s[2]->sprFlags &= ~SF_CHANGED;
    f.list->moveSpriteBefore(s[2], other);
    // s[1] already stands before s[2], so this call and the next ask for an order that holds. They
    // must leave s[2] unmarked, unlike moveSpriteToFront, which marks a sprite even when it does
    // not move.
    f.list->moveSpriteBefore(s[1], s[2]);
    f.list->moveSpriteAfter(s[2], s[1]);
    EXPECT_EQ(order(f), (std::vector<CSprite*>{s[1], s[0], s[3], s[2], other}));
    EXPECT_FALSE(s[2]->sprFlags & SF_CHANGED);

    // The sprites trade the first and fourth places, while s[0] and s[3] between them stay and
    // need their outer links joined to the new neighbours.
    f.list->swapSprites(s[1], s[2]);  // not neighbours
    EXPECT_EQ(order(f), (std::vector<CSprite*>{s[2], s[0], s[3], s[1], other}));
    EXPECT_TRUE(CSpriteGen::isSpriteBefore(s[2], s[1]));
    EXPECT_TRUE(CSpriteGen::isSpriteAfter(other, s[1]));
    EXPECT_FALSE(CSpriteGen::isSpriteBefore(s[1], s[1]));
}

// The list order is back0, a0, b0, back2, a2. In the second argument 0 asks for ordinary sprites
// and 1 for background ones, but with layer -1 and 0 the first sprite of the whole list comes
// back, here a background one. Value 2 looks at the direct neighbour alone and gives null if its
// key differs.
TEST(CSpriteGen, WalksByLayerAndKind) {
    SpriteFixture f;
    CSprite* back0 = f.list->addSprite(0, 0, -1, 0, 1, 0, SF_BACKGROUND, nullptr);
    CSprite* a0 = f.list->addSprite(0, 0, -1, 0, 1, 0, 0, nullptr);
    CSprite* b0 = f.list->addSprite(0, 0, -1, 0, 2, 0, 0, nullptr);
    CSprite* back2 = f.list->addSprite(0, 0, -1, 2, 1, 0, SF_BACKGROUND, nullptr);
    CSprite* a2 = f.list->addSprite(0, 0, -1, 2, 1, 0, 0, nullptr);
    EXPECT_EQ(f.list->getFirstSprite(-1, 0), back0);
    EXPECT_EQ(f.list->getFirstSprite(0, 0), a0);
    EXPECT_EQ(f.list->getFirstSprite(0, 1), back0);
    EXPECT_EQ(f.list->getFirstSprite(1, 0), nullptr);
    EXPECT_EQ(f.list->getLastSprite(0, 0), b0);
    EXPECT_EQ(f.list->getLastSprite(2, 1), back2);
    EXPECT_EQ(f.list->getLastSprite(-1, 0), a2);
    EXPECT_EQ(f.list->getNextSprite(b0, 0), a2) << "anywhere after it";
    EXPECT_EQ(f.list->getNextSprite(b0, 2), nullptr) << "only the next one, of the same key";
    EXPECT_EQ(f.list->getNextSprite(a0, 2), b0);
    EXPECT_EQ(f.list->getNextSprite(back0, 1), back2);
    EXPECT_EQ(f.list->getPrevSprite(a2, 1), back2);
    EXPECT_EQ(f.list->getPrevSprite(a2, 0), b0);
    // The direct neighbour back0 is on the same layer, but as a background sprite it has another
    // key, so the result is null.
    EXPECT_EQ(f.list->getPrevSprite(a0, 3), nullptr);
}

TEST(CSpriteGen, ChangesGoToPendingValuesUntilTheUpdatePass) {
    SpriteFixture f;
    int16_t img = f.solid(10, 10, 0, 0), img2 = f.solid(4, 4, 0, 0);
    CSprite* s = f.list->addSprite(10, 20, img, 0, 0, 0, 0, nullptr);
    // The draw pass clears the changed mark, here even with a null renderer and no update pass
    // before it.
    f.list->winDrawSprites(nullptr);
    EXPECT_FALSE(s->sprFlags & SF_CHANGED);

    // A move and a move back in one tick: the sprite ends where it started.
    f.list->modifSprite(s, 50, 60, img2);
    EXPECT_EQ(s->sprX, 10);
    // These values equal the current ones but not the pending ones. A comparison with the current
    // ones would drop the call, and the tick would then move the sprite to (50, 60).
    f.list->modifSprite(s, 10, 20, img);
    f.tick();
    EXPECT_EQ(s->sprX, 10);
    EXPECT_EQ(s->sprY, 20);
    EXPECT_EQ(s->sprImg, img);
    // 10 + 10 = 20 shows that the box belongs to img; the 4-pixel img2 would give 14.
    EXPECT_EQ(s->sprX2, 20);

    f.list->modifSpriteEx(s, 30, 40, img, 1, 1, false, 0, false);
    f.list->modifSpriteEx(s, 10, 20, img, 1, 1, false, 0, false);
    f.tick();
    EXPECT_EQ(s->sprX, 10) << "the combined change compares with the pending position too";

    f.list->modifSpriteEx(s, 10, 20, img2, 2, 2, true, -90, true);
    // Angle and scale settings take effect in the call itself, and -90 is brought into range as
    // -90 + 360 = 270.
    EXPECT_EQ(s->sprAngle, 270);
    EXPECT_TRUE(s->getSpriteScaleResample());
    EXPECT_TRUE(s->getSpriteAngleAntiA());
    EXPECT_FALSE(s->sprFlags & SF_RECALC) << "not turned before the call";
    f.list->modifSprite(s, 10, 20, img);
    EXPECT_TRUE(s->sprFlags & SF_RECALC) << "new image on a turned sprite";
    f.tick();
    EXPECT_FALSE(s->sprFlags & SF_RECALC);
    EXPECT_EQ(s->sprImg, img);

    // -450 + 2 * 360 = 270. In the next call the negative scale becomes 0, while 3 is kept.
    f.list->setSpriteAngle(s, -450, false);
    EXPECT_EQ(s->sprAngle, 270);
    f.list->setSpriteScale(s, -1, 3, false);
    EXPECT_EQ(s->sprScaleX, 0.0f);
    EXPECT_EQ(s->sprScaleY, 3.0f);
    EXPECT_EQ(f.list->modifSprite(nullptr, 1, 1, img), nullptr);
    EXPECT_EQ(f.list->modifSpriteEffect(nullptr, 1, 1), nullptr);
}

TEST(CSpriteGen, FlagChangesHidingAndShowing) {
    SpriteFixture f;
    CSprite* a = f.list->addSprite(0, 0, -1, 0, 0, 0, SF_ACTIVE | SF_TOHIDE, nullptr);
    CSprite* b = f.list->addSprite(0, 0, -1, 0, 0, 0, SF_BACKGROUND, nullptr);
    EXPECT_EQ(a->sprFlags & (SF_TOKILL | SF_OWNERDRAW), 0);
    f.list->spriteClear();
    EXPECT_EQ(a->sprFlags & (SF_TOHIDE | SF_HIDDEN), SF_HIDDEN) << "hide pending becomes hidden";
    f.list->showSprite(a, true);
    EXPECT_EQ(a->sprFlags & (SF_HIDDEN | SF_CHANGED), SF_CHANGED) << "an active sprite shown is marked changed";
    f.list->showSprite(a, false);
    EXPECT_TRUE(a->sprFlags & SF_HIDDEN);

    // The set and clear columns together form the mask that is compared, so a flag named in
    // neither is not checked. Action 17 is action 1 with bit 16 added, which leaves the background
    // sprite b unmarked. The hidden a never gets the changed mark.
    struct Case {
        int32_t action;
        int32_t aSet, aClear, bSet, bClear;  // a hidden, b a background sprite
    } all[] = {
        {0, SF_ACTIVE, SF_CHANGED, SF_ACTIVE | SF_CHANGED, 0},
        {1, 0, SF_CHANGED, SF_CHANGED, 0},
        {17, 0, SF_CHANGED, 0, SF_CHANGED},
        {8, SF_NOTDRAWN, 0, SF_NOTDRAWN, 0},
        {4, 0, SF_NOTDRAWN, 0, SF_NOTDRAWN},
        {3, 0, SF_ACTIVE, 0, SF_ACTIVE},
    };
    for (const auto& c : all) {
        SCOPED_TRACE(c.action);
        a->sprFlags = (a->sprFlags & ~(SF_ACTIVE | SF_CHANGED)) | (c.action == 4 ? SF_NOTDRAWN : 0);
        // A clearing action proves something only if its flag was set before. For action 4, b
        // still carries SF_NOTDRAWN from the row for action 8, so those two rows must keep their
        // order.
        b->sprFlags = (b->sprFlags & ~(SF_CHANGED | SF_ACTIVE)) | (c.action == 3 ? SF_ACTIVE : 0);
        if (c.action == 3) a->sprFlags |= SF_ACTIVE;
        f.list->activeSprite(nullptr, c.action, CRect{});
        EXPECT_EQ(a->sprFlags & (c.aSet | c.aClear), c.aSet);
        EXPECT_EQ(b->sprFlags & (c.bSet | c.bClear), c.bSet);
    }
    // With a sprite given, the action reaches that sprite alone, and the exact comparisons show
    // that its other flags stay as they were.
    b->sprFlags = SF_BACKGROUND | SF_ACTIVE;
    f.list->activeSprite(b, 2, CRect{});
    EXPECT_EQ(b->sprFlags, SF_BACKGROUND);
    f.list->activeSprite(b, 0, CRect{});
    EXPECT_EQ(b->sprFlags, SF_BACKGROUND | SF_ACTIVE | SF_CHANGED);
}

TEST(CSpriteGen, DeferredAndFastDeletionWithKillNotices) {
    SpriteFixture f;
    std::vector<CSprite*> killed;
    RecordingOwner owner;
    owner.killed = &killed;
    CSprite* img = f.list->addSprite(0, 0, -1, 0, 0, 0, SF_COLLIDES, nullptr);
    CSprite* drawn = f.list->addOwnerDrawSprite(0, 0, 10, 10, 0, 1, 0, SF_COLLIDES, nullptr, &owner);
    CSprite* fast = f.list->addOwnerDrawSprite(0, 0, 10, 10, 0, 2, 0, 0, nullptr, &owner);
    CSprite* silent = f.list->addOwnerDrawSprite(0, 0, 10, 10, 0, 3, 0, SF_NOKILLNOTICE, nullptr, &owner);
    EXPECT_EQ(drawn->sprFlags & (SF_OWNERDRAW | SF_CHANGED), SF_OWNERDRAW | SF_CHANGED);

    f.list->delSprite(drawn);
    f.list->delSprite(img);
    f.list->delSprite(silent);
    // delSprite takes the sprite out of collisions at once, although it stays in the list.
    EXPECT_EQ(drawn->sprFlags & (SF_TOKILL | SF_COLLIDES), SF_TOKILL);
    EXPECT_EQ(f.list->getNSprites(), 4) << "still listed until the clear pass";
    EXPECT_EQ(owner.kills, 0);
    f.list->delSpriteFast(fast);
    EXPECT_EQ(owner.kills, 0) << "the fast form sends no notice";
    f.list->spriteClear();
    EXPECT_EQ(killed, (std::vector<CSprite*>{drawn})) << "image sprites and silent sprites get no notice";
    EXPECT_EQ(order(f).size(), 0u);
}

TEST(CSpriteGen, KillNoticesMayDeleteOtherSprites) {
    SpriteFixture f;
    std::vector<CSprite*> killed;
    RecordingOwner first, second;
    first.killed = second.killed = &killed;
    CSprite* a = f.list->addOwnerDrawSprite(0, 0, 1, 1, 0, 1, 0, 0, nullptr, &first);
    CSprite* b = f.list->addOwnerDrawSprite(0, 0, 1, 1, 0, 2, 0, 0, nullptr, &second);
    CSprite* live = f.list->addSprite(0, 0, -1, 0, 3, 0, 0, nullptr);
    CSprite* other = f.list->addSprite(0, 0, -1, 0, 4, 0, 0, nullptr);
    CSprite* added = nullptr;
    // The first owner deletes the next marked sprite at once, a live one at once, marks another, adds
    // one, and deletes its own sprite again.
    first.onKill = [&](CSprite* s) {
        // b is already marked, so its owner must still get one notice although the fast form
        // normally sends none. The clear pass cannot rely on a next pointer saved before the
        // notice, since both b and live leave the list here.
        f.list->delSpriteFast(b);
        f.list->delSpriteFast(live);
        f.list->delSprite(other);
        f.list->delSpriteFast(s);
        added = f.list->addSprite(0, 0, -1, 0, 0, 0, 0, nullptr);
    };
    f.list->delSprite(a);
    f.list->delSprite(b);
    f.list->spriteClear();
    EXPECT_EQ(killed, (std::vector<CSprite*>{a, b})) << "both marked sprites hear of their deletion once";
    // other was marked during the pass and stays listed until the next one. added has z-order 0
    // and so stands before it.
    EXPECT_EQ(order(f), (std::vector<CSprite*>{added, other}));
    f.list->spriteClear();
    EXPECT_EQ(order(f), (std::vector<CSprite*>{added}));

    // A notice of a sprite killed outside the clear pass may delete that sprite again.
    CSprite* c = f.list->addOwnerDrawSprite(0, 0, 1, 1, 0, 1, 0, 0, nullptr, &second);
    second.onKill = [&](CSprite* s) { f.list->delSpriteFast(s); };
    // killSprite needs no clear pass. The nested delSpriteFast must not unlink c twice, which
    // order would show as broken links or a wrong count.
    f.list->killSprite(c, false);
    EXPECT_EQ(order(f), (std::vector<CSprite*>{added}));
}

// An owner destroyed between its sprite's deferred deletion and the clear pass is never reached when
// the sprite carries the no-notice mark: not to draw, not for a mask, not for the notice.
TEST(CSpriteGen, MarkedPendingSpriteNeverCallsItsDestroyedOwner) {
    SpriteFixture f;
    // Mode 1 makes the point query use masks, which an owner supplies for its sprite; in mode 0
    // the box alone would decide.
    f.list->winSetColMode(1);
    auto owner = std::make_unique<RecordingOwner>();
    CSprite* s = f.list->addOwnerDrawSprite(0, 0, 10, 10, 0, 1, 0, SF_COLLIDES, nullptr, owner.get());
    f.list->spriteUpdate();
    f.list->delSprite(s);
    s->sprFlags |= SF_NOKILLNOTICE;
    owner.reset();
    f.list->drawSprite(s, nullptr);
    // delSprite removed the sprite from collisions, so SCF_ALL is needed for the query to consider
    // it at all. The point lies inside the box, and null shows that no mask was found.
    EXPECT_EQ(f.list->spriteCol_TestPoint(nullptr, -1, 5, 5, SCF_ALL), nullptr);
    EXPECT_EQ(f.list->getSpriteMask(s, -1, 0), nullptr);
    f.list->spriteClear();
    EXPECT_EQ(f.list->getNSprites(), 0);
}

TEST(CSpriteGen, DrawPassCallsOwnersAtTheirBoxAndSkipsHiddenSprites) {
    SpriteFixture f;
    RecordingOwner owner, hidden, notDrawn;
    CSprite* s = f.list->addOwnerDrawSprite(5, 6, 20, 30, 0, 1, 0, 0, nullptr, &owner);
    f.list->addOwnerDrawSprite(0, 0, 1, 1, 0, 1, 0, SF_HIDDEN, nullptr, &hidden);
    f.list->addOwnerDrawSprite(0, 0, 1, 1, 0, 1, 0, SF_NOTDRAWN, nullptr, &notDrawn);
    // The new box is pending until the update pass, so the owner must be called at (7, 8) and not
    // at (5, 6).
    f.list->modifOwnerDrawSprite(s, 7, 8, 9, 10);
    f.list->spriteUpdate();
    f.list->winDrawSprites(nullptr);
    EXPECT_EQ(owner.draws, 1);
    EXPECT_EQ(owner.drawnX, 7);
    EXPECT_EQ(owner.drawnY, 8);
    EXPECT_EQ(hidden.draws + notDrawn.draws, 0);
    EXPECT_FALSE(s->sprFlags & SF_CHANGED);
}

}  // namespace spritelist_test
