// This computer's game service store, in a temporary Documents folder with a pinned wall clock: the
// player made once and kept, achievement percents, best scores by scope across a day and a week end,
// lookups in the order asked, a damaged state or descriptions file, a write stopped before its
// rename, a failed write kept and tried again, stray temporary files, and two services merging one
// file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "LocalGameService.h"
#include "Extensions/GameService/GameServiceFixture.h"
#include "Support/LogCapture.h"
#include "Support/ScopedWallClock.h"
#include "WallClock.h"

namespace {

using gstest::readAll;
using gstest::ServiceTemp;
using platform::LocalGameService;
using platform::ScoreScope;

// 2026-12-16 12:00 UTC, a Wednesday.
constexpr int64_t WEDNESDAY_NOON = 1797422400;
constexpr int64_t DAY = 86400;

const char* const STORE_DESCRIPTIONS = R"({
  "achievements": [ {"identifier": "gold", "title": "Gold", "unachieved": "Win", "achieved": "Won", "points": 50},
                    {"identifier": "silver", "title": "Silver"} ],
  "leaderboards": [ {"category": "best", "title": "Best"}, {"category": "time", "title": "Fastest", "order": "lower"} ]
})";

// The best score of all time the state file's text holds for the category; nothing when the text
// holds none (or is no state). Read from its field: the text also holds a random player id, whose
// digits may spell any number.
std::optional<int32_t> bestInFile(const std::string& text, const std::string& category) {
    std::optional<platform::GameServiceState> state = platform::GameServiceState::parse(text);
    if (!state) return std::nullopt;
    auto found = state->scores.find(category);
    return found != state->scores.end() ? found->second.allTime : std::nullopt;
}

struct StoreFolder {
    StoreFolder() {
        std::filesystem::create_directories(tmp.path / "docs");
        std::ofstream(tmp.path / "GameService.json") << STORE_DESCRIPTIONS;
    }
    LocalGameService::Options options() const {
        LocalGameService::Options o;
        o.documents = (tmp.path / "docs").string();
        o.descriptions = (tmp.path / "GameService.json").string();
        o.gameName = "docs";
        o.account = [] { return platform::GamePlayer{"Ann Example", ""}; };
        return o;
    }
    std::string state() const { return readAll(tmp.path / "docs" / LocalGameService::STATE_FILE); }
    void writeState(const std::string& text) const {
        std::ofstream(tmp.path / "docs" / LocalGameService::STATE_FILE, std::ios::binary) << text;
    }
    ServiceTemp tmp;
};

TEST(GameServiceStore, ThePlayerIsMadeAtTheFirstRunAndKept) {
    StoreFolder f;
    std::string id;
    {
        LocalGameService s(f.options());
        std::optional<platform::GamePlayer> p = s.signIn();
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->alias, "Ann Example");
        ASSERT_EQ(p->id.size(), 32u);  // 128 bits in hexadecimal
        EXPECT_EQ(p->id.find_first_not_of("0123456789abcdef"), std::string::npos);
        id = p->id;
        EXPECT_EQ(s.signIn()->id, id);
    }
    LocalGameService again(f.options());
    EXPECT_EQ(again.signIn()->id, id);
    // Another folder is another first run.
    StoreFolder other;
    EXPECT_NE(LocalGameService(other.options()).signIn()->id, id);
    // The account's full name, else the login name, is never empty.
    EXPECT_FALSE(LocalGameService::systemAccount().alias.empty());
}

TEST(GameServiceStore, PercentsKeepTheHighestAndOnlyDescribedAchievementsAreTaken) {
    StoreFolder f;
    LocalGameService s(f.options());
    const struct {
        const char* id;
        int32_t percent;
        bool taken;
        int32_t held;  // the percent held afterwards; -1 for none
    } reports[] = {
        {"gold", 40, true, 40}, {"gold", 20, true, 40}, {"gold", 100, true, 100}, {"silver", 150, true, 100},
        {"bronze", 10, false, -1}, {"", 10, false, -1}, {"silver", -5, true, 100},
    };
    for (const auto& r : reports) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(s.reportAchievement(r.id, r.percent), r.taken);
        std::map<std::string, int32_t> held = s.state().percents;
        EXPECT_EQ(held.count(r.id) != 0 ? held[r.id] : -1, r.held);
    }
    s.flush();
    LocalGameService later(f.options());
    std::vector<std::pair<std::string, int32_t>> progress = *later.achievementProgress();
    EXPECT_EQ(progress, (std::vector<std::pair<std::string, int32_t>>{{"gold", 100}, {"silver", 100}}));
}

TEST(GameServiceStore, BestScoresAreKeptForTheDayTheWeekAndAllTime) {
    StoreFolder f;
    platform::ManualWallClock clock(WEDNESDAY_NOON);
    ScopedWallClock pinned(&clock);
    LocalGameService s(f.options());
    s.signIn();
    auto best = [&](const std::string& category, ScoreScope scope) -> int32_t {
        std::optional<platform::ScorePage> page = s.loadScores(category, scope, 0, 10);
        return page && !page->lines.empty() ? page->lines[0].score : -1;
    };
    const struct {
        int64_t at;  // seconds after Wednesday noon
        const char* category;
        int32_t score;  // reported, or -1 for none
        int32_t today, week, allTime;
    } steps[] = {
        {0, "best", 50, 50, 50, 50},
        {60, "best", 40, 50, 50, 50},
        {DAY, "best", -1, -1, 50, 50},           // Thursday
        {DAY, "best", 30, 30, 50, 50},
        {5 * DAY, "best", -1, -1, -1, 50},       // Monday: a new week
        {5 * DAY, "best", 20, 20, 20, 50},
        {5 * DAY, "time", 90, 90, 90, 90},       // lower is better
        {5 * DAY, "time", 120, 90, 90, 90},
        {5 * DAY + 60, "time", 70, 70, 70, 70},
        {6 * DAY, "time", 80, 80, 70, 70},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(testing::Message() << st.at << " " << st.category << " " << st.score);
        clock.setSeconds(WEDNESDAY_NOON + st.at);
        if (st.score >= 0) {
            EXPECT_TRUE(s.reportScore(st.category, st.score));
        }
        EXPECT_EQ(best(st.category, ScoreScope::Today), st.today);
        EXPECT_EQ(best(st.category, ScoreScope::Week), st.week);
        EXPECT_EQ(best(st.category, ScoreScope::AllTime), st.allTime);
    }
    // The only player is this computer's: one entry, from the first rank only.
    std::optional<platform::ScorePage> page = s.loadScores("best", ScoreScope::AllTime, 0, 10);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->maxRange, 1);
    EXPECT_EQ(page->lines[0].playerId, s.signIn()->id);
    EXPECT_TRUE(s.loadScores("best", ScoreScope::AllTime, 1, 10)->lines.empty());
    EXPECT_EQ(s.loadScores("never", ScoreScope::AllTime, 0, 10)->maxRange, 0);
}

TEST(GameServiceStore, LookupsAnswerInTheOrderAsked) {
    StoreFolder f;
    LocalGameService s(f.options());
    std::string me = s.signIn()->id;
    std::optional<std::vector<std::string>> names = s.aliasesOf({"someone", me, "", me});
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, (std::vector<std::string>{"", "Ann Example", "", "Ann Example"}));
    EXPECT_TRUE(s.friends()->empty());
}

TEST(GameServiceStore, ADamagedStateFileIsKeptAsideAndTheStoreStartsEmpty) {
    const std::string damaged[] = {
        "not json", "[1, 2]", R"({"achievements": {"gold": "lots"}})", R"({"scores": {"best": {"allTime": 1e40}}})",
        R"({"player": "Ann"})", R"({"achievements": {"gold": 99999999999}})", "",
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        StoreFolder f;
        f.writeState(text);
        LogCapture log;
        LocalGameService s(f.options());
        EXPECT_TRUE(s.state().percents.empty());
        EXPECT_TRUE(s.state().scores.empty());
        EXPECT_EQ(readAll(f.tmp.path / "docs" / "GameServiceState.json.damaged"), text);
        EXPECT_TRUE(log.contains("kept aside"));
        // The store goes on: a report writes a sound file.
        EXPECT_TRUE(s.reportAchievement("gold", 10));
        s.flush();
        EXPECT_TRUE(platform::GameServiceState::parse(f.state()).has_value());
    }
}

TEST(GameServiceStore, ADamagedDescriptionsFileDescribesNothing) {
    const std::string damaged[] = {
        "{", R"({"achievements": [{"title": "no identifier"}]})", R"({"leaderboards": [{"category": "x", "order": "up"}]})",
        R"({"achievements": {"gold": 1}})", R"({"achievements": [{"identifier": "g", "points": "ten"}]})",
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        StoreFolder f;
        std::ofstream(f.tmp.path / "GameService.json", std::ios::trunc) << text;
        LogCapture log;
        LocalGameService s(f.options());
        EXPECT_TRUE(s.achievementDescriptions()->empty());
        EXPECT_TRUE(s.leaderboards()->empty());
        EXPECT_FALSE(s.reportAchievement("gold", 10));
        EXPECT_TRUE(log.contains("descriptions file"));
    }
    StoreFolder f;
    LocalGameService s(f.options());
    ASSERT_EQ(s.achievementDescriptions()->size(), 2u);
    EXPECT_EQ((*s.achievementDescriptions())[0].achieved, "Won");
    EXPECT_EQ((*s.achievementDescriptions())[0].points, 50);
    EXPECT_TRUE((*s.leaderboards())[1].lowerIsBetter);
}

TEST(GameServiceStore, AWriteStoppedBeforeItsRenameLeavesTheOldFile) {
    StoreFolder f;
    {
        LocalGameService s(f.options());
        s.reportAchievement("gold", 30);
        s.flush();
    }
    const std::string before = f.state();
    ASSERT_NE(before.find("\"gold\": 30"), std::string::npos);
    LocalGameService::Options o = f.options();
    o.beforeRename = [] { return false; };
    {
        LocalGameService s(o);
        s.reportAchievement("gold", 80);
        s.flush();
    }
    EXPECT_EQ(f.state(), before);
    // Nothing of the stopped write is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(f.tmp.path / "docs")) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "GameServiceState.json" || name == "GameServiceState.json.lock") << name;
    }
}

TEST(GameServiceStore, TwoServicesWritingOneFileLoseNothing) {
    StoreFolder f;
    platform::ManualWallClock clock(WEDNESDAY_NOON);
    ScopedWallClock pinned(&clock);
    LocalGameService a(f.options());
    std::string id = a.signIn()->id;
    LocalGameService b(f.options());
    EXPECT_EQ(b.signIn()->id, id);  // the same player on this computer
    for (int i = 0; i < 5; i++) {
        a.reportAchievement("gold", 10 * i);
        b.reportAchievement("silver", 20 * i);
        a.reportScore("best", 100 + i);
        b.reportScore("time", 60 - i);
    }
    a.flush();
    b.flush();
    a.reportAchievement("gold", 45);  // one more write takes in b's
    a.flush();
    LocalGameService c(f.options());
    platform::GameServiceState s = c.state();
    EXPECT_EQ(s.percents, (std::map<std::string, int32_t>{{"gold", 45}, {"silver", 80}}));
    EXPECT_EQ(s.scores["best"].allTime, 104);
    EXPECT_EQ(s.scores["time"].allTime, 56);
    EXPECT_EQ(s.player.id, id);
    // What b wrote came back to a.
    EXPECT_EQ(a.state().percents["silver"], 80);
}

// A write that fails is not forgotten: the score waits and reaches the file at the next report, at
// the retry delay, or when the service ends.
TEST(GameServiceStore, AFailedWriteStaysPendingUntilItSucceeds) {
    enum class Then { NextReport, RetryDelay, End };
    for (Then then : {Then::NextReport, Then::RetryDelay, Then::End}) {
        SCOPED_TRACE(static_cast<int>(then));
        StoreFolder f;
        {
            LocalGameService s(f.options());
            s.signIn();
        }
        auto failing = std::make_shared<std::atomic<bool>>(true);
        LocalGameService::Options o = f.options();
        o.beforeRename = [failing] { return !failing->load(); };
        o.retryMillis = then == Then::RetryDelay ? 20 : 60000;
        LogCapture log;
        {
            LocalGameService s(o);
            ASSERT_TRUE(s.reportScore("best", 4242));
            s.flush();
            EXPECT_EQ(bestInFile(f.state(), "best"), std::nullopt);
            EXPECT_TRUE(s.writePending());
            failing->store(false);
            if (then == Then::NextReport) {
                ASSERT_TRUE(s.reportAchievement("gold", 5));
                s.flush();
                EXPECT_FALSE(s.writePending());
            } else if (then == Then::RetryDelay) {
                for (int i = 0; i < 500 && s.writePending(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                EXPECT_FALSE(s.writePending());
            }
        }
        EXPECT_EQ(bestInFile(f.state(), "best"), 4242);
        EXPECT_FALSE(log.contains("lost"));
    }
}

// Writes that keep failing, at every report and every retry, are told in one line, and their
// recovery in one more; a new run of failures is told again. They fail as they do on a computer: a
// file stands where the Documents folder's parent should be.
TEST(GameServiceStore, AWriteThatKeepsFailingIsToldOnceAndItsRecoveryOnce) {
    StoreFolder f;
    const std::filesystem::path parent = f.tmp.path / "parent";
    LocalGameService::Options o = f.options();
    o.documents = (parent / "docs").string();
    o.retryMillis = 2;
    auto block = [&](bool blocked) {
        std::filesystem::remove_all(parent);
        if (blocked) std::ofstream(parent) << "not a folder";
    };
    block(true);
    LogCapture log;
    auto count = [&](const std::string& text) {
        return std::count_if(log.lines.begin(), log.lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    {
        LocalGameService s(o);
        for (int round = 1; round <= 2; round++) {
            SCOPED_TRACE(round);
            block(true);
            for (int i = 0; i < 40; i++) {  // reports, and retries between them
                ASSERT_TRUE(s.reportScore("best", 100 * round + i));
                s.flush();
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
            EXPECT_TRUE(s.writePending());
            EXPECT_EQ(count("the state file could not be written"), round);
            block(false);
            ASSERT_TRUE(s.reportScore("best", 100 * round + 50));
            s.flush();
            EXPECT_FALSE(s.writePending());
            EXPECT_EQ(count("the state file is written again"), round);
        }
    }
    EXPECT_EQ(bestInFile(readAll(parent / "docs" / LocalGameService::STATE_FILE), "best"), 250);
    EXPECT_EQ(log.lines.size(), 4u);
}

// Writes failing at their rename: each run of failures is told once, the recovery once, and a write
// still failing at the end once more, as lost.
TEST(GameServiceStore, AWriteFailingAtItsRenameIsToldOncePerRunAndAtTheEnd) {
    StoreFolder f;
    LocalGameService::Options o = f.options();
    o.retryMillis = 2;
    std::atomic<bool> blocked{false};
    o.beforeRename = [&] { return !blocked.load(); };
    LogCapture log;
    {
        LocalGameService s(o);
        for (int round = 1; round <= 2; round++) {
            SCOPED_TRACE(round);
            blocked = true;
            for (int i = 0; i < 20; i++) {
                ASSERT_TRUE(s.reportScore("best", 100 * round + i));
                s.flush();
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
            EXPECT_TRUE(s.writePending());
            if (round == 2) break;  // still failing at the end
            blocked = false;
            ASSERT_TRUE(s.reportScore("best", 100 * round + 50));
            s.flush();
            EXPECT_FALSE(s.writePending());
        }
    }
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_NE(log.lines[0].find("could not be written: stopped before the rename"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[1].find("written again"), std::string::npos) << log.lines[1];
    EXPECT_NE(log.lines[2].find("could not be written: stopped before the rename"), std::string::npos) << log.lines[2];
    EXPECT_NE(log.lines[3].find("before the end"), std::string::npos) << log.lines[3];
    EXPECT_EQ(bestInFile(f.state(), "best"), 150);
}

TEST(GameServiceStore, AWriteThatNeverSucceedsIsToldAtTheEnd) {
    StoreFolder f;
    LocalGameService::Options o = f.options();
    o.beforeRename = [] { return false; };
    LogCapture log;
    {
        LocalGameService s(o);
        s.reportScore("best", 7);
    }
    EXPECT_TRUE(log.contains("could not be written before the end"));
}

TEST(GameServiceStore, EachDamagedStateFileIsKeptAside) {
    StoreFolder f;
    const std::filesystem::path docs = f.tmp.path / "docs";
    const std::string texts[] = {"first damage", "second damage", "third damage"};
    for (const std::string& text : texts) {
        f.writeState(text);
        LocalGameService s(f.options());
        EXPECT_TRUE(s.state().scores.empty());
    }
    EXPECT_EQ(readAll(docs / "GameServiceState.json.damaged"), texts[0]);
    EXPECT_EQ(readAll(docs / "GameServiceState.json.damaged.2"), texts[1]);
    EXPECT_EQ(readAll(docs / "GameServiceState.json.damaged.3"), texts[2]);
}

TEST(GameServiceStore, TemporaryFilesOfAStoppedWriteAreRemovedAtTheStart) {
    StoreFolder f;
    const std::filesystem::path docs = f.tmp.path / "docs";
    const std::string stray[] = {"GameServiceState.json.part-a1B2c3", "GameServiceState.json.part-XXXXXX"};
    const std::string kept[] = {"GameServiceState.json.part-toolong", "Other.json.part-a1B2c3", "notes.txt"};
    for (const std::string& n : stray) std::ofstream(docs / n) << "half";
    for (const std::string& n : kept) std::ofstream(docs / n) << "mine";
    LocalGameService s(f.options());
    for (const std::string& n : stray) EXPECT_FALSE(std::filesystem::exists(docs / n)) << n;
    for (const std::string& n : kept) EXPECT_TRUE(std::filesystem::exists(docs / n)) << n;
}

}  // namespace
