#include <gtest/gtest.h>

#include "CCounter.h"
#include "CText.h"
#include "Objects/ObjectTableFixtures.h"

using namespace objecttable;
namespace objtype = gvdwriter::objtype;

namespace {

// Keeper (handle 1) is a global active with values; Keeper of handle 2 a global score with values
// of the same name; Lives a global counter; Note a global text; Plain (handle 5) a global active
// without values, and Plain of handle 6 the same name and kind with values; Loose an active with
// values that is not global.
std::vector<Type> globalTypes() {
    return {
        {1, objtype::active, VALUES, u"Keeper", GLOBAL, {1, 2}},
        {2, objtype::score, VALUES, u"Keeper", GLOBAL, {50}},
        {3, objtype::counter, 0, u"Lives", GLOBAL},
        {4, objtype::text, 0, u"Note", GLOBAL},
        {5, objtype::active, 0, u"Plain", GLOBAL},
        {6, objtype::active, VALUES, u"Plain", GLOBAL, {9}},
        {7, objtype::active, VALUES, u"Loose", 0, {4}},
    };
}

LevelObjectRecord at(int handle, int oi) { return {handle, oi, 0, 0, 0, 0, 0}; }

class GlobalObjects : public ::testing::Test {
protected:
    // Frame 1: three Keepers, Lives, Note, Plain with values (6), Loose. Frame 2: two Keepers, the
    // score Keeper, Lives, Note, Plain without values (5), Loose. Frame 3: four Keepers.
    void SetUp() override {
        std::vector<FrameDescription> frames = {
            frameOf({at(1, 1), at(2, 1), at(3, 1), at(4, 3), at(5, 4), at(6, 6), at(7, 7)}),
            frameOf({at(1, 1), at(2, 1), at(3, 2), at(4, 3), at(5, 4), at(6, 5), at(7, 7)}),
            frameOf({at(1, 1), at(2, 1), at(3, 1), at(4, 1)}),
        };
        played = std::make_unique<PlayedApp>(globalTypes(), frames);
        ASSERT_NE(played->run, nullptr);
    }
    CObject* first(int16_t oi) {
        auto chain = played->chain(oi);
        return chain.empty() ? nullptr : chain[0];
    }
    std::unique_ptr<PlayedApp> played;
};

TEST_F(GlobalObjects, DataOfGlobalTypesReachesTheNextFrame) {
    auto keepers = played->chain(1);
    ASSERT_EQ(keepers.size(), 3u);
    for (size_t k = 0; k < keepers.size(); k++) {
        keepers[k]->rov->getValue(0)->forceInt(100 + static_cast<int32_t>(k));
        keepers[k]->rov->setString(0, u"kept" + std::u16string(1, static_cast<char16_t>(u'0' + k)));
        keepers[k]->rov->rvValueFlags = 0x10u << k;
    }
    keepers[0]->rov->rvValues[1].reset();  // never made: does not clear the value it is loaded into
    auto* lives = dynamic_cast<CCounter*>(first(3));
    ASSERT_NE(lives, nullptr);
    lives->rsValue->forceInt(3);
    lives->rsMini = 1;
    lives->rsMaxi = 9;
    lives->rsMaxiDouble = 9.5;
    auto* note = dynamic_cast<CText*>(first(4));
    ASSERT_NE(note, nullptr);
    note->rsTextBuffer = u"hello";
    note->rsMini = 2;
    first(6)->rov->getValue(0)->forceInt(77);
    first(7)->rov->getValue(0)->forceInt(88);

    ASSERT_TRUE(played->tick(CRun::LOOPEXIT_NEXTLEVEL));
    ASSERT_EQ(played->app->currentFrame, 1);

    // Two Keepers take the first two records of the chain.
    keepers = played->chain(1);
    ASSERT_EQ(keepers.size(), 2u);
    EXPECT_EQ(keepers[0]->rov->getValue(0)->intValue, 100);
    EXPECT_EQ(keepers[0]->rov->getValue(1)->intValue, 2);
    EXPECT_EQ(keepers[0]->rov->getString(0), u"kept0");
    EXPECT_EQ(keepers[0]->rov->rvValueFlags, 0x10u);
    EXPECT_EQ(keepers[1]->rov->getValue(0)->intValue, 101);
    EXPECT_EQ(keepers[1]->rov->getValue(1)->intValue, 2);
    EXPECT_EQ(keepers[1]->rov->getString(0), u"kept1");

    // The score of the same name is of another kind: it keeps its own values.
    EXPECT_EQ(first(2)->rov->getValue(0)->intValue, 50);
    EXPECT_TRUE(first(2)->rov->getString(0).empty());

    lives = dynamic_cast<CCounter*>(first(3));
    ASSERT_NE(lives, nullptr);
    EXPECT_EQ(lives->rsValue->intValue, 3);
    EXPECT_EQ(lives->rsMini, 1);
    EXPECT_EQ(lives->rsMaxi, 9);
    EXPECT_EQ(lives->rsMaxiDouble, 9.5);
    note = dynamic_cast<CText*>(first(4));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->rsTextBuffer, u"hello");
    EXPECT_EQ(note->rsMini, 2);

    // Plain of frame 2 has no alterable values: the values saved under its key are not loaded.
    ASSERT_NE(first(5), nullptr);
    EXPECT_EQ(first(5)->rov, nullptr);
    EXPECT_EQ(first(7)->rov->getValue(0)->intValue, 4);  // not global
}

TEST_F(GlobalObjects, AFrameWithoutTheTypeLeavesItsDataForLaterFramesAndExtraObjectsKeepTheirOwn) {
    auto keepers = played->chain(1);
    for (size_t k = 0; k < keepers.size(); k++) keepers[k]->rov->getValue(0)->forceInt(200 + static_cast<int32_t>(k));
    ASSERT_TRUE(played->tick(CRun::LOOPEXIT_NEXTLEVEL));
    // Frame 2 saves its two Keepers: the Keeper entry now holds two records.
    played->chain(1)[1]->rov->getValue(0)->forceInt(300);
    ASSERT_TRUE(played->tick(CRun::LOOPEXIT_NEXTLEVEL));
    ASSERT_EQ(played->app->currentFrame, 2);
    keepers = played->chain(1);
    ASSERT_EQ(keepers.size(), 4u);
    EXPECT_EQ(keepers[0]->rov->getValue(0)->intValue, 200);
    EXPECT_EQ(keepers[1]->rov->getValue(0)->intValue, 300);
    EXPECT_EQ(keepers[2]->rov->getValue(0)->intValue, 1);
    EXPECT_EQ(keepers[3]->rov->getValue(0)->intValue, 1);

    // Saved entries are keyed by name and kind, one per type.
    std::vector<std::u16string> keys;
    for (const auto& entry : played->app->adGO) keys.push_back(entry->name);
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"Keeper::2", u"Lives::7", u"Note::3", u"Plain::2", u"Keeper::5"}));
}

}  // namespace
