/*
 * Loads object definitions built in memory and checks the values and strings an object gets from
 * them. A CObjectCommon is read first and handed to initWithHO, which fills the slots the
 * definition names and leaves the others null. Reading an empty slot creates its entry, so the
 * tests look at the slot arrays directly before and after each get.
 */
#include <gtest/gtest.h>

#include "CObjectCommon.h"
#include "CRVal.h"
#include "Objects/ObjectFixtures.h"
#include "ObjectWriter.h"

using namespace gvdwriter;

namespace {

TEST(CRVal, StartsFromTheDefinition) {
    ObjectDefinition def;
    def.values = valuesBlock({7, -3, 0x7FFFFFFF});
    def.strings = stringsBlock({u"a", u"b"}, false);
    auto bytes = def.bytes();
    auto file = readerOver(bytes);
    CObjectCommon oc;
    ASSERT_TRUE(oc.load(*file, 2, nullptr));

    CRVal rv;
    rv.initWithHO(nullptr, &oc, nullptr);
    EXPECT_EQ(rv.rvValueFlags, 0u);
    EXPECT_EQ(rv.getValue(2)->getInt(), 0x7FFFFFFF);
    EXPECT_EQ(rv.getValue(1)->getInt(), -3);
    EXPECT_EQ(rv.rvValues[5], nullptr);
    CValue* five = rv.getValue(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->getType(), CValue::TYPE_INT);
    EXPECT_EQ(five->getInt(), 0);
    // The created zero is stored in the slot, so a second read gives the same object.
    EXPECT_EQ(rv.rvValues[5].get(), five);
    EXPECT_EQ(rv.getString(1), u"b");

    EXPECT_EQ(rv.rvStrings[9], nullptr);
    EXPECT_EQ(rv.getString(9), u"");
    EXPECT_NE(rv.rvStrings[9], nullptr);
    std::u16string mine = u"set";
    rv.setString(9, mine);
    // Changing the source afterwards shows that setString kept its own copy.
    mine += u" later";
    EXPECT_EQ(rv.getString(9), u"set");

    // Made again for another object, it keeps nothing of the first: every flag (31 too) is clear,
    // and only the definition's values and strings are there.
    rv.rvValueFlags = 0xFFFFFFFFu;
    rv.getValue(20)->forceInt(4);
    rv.getValue(0)->forceInt(4);
    rv.initWithHO(nullptr, &oc, nullptr);
    EXPECT_EQ(rv.rvValueFlags, 0u);
    EXPECT_EQ(rv.getValue(0)->getInt(), 7);
    EXPECT_EQ(rv.rvValues[20], nullptr);
    EXPECT_EQ(rv.rvValues[5], nullptr);
    EXPECT_EQ(rv.rvStrings[9], nullptr);
    EXPECT_EQ(rv.getString(0), u"a");
}

TEST(CRVal, IndicesOutsideTheSlotsTouchNothing) {
    CRVal rv;
    rv.initWithHO(nullptr, nullptr, nullptr);
    // Valid value indices are 0 to 25 and valid string indices 0 to 9, so 26 and 10 are the first
    // ones outside.
    EXPECT_EQ(rv.getValue(26), nullptr);
    EXPECT_EQ(rv.getValue(-1), nullptr);
    EXPECT_EQ(rv.getString(10), u"");
    rv.setString(10, u"x");
    rv.setString(-1, u"x");
    for (auto& s : rv.rvStrings) EXPECT_EQ(s, nullptr);
}

}  // namespace
