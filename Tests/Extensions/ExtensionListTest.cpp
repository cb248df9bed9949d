// The name table through the extension list: every name, written in other cases and with a file
// suffix, makes the class lent to its row; "parse" and "parser" are rows of their own; lent makers
// give the former one back.
#include <gtest/gtest.h>

#include <utility>

#include "Application/AppFixtures.h"
#include "CExtLoader.h"
#include "Extensions/ExtensionFixture.h"

namespace exttest {
namespace {

int& lastRow() {
    static int row = -1;
    return row;
}

template <int Row>
class RowProbe : public CRunExtension {
public:
    RowProbe() { lastRow() = Row; }
    int32_t getNumberOfConditions() override { return Row + 1; }
};

// A lender of every row of the table, row i making RowProbe<i>.
template <size_t... Rows>
std::vector<std::unique_ptr<ScopedExtMaker>> lendEveryRow(std::index_sequence<Rows...>) {
    std::vector<std::unique_ptr<ScopedExtMaker>> lent;
    (lent.push_back(std::make_unique<ScopedExtMaker>(CExtLoad::names[Rows], CExtMaker::of<RowProbe<Rows>>())), ...);
    return lent;
}

// "Capture" becomes "cApTuRe.ext".
std::u16string mangled(std::u16string_view name) {
    std::u16string out(name);
    for (size_t i = 0; i < out.size(); i++) {
        char16_t c = out[i];
        if (i % 2 == 0 && c >= u'A' && c <= u'Z') out[i] = static_cast<char16_t>(c + 32);
        if (i % 2 == 1 && c >= u'a' && c <= u'z') out[i] = static_cast<char16_t>(c - 32);
    }
    return out + u".ext";
}

TEST(ExtensionNames, EveryNameOfTheTableMakesItsRowsClass) {
    auto lent = lendEveryRow(std::make_index_sequence<CExtLoad::NAME_COUNT>());
    for (const auto& l : lent) ASSERT_TRUE(l->lent());
    for (bool unicode : {false, true}) {
        SCOPED_TRACE(unicode);
        AppDescription d = plainApplication(1, unicode);
        d.extensionMaxHandles = CExtLoad::NAME_COUNT;
        std::vector<ExtensionRecord> records;
        for (int row = 0; row < CExtLoad::NAME_COUNT; row++)
            records.push_back({row, mangled(CExtLoad::names[row]), u"", std::nullopt, 0});
        d.extensions = records;
        auto app = loadedApp(d);
        ASSERT_NE(app, nullptr);
        const CExtLoader& list = *app->extLoader;
        for (int row = 0; row < CExtLoad::NAME_COUNT; row++) {
            SCOPED_TRACE(testing::Message() << "row " << row);
            const CExtLoad* entry = list.getEntry(32 + row);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->name.size() + 4, mangled(CExtLoad::names[row]).size());  // cut at the dot
            lastRow() = -1;
            std::unique_ptr<CRunExtension> made(list.loadRunObject(32 + row));
            EXPECT_NE(made, nullptr);
            EXPECT_EQ(lastRow(), row);
            EXPECT_EQ(list.getNumberOfConditions(32 + row), row + 1);
        }
    }
    // "parse" and "parser" are two rows (one class in the engine, registered under both).
    EXPECT_EQ(std::u16string(CExtLoad::names[31]), u"parse");
    EXPECT_EQ(std::u16string(CExtLoad::names[33]), u"parser");
}

TEST(ExtensionNames, ALentNameGetsItsFormerMakerBack) {
    CExtLoad entry;
    entry.name = u"iif";
    std::optional<CExtMaker> original = CExtLoad::setMaker(NAME, CExtMaker{});
    ASSERT_TRUE(original.has_value());
    CExtLoad::setMaker(NAME, *original);
    {
        ScopedExtMaker engine(NAME, CExtMaker::of<RowProbe<100>>());  // stands for the engine's class
        {
            ScopedExtMaker test(NAME, CExtMaker::of<RowProbe<200>>());
            lastRow() = -1;
            std::unique_ptr<CRunExtension>(entry.loadRunObject());
            EXPECT_EQ(lastRow(), 200);
        }
        lastRow() = -1;
        std::unique_ptr<CRunExtension>(entry.loadRunObject());
        EXPECT_EQ(lastRow(), 100);
        EXPECT_EQ(entry.maker().numberOfConditions(), 101);
    }
    EXPECT_EQ(entry.maker().create, original->create);
    EXPECT_FALSE(ScopedExtMaker(u"NoSuchExtension", CExtMaker{}).lent());
}

}  // namespace
}  // namespace exttest
