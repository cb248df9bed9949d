// The game service of this computer. The computer's user is the signed-in player (the account's
// full name, else its login name, and a random 128-bit identifier made at the first run); the
// player's achievements and best scores live in "GameServiceState.json" in the game's Documents
// folder; what the game offers comes from "GameService.json" beside its data file; matches are
// played between copies of the game on this computer (MatchLobby).
//
// The state file is written on a worker thread, whole (platform::WholeFileWriter); each write takes
// a lock on "GameServiceState.json.lock" beside it, reads the file again and merges it with what this
// copy holds, so two copies writing one file lose nothing. A write that fails stays pending: it is
// tried again at the next report, after a delay, and when the service ends. A damaged state file is
// kept aside under a name of its own ("GameServiceState.json.damaged", then ".damaged.2" and on), and
// temporary files a write left when it was stopped are removed when the service starts. There are no
// friends.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "GameServicePlatform.h"

namespace platform {

class WallClock;

// What the store holds: the player, each achievement's highest percent, each category's best scores.
struct GameServiceState {
    struct Best {
        std::optional<int32_t> allTime;
        std::optional<int32_t> week;  // of the week beginning on weekStart (a day number)
        int64_t weekStart = 0;
        std::optional<int32_t> today;  // of the day `day`
        int64_t day = 0;
    };
    GamePlayer player;  // empty identifier until made
    std::map<std::string, int32_t> percents;
    std::map<std::string, Best> scores;

    // The state as the file holds it; nothing when the text is not that form.
    static std::optional<GameServiceState> parse(std::string_view text);
    std::string text() const;
    // Takes in what the other holds: the other's player when this has none, the higher percents, the
    // better scores of each scope (a later day or week replaces an earlier one). lowerIsBetter tells a
    // category's order.
    void merge(const GameServiceState& other, const std::function<bool(const std::string&)>& lowerIsBetter);
};

// What the game describes; parsed from its descriptions file, empty without one.
struct GameServiceDescriptions {
    std::vector<AchievementInfo> achievements;
    std::vector<LeaderboardInfo> leaderboards;
    // Nothing when the text is not the descriptions form.
    static std::optional<GameServiceDescriptions> parse(std::string_view text);
    bool lowerIsBetter(const std::string& category) const;
    bool describes(const std::string& identifier) const;
};

// A day's number (days since 1970-01-01 in the local calendar) and the number of the Monday that
// begins its week.
int64_t localDayNumber(WallClock& clock);
int64_t mondayOf(int64_t day);

class MatchLobby;

class LocalGameService : public GameServicePlatform {
public:
    struct Options {
        std::string documents;     // the game's Documents folder
        std::string descriptions;  // the path of the descriptions file; empty for none
        std::string gameName;      // copies of one game meet in a match: the Documents folder's name
        std::string lobbyFolder;   // where the match socket lies; empty: under $XDG_RUNTIME_DIR
        // The match lobby's clock in steady milliseconds (MatchLobby::Options::clock); null: the
        // system's. Tests step it.
        std::function<int64_t()> lobbyClock;
        // Called by the writer just before the written file takes the state file's name; false stops
        // the write there (the old file stays). Tests use it; null for none.
        std::function<bool()> beforeRename;
        // The user's account names; null: the system's.
        std::function<GamePlayer()> account;
        // How long a failed write waits before it is tried again, in milliseconds.
        int retryMillis = 2000;
    };

    static constexpr const char* STATE_FILE = "GameServiceState.json";
    static constexpr const char* DESCRIPTIONS_FILE = "GameService.json";
    // Damaged state files kept aside at most; past them, the last name is taken again.
    static constexpr int MAX_DAMAGED_KEPT = 100;

    explicit LocalGameService(Options options);
    ~LocalGameService() override;  // writes what is pending, then stops the worker

    bool available() override { return true; }
    std::optional<GamePlayer> signIn() override;
    std::optional<std::vector<GamePlayer>> friends() override { return std::vector<GamePlayer>{}; }
    bool reportScore(const std::string& category, int32_t score) override;
    std::optional<ScorePage> loadScores(const std::string& category, ScoreScope scope, uint32_t start,
                                        uint32_t length) override;
    std::optional<std::vector<std::string>> aliasesOf(const std::vector<std::string>& ids) override;
    std::optional<std::vector<LeaderboardInfo>> leaderboards() override { return descriptions_.leaderboards; }
    bool reportAchievement(const std::string& identifier, int32_t percent) override;
    std::optional<std::vector<std::pair<std::string, int32_t>>> achievementProgress() override;
    std::optional<std::vector<AchievementInfo>> achievementDescriptions() override {
        return descriptions_.achievements;
    }
    MatchChannel* matches() override;

    // Waits until every write asked so far has been tried once (done, or failed and still pending).
    void flush();
    // Whether a write asked for has not succeeded yet.
    bool writePending() const;
    // A copy of what the store holds now.
    GameServiceState state() const;
    const GameServiceDescriptions& descriptions() const { return descriptions_; }
    std::string statePath() const;

    // The account's names of this process's user: the full name, else the login name.
    static GamePlayer systemAccount();

private:
    void load();
    // Keeps a damaged state file aside under the first free numbered name.
    void keepDamaged(const std::string& path);
    // Removes the temporary files of stopped writes of the state file.
    void removeStrayParts();
    void ensurePlayer();
    void queueWrite();
    void writerLoop();
    // One write of the state file; false with the reason when it fails.
    bool writeOnce(std::string& error);

    Options options_;
    GameServiceDescriptions descriptions_;
    mutable std::mutex mutex_;
    GameServiceState state_;
    std::condition_variable wake_, done_;
    uint64_t asked_ = 0, written_ = 0, tried_ = 0;
    bool stopping_ = false, failing_ = false;
    std::thread worker_;
    std::unique_ptr<MatchLobby> lobby_;
};

}  // namespace platform
