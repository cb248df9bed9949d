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
    EXPECT_EQ(rv.rvValues[5].get(), five);
    EXPECT_EQ(rv.getString(1), u"b");

    EXPECT_EQ(rv.rvStrings[9], nullptr);
    EXPECT_EQ(rv.getString(9), u"");
    EXPECT_NE(rv.rvStrings[9], nullptr);
    std::u16string mine = u"set";
    rv.setString(9, mine);
    mine += u" later";
    EXPECT_EQ(rv.getString(9), u"set");

    rv.rvValueFlags |= 1u << 31;
    EXPECT_LT(static_cast<int32_t>(rv.rvValueFlags), 0);
}

TEST(CRVal, IndicesOutsideTheSlotsTouchNothing) {
    CRVal rv;
    rv.initWithHO(nullptr, nullptr, nullptr);
    EXPECT_EQ(rv.getValue(26), nullptr);
    EXPECT_EQ(rv.getValue(-1), nullptr);
    EXPECT_EQ(rv.getString(10), u"");
    rv.setString(10, u"x");
    rv.setString(-1, u"x");
    for (auto& s : rv.rvStrings) EXPECT_EQ(s, nullptr);
}

}  // namespace
