/*
 * Feeds serialized animation blocks through CAnimHeader::load and checks the tables that come out.
 * withDirections describes one animation, and load writes a list of them to bytes and reads them
 * back. The tests then look at the slots of ahAnims, where a missing animation may share another's
 * pointer, or at the per-direction tables of a CAnim. Blocks with one damaged field must be
 * refused and logged.
 */
#include <gtest/gtest.h>

#include "CAnimHeader.h"
#include "Objects/ObjectFixtures.h"
#include "ObjectWriter.h"
#include "Support/LogCapture.h"

using namespace gvdwriter;

namespace {

// Gives each listed direction one frame numbered 100 + d, so direction 8 holds frame 108 and
// cannot be mistaken for another.
Animation withDirections(std::initializer_list<int> dirs, int minSpeed = 20, int maxSpeed = 80) {
    Animation a;
    for (int d : dirs) a.directions[d] = AnimDirection{minSpeed, maxSpeed, 2, 1, {int16_t(100 + d)}};
    return a;
}

std::unique_ptr<CAnimHeader> load(const std::vector<std::optional<Animation>>& anims) {
    auto bytes = animationBlock(anims);
    auto file = readerOver(bytes);
    auto header = std::make_unique<CAnimHeader>();
    if (!header->load(*file)) return nullptr;
    return header;
}

TEST(CAnimHeader, MissingAnimationsTakeSubstitutes) {
    std::vector<std::optional<Animation>> anims(14);
    anims[1] = withDirections({0});
    auto h = load(anims);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->ahAnimMax, 14);
    CAnim* one = h->ahAnims[1];
    ASSERT_NE(one, nullptr);
    for (int slot : {0, 2, 4, 7, 12, 13}) EXPECT_EQ(h->ahAnims[slot], one) << slot;
    // Substituted slots stay 0 here: a non-null pointer in ahAnims does not mean that the slot had
    // data of its own.
    EXPECT_EQ(h->ahAnimExists, (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Animation 0 missing with 3 and 1 present takes 3; 3 is tried before 1.
    std::vector<std::optional<Animation>> four(4);
    four[1] = withDirections({0});
    four[3] = withDirections({0});
    h = load(four);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->ahAnims[0], h->ahAnims[3]);
    EXPECT_EQ(h->ahAnims[2], h->ahAnims[1]);

    // A substitute at or past the slot count counts as missing; no animation at all leaves null.
    std::vector<std::optional<Animation>> two(2);
    two[1] = withDirections({0});
    h = load(two);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->ahAnims[0], h->ahAnims[1]);
    h = load(std::vector<std::optional<Animation>>(3));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->ahAnims[0], nullptr);
}

TEST(CAnim, NearestDirections) {
    std::vector<std::optional<Animation>> anims(2);
    anims[0] = withDirections({0, 8});
    anims[1] = withDirections({24});
    auto h = load(anims);
    ASSERT_TRUE(h);
    const CAnim* a = h->ahAnims[0];
    EXPECT_EQ(a->anTrigo[4], 8);  // tie: neither marked
    EXPECT_EQ(a->anAntiTrigo[4], 0);
    // Direction 2 is six steps below 8 but two above 0, so the mark goes to the 0 in anAntiTrigo.
    EXPECT_EQ(a->anTrigo[2], 8);
    EXPECT_EQ(a->anAntiTrigo[2], 0 | CAnim::NEAREST);
    EXPECT_EQ(a->anTrigo[7], 8 | CAnim::NEAREST);
    EXPECT_EQ(a->anTrigo[31], 0 | CAnim::NEAREST);  // wraps
    EXPECT_EQ(a->anAntiTrigo[31], 8);
    const CAnim* single = h->ahAnims[1];
    // With a single direction both tables lead to 24 and the mark stays on anTrigo whatever the
    // distance: even 25, one step above 24, has it there.
    for (int d = 0; d < 32; d++) {
        if (d == 24) continue;
        EXPECT_EQ(single->anTrigo[d], 24 | CAnim::NEAREST) << d;
        EXPECT_EQ(single->anAntiTrigo[d], 24) << d;
    }
    // Slot 0 plays at one speed; slot 1 keeps its range.
    EXPECT_EQ(a->anDirs[0]->adMinSpeed, 80);
    EXPECT_EQ(single->anDirs[24]->adMinSpeed, 20);
    EXPECT_EQ(a->anDirs[8]->adRepeat, 2);
    EXPECT_EQ(a->anDirs[8]->adRepeatFrame, 1);
    EXPECT_EQ(a->anDirs[8]->adFrames[0], 108);
}

TEST(CAnim, WithoutDirectionsMapsNothing) {
    std::vector<std::optional<Animation>> anims(1);
    // Present but empty differs from an absent optional: the slot gets a CAnim, whose tables hold
    // 0 without the NEAREST mark.
    anims[0] = Animation();
    auto h = load(anims);
    ASSERT_TRUE(h);
    for (int d = 0; d < 32; d++) {
        EXPECT_EQ(h->ahAnims[0]->anTrigo[d], 0);
        EXPECT_EQ(h->ahAnims[0]->anAntiTrigo[d], 0);
    }
}

TEST(CAnimHeader, DamagedDataIsRefused) {
    std::vector<std::optional<Animation>> anims(1);
    anims[0] = withDirections({3});
    auto good = animationBlock(anims);
    // Each case overwrites one 16-bit field of a good block. The 64 bytes from offset 6 are 32
    // two-byte entries, one per direction, so 6 + 3 * 2 = 12 is the entry of direction 3, the one
    // in use, and 6 + 64 + 6 = 76 lies past that table.
    struct Case {
        size_t at;
        int value;
    } cases[] = {{2, -1}, {4, -4}, {6 + 3 * 2, -2}, {6 + 64 + 6, -1}, {6 + 64 + 6, 400}};
    for (const Case& c : cases) {
        DataWriter w;
        w.bytes = good;
        w.patch16(c.at, c.value);
        auto file = readerOver(w.bytes);
        LogCapture log;
        CAnimHeader h;
        EXPECT_FALSE(h.load(*file)) << c.at;
        EXPECT_TRUE(log.contains("Damaged object definition")) << c.at;
    }
}

}  // namespace
