// The list object in a running frame: its lines in both bases, the sorted list and the line it
// follows through the sort, finds, text files (line breaks, encodings, a failed write), the data
// block cut short, and the picker drawn, dragged, tapped and moved by keys and the wheel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <random>

#include "CRunApp.h"
#include "Display/RendererTestSupport.h"
#include "Extensions/Widgets/ListFixture.h"
#include "Support/ChildProcess.h"
#include "Support/LogCapture.h"
#include "Widgets/CRunjxlist.h"
#include "Support/DrawingContext.h"

namespace jxwidgets {
namespace {

// The list's entry in the object table, where WIDGET_BOARD has its own; the two must differ.
constexpr int LISTER = 20;

// The unicode flag must be the one the WidgetFrame is given, or the lines are read in the wrong
// width. Both default to true.
std::vector<uint8_t> listOf(std::vector<std::u16string> lines, bool oneBased = false, int32_t flags = 0,
                            bool unicode = true) {
    gvdwriter::ListBlock b;
    b.lines = std::move(lines);
    b.oneBased = oneBased;
    b.flags = flags;
    return gvdwriter::listBlock(b, unicode);
}

std::vector<std::u16string> textsOf(const CRunjxlist& l) {
    std::vector<std::u16string> out;
    for (const CListItem& item : l.list) out.push_back(item.string);
    return out;
}

EventRecord listAction(int n, std::vector<EventParam> params = {}) { return ownAction(LIST, LISTER, n, std::move(params)); }
ExpressionWriter listExpr(int n, const std::vector<ExpressionWriter>& args = {}) { return own(LIST, LISTER, n, args); }

TEST(ListLines, OneBasedNumbersReadAddAndDeleteFromOne) {
    EventProgramWriter p = devicetest::programWriter();
    p.event({once()}, {setString(0, listExpr(4, {number(1)})), listAction(6, {text(u"four")}),
                       setValue(0, listExpr(16)), listAction(8, {expr(3)}), setValue(1, listExpr(7)),
                       setString(1, listExpr(4, {number(3)})), setValue(2, listExpr(0))});
    WidgetFrame f({{LISTER, LIST, listOf({u"one", u"two", u"three"}, true)}}, p);
    ASSERT_NE(f.run, nullptr);
    EXPECT_EQ(f.string(0), u"one");
    EXPECT_EQ(f.value(0), 4) << "the added line is line 4";
    EXPECT_EQ(f.value(1), 3);
    EXPECT_EQ(f.string(1), u"four") << "line 3 was deleted";
    EXPECT_EQ(f.value(2), 1) << "the current line is index 0, line 1";
}

TEST(ListLines, OutOfRangeNumbersChangeNothingAndInsertClamps) {
    WidgetFrame f({{LISTER, LIST, listOf({u"a", u"b"})}});
    auto* l = f.kind<CRunjxlist>();
    ASSERT_NE(l, nullptr);
    l->changeLine(2, u"x");
    l->changeLine(-1, u"x");
    l->deleteLine(5);
    // The datum comes first and the line second: this aims 9 at index 2, one past the two lines,
    // and is dropped.
    l->setLineData(9, 2);
    EXPECT_EQ(textsOf(*l), (std::vector<std::u16string>{u"a", u"b"}));
    // The place is clamped to the range from 0 to the count: -4 becomes 0, and 99 becomes 3, since
    // three lines are there by then. The last added line is therefore index 3.
    l->insertLine(u"first", -4);
    l->insertLine(u"last", 99);
    EXPECT_EQ(textsOf(*l), (std::vector<std::u16string>{u"first", u"a", u"b", u"last"}));
    EXPECT_EQ(l->lastIndex, 3);
    l->setLineData(7, 1);
    EXPECT_EQ(l->line(1)->data, 7);
    // Delete leaves the current line where it was, even past the end.
    l->setCurrentLine(3);
    l->deleteLine(3);
    EXPECT_EQ(l->currentLine, 3);
    // Three lines are left, so the highest index allowed is 3, one past the last line. Code that
    // reads the current line must be ready for that.
    l->setCurrentLine(50);
    EXPECT_EQ(l->currentLine, 3) << "clamped to the count";
}

TEST(ListLines, ExpressionsAnswerEmptyAndZeroOutsideTheList) {
    EventProgramWriter p = devicetest::programWriter();
    p.event({once()}, {listAction(29, {expr(0), expr(42)}), setValue(0, listExpr(17, {number(0)})),
                       setValue(1, listExpr(17, {number(5)})), setString(0, listExpr(4, {number(-1)})),
                       listAction(9, {expr(9)}), setString(1, listExpr(1)), setValue(2, listExpr(0)),
                       setValue(3, listExpr(13))});
    gvdwriter::ListBlock b;
    b.lines = {u"x"};
    b.backColour = 0x123456;
    WidgetFrame f({{LISTER, LIST, gvdwriter::listBlock(b, true)}}, p);
    ASSERT_NE(f.run, nullptr);
    EXPECT_EQ(f.value(0), 42);
    EXPECT_EQ(f.value(1), 0);
    EXPECT_EQ(f.string(0), u"");
    EXPECT_EQ(f.string(1), u"") << "the current line (1) is past the end";
    EXPECT_EQ(f.value(2), 1);
    EXPECT_EQ(f.value(3), 0x123456);
}

TEST(ListLines, ActionsAboveThirtyAreLoggedAndTheGapsDoNothing) {
    // The capture has to exist before the frame, because the events run while the frame is being
    // constructed.
    LogCapture log;
    EventProgramWriter p = devicetest::programWriter();
    // Only 31 is expected to log. The other three numbers lie within the range but have no effect,
    // hence exactly one message and an unchanged list.
    p.event({once()}, {listAction(31), listAction(12), listAction(25), listAction(3)});
    WidgetFrame f({{LISTER, LIST, listOf({u"k"})}}, p);
    ASSERT_NE(f.run, nullptr);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "Invalid action in List object!"), 1);
    EXPECT_EQ(textsOf(*f.kind<CRunjxlist>()), std::vector<std::u16string>{u"k"});
}

TEST(ListSort, AddsKeepTheOrderWithoutCaseAndEqualLinesInTheirOrder) {
    WidgetFrame f({{LISTER, LIST, listOf({u"beta", u"Alpha", u"gamma"}, false, CRunjxlist::FLAG_SORT)}});
    auto* l = f.kind<CRunjxlist>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(textsOf(*l), (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma"}));
    EXPECT_EQ(l->lastIndex, 0) << "creation leaves 0 whatever the lines set";
    // A line equal to others but for case goes after them: "BETA" lands at 2 behind "beta", then
    // "Beta" at 3 behind both.
    l->addLine(u"BETA");
    l->addLine(u"Beta");
    EXPECT_EQ(textsOf(*l), (std::vector<std::u16string>{u"Alpha", u"beta", u"BETA", u"Beta", u"gamma"}));
    EXPECT_EQ(l->lastIndex, 3) << "the last added line, followed through the sort";
    // Inserting gives the line its place before the sort, so among its equals it stays ahead of
    // the "beta" that stood at 1.
    l->insertLine(u"bEta", 1);
    EXPECT_EQ(textsOf(*l), (std::vector<std::u16string>{u"Alpha", u"bEta", u"beta", u"BETA", u"Beta", u"gamma"}));
    EXPECT_EQ(l->lastIndex, 1);
    // A changed line is sorted again: "zeta" replaces "Alpha" at 0 and moves to the end.
    l->changeLine(0, u"zeta");
    EXPECT_EQ(textsOf(*l), (std::vector<std::u16string>{u"bEta", u"beta", u"BETA", u"Beta", u"gamma", u"zeta"}));
}

TEST(ListSort, TheLastAddedNumberAndTheDataAimedByItNameTheNewLine) {
    // Expression 16 names the line just added, where the sort put it, so the datum goes to it.
    EventProgramWriter p = devicetest::programWriter();
    // "alpha" is added after "beta" and "gamma" and sorted to index 0, which is number 1 in this
    // one-based list. Had expression 16 still named the place before the sort, number 3, the datum
    // 7 would have gone to "gamma", which the last check rules out.
    p.event({once()}, {listAction(6, {text(u"alpha")}), listAction(29, {expr(listExpr(16)), expr(7)}),
                       setValue(0, listExpr(16)), setString(0, listExpr(4, {listExpr(16)}))});
    WidgetFrame f({{LISTER, LIST, listOf({u"beta", u"gamma"}, true, CRunjxlist::FLAG_SORT)}}, p);
    ASSERT_NE(f.run, nullptr);
    auto* l = f.kind<CRunjxlist>();
    EXPECT_EQ(f.value(0), 1);
    EXPECT_EQ(f.string(0), u"alpha");
    EXPECT_EQ(l->line(0)->data, 7);
    EXPECT_EQ(l->line(2)->data, 0);
}

TEST(ListSort, PlacesLinesAsAStableSortOfTheWholeListDoes) {
    // Random adds, inserts and changes, in a sorted list and after an unsorted load, against a
    // stable sort of the list with the new line at its place.
    std::mt19937 random(7);
    const std::u16string words[] = {u"a", u"A", u"b", u"B", u"ab", u"c"};
    for (bool loadedFirst : {false, true}) {
        SCOPED_TRACE(loadedFirst ? "after a load" : "sorted from the start");
        WidgetFrame f({{LISTER, LIST, listOf({}, false, CRunjxlist::FLAG_SORT)}}, devicetest::programWriter(), true,
                      {{"mixed.txt", "c\nB\na\nb\nA"}});
        auto* l = f.kind<CRunjxlist>();
        ASSERT_NE(l, nullptr);
        if (loadedFirst) {
            // The load leaves the list unsorted although the flag is set. The first add, insert or
            // change after it must then put the whole list in order, not just place one line.
            l->loadList(u"mixed.txt");
            ASSERT_EQ(textsOf(*l), (std::vector<std::u16string>{u"c", u"B", u"a", u"b", u"A"})) << "loads are not sorted";
        }
        for (int step = 0; step < 60; step++) {
            // The model pairs each text with where it came from: its old index, -1 for the line
            // just added, or -2 for a changed one. Only the texts are compared in the sort; the
            // number serves to find the added line afterwards.
            std::vector<std::pair<std::u16string, int>> model;
            for (int32_t i = 0; i < l->count(); i++) model.emplace_back(l->line(i)->string, i);
            // The digit of the step makes most texts differ, while words such as "a" and "A" can
            // still meet with the same digit and count as equal.
            const std::u16string w = words[random() % 6] + std::u16string(1, static_cast<char16_t>(u'0' + step % 10));
            const int op = static_cast<int>(random() % 3);
            // An empty list gives 0, which avoids a remainder by zero.
            const int32_t at = l->count() > 0 ? static_cast<int32_t>(random() % static_cast<uint32_t>(l->count())) : 0;
            // The comma keeps both halves under the one condition: the list and the model get the
            // same operation.
            if (op == 0) l->addLine(w), model.emplace_back(w, -1);
            if (op == 1) l->insertLine(w, at), model.insert(model.begin() + at, {w, -1});
            // On an empty list there is nothing to change, and writing to the model's first entry
            // would be out of bounds.
            if (op == 2 && !model.empty()) l->changeLine(at, w), model[static_cast<size_t>(at)] = {w, -2};
            std::stable_sort(model.begin(), model.end(),
                             [](const auto& x, const auto& y) { return compareCaseInsensitive(x.first, y.first) < 0; });
            std::vector<std::u16string> expected;
            for (const auto& m : model) expected.push_back(m.first);
            ASSERT_EQ(textsOf(*l), expected) << "step " << step;
            // A change adds no line, so there is no entry marked -1 to look for.
            if (op != 2) {
                auto added = std::find_if(model.begin(), model.end(), [](const auto& m) { return m.second == -1; });
                EXPECT_EQ(l->lastIndex, added - model.begin()) << "step " << step;
            }
        }
    }
}

TEST(ListFind, FindsFromTheStartNumberWithoutCase) {
    struct Case {
        bool oneBased;
        std::u16string text;
        int32_t start;
        bool exact;
        int32_t found;
    };
    // Indices are pear 0, Apple 1, Apricot 2, fig 3. A start within the list searches on to the
    // end without wrapping, so "ap" from 3 finds nothing. A start outside the list begins again at
    // the first line. In a one-based list 5 means index 4, which is outside, so "apricot" is found
    // as number 3, while 4 means "fig" and finds nothing. A miss is -1 in both bases.
    const Case cases[] = {
        {false, u"ap", 0, false, 1},   {false, u"ap", 2, false, 2},  {false, u"ap", 3, false, -1},
        {false, u"ap", 99, false, 1},  {false, u"ap", -5, false, 1}, {false, u"APPLE", 0, true, 1},
        {false, u"ap", 0, true, -1},   {true, u"ap", 0, false, 2},   {true, u"apricot", 3, true, 3},
        {true, u"apricot", 4, true, -1}, {true, u"apricot", 5, true, 3}, {false, u"", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << textToUtf8(c.text) << " from " << c.start << (c.oneBased ? " one-based" : ""));
        WidgetFrame f({{LISTER, LIST, listOf({u"pear", u"Apple", u"Apricot", u"fig"}, c.oneBased)}});
        auto* l = f.kind<CRunjxlist>();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->find(c.text, c.start, c.exact), c.found);
    }
}

TEST(ListFiles, LoadSplitsAtEveryLineBreakInFileOrder) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::u16string> lines;
    };
    // A break at the end of the file leaves an empty last line, and CRLF counts as one break. The
    // bytes E9 and 80 are not valid UTF-8 where they stand, so that file is read as Windows-1252.
    // Some literals are split in two because a hex escape would otherwise swallow a following
    // letter such as "d" or "e".
    const Case cases[] = {
        {"a final line break", "one\ntwo\n", {u"one", u"two", u""}},
        {"CRLF", "one\r\ntwo\r\n\r\nthree", {u"one", u"two", u"", u"three"}},
        {"Windows-1252", "caf\xE9\n\x80", {u"caf\u00e9", u"\u20ac"}},
        {"UTF-8 and the other breaks", "a\vb\fc\xC2\x85" "d\xE2\x80\xA8" "e\xE2\x80\xA9" "f", {u"a", u"b", u"c", u"d", u"e", u"f"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is sorted and already has a line, so this also shows that a load replaces the
        // lines and keeps the order of the file.
        WidgetFrame f({{LISTER, LIST, listOf({u"old"}, false, CRunjxlist::FLAG_SORT)}}, devicetest::programWriter(), true,
                      {{"list.txt", c.bytes}});
        auto* l = f.kind<CRunjxlist>();
        ASSERT_NE(l, nullptr);
        // With one line, 1 is the place past the end. The load has to bring the current line back
        // to 0.
        l->setCurrentLine(1);
        l->loadList(u"list.txt");
        EXPECT_EQ(textsOf(*l), c.lines);
        EXPECT_EQ(l->currentLine, 0);
        if (!c.lines.empty()) {
            EXPECT_EQ(l->lastIndex, static_cast<int32_t>(c.lines.size()) - 1);
        }
    }
}

// UTF-16 of the byte order, from ASCII.
std::string utf16Of(std::string_view ascii, bool big) {
    std::string out;
    for (char c : ascii) {
        if (big) out.push_back('\0');
        out.push_back(c);
        if (!big) out.push_back('\0');
    }
    return out;
}

TEST(ListFiles, AByteOrderMarkNamesTheEncodingAndIsNotKeptNorSavedBack) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::u16string> lines;
    };
    // In the cut case the bytes 3D D8 00 DE are the surrogate pair D83D DE00, which is U+1F600,
    // and the lone 41 is half a unit and becomes U+FFFD. FF FF is no mark, so it is kept as two
    // characters of text.
    const Case cases[] = {
        {"UTF-8 with a mark", "\xEF\xBB\xBF" "42\r\ncaf\xC3\xA9", {u"42", u"caf\u00e9"}},
        {"UTF-16 little endian", "\xFF\xFE" + utf16Of("42\r\ncaf", false) + std::string("\xE9\0", 2), {u"42", u"caf\u00e9"}},
        {"UTF-16 big endian", "\xFE\xFF" + utf16Of("42\r\ncaf", true) + std::string("\0\xE9", 2), {u"42", u"caf\u00e9"}},
        {"UTF-16 with a pair and a cut last byte", "\xFF\xFE" + utf16Of("42\n", false) + std::string("\x3D\xD8\x00\xDE\x41", 5),
         {u"42", u"\U0001F600\uFFFD"}},
        {"no mark: guessed", "\xFF\xFF" "42", {u"\u00ff\u00ff" "42"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WidgetFrame f({{LISTER, LIST, listOf({u"old"})}}, devicetest::programWriter(), true, {{"list.txt", c.bytes}});
        auto* l = f.kind<CRunjxlist>();
        ASSERT_NE(l, nullptr);
        l->loadList(u"list.txt");
        EXPECT_EQ(textsOf(*l), c.lines);
        // A mark left in the first line would not show when printed but would make an exact find
        // fail.
        if (c.lines.front() == u"42") {
            EXPECT_EQ(l->find(u"42", 0, true), 0);
        }
        // Saved back as UTF-8 without a mark, the user's text whole.
        l->saveList(u"list.txt");
        std::string expected;
        // Breaks go between the lines only, so a file saved and loaded again doesn't grow an empty
        // line.
        for (size_t i = 0; i < c.lines.size(); i++) expected += (i > 0 ? "\n" : "") + textToUtf8(c.lines[i]);
        EXPECT_EQ(f.readDocument("list.txt"), expected);
    }
}

TEST(ListFiles, AnEmptyOrMissingFileLeavesTheListAndSavedListsLoadBack) {
    LogCapture log;
    WidgetFrame f({{LISTER, LIST, listOf({u"keep", u"me"})}}, devicetest::programWriter(), true, {{"empty.txt", ""}});
    auto* l = f.kind<CRunjxlist>();
    ASSERT_NE(l, nullptr);
    l->loadList(u"empty.txt");
    l->loadList(u"missing.txt");
    EXPECT_EQ(textsOf(*l), (std::vector<std::u16string>{u"keep", u"me"}));
    EXPECT_TRUE(log.contains("Could not open the file: missing.txt"));

    l->addLine(u"\u00e9t\u00e9");
    l->saveList(u"saved.txt");
    EXPECT_EQ(f.readDocument("saved.txt"), "keep\nme\n\xC3\xA9t\xC3\xA9") << "no break after the last line";
    // The list is emptied first, so the lines checked at the end can only have come from the file.
    l->reset();
    l->saveList(u"none.txt");
    EXPECT_EQ(f.readDocument("none.txt"), "");
    l->loadList(u"saved.txt");
    EXPECT_EQ(textsOf(*l), (std::vector<std::u16string>{u"keep", u"me", u"\u00e9t\u00e9"}));
}

TEST(ListFiles, AFailedSaveIsLoggedAndLeavesTheOldFileWhole) {
    // Only a user without the right to write there cannot: as root, the child takes another user.
    WidgetFrame f({{LISTER, LIST, listOf({u"new", u"lines"})}}, devicetest::programWriter(), true,
                  {{"kept.txt", "old\nfile"}});
    auto* l = f.kind<CRunjxlist>();
    ASSERT_NE(l, nullptr);
    using std::filesystem::perms;
    // The folder above is opened to everyone, so that the other user can reach the documents
    // folder inside it. The documents folder itself then loses its write permission for all, so
    // nothing can be created or renamed there.
    std::filesystem::permissions(f.tmp.path, perms::all);
    std::filesystem::permissions(f.documents, perms::owner_read | perms::owner_exec | perms::group_read |
                                                  perms::group_exec | perms::others_read | perms::others_exec);
    int status = runInChild([&] {
        // Giving up root can't be undone, which is why this happens in a child process. The group
        // is changed before the user, because after setuid the process no longer has the right to
        // do it.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 2;
        // This makes sure the folder really refuses writing; otherwise the save would succeed and
        // the result would say nothing about failures.
        if (access(f.documents.c_str(), W_OK) == 0) return 3;
        // The capture belongs to the child, whose memory the parent doesn't see, so the outcome
        // comes back as the exit status.
        LogCapture log;
        l->saveList(u"kept.txt");
        return log.contains("List file write error: ") ? 0 : 4;
    });
    // The rights are given back before the checks, so that the folder can be read here and removed
    // afterwards.
    std::filesystem::permissions(f.documents, perms::owner_all);
    EXPECT_EQ(status, 0) << "2: no other user, 3: still writable, 4: nothing logged";
    EXPECT_EQ(f.readDocument("kept.txt"), "old\nfile");
    // Only kept.txt may be there; a partly written file left beside it would make the count 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.documents), std::filesystem::directory_iterator()), 1)
        << "no part of a file is left";
}

TEST(ListBlock, ABlockCutShortOrANegativeCountAddsWhatIsThere) {
    struct Case {
        const char* what;
        int count;
        size_t cut;  // bytes kept from the end of the block; 0 keeps it whole
        std::vector<std::u16string> lines;
    };
    // The stored count is set apart from the lines that follow it. A count of 9 over two lines
    // stops at the second, a count of 1 leaves "b" unread, and a negative one reads no line.
    const Case cases[] = {
        {"negative count", -3, 0, {}},
        {"count past the lines", 9, 0, {u"a", u"b"}},
        {"count below the lines", 1, 0, {u"a"}},
        {"the second line cut off", 2, 2, {u"a"}},
    };
    for (bool unicode : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (unicode ? " unicode" : ""));
            gvdwriter::ListBlock b;
            b.lines = {u"a", u"b"};
            b.count = c.count;
            std::vector<uint8_t> block = gvdwriter::listBlock(b, unicode);
            // The cut is in characters taken off the end, so 2 removes two bytes, or four when the
            // text is unicode, and the second line is no longer whole.
            block.resize(block.size() - c.cut * (unicode ? 2 : 1));
            WidgetFrame f({{LISTER, LIST, block}}, devicetest::programWriter(), unicode);
            auto* l = f.kind<CRunjxlist>();
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(textsOf(*l), c.lines);
        }
    // A block of a few bytes reads zeros: an empty zero-based list of the picker's size.
    WidgetFrame f({{LISTER, LIST, {5, 0, 3}}});
    auto* l = f.kind<CRunjxlist>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->count(), 0);
    EXPECT_EQ(l->indexOffset, 0);
    // The width read from so short a block is zero, and the picker takes its natural width
    // instead.
    EXPECT_EQ(l->ho->getWidth(), CPickerControl::NATURAL_WIDTH);
}

// ---- The picker

// Touches on the picker of the list, in the view's points.
void drag(WidgetFrame& f, int64_t id, double x, std::vector<double> ys) {
    using platform::TouchPhase;
    CControlLayer& layer = f.view.layer;
    // The first height begins the touch, the last ends it, and those between are moves. With two
    // heights there is no move at all, which makes a tap. The list must not be empty.
    layer.touchesBegan({widgetTouch(id, TouchPhase::Began, x, ys.front())});
    for (size_t i = 1; i + 1 < ys.size(); i++) layer.touchesMoved({widgetTouch(id, TouchPhase::Moved, x, ys[i])});
    layer.touchesEnded({widgetTouch(id, TouchPhase::Ended, x, ys.back())});
}

TEST(ListPicker, TakesItsNaturalSizeAtTheLeftEdgeAndHidesByTheFlag) {
    // The width of 400 is kept, but the height of 50 gives way to the natural one. Of the position
    // (100, 30) only the 30 is used: the picker sits at x 0.
    gvdwriter::ListBlock b;
    b.width = 400;
    b.height = 50;
    b.flags = CRunjxlist::FLAG_HIDE_ON_START;
    WidgetFrame f({{LISTER, LIST, gvdwriter::listBlock(b, true), 100, 30}});
    auto* l = f.kind<CRunjxlist>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->ho->getX(), 0);
    EXPECT_EQ(l->ho->getY(), 30);
    EXPECT_EQ(l->ho->getWidth(), 400);
    EXPECT_EQ(l->ho->getHeight(), CPickerControl::NATURAL_HEIGHT);
    ASSERT_TRUE(l->picker);
    EXPECT_TRUE(l->picker->onLayer());
    EXPECT_FALSE(l->picker->controlShown());
    EXPECT_EQ(l->picker->frame[1], 30);
    EXPECT_EQ(l->picker->frame[2], 400);
    // The conditions nothing sets stay false, shown or not.
    l->picker->setShown(true);
    EXPECT_FALSE(l->condition(CRunjxlist::CND_VISIBLE, nullptr));
    EXPECT_FALSE(l->condition(CRunjxlist::CND_ENABLED, nullptr));
    EXPECT_FALSE(l->condition(CRunjxlist::CND_FOCUS, nullptr));
    // Its destruction takes it off the layer.
    l->destroyRunObject(false);
    EXPECT_TRUE(f.view.layer.controls().empty());
}

TEST(ListPicker, DragsTapsKeysAndTheWheelPickRowsAndRaiseTheConditionEachTime) {
    // Value 0 counts the raised condition 3, value 1 notes the current line at each.
    EventProgramWriter p = devicetest::programWriter();
    p.event({ownCondition(LIST, LISTER, 3)}, {addValue(0, 1), setValue(1, listExpr(0))});
    WidgetFrame f({{LISTER, LIST, listOf({u"r0", u"r1", u"r2", u"r3", u"r4", u"r5"})}}, p);
    auto* l = f.kind<CRunjxlist>();
    ASSERT_NE(l, nullptr);
    f.tick();
    // The object lies at y 0, so the middle of the picker's height is the middle of the band in
    // the view's points too.
    const double x = 100, band = CPickerControl::NATURAL_HEIGHT / 2.0;
    const double row = CPickerControl::ROW_HEIGHT;
    struct Step {
        const char* what;
        std::function<void()> run;
        int32_t row;
    };
    // Each step starts from the row the last one left, so they can't be reordered alone. The drag
    // of two rows and 5 points settles on row 2, and the one of 40 rows stops at the last, 5. The
    // tap two rows above then picks 3, its 2 points of movement still counting as a tap. Up gives
    // 2 and the wheel 4.
    const Step steps[] = {
        {"drag two rows up", [&] { drag(f, 1, x, {band, band - 30, band - 2 * row - 5}); }, 2},
        {"drag past the last row", [&] { drag(f, 2, x, {band, band - 40 * row}); }, 5},
        {"tap a row above the band", [&] { drag(f, 3, x, {band - 2 * row, band - 2 * row + 2}); }, 3},
        {"tap the row in the band", [&] { drag(f, 4, x, {band, band}); }, 3},
        {"arrow up", [&] { l->picker->focusKey(platform::EditKey::Up, 0); }, 2},
        {"wheel towards the user", [&] { l->picker->focusWheel(0, -2); }, 4},
        {"end", [&] { l->picker->focusKey(platform::EditKey::End, 0); }, 5},
        {"arrow down at the last row", [&] { l->picker->focusKey(platform::EditKey::Down, 0); }, 5},
    };
    int raised = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        f.tick();
        // Every step raises the condition exactly once, also where the row stays the same, as with
        // the tap in the band and the arrow at the last row.
        EXPECT_EQ(f.value(0), ++raised);
        EXPECT_EQ(f.value(1), s.row);
        EXPECT_EQ(l->currentLine, s.row);
        EXPECT_EQ(l->picker->rowInBand(), s.row);
    }
    EXPECT_EQ(f.view.focus.current(), l->picker.get()) << "a touch gave it the focus";
    // A tap below the last row picks nothing; actions 22 to 24 move the band only.
    drag(f, 5, x, {band + 10 * row, band + 10 * row});
    l->action(CRunjxlist::ACT_SELECT_FIRST, nullptr);
    EXPECT_EQ(l->picker->rowInBand(), 5) << "without a reader the action is not run";
    // Selecting a row from code moves the band to 0 but raises nothing and leaves the current line
    // at 5, unlike a pick by the user.
    l->picker->selectRow(0);
    f.tick();
    EXPECT_EQ(f.value(0), raised);
    EXPECT_EQ(l->currentLine, 5);
}

TEST(ListPicker, ASelectionPastTheEndShowsTheLastRowAndAnEmptyListNone) {
    WidgetFrame f({{LISTER, LIST, listOf({u"a", u"b"})}});
    auto* l = f.kind<CRunjxlist>();
    ASSERT_NE(l, nullptr);
    // 2 equals the count, so the list keeps it as its current line while the picker, which has
    // rows 0 and 1 only, shows 1.
    l->setCurrentLine(2);
    EXPECT_EQ(l->currentLine, 2);
    EXPECT_EQ(l->picker->rowInBand(), 1);
    l->reset();
    EXPECT_EQ(l->picker->rowInBand(), -1);
    // With no rows the key has nothing to move to, and the current line must stay 0.
    l->picker->focusKey(platform::EditKey::Down, 0);
    EXPECT_EQ(l->currentLine, 0);
}

TEST(ListPicker, DrawsItsBackgroundAndRowsOnBothBackEnds) {
    gvdwriter::ListBlock b;
    b.lines = {u"WWWW", u"MMMM"};
    // The expected pixels carry the three bytes the other way round with FF on top: 0xE0C0A0 is
    // checked as 0xFFA0C0E0.
    b.backColour = 0xE0C0A0;
    for (bool es1 : {false, true}) {
        SCOPED_TRACE(es1 ? "ES 1" : "ES 2");
        // The renderer is declared before the frame, so its context outlives the objects that draw
        // with it.
        HeadlessRenderer h(es1, 400, 240);
        if (!h.renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
        WidgetFrame f({{LISTER, LIST, gvdwriter::listBlock(b, true), 0, 10}});
        auto* l = f.kind<CRunjxlist>();
        ASSERT_NE(l, nullptr);
        // Black behind the picker makes its edge visible: the last of the three pixels lies just
        // below it and must still be black.
        h.renderer->clear(0, 0, 0);
        f.view.layer.draw(*h.renderer);
        // x 300 is to the right of the short texts, so these pixels show the background alone.
        expectPixelColour(h, 300, 20, 0xFFA0C0E0);
        expectPixelColour(h, 300, 10 + CPickerControl::NATURAL_HEIGHT - 5, 0xFFA0C0E0);
        expectPixelColour(h, 300, 10 + CPickerControl::NATURAL_HEIGHT + 5, 0xFF000000);
        // The row in the band has dark text in its middle; the row below it too, the one above none.
        auto darkIn = [&](int top) {
            int dark = 0;
            // The margin of 8 at the top and bottom keeps the neighbouring rows' text out of the
            // count. The limit 0x60 lies well below the background's bytes, so only text counts as
            // dark.
            for (int y = top + 8; y < top + CPickerControl::ROW_HEIGHT - 8; y++)
                for (int x = 120; x < 200; x++)
                    if (h.pixel(x, y)[0] < 0x60) dark++;
            return dark;
        };
        // The band is centred in the picker, which starts at y 10. Row 0 is in it at first and row
        // 1 below, with nothing above.
        const int band = 10 + (CPickerControl::NATURAL_HEIGHT - CPickerControl::ROW_HEIGHT) / 2;
        EXPECT_GT(darkIn(band), 20);
        EXPECT_GT(darkIn(band + CPickerControl::ROW_HEIGHT), 20);
        EXPECT_EQ(darkIn(band - CPickerControl::ROW_HEIGHT), 0);
        // Row 1 now takes the band, row 0 moves above it and nothing is left below. The clear
        // before the second drawing keeps the first picture from being counted.
        l->picker->selectRow(1);
        h.renderer->clear(0, 0, 0);
        f.view.layer.draw(*h.renderer);
        EXPECT_GT(darkIn(band - CPickerControl::ROW_HEIGHT), 20) << "the first row moved above the band";
        EXPECT_EQ(darkIn(band + CPickerControl::ROW_HEIGHT), 0);
    }
}

}  // namespace
}  // namespace jxwidgets
