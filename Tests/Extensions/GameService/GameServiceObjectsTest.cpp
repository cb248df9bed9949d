// The game service's objects over a scripted service: the connect object making the service and
// signing in at the next tick, a foreign record under the service's id, the achievements and
// leaderboard state machines (their request order and callbacks), the achievement's two images, the
// readers' fallbacks, results while a panel pauses the run, and the last client registered.
#include <gtest/gtest.h>

#include "CBitmap.h"
#include "CImage.h"
#include "CTextSurface.h"
#include "GameService/CRunGameCenterAchievement.h"
#include "GameService/CRunGameCenterAchievements.h"
#include "GameService/CRunGameCenterConnect.h"
#include "GameService/CRunGameCenterLeaderboard.h"
#include "GameService/CRunGameCenterMultiplayer.h"
#include "Extensions/GameService/GameServiceFixture.h"
#include "Support/LogCapture.h"

namespace gstest {
namespace {

constexpr int GS_CONNECT = 1, GS_BOARD = 2, GS_ACHS = 3, GS_ONE = 4, GS_MULTI = 5;

KindObject connectObject(int32_t flags = 0x1) { return {GS_CONNECT, CONNECT, gvdwriter::gameConnectBlock(flags), u"Connect"}; }

TEST(GameServiceObjects, TheConnectObjectMakesTheServiceAndTheSignInIsAnEventOfOneLoop) {
    ScopedScriptedService scripted;
    FrameOptions o;
    // Condition 0 tested in every loop counts into global 0, condition 1 into global 1.
    o.program.event({tested(CONNECT, 0, GS_CONNECT)}, {countIn(0)});
    o.program.event({tested(CONNECT, 1, GS_CONNECT)}, {countIn(1)});
    // Raised, condition 0 counts into global 2.
    o.program.event({raised(CONNECT, 0, GS_CONNECT)}, {countIn(2)});
    GameFrame g({connectObject()}, {{1, GS_CONNECT, 0, 0}}, o);
    ASSERT_NE(g.run, nullptr);
    CESGameCenter* service = g.service();
    ASSERT_NE(service, nullptr);
    ASSERT_NE(scripted.made, nullptr);
    auto* connect = g.kind<CRunGameCenterConnect>();
    EXPECT_EQ(service->connect, connect);
    // Nothing is signed in before the view's work between ticks.
    EXPECT_FALSE(service->isAuthenticated());
    EXPECT_TRUE(scripted.made->calls.empty());
    g.tick();
    EXPECT_EQ(scripted.made->calls, std::vector<std::string>{"signIn"});
    EXPECT_TRUE(service->isAuthenticated());
    EXPECT_EQ(service->localPlayer->alias, u"Ann");
    // The event holds in the loop that follows the sign-in, tested and raised (the tested event runs
    // from the every-tick walk, and again when raised), and not one loop later.
    EXPECT_EQ(g.global(0), 2);
    EXPECT_EQ(g.global(2), 1);
    EXPECT_EQ(g.global(1), 1);
    EXPECT_FALSE(connect->condition(0, nullptr));
    g.ticks(2);
    EXPECT_EQ(g.global(0), 2);
    EXPECT_EQ(g.global(2), 1);
    EXPECT_EQ(g.global(1), 3);
    EXPECT_EQ(scripted.made->calls.size(), 1u);  // signed in once
}

TEST(GameServiceObjects, AnUnavailableServiceSignsNobodyIn) {
    ScopedScriptedService scripted([](ScriptedService& s) { s.isAvailable = false; });
    GameFrame g({connectObject(), {GS_ACHS, ACHIEVEMENTS, gvdwriter::gameAchievementsBlock(1), u"Achs"}},
                {{1, GS_CONNECT, 0, 0}, {2, GS_ACHS, 0, 0}});
    ASSERT_NE(g.service(), nullptr);
    g.ticks(4);
    EXPECT_FALSE(g.service()->bAPIAvailable);
    EXPECT_FALSE(g.service()->isAuthenticated());
    EXPECT_TRUE(scripted.made->calls.empty());
    EXPECT_EQ(g.kind<CRunGameCenterAchievements>(1)->action_, CRunGameCenterAchievements::WAITING_SIGN_IN);
}

// A record of another kind kept under the service's id.
struct ForeignRecord : CExtStorage {
    int32_t value = 77;
};

TEST(GameServiceObjects, ARecordOfAnotherKindUnderTheIdIsNeverTakenForTheService) {
    ScopedScriptedService scripted;
    LogCapture log;
    FrameOptions o;
    o.frames = 2;
    GameFrame g({{GS_ACHS, ACHIEVEMENTS, gvdwriter::gameAchievementsBlock(0), u"Achs"}}, {{1, GS_ACHS, 0, 0}}, o);
    ASSERT_NE(g.run, nullptr);
    auto foreign = std::make_unique<ForeignRecord>();
    ForeignRecord* kept = foreign.get();
    g.run->addStorage(std::move(foreign), CESGameCenter::GAMECENTER_ID);
    // A connect object created now makes no service beside the foreign record, and says so once.
    for (int i = 0; i < 2; i++) {
        CRunGameCenterConnect connect;
        connect.initialize(g.host(0));
        connect.createRunObject(nullptr, nullptr, 0);
        EXPECT_EQ(connect.gameCenter, nullptr);
    }
    EXPECT_EQ(g.run->getStorage(CESGameCenter::GAMECENTER_ID), kept);
    EXPECT_EQ(kept->value, 77);
    EXPECT_EQ(g.service(), nullptr);
    EXPECT_EQ(scripted.made, nullptr);
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.find("storage id is held") != std::string::npos; }),
              1);
    // The achievements object keeps looking, and finds nothing of its kind.
    g.ticks(3);
    EXPECT_EQ(g.kind<CRunGameCenterAchievements>()->gameCenter, nullptr);
    EXPECT_EQ(g.kind<CRunGameCenterAchievements>()->action_, CRunGameCenterAchievements::LOOKING);
}

TEST(GameServiceObjects, AchievementReportsGoInOrderAndTheFirstAnswerReturnsToIdle) {
    ScopedScriptedService scripted([](ScriptedService& s) {
        s.descriptions = {{"gold", "Gold", "Win", "Won", 50}, {"silver", "Silver", "Play", "Played", 10}};
        s.progress = {{"gold", 99}, {"silver", 100}, {"unknown", 40}};
    });
    FrameOptions o;
    // Counts: global 0 sent, global 1 progress, global 2 error, global 3 descriptions.
    for (int n = 0; n < 4; n++) o.program.event({raised(ACHIEVEMENTS, n, GS_ACHS)}, {countIn(n)});
    GameFrame g({connectObject(), {GS_ACHS, ACHIEVEMENTS, gvdwriter::gameAchievementsBlock(0), u"Achs"}},
                {{1, GS_CONNECT, 0, 0}, {2, GS_ACHS, 0, 0}}, o);
    auto* achs = g.kind<CRunGameCenterAchievements>(1);
    ASSERT_NE(achs, nullptr);
    // Two reports queued before the player is signed in wait.
    achs->action(0, nullptr);
    achs->sendIdentifiers = {u"gold", u"silver"};
    achs->sendPercents = {20, 100};
    achs->flags |= CRunGameCenterAchievements::SEND;
    const struct Step {
        int32_t state;  // after the tick
        size_t calls;   // requests made so far
        std::vector<int32_t> counts;
    } steps[] = {
        {CRunGameCenterAchievements::IDLE, 1, {0, 0, 0, 0}},     // found at the opening loop, signed in
        {CRunGameCenterAchievements::LOADING, 2, {0, 0, 0, 0}},  // descriptions first
        {CRunGameCenterAchievements::SENDING, 4, {0, 0, 0, 1}},  // then the reports, in order
        {CRunGameCenterAchievements::IDLE, 4, {2, 0, 0, 1}},     // both answered
    };
    for (const Step& s : steps) {
        g.tick();
        SCOPED_TRACE(scripted.made->calls.back());
        EXPECT_EQ(achs->action_, s.state);
        EXPECT_EQ(scripted.made->calls.size(), s.calls);
        EXPECT_EQ((std::vector<int32_t>{g.global(0), g.global(1), g.global(2), g.global(3)}), s.counts);
    }
    EXPECT_EQ(scripted.made->calls,
              (std::vector<std::string>{"signIn", "descriptions", "achievement gold 20", "achievement silver 100"}));
    EXPECT_TRUE(achs->sendIdentifiers.empty());
    EXPECT_NE(achs->achievementSentCount, -1);
    EXPECT_NE(achs->descriptionsReceivedCount, -1);
    // A later report goes with its own percent; the progress merges into the descriptions.
    achs->sendIdentifiers = {u"gold"};
    achs->sendPercents = {35};
    achs->flags |= CRunGameCenterAchievements::SEND;
    achs->action(1, nullptr);
    g.ticks(4);
    EXPECT_EQ(scripted.made->calls.back(), "progress");
    EXPECT_EQ(scripted.made->calls[scripted.made->calls.size() - 2], "achievement gold 35");
    EXPECT_EQ(g.global(1), 1);
    EXPECT_NE(achs->achievementsReceivedCount, -1);
    CESGameCenter* service = g.service();
    EXPECT_EQ(service->getAPercent(u"gold"), 99);
    EXPECT_EQ(service->getAPercent(u"silver"), 100);
    EXPECT_EQ(service->getATitle(u"silver"), u"Silver");
    EXPECT_EQ(service->getADescription2(u"gold"), u"Won");
    EXPECT_EQ(service->getAMaximumPoints(u"gold"), 50);
    EXPECT_EQ(service->getNAchievements(), 2);
    // An identifier the descriptions lack answers empty texts and zeros.
    EXPECT_EQ(service->getATitle(u"unknown"), u"");
    EXPECT_EQ(service->getAPercent(u"unknown"), 0);
    // The first answer of a batch returns the object to idle while the other reports are still out.
    achs->sendIdentifiers = {u"gold", u"silver"};
    achs->sendPercents = {1, 2};
    achs->flags |= CRunGameCenterAchievements::SEND;
    g.tick();
    ASSERT_EQ(achs->action_, CRunGameCenterAchievements::SENDING);
    achs->achievementSent();
    EXPECT_EQ(achs->action_, CRunGameCenterAchievements::IDLE);
    g.ticks(2);
    // A failed request is the error event, and returns to idle.
    scripted.made->failing = true;
    achs->action(1, nullptr);
    g.ticks(3);
    EXPECT_EQ(g.global(2), 1);
    EXPECT_NE(achs->errorCount, -1);
    EXPECT_EQ(achs->action_, CRunGameCenterAchievements::IDLE);
}

TEST(GameServiceObjects, TheAchievementShowsItsSecondImageAtOneHundredPercent) {
    ScopedScriptedService scripted([](ScriptedService& s) {
        s.descriptions = {{"gold", "Gold", "", "", 5}};
        s.progress = {{"gold", 99}};
    });
    FrameOptions o;
    o.images = {solidImage(7, 24, 16, 0, 0, 0xFFFF0000), solidImage(8, 24, 16, 0, 0, 0xFF00FF00)};
    GameFrame g({connectObject(), {GS_ACHS, ACHIEVEMENTS, gvdwriter::gameAchievementsBlock(1), u"Achs"},
                 {GS_ONE, ACHIEVEMENT, gvdwriter::gameAchievementBlock(7, 8, u"gold", false), u"Gold"}},
                {{1, GS_CONNECT, 0, 0}, {2, GS_ACHS, 0, 0}, {3, GS_ONE, 40, 30}}, o);
    auto* one = g.kind<CRunGameCenterAchievement>(2);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->identifier, u"gold");
    EXPECT_EQ(g.host(2)->hoImgWidth, 24);  // the first image's size
    EXPECT_EQ(g.host(2)->hoImgHeight, 16);
    g.ticks(6);
    ASSERT_EQ(g.service()->getAPercent(u"gold"), 99);
    EXPECT_EQ(one->shownImage(), 7);
    g.service()->achievements[0].percent = 100;
    EXPECT_EQ(one->shownImage(), 8);
}

TEST(GameServiceObjects, LeaderboardRequestsWaitInTheOrderNamesSendScoresTitle) {
    ScopedScriptedService scripted([](ScriptedService& s) {
        s.page.lines = {{"p-1", 900}, {"p-2", 800}};
        s.page.maxRange = 12;
        s.boards = {{"best", "Best of all", false}};
    });
    gvdwriter::GameLeaderboardBlock b;
    GameFrame g({connectObject(), {GS_BOARD, LEADERBOARD, b.bytes(false), u"Board"}},
                {{1, GS_CONNECT, 0, 0}, {2, GS_BOARD, 0, 0}});
    auto* board = g.kind<CRunGameCenterLeaderboard>(1);
    ASSERT_NE(board, nullptr);
    g.ticks(3);  // found, signed in, idle
    ASSERT_EQ(board->action_, CRunGameCenterLeaderboard::IDLE);
    // A title request runs; a score sent meanwhile waits for it, then the scores, then their names.
    board->action(6, nullptr);
    g.tick();
    EXPECT_EQ(board->action_, CRunGameCenterLeaderboard::LOADING_TITLE);
    board->scoreSet = 1234;
    board->flags |= CRunGameCenterLeaderboard::SEND_SCORE | CRunGameCenterLeaderboard::LOAD_SCORES;
    g.ticks(6);
    EXPECT_EQ(scripted.made->calls, (std::vector<std::string>{"signIn", "title", "score best 1234",
                                                              "scores best 2 0 4", "names p-1 p-2"}));
    CESGameCenter* service = g.service();
    EXPECT_EQ(service->getLeaderboardTitle(), u"Best of all");
    EXPECT_EQ(service->lbScores, (std::vector<int32_t>{900, 800}));
    EXPECT_EQ(service->lbNames, (std::vector<std::u16string>{u"name of p-1", u"name of p-2"}));
    EXPECT_EQ(service->getLeaderboardNEntries(), 12);
    EXPECT_FALSE(service->ids.has_value());  // released after the names
    // Past the end: an empty name and 0.
    EXPECT_EQ(service->getLeaderboardName(2), u"");
    EXPECT_EQ(service->getLeaderboardScore(2), 0);
    EXPECT_EQ(service->getLeaderboardName(-1), u"");
    EXPECT_TRUE(board->bScoresReceived);
    // A category no leaderboard has leaves the title as it was, and still answers.
    int32_t before = board->titleReceivedCount;
    board->category = u"none";
    board->action(6, nullptr);
    g.ticks(2);
    EXPECT_EQ(service->getLeaderboardTitle(), u"Best of all");
    EXPECT_NE(board->titleReceivedCount, before);
}

// Where the table has ink: the columns and rows of pixels whose coverage is not 0.
struct TableInk {
    int32_t left = INT32_MAX, right = -1, top = INT32_MAX, bottom = -1;
    bool any() const { return right >= 0; }
};
TableInk tableInk(CTextSurface& s, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    TableInk ink;
    CBitmap& b = *s.textBitmap;
    for (int32_t y = std::max(0, y0); y < std::min(b.height, y1); y++)
        for (int32_t x = std::max(0, x0); x < std::min(b.width, x1); x++)
            if ((b.line(y)[x] >> 24) != 0) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

// A table of rows from the scripted service, loaded and drawn.
struct DrawnTable {
    DrawnTable(std::vector<platform::ScoreLine> lines, gvdwriter::GameLeaderboardBlock b)
        : scripted([lines](ScriptedService& s) {
              s.page.lines = lines;
              s.page.maxRange = static_cast<int32_t>(lines.size());
          }),
          g({connectObject(), {GS_BOARD, LEADERBOARD, b.bytes(false), u"Board"}},
            {{1, GS_CONNECT, 0, 0}, {2, GS_BOARD, 10, 10}}) {
        g.ticks(8);
        board = g.kind<CRunGameCenterLeaderboard>(1);
        if (board != nullptr && board->bScoresReceived) board->drawTable();
    }
    CTextSurface& surface() const { return *board->textSurface; }
    ScopedScriptedService scripted;
    GameFrame g;
    CRunGameCenterLeaderboard* board = nullptr;
};

gvdwriter::GameLeaderboardBlock tableBlock(int16_t nameSize, int32_t flags) {
    gvdwriter::GameLeaderboardBlock b;
    b.width = 130;  // q = 32: the scores end at 128
    b.height = 100;
    b.nbScores = 4;  // rows 25 pixels apart
    b.nameSize = nameSize;
    b.flags = CRunGameCenterLeaderboard::SHOW_TABLE | flags;
    return b;
}

TEST(GameServiceObjects, TheTableDrawsTheRowsLoadedInTheirBands) {
    DrawnTable t({{"a", 300}, {"b", 20}, {"c", 7}}, tableBlock(16, CRunGameCenterLeaderboard::NAMES_FIRST));
    ASSERT_NE(t.board, nullptr);
    ASSERT_TRUE(t.board->bScoresReceived);
    ASSERT_TRUE(t.board->textSurface);
    for (int row = 0; row < 3; row++) {
        SCOPED_TRACE(row);
        TableInk band = tableInk(t.surface(), 0, 25 * row, 130, 25 * row + 25);
        ASSERT_TRUE(band.any());
        EXPECT_LT(band.top, 25 * row + 12);  // at the top of its band
        // The name at the left, the score ending at 128.
        EXPECT_LT(band.left, 10);
        TableInk score = tableInk(t.surface(), 96, 25 * row, 130, 25 * row + 25);
        ASSERT_TRUE(score.any());
        EXPECT_LE(score.right, 128);
        EXPECT_GE(score.right, 120);
    }
    // Three scores: the fourth row stays empty.
    EXPECT_FALSE(tableInk(t.surface(), 0, 75, 130, 100).any());
}

TEST(GameServiceObjects, TableNamesAreCutToTheNameSize) {
    auto pixels = [](const std::string& id, int16_t nameSize) {
        DrawnTable t({{id, 5}}, tableBlock(nameSize, CRunGameCenterLeaderboard::NAMES_ONLY));
        EXPECT_TRUE(t.board != nullptr && t.board->bScoresReceived);
        return t.board != nullptr && t.board->textSurface ? t.surface().textBitmap->data : decltype(t.surface().textBitmap->data){};
    };
    // The scripted names are "name of " and the identifier: five characters leave "name ".
    EXPECT_EQ(pixels("first", 5), pixels("other", 5));
    EXPECT_NE(pixels("first", 16), pixels("other", 16));
    EXPECT_NE(pixels("first", 5), pixels("first", 16));
}

TEST(GameServiceObjects, RightAlignedTextsAreDrawnWhole) {
    // Each right-aligned text has a rectangle as wide as its measured text: its last character stays
    // in it, so texts that differ only there draw differently.
    auto pixels = [](const std::string& id, int32_t score, int32_t flags) {
        DrawnTable t({{id, score}}, tableBlock(16, flags));
        EXPECT_TRUE(t.board != nullptr && t.board->bScoresReceived);
        return t.board != nullptr && t.board->textSurface ? t.surface().textBitmap->data
                                                          : decltype(t.surface().textBitmap->data){};
    };
    EXPECT_NE(pixels("a", 1200, CRunGameCenterLeaderboard::NAMES_FIRST),
              pixels("a", 1201, CRunGameCenterLeaderboard::NAMES_FIRST));  // the score
    EXPECT_NE(pixels("a", 1200, 0), pixels("b", 1200, 0));                  // the name
}

TEST(GameServiceObjects, ATableOutsideTheTextureSizesIsNotDrawn) {
    for (int32_t size : {0, -3, 8193}) {
        SCOPED_TRACE(size);
        gvdwriter::GameLeaderboardBlock b = tableBlock(16, 0);
        b.width = size;
        DrawnTable t({{"a", 1}}, b);
        ASSERT_NE(t.board, nullptr);
        EXPECT_FALSE(t.board->textSurface);
        EXPECT_TRUE(t.board->bScoresReceived);  // the scores still load
    }
}

TEST(GameServiceObjects, LeaderboardRankAndScopeAreKeptInRange) {
    ScopedScriptedService scripted;
    struct Case {
        int action;
        int32_t given;
        uint32_t start;
        int16_t scope;
    };
    const Case cases[] = {{4, 0, 0, 2}, {4, -5, 0, 2}, {4, 11, 10, 2}, {4, INT32_MIN, 0, 2},
                          {3, 5, 0, 2},  {3, -1, 0, 0}, {3, 1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " " << c.given);
        FrameOptions o;
        o.program.event({always()}, {action(LEADERBOARD, act(c.action), GS_BOARD, {number(c.given)})});
        GameFrame g({{GS_BOARD, LEADERBOARD, gvdwriter::GameLeaderboardBlock{}.bytes(false), u"Board"}},
                    {{1, GS_BOARD, 0, 0}}, o);
        g.tick();
        auto* board = g.kind<CRunGameCenterLeaderboard>();
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->rangeStart, c.start);
        EXPECT_EQ(board->timeScope, c.scope);
    }
}

TEST(GameServiceObjects, ResultsArrivingWhileAPanelPausesTheRunRaiseNothing) {
    ScopedScriptedService scripted([](ScriptedService& s) { s.descriptions = {{"gold", "Gold", "", "", 5}}; });
    FrameOptions o;
    o.program.event({raised(ACHIEVEMENTS, 0, GS_ACHS)}, {countIn(0)});
    GameFrame g({connectObject(), {GS_ACHS, ACHIEVEMENTS, gvdwriter::gameAchievementsBlock(0), u"Achs"}},
                {{1, GS_CONNECT, 0, 0}, {2, GS_ACHS, 0, 0}}, o);
    auto* achs = g.kind<CRunGameCenterAchievements>(1);
    g.ticks(5);
    ASSERT_EQ(achs->action_, CRunGameCenterAchievements::IDLE);
    achs->sendIdentifiers = {u"gold"};
    achs->sendPercents = {100};
    achs->flags |= CRunGameCenterAchievements::SEND;
    g.tick();  // the report is made
    achs->action(2, nullptr);  // the panel shows and pauses the run
    ASSERT_EQ(g.shown().size(), 1u);
    EXPECT_EQ(g.shown()[0]->title, u"Achievements");
    EXPECT_EQ(g.run->rh2PauseCompteur, 1);
    g.tick();  // the answer arrives while paused
    EXPECT_EQ(g.global(0), 0);
    g.view.alerts.answer(0);
    EXPECT_EQ(g.run->rh2PauseCompteur, 0);
    g.ticks(2);
    EXPECT_EQ(g.global(0), 0);
    EXPECT_EQ(achs->action_, CRunGameCenterAchievements::IDLE);
}

TEST(GameServiceObjects, OnlyTheLastClientOfAKindIsServed) {
    ScopedScriptedService scripted([](ScriptedService& s) { s.descriptions = {{"gold", "Gold", "", "", 5}}; });
    GameFrame g({connectObject(), {GS_ACHS, ACHIEVEMENTS, gvdwriter::gameAchievementsBlock(0), u"Achs"}},
                {{1, GS_CONNECT, 0, 0}, {2, GS_ACHS, 0, 0}, {3, GS_ACHS, 0, 0}});
    auto* first = g.kind<CRunGameCenterAchievements>(1);
    auto* second = g.kind<CRunGameCenterAchievements>(2);
    g.ticks(4);
    // Both asked for the descriptions; the answers went to the one registered last.
    EXPECT_EQ(g.service()->achievementsClass, second);
    EXPECT_EQ(first->action_, CRunGameCenterAchievements::LOADING);
    EXPECT_EQ(second->action_, CRunGameCenterAchievements::IDLE);
    EXPECT_EQ(first->descriptionsReceivedCount, -1);
    EXPECT_NE(second->descriptionsReceivedCount, -1);
}

TEST(GameServiceObjects, AnInvitationTakesAFriendsIndexOnly) {
    const struct {
        int32_t index;
        std::vector<std::u16string> listed;
    } cases[] = {{2, {}}, {-1, {}}, {0, {u"f-1"}}, {1, {u"f-2"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        ScopedScriptedService scripted([](ScriptedService& s) { s.friendList = {{"Bob", "f-1"}, {"Cy", "f-2"}}; });
        FrameOptions o;
        o.program.event({always()}, {action(CONNECT, act(3), GS_CONNECT, {number(c.index)})});
        GameFrame g({connectObject()}, {{1, GS_CONNECT, 0, 0}}, o);
        auto* connect = g.kind<CRunGameCenterConnect>();
        g.tick();
        connect->action(1, nullptr);  // signed in: the friends load
        g.tick();
        ASSERT_EQ(g.service()->friendsID.size(), 2u);
        connect->invitations->clear();
        g.tick();
        ASSERT_TRUE(connect->invitations.has_value());
        EXPECT_EQ(*connect->invitations, c.listed);
    }
}

TEST(GameServiceObjects, ConnectFriendsAndInvitations) {
    ScopedScriptedService scripted([](ScriptedService& s) { s.friendList = {{"Bob", "f-1"}, {"Cy", "f-2"}}; });
    FrameOptions o;
    o.program.event({raised(CONNECT, 2, GS_CONNECT)}, {countIn(0)});
    o.program.event({raised(CONNECT, 3, GS_CONNECT)}, {countIn(1)});
    GameFrame g({connectObject()}, {{1, GS_CONNECT, 0, 0}}, o);
    auto* connect = g.kind<CRunGameCenterConnect>();
    // Invitations with nobody listed show nothing and never raise condition 3.
    connect->action(4, nullptr);
    EXPECT_TRUE(g.shown().empty());
    g.tick();
    connect->action(1, nullptr);
    g.tick();
    EXPECT_EQ(g.global(0), 1);
    EXPECT_EQ(g.service()->friendsAlias, (std::vector<std::u16string>{u"Bob", u"Cy"}));
    EXPECT_FALSE(connect->invitations.has_value());
    // The friends listed are shown in the invitation panel, which pauses the run until it closes.
    connect->invitations = std::vector<std::u16string>{u"f-2"};
    connect->action(4, nullptr);
    ASSERT_EQ(g.shown().size(), 1u);
    EXPECT_EQ(g.shown()[0]->message, u"Cy");
    EXPECT_EQ(g.run->rh2PauseCompteur, 1);
    g.view.alerts.answer(0);
    EXPECT_EQ(g.run->rh2PauseCompteur, 0);
    g.tick();
    EXPECT_EQ(g.global(1), 1);
}

TEST(GameServiceObjects, MultiplayerPlayerCountsAreKeptSound) {
    // The actions of one event, in order, then the settings held and passed to the service.
    const struct {
        std::vector<std::pair<int, int32_t>> actions;
        int32_t min, max;
    } cases[] = {
        {{{7, 1}}, 2, 1}, {{{7, 4}}, 4, 1}, {{{7, 4}, {8, 3}}, 4, 4}, {{{8, 1}}, 1, 2},
        {{{7, 2}, {8, 9}}, 2, 9}, {{{7, 3}, {8, 2}}, 3, 3},
    };
    for (const auto& c : cases) {
        ScopedScriptedService scripted;
        FrameOptions o;
        std::vector<EventRecord> actions;
        for (const auto& [n, v] : c.actions) actions.push_back(action(MULTIPLAYER, act(n), GS_MULTI, {number(v)}));
        o.program.event({always()}, actions);
        GameFrame g({connectObject(), {GS_MULTI, MULTIPLAYER, gvdwriter::gameMultiplayerBlock(1, 1, 7), u"Multi"}},
                    {{1, GS_CONNECT, 0, 0}, {2, GS_MULTI, 0, 0}}, o);
        g.tick();
        auto* multi = g.kind<CRunGameCenterMultiplayer>(1);
        ASSERT_NE(multi, nullptr);
        SCOPED_TRACE(c.actions.back().second);
        EXPECT_EQ(multi->minPlayers, c.min);
        EXPECT_EQ(multi->maxPlayers, c.max);
        EXPECT_EQ(g.service()->minPlayers, c.min);
        EXPECT_EQ(g.service()->maxPlayers, c.max);
        EXPECT_EQ(g.service()->group, 7);
    }
}

TEST(GameServiceObjects, MultiplayerSettingsAndTheConditionThatNeverHolds) {
    ScopedScriptedService scripted;
    GameFrame g({connectObject(), {GS_MULTI, MULTIPLAYER, gvdwriter::gameMultiplayerBlock(1, 1, 7), u"Multi"}},
                {{1, GS_CONNECT, 0, 0}, {2, GS_MULTI, 0, 0}});
    auto* multi = g.kind<CRunGameCenterMultiplayer>(1);
    ASSERT_NE(multi, nullptr);
    g.ticks(3);
    ASSERT_EQ(multi->action_, CRunGameCenterMultiplayer::READY);
    // No match can be had from this service: the matchmaking fails with the error event.
    multi->action(0, nullptr);
    g.ticks(2);
    EXPECT_NE(multi->errorCount, -1);
    EXPECT_TRUE(g.shown().empty());
    // The service never reports a changed match: condition 1 does not become true.
    for (int i = 0; i < 3; i++) {
        g.tick();
        EXPECT_FALSE(multi->condition(1, nullptr));
    }
    EXPECT_EQ(multi->matchChangedCount, -1);
}

}  // namespace
}  // namespace gstest
