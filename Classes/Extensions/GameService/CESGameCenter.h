// The game service record the connect, leaderboard, achievements and multiplayer objects share: kept
// across frames in the root application's storage under GAMECENTER_ID, it asks the platform's game
// service (platform::GameServicePlatform: this computer's LocalGameService, a double in tests),
// keeps the results (the player, friends, scores and names, the leaderboard title, the achievement
// descriptions with their progress, the match and its players) and calls the client objects back.
//
// Every request asks the platform at once; its result fills the lists and reaches the client at the
// next delivery, which runs on the main thread between ticks (a callback of the view's tick
// services), so no list changes while an object reads it during a tick and no callback raises an
// event in the middle of an event program. Results arriving while no client of their kind is
// registered are dropped. Only the last client registered of each kind is served.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CAlertView.h"
#include "CExtStorage.h"
#include "CTickServices.h"
#include "GameServicePlatform.h"
#include "LocalGameService.h"

class CRun;
class CRunApp;

class IConnect {
public:
    virtual ~IConnect() = default;
    virtual void authenticated() = 0;
    virtual void friendsOK() = 0;
};
class ILeaderboard {
public:
    virtual ~ILeaderboard() = default;
    virtual void scoreSent() = 0;
    virtual void scoresReceived() = 0;
    virtual void namesReceived() = 0;
    virtual void titleReceived() = 0;
    virtual void error() = 0;
};
class IAchievements {
public:
    virtual ~IAchievements() = default;
    virtual void achievementSent() = 0;
    virtual void achievementsReceived() = 0;
    virtual void descriptionsReceived() = 0;
    virtual void error() = 0;
};
class IMultiplayer {
public:
    virtual ~IMultiplayer() = default;
    virtual void matchStarted() = 0;
    virtual void matchChanged() = 0;
    virtual void playerConnected() = 0;
    virtual void playerDisconnected() = 0;
    virtual void dataReceived() = 0;
    virtual void error() = 0;
};

struct CAchievement {
    std::u16string identifier, title, description1, description2;
    int32_t percent = 0;
    int32_t maximumPoints = 0;
};

struct CLocalPlayer {
    std::u16string alias, playerID;
    bool authenticated = false;
};

class CESGameCenter : public CExtStorage, public IAlertViewDelegate {
public:
    static constexpr int32_t GAMECENTER_ID = 0x4743434E;
    // Longest text a match message carries, in code units.
    static constexpr size_t MAX_MESSAGE_UNITS = 32767;

    // Makes the platform service of an application; tests put a double in its place.
    using PlatformMaker = std::function<std::unique_ptr<platform::GameServicePlatform>(CRunApp*)>;
    // Replaces the maker (an empty one restores this computer's); answers the previous one.
    static PlatformMaker setPlatformMaker(PlatformMaker maker);
    // This computer's service of an application: its Documents folder (whose name is the game's in
    // matches) and the descriptions file beside its data file, the bundle's first folder.
    static platform::LocalGameService::Options localServiceOptions(CRunApp* app);

    CESGameCenter();
    ~CESGameCenter() override;
    // Keeps the connect client and the run that keeps the record (the root application's, whose
    // storage holds it, not the creating object's, which a sub-application ends sooner); decides whether the service is available and
    // takes the local player (signed in at the next delivery: the handler form).
    void init(IConnect* client, CRun* rh);

    void setConnect(IConnect* c) { connect = c; }
    void setLeaderboard(ILeaderboard* l) { leader = l; }
    void setAchievements(IAchievements* a) { achievementsClass = a; }
    void setMultiplayer(IMultiplayer* m) { multiplayer = m; }

    // Requests.
    void authenticate();  // the older form: not offered, does nothing
    void loadFriends();
    void sendScore(int32_t score, std::u16string_view category);
    void getScores(std::u16string_view category, int32_t timeScope, uint32_t start, uint32_t length);
    void getNames();
    void getTitle(std::u16string_view category);
    void sendAchievement(std::u16string_view identifier, int32_t percent);
    void getAchievements();
    void getDescriptions();
    void displayMatch();
    void findMatch();
    void addPlayers();
    // Shows the achievements or leaderboard panel, pausing the run until it closes.
    void showAchievementsPanel();
    void showLeaderboardPanel(std::u16string_view category, int32_t timeScope);

    // Readers.
    std::u16string getLeaderboardName(int32_t index) const;
    int32_t getLeaderboardScore(int32_t index) const;
    int32_t getLeaderboardNEntries() const { return nEntries; }
    std::u16string getLeaderboardTitle() const { return title.value_or(u""); }
    const CAchievement* achievementOf(std::u16string_view identifier) const;
    std::u16string getATitle(std::u16string_view identifier) const;
    std::u16string getADescription1(std::u16string_view identifier) const;
    std::u16string getADescription2(std::u16string_view identifier) const;
    int32_t getAPercent(std::u16string_view identifier) const;
    int32_t getAMaximumPoints(std::u16string_view identifier) const;
    int32_t getNAchievements() const { return static_cast<int32_t>(achievements.size()); }
    int32_t getNPlayers() const { return static_cast<int32_t>(matchPlayersAlias.size()); }
    std::u16string getPlayerAlias(int32_t index) const;
    const std::u16string& getData() const;
    int32_t getPlayerIndex() const { return playerIndex; }
    bool isAuthenticated() const { return localPlayer && localPlayer->authenticated; }

    // Multiplayer.
    void setMultiplayerData(int32_t min, int32_t max, int32_t group);
    void sendAllPlayers(std::u16string_view text, int32_t mode);
    void sendPlayer(int32_t index, std::u16string_view text, int32_t mode);
    void freePlayers();
    void findNames(const std::vector<std::u16string>& identifiers);

    // The wire form of a message: its UTF-16 code units, little-endian, no length and no end; read
    // back, an odd last byte is lost.
    static std::vector<uint8_t> encodeMessage(std::u16string_view text);
    static std::u16string decodeMessage(const std::vector<uint8_t>& bytes);
    // The same, into a buffer kept from one message to the next.
    static void encodeMessageInto(std::u16string_view text, std::vector<uint8_t>& out);
    static void decodeMessageInto(const std::vector<uint8_t>& bytes, std::u16string& out);

    // Runs the results waiting and what the match brought, then shows a panel's changes. Called
    // between ticks by the view's tick services; hosts without them call it themselves.
    void deliver();

    void alertViewClickedButtonAtIndex(CAlertView* alert, int32_t index) override;

    platform::GameServicePlatform* service() const { return platform_.get(); }

    std::optional<CLocalPlayer> localPlayer;
    IConnect* connect = nullptr;
    ILeaderboard* leader = nullptr;
    IAchievements* achievementsClass = nullptr;
    IMultiplayer* multiplayer = nullptr;
    bool bAPIAvailable = false;
    std::vector<std::u16string> friendsAlias, friendsID;
    std::vector<int32_t> lbScores;
    std::optional<std::vector<std::u16string>> ids;
    std::vector<std::u16string> lbNames;
    int32_t nEntries = 0;
    std::optional<std::u16string> title;
    CRun* rhPtr = nullptr;
    std::vector<CAchievement> achievements;
    int32_t minPlayers = 2, maxPlayers = 2, group = 0;
    bool match = false;
    std::vector<std::u16string> matchPlayersAlias, matchPlayersIDs;
    int32_t playerIndex = -1;
    std::optional<std::u16string> playerData;
    bool bPlayerConnected = false, bStartMatch = false;

private:
    enum class Panel { None, Matchmaking, Achievements, Leaderboard };
    void post(std::function<void()> completion);
    void keepMatch();
    void takeMatchEvent(const platform::MatchEvent& e);
    void pauseRun();
    void resumeRun();
    IAlertHost* alertHost() const;
    void showPanel(Panel kind, std::u16string title, std::u16string message);
    void closePanel();
    void updateMatchPanel();
    platform::MatchChannel* channel() const { return platform_ ? platform_->matches() : nullptr; }
    void sendText(platform::MatchChannel& ch, std::u16string_view text, const std::string& to, int32_t mode);
    // A match player's identifier as the lists hold it, from the channel's (kept once converted).
    const std::u16string& textOfPlayerId(const std::string& id);

    std::unique_ptr<platform::GameServicePlatform> platform_;
    std::vector<std::function<void()>> waiting_;
    std::vector<platform::MatchEvent> events_;
    std::vector<uint8_t> outgoing_;  // the message sent last, in its wire form
    std::vector<std::pair<std::string, std::u16string>> idTexts_;
    CTickServices::Registration perTick_;
    std::unique_ptr<CAlertView> panel_;
    Panel panelKind_ = Panel::None;
    bool paused_ = false, looking_ = false, adding_ = false;
};
