// The game service a game's player, achievements, leaderboards and matches come from: a narrow
// interface the engine's service record asks, answered on this computer by LocalGameService (the
// computer's user is the player, the store a file in the game's Documents folder, matches between
// copies of the game through MatchLobby) and by a scripted double in tests. Every call answers at
// once; texts are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct GamePlayer {
    std::string alias;
    std::string id;
};

struct AchievementInfo {
    std::string identifier, title;
    std::string unachieved, achieved;  // the texts shown before and once it is achieved
    int32_t points = 0;
};

struct LeaderboardInfo {
    std::string category, title;
    bool lowerIsBetter = false;
};

struct ScoreLine {
    std::string playerId;
    int32_t score = 0;
};

struct ScorePage {
    std::vector<ScoreLine> lines;
    int32_t maxRange = 0;  // entries the leaderboard holds
};

// Time scopes of a score request.
enum class ScoreScope { Today = 0, Week = 1, AllTime = 2 };

// What happens in a match, read by polling.
struct MatchEvent {
    enum class Kind {
        Found,         // the match holds enough players: it starts
        Connected,     // a player joined a running match
        Disconnected,  // a player left
        Data,          // a message from a player
        Failed,        // the match could not be made, or the connection broke
        Lost,          // a player was dropped for not taking its messages (after its Disconnected)
    };
    Kind kind = Kind::Failed;
    std::string playerId;       // the player concerned (Connected, Disconnected, Data)
    std::vector<uint8_t> data;  // the message (Data)
};

// One copy's side of a match.
class MatchChannel {
public:
    virtual ~MatchChannel() = default;
    // Starts looking for a match of min to max players of the group; false when none can be looked
    // for. A search in progress or a match is left first. The search goes on until it finds a match
    // or is left, or fails (Failed); a match under way elsewhere does not end it.
    virtual bool find(int32_t minPlayers, int32_t maxPlayers, int32_t group) = 0;
    // Stops looking, or leaves the match.
    virtual void leave() = 0;
    // Lets further copies join the match in progress, up to its maximum; false without a match.
    virtual bool addPlayers() = 0;
    // Whether a match is on (found and not left).
    virtual bool inMatch() const = 0;
    // Players found so far, this copy included, and the number wanted, while looking.
    virtual int32_t waiting() const = 0;
    // The match players' identifiers, in match order, this copy's included.
    virtual std::vector<std::string> players() const = 0;
    // The aliases of match players, in the order asked ("" for one not in the match).
    virtual std::vector<std::string> aliasesOf(const std::vector<std::string>& ids) const = 0;
    // This copy's match identifier.
    virtual std::string self() const = 0;
    // Sends the message to one player, or to all others when to is empty; false when it cannot go.
    virtual bool send(const std::vector<uint8_t>& message, const std::string& to, bool reliable) = 0;
    // Reads what arrived and happened since the last poll; never waits.
    virtual void poll(std::vector<MatchEvent>& out) = 0;
    // Whether a step of find or leave waits to be finished at a later poll.
    virtual bool busy() const { return false; }
};

class GameServicePlatform {
public:
    virtual ~GameServicePlatform() = default;
    // Whether the service exists here at all.
    virtual bool available() = 0;
    // Signs the player in: the player, or nothing when sign-in fails.
    virtual std::optional<GamePlayer> signIn() = 0;
    // The player's friends (identifier and alias).
    virtual std::optional<std::vector<GamePlayer>> friends() = 0;
    virtual bool reportScore(const std::string& category, int32_t score) = 0;
    // The scores of the range (start from 0), best first.
    virtual std::optional<ScorePage> loadScores(const std::string& category, ScoreScope scope, uint32_t start,
                                                uint32_t length) = 0;
    // The aliases of players, in the order asked.
    virtual std::optional<std::vector<std::string>> aliasesOf(const std::vector<std::string>& ids) = 0;
    virtual std::optional<std::vector<LeaderboardInfo>> leaderboards() = 0;
    // False for an identifier the game does not describe.
    virtual bool reportAchievement(const std::string& identifier, int32_t percent) = 0;
    virtual std::optional<std::vector<std::pair<std::string, int32_t>>> achievementProgress() = 0;
    virtual std::optional<std::vector<AchievementInfo>> achievementDescriptions() = 0;
    // The match side of this copy; null when matches cannot be played here.
    virtual MatchChannel* matches() = 0;
};

}  // namespace platform
