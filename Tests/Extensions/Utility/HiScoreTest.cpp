// The high-score table object: the table from its block and its file, qualifying scores and the
// players' name dialogs (answered in turn, each with its own score, closed with the object), the
// insertion order, the file written at every change, the file's name, and the table drawn in its
// three layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "CBitmap.h"
#include "CTextSurface.h"
#include "DumpSink.h"
#include "ModalInput.h"
#include "Utility/CRunjxhisc.h"
#include "Extensions/Utility/UtilityFixture.h"
#include "StringUtilities.h"

namespace utiltest {
namespace {

constexpr int TABLE = 1;

// Entries "P1".."P20" with the scores given, best first, then 0.
gvdwriter::HiScoreBlock tableOf(std::vector<int32_t> scores, int16_t used) {
    gvdwriter::HiScoreBlock b;
    b.nbScores = used;
    for (size_t i = 0; i < b.names.size(); i++) b.names[i] = u"P" + asciiToText(std::to_string(i + 1));
    std::copy(scores.begin(), scores.end(), b.scores.begin());
    return b;
}

// Ten entries, 1000 down to 500 at the last one in use.
gvdwriter::HiScoreBlock tenEntries() {
    return tableOf({1000, 900, 850, 800, 750, 700, 650, 600, 550, 500, 400, 300}, 10);
}

struct TableFrame {
    explicit TableFrame(const gvdwriter::HiScoreBlock& block, FrameOptions o = {})
        : f({{TABLE, JXHISC, block.bytes(o.unicode), u"Table"}}, {{1, TABLE, 16, 24}}, o) {
        if (f.run != nullptr) f.run->rhNPlayers = 4;
    }
    CRunjxhisc* table() const { return f.kind<CRunjxhisc>(0); }
    std::vector<CAlertView*>& shown() { return f.view.alerts.shown; }
    void setScores(std::array<int32_t, 4> scores) {
        for (size_t i = 0; i < 4; i++) f.app->scores[i] = scores[i];
    }
    UtilityFrame f;
};

TEST(HiScore, TheTableComesFromTheBlockThenFromItsFile) {
    TableFrame g(tenEntries());
    CRunjxhisc* t = g.table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->NbScores, 10);
    EXPECT_EQ(t->Names[0], u"P1");
    EXPECT_EQ(t->Scores[9], 500);
    EXPECT_EQ(t->IniName, u"hiscores.ini");
    EXPECT_EQ(g.f.host(0)->hoX, 16);
    EXPECT_EQ(g.f.host(0)->hoImgWidth, 200);
    EXPECT_TRUE(t->sVisible);

    FrameOptions o;
    o.unicode = true;
    o.documents = {{"best.ini", "[HiScore]\nN0=Zo\xc3\xa9\nS0=5000\nS1=abc\nN25=x"}};
    gvdwriter::HiScoreBlock b = tenEntries();
    b.fileName = u"C:\\Games\\best.ini";
    b.flags = CRunjxhisc::HIDE_ON_START;
    TableFrame h(b, o);
    t = h.table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->IniName, u"best.ini");
    EXPECT_EQ(t->Names[0], u"Zo\u00e9");
    EXPECT_EQ(t->Scores[0], 5000);
    EXPECT_EQ(t->Scores[1], 0);  // not a number
    EXPECT_EQ(t->Names[1], u"P2");
    EXPECT_EQ(t->Scores[2], 850);
    EXPECT_EQ(t->originalScores[0], 1000);
    EXPECT_FALSE(t->sVisible);
}

TEST(HiScore, EntriesInUseAreKeptWithinTheTable) {
    const struct {
        int16_t given, used;
    } cases[] = {{0, 1}, {-3, 1}, {25, 20}, {20, 20}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        TableFrame g(tableOf({30, 20, 10}, c.given));
        ASSERT_NE(g.table(), nullptr);
        EXPECT_EQ(g.table()->NbScores, c.used);
        // Drawing the bands and answering positions stay within the table.
        g.table()->drawTable();
        EXPECT_EQ(g.table()->Scores[static_cast<size_t>(c.used - 1)], c.used <= 3 ? 30 - 10 * (c.used - 1) : 0);
    }
}

TEST(HiScore, AScoreQualifiesAboveTheLastEntryInUse) {
    TableFrame g(tenEntries());
    CRunjxhisc* t = g.table();
    g.setScores({500, 0, 0, 0});
    EXPECT_FALSE(t->askName(0));
    EXPECT_TRUE(g.shown().empty());
    g.setScores({501, 0, 0, 0});
    EXPECT_TRUE(t->askName(0));
    ASSERT_EQ(g.shown().size(), 1u);
    auto* input = dynamic_cast<ModalInput*>(g.shown()[0]);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->title, u"New Hi-score: 501");
    EXPECT_EQ(input->message, u"Enter your name:");
    EXPECT_EQ(input->buttons, (std::vector<std::u16string>{u"Cancel", u"Save"}));
    // Only the run's players are asked.
    g.f.run->rhNPlayers = 1;
    g.setScores({0, 900, 0, 0});
    EXPECT_FALSE(t->askName(1));
    EXPECT_EQ(g.shown().size(), 1u);
}

TEST(HiScore, APlayerOutsideTheFourIsNeverReadOrAsked) {
    TableFrame g(tenEntries());
    CRunjxhisc* t = g.table();
    g.setScores({9000, 9000, 9000, 9000});
    g.f.run->rhNPlayers = 8;  // as a damaged file could give
    for (int32_t player : {4, -1, 1000, -32768}) {
        SCOPED_TRACE(player);
        EXPECT_FALSE(t->playerHasHighScore(player));
        EXPECT_FALSE(t->askName(player));
    }
    EXPECT_TRUE(g.shown().empty());
    EXPECT_EQ(t->scrPlayer, (std::array<int32_t, 4>{0, 0, 0, 0}));
}

TEST(HiScore, ANewQualifyingScoreIsReportedOnce) {
    auto player = [](int p) { return eventparam::shortValue(5, p); };
    FrameOptions o;
    // Every tick: when player 2 has a high score, add 1 to global value 1.
    EventRecord test = condition(JXHISC, -(81 + 0), TABLE, {player(1)});
    test.flags |= EVFLAGS_ALWAYS;
    o.program.event({test}, {action(-1, 5, -1, {eventparam::shortValue(50, 0), eventparam::expression(22, 0, ExpressionWriter().integer(1))})});
    TableFrame g(tenEntries(), o);
    ASSERT_NE(g.table(), nullptr);
    g.setScores({0, 700, 0, 0});
    g.f.ticks(5);
    EXPECT_EQ(g.f.app->getGlobalValueAt(0)->getInt(), 1);
    g.setScores({0, 700, 0, 0});
    g.f.ticks(3);
    EXPECT_EQ(g.f.app->getGlobalValueAt(0)->getInt(), 1);
    g.setScores({0, 710, 0, 0});
    g.f.ticks(3);
    EXPECT_EQ(g.f.app->getGlobalValueAt(0)->getInt(), 2);
    g.setScores({0, 400, 0, 0});
    g.f.ticks(3);
    EXPECT_EQ(g.f.app->getGlobalValueAt(0)->getInt(), 2);
    EXPECT_EQ(g.table()->scrPlayer[1], 710);
}

TEST(HiScore, AnInsertedScoreGoesAfterEqualScoresFromTheTwentiethEntry) {
    TableFrame g(tableOf({1000, 900, 800, 700, 600}, 3));
    CRunjxhisc* t = g.table();
    t->insertScore(900, u"New");
    EXPECT_EQ(std::vector<int32_t>(t->Scores.begin(), t->Scores.begin() + 6), (std::vector<int32_t>{1000, 900, 900, 800, 700, 600}));
    EXPECT_EQ(t->Names[1], u"P2");
    EXPECT_EQ(t->Names[2], u"New");
    // The twentieth entry took it, whatever the count in use: its old score is gone.
    EXPECT_EQ(t->Names[19], u"P19");
    EXPECT_EQ(std::count(t->Names.begin(), t->Names.end(), u"P20"), 0);
    // A score that does not enter changes nothing: the file written for the last one stays.
    EXPECT_EQ(g.f.readDocument("hiscores.ini"), "[HiScore]\nN0=P1\nS0=1000\nN1=P2\nS1=900\nN2=New\nS2=900");
    g.f.writeDocument("hiscores.ini", "[HiScore]\nN0=Edited\nS0=5");
    t->insertScore(800, u"Low");
    EXPECT_EQ(std::count(t->Names.begin(), t->Names.end(), u"Low"), 0);
    EXPECT_EQ(g.f.readDocument("hiscores.ini"), "[HiScore]\nN0=Edited\nS0=5");
}

TEST(HiScore, TheFileIsWrittenAtEveryChangeAndAtDestruction) {
    TableFrame g(tableOf({30, 20, 10}, 2));
    CRunjxhisc* t = g.table();
    EXPECT_FALSE(g.f.hasDocument("hiscores.ini"));
    const struct {
        const char* what;
        std::function<void()> change;
        const char* file;
    } steps[] = {
        {"change a name", [&] { t->setName(2, u"Bo"); }, "[HiScore]\nN0=P1\nS0=30\nN1=Bo\nS1=20"},
        {"change a score", [&] { t->setScore(1, 35); }, "[HiScore]\nN0=P1\nS0=35\nN1=Bo\nS1=20"},
        {"positions outside", [&] { t->setName(3, u"No"), t->setScore(0, 1); }, nullptr},
        {"reset", [&] { t->reset(); }, "[HiScore]\nN0=P1\nS0=30\nN1=P2\nS1=20"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        std::filesystem::remove(g.f.document("hiscores.ini"));
        s.change();
        if (s.file != nullptr) {
            EXPECT_EQ(g.f.readDocument("hiscores.ini"), s.file);
        } else {
            EXPECT_FALSE(g.f.hasDocument("hiscores.ini"));
        }
    }
    // Destruction writes the table when its lines changed since the last write: not again here,
    // but a new table, never written, is.
    std::filesystem::remove(g.f.document("hiscores.ini"));
    std::filesystem::path docs = g.f.documents;
    g.f.app.reset();
    EXPECT_FALSE(std::filesystem::exists(docs / "hiscores.ini"));
    TableFrame fresh(tableOf({30, 20, 10}, 2));
    EXPECT_FALSE(fresh.f.hasDocument("hiscores.ini"));
    docs = fresh.f.documents;
    fresh.f.app.reset();
    EXPECT_EQ(readText((docs / "hiscores.ini").string()), "[HiScore]\nN0=P1\nS0=30\nN1=P2\nS1=20");
}

TEST(HiScore, TheFileNameIsItsPartAfterTheLastBackslash) {
    const struct {
        const char16_t* given;
        const char16_t* name;
        const char* written;  // null: outside Documents, read as missing and not written
    } cases[] = {{u"C:\\Games\\Scores\\table.ini", u"table.ini", "table.ini"},
                 {u"", u"vrtscore.ini", "vrtscore.ini"},
                 {u"C:\\Games\\", u"vrtscore.ini", "vrtscore.ini"},
                 {u"../up.ini", u"../up.ini", nullptr},
                 {u"..\\up.ini", u"up.ini", "up.ini"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(textToUtf8(c.given));
        TableFrame g(tableOf({30, 20, 10}, 1));
        g.f.writeDocument("other.ini", "[HiScore]\nN0=Other\nS0=99");
        std::ofstream(g.f.tmp.file("up.ini")) << "[HiScore]\nN0=Outside\nS0=77";
        CRunjxhisc* t = g.table();
        t->setFile(c.given);
        EXPECT_EQ(t->IniName, c.name);
        // The table in memory is not read again; it is saved into the named file.
        EXPECT_EQ(t->Names[0], u"P1");
        t->insertScore(1, u"x");
        if (c.written != nullptr) {
            EXPECT_EQ(g.f.readDocument(c.written), "[HiScore]\nN0=P1\nS0=30");
        }
        EXPECT_EQ(readText(g.f.tmp.file("up.ini")), "[HiScore]\nN0=Outside\nS0=77");
    }
    // The file named by action 10 is read by the service: its other lines stay.
    TableFrame g(tableOf({30}, 1));
    g.f.writeDocument("other.ini", "[Other]\nk=1\n[HiScore]\nN0=Other\nS0=99");
    g.table()->setFile(u"other.ini");
    EXPECT_EQ(g.table()->Names[0], u"P1");
    g.table()->save();
    EXPECT_EQ(g.f.readDocument("other.ini"), "[Other]\nk=1\n[HiScore]\nN0=P1\nS0=30");
}

TEST(HiScore, TwoDialogsAreAnsweredInTurnEachWithItsScore) {
    gvdwriter::HiScoreBlock b = tenEntries();
    b.flags = CRunjxhisc::CHECK_ON_START;
    TableFrame g(b);
    CRunjxhisc* t = g.table();
    ASSERT_NE(t, nullptr);
    // Player 1 has the higher score and is asked first; player 2 does not qualify.
    g.setScores({600, 950, 300, 0});
    EXPECT_EQ(t->handleRunObject(), CRunExtension::REFLAG_DISPLAY | CRunExtension::REFLAG_ONESHOT);
    ASSERT_EQ(g.shown().size(), 2u);
    EXPECT_EQ(g.shown()[0]->title, u"New Hi-score: 950");
    EXPECT_EQ(g.shown()[1]->title, u"New Hi-score: 600");
    dynamic_cast<ModalInput*>(g.shown()[0])->textField->text = u"Ann";
    g.f.view.alerts.answer(1);
    ASSERT_EQ(g.shown().size(), 1u);
    dynamic_cast<ModalInput*>(g.shown()[0])->textField->text = u"Bob";
    g.f.view.alerts.answer(1);
    EXPECT_TRUE(g.shown().empty());
    EXPECT_EQ(t->Names[1], u"Ann");
    EXPECT_EQ(t->Scores[1], 950);
    // After the 600 already there.
    EXPECT_EQ(t->Names[8], u"P8");
    EXPECT_EQ(t->Names[9], u"Bob");
    EXPECT_EQ(t->Scores[9], 600);
    EXPECT_TRUE(t->dialogs.empty());
    // Cancel discards the score.
    g.setScores({2000, 0, 0, 0});
    EXPECT_TRUE(t->askName(0));
    g.f.view.alerts.answer(0);
    EXPECT_EQ(t->Scores[0], 1000);
    EXPECT_EQ(std::count(t->Scores.begin(), t->Scores.end(), 2000), 0);
}

TEST(HiScore, TheAutomaticCheckRunsTwiceWhenNobodyQualifies) {
    gvdwriter::HiScoreBlock b = tenEntries();
    b.flags = CRunjxhisc::CHECK_ON_START;
    TableFrame g(b);
    CRunjxhisc* t = g.table();
    // The frame's first loop ran the first check; counted again from the start here.
    EXPECT_EQ(t->started, 1);
    t->started = 0;
    g.setScores({0, 0, 0, 0});
    EXPECT_EQ(t->handleRunObject(), CRunExtension::REFLAG_DISPLAY);
    g.setScores({0, 0, 0, 700});
    EXPECT_EQ(t->handleRunObject(), CRunExtension::REFLAG_DISPLAY | CRunExtension::REFLAG_ONESHOT);
    EXPECT_EQ(g.shown().size(), 1u);
    EXPECT_EQ(t->started, 2);
    // Without the option it stops at once.
    TableFrame plain(tenEntries());
    EXPECT_EQ(plain.table()->handleRunObject(), CRunExtension::REFLAG_DISPLAY | CRunExtension::REFLAG_ONESHOT);
}

TEST(HiScore, AFrameEndingUnderADialogClosesItUnanswered) {
    FrameOptions o;
    o.frames = 2;
    TableFrame g(tenEntries(), o);
    g.setScores({999, 0, 0, 0});
    ASSERT_TRUE(g.table()->askName(0));
    ASSERT_EQ(g.shown().size(), 1u);
    ModalInput* input = dynamic_cast<ModalInput*>(g.shown()[0]);
    // The game goes on beneath the dialog, and its frame ends.
    g.f.tick();
    EXPECT_EQ(g.shown().size(), 1u);
    g.f.run->rhQuit = 1;
    int dismissedBefore = g.f.view.alerts.dismissed;
    for (int i = 0; i < 5 && g.f.app->currentFrame == 0; i++) g.f.step();
    EXPECT_EQ(g.f.app->currentFrame, 1);
    EXPECT_TRUE(g.shown().empty());
    EXPECT_EQ(g.f.view.alerts.dismissed, dismissedBefore + 1);
    (void)input;  // released with the object
    // The table was saved with the object, without the unanswered score.
    EXPECT_EQ(g.f.readDocument("hiscores.ini").find("999"), std::string::npos);
}

TEST(HiScore, ExpressionsAnswerEntriesInUseOnly) {
    auto num = [](int v) { return ExpressionWriter().integer(v); };
    FrameOptions o;
    EventRecord once = condition(-1, -6);
    once.flags |= EVFLAGS_ALWAYS;
    auto score = [&](int p) { ExpressionWriter e; e.object(JXHISC, 80 + 0, TABLE).append(num(p)).close(); return e; };
    ExpressionWriter name;
    name.object(JXHISC, 80 + 1, TABLE).integer(2).close();
    ExpressionWriter outside;
    outside.object(JXHISC, 80 + 1, TABLE).integer(11).close();
    o.program.event({once}, {action(-1, 3, -1, {eventparam::shortValue(50, 0), eventparam::expression(22, 0, score(1))}),
                             action(-1, 3, -1, {eventparam::shortValue(50, 1), eventparam::expression(22, 0, score(11))}),
                             action(-1, 19, -1, {eventparam::shortValue(50, 0), eventparam::expression(45, 0, name)}),
                             action(-1, 19, -1, {eventparam::shortValue(50, 1), eventparam::expression(45, 0, outside)})});
    gvdwriter::HiScoreBlock b = tenEntries();
    b.names[1] = u"A long name of 24 chars!";
    b.nameSize = 8;
    TableFrame g(b, o);
    g.f.tick();
    EXPECT_EQ(g.f.app->getGlobalValueAt(0)->getInt(), 1000);
    EXPECT_EQ(g.f.app->getGlobalValueAt(1)->getInt(), 0);
    EXPECT_EQ(g.f.app->getGlobalStringAt(0), u"A long name of 24 chars!");
    EXPECT_EQ(g.f.app->getGlobalStringAt(1), u"");
}

// ---------------------------------------------------------------------------------------------
// Drawing

// Where the drawn table has ink: the columns and rows of pixels whose coverage is not 0.
struct Ink {
    int32_t left = INT32_MAX, right = -1, top = INT32_MAX, bottom = -1;
    bool any() const { return right >= 0; }
};
Ink inkIn(CTextSurface& s, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Ink ink;
    CBitmap& b = *s.textBitmap;
    for (int32_t y = std::max(0, y0); y < std::min(b.height, y1); y++)
        for (int32_t x = std::max(0, x0); x < std::min(b.width, x1); x++)
            if ((b.line(y)[x] >> 24) != 0) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

gvdwriter::HiScoreBlock layoutTable(int16_t flags) {
    gvdwriter::HiScoreBlock b = tableOf({123456, 500}, 4);
    b.flags = flags;
    b.width = 400, b.height = 200;  // bands of 50, q = 100
    b.names[0] = u"Wide";
    b.names[1] = u"";
    b.names[2] = u"";
    b.names[3] = u"";
    b.scores[1] = b.scores[2] = b.scores[3] = 0;
    return b;
}

TEST(HiScore, TheThreeLayoutsDrawInTheirBands) {
    const struct {
        const char* what;
        int16_t flags;
        int32_t nameLeft, nameRight;    // where the name of entry 1 must lie
        int32_t scoreLeft, scoreRight;  // and its score; -1 when not drawn
    } cases[] = {{"scores left", 0, 100, 400, 0, 100},
                 {"names left", CRunjxhisc::NAME_FIRST, 0, 300, 100, 400},
                 {"names only", CRunjxhisc::HIDE_SCORES, 0, 400, -1, -1},
                 {"names only over names left", CRunjxhisc::HIDE_SCORES | CRunjxhisc::NAME_FIRST, 0, 400, -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TableFrame g(layoutTable(c.flags));
        CRunjxhisc* t = g.table();
        ASSERT_NE(t, nullptr);
        t->drawTable();
        CTextSurface& s = *t->textSurface;
        EXPECT_TRUE(s.uploadPending());
        // Entry 1 in the first band, at its top; nothing below the band but the other entries'
        // scores of 0.
        Ink all = inkIn(s, 0, 0, 400, 50);
        ASSERT_TRUE(all.any());
        EXPECT_LT(all.top, 12);
        if (c.scoreLeft < 0) {
            EXPECT_GE(all.left, c.nameLeft);
            EXPECT_LE(all.right, 60);  // "Wide" alone, at the left
            EXPECT_FALSE(inkIn(s, 0, 50, 400, 200).any());
            continue;
        }
        if (c.flags == 0) {
            // The score at the left quarter; the name ends at the right edge.
            Ink score = inkIn(s, 0, 0, 100, 50);
            Ink name = inkIn(s, 100, 0, 400, 50);
            ASSERT_TRUE(score.any() && name.any());
            EXPECT_GT(name.left, 300);
            EXPECT_LE(name.right, 400);
            EXPECT_GE(name.right, 390);
        } else {
            // The name at the left; the score ends at the right edge.
            Ink name = inkIn(s, 0, 0, 100, 50);
            Ink score = inkIn(s, 100, 0, 400, 50);
            ASSERT_TRUE(score.any() && name.any());
            EXPECT_GT(score.left, 300);
            EXPECT_GE(score.right, 390);
        }
        // The zero scores of the other entries, in their own bands.
        for (int band = 1; band < 4; band++) EXPECT_TRUE(inkIn(s, 0, band * 50, 400, band * 50 + 50).any()) << band;
    }
}

TEST(HiScore, NamesAreCutWhenDrawnOnly) {
    auto drawn = [](const std::u16string& name, int16_t nameSize) {
        gvdwriter::HiScoreBlock b = layoutTable(CRunjxhisc::HIDE_SCORES);
        b.names[0] = name;
        b.nameSize = nameSize;
        TableFrame g(b);
        g.table()->drawTable();
        EXPECT_EQ(g.table()->Names[0], name);
        return g.table()->textSurface->textBitmap->data;
    };
    EXPECT_EQ(drawn(u"Twelve chars", 8), drawn(u"Twelve c", 40));
    EXPECT_NE(drawn(u"Twelve chars", 12), drawn(u"Twelve c", 40));
    // Below 0 it cuts them to nothing.
    EXPECT_EQ(drawn(u"Twelve chars", -4), drawn(u"", 40));
}

TEST(HiScore, TheDumpGivesTheEntriesInUse) {
    struct Sink : DumpSink {
        std::vector<std::string> seen;
        void integer(std::string_view n, int64_t v) override { seen.push_back(std::string(n) + "=" + std::to_string(v)); }
        void real(std::string_view, double) override {}
        void boolean(std::string_view, bool) override {}
        void text(std::string_view n, std::u16string_view v) override { seen.push_back(std::string(n) + "=" + textToUtf8(v)); }
        void openObject(std::string_view) override { seen.push_back("{"); }
        void openList(std::string_view n) override { seen.push_back(std::string(n) + "["); }
        void close() override { seen.push_back("}"); }
    } sink;
    TableFrame g(tableOf({30, 20, 10}, 2));
    g.table()->dumpFields(sink);
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"table[", "{", "name=P1", "score=30", "}", "{", "name=P2", "score=20", "}", "}"}));
}

}  // namespace
}  // namespace utiltest
