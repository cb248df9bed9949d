// Copies of a game playing matches in one process over this computer's service: the services made
// while a test runs meet in a lobby folder of its own; a copy is a frame with a connect object and a
// multiplayer object that counts its events in globals.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Extensions/GameService/GameServiceFixture.h"
#include "GameService/CRunGameCenterMultiplayer.h"
#include "LocalGameService.h"
#include "MatchLobby.h"

namespace gstest {

inline constexpr int MATCH_CONNECT = 1, MATCH_MULTI = 2;

// Services made while it lives are this computer's, meeting in the lobby folder given.
class ScopedLocalServices {
public:
    // With a clock, their lobbies read it (steady milliseconds) in place of the system's.
    explicit ScopedLocalServices(std::filesystem::path lobby, std::function<int64_t()> clock = nullptr) {
        previous = CESGameCenter::setPlatformMaker([lobby, clock](CRunApp* app) {
            platform::LocalGameService::Options o = CESGameCenter::localServiceOptions(app);
            o.lobbyFolder = lobby.string();
            o.lobbyClock = clock;
            o.account = [] { return platform::GamePlayer{"Ann", ""}; };
            return std::unique_ptr<platform::GameServicePlatform>(std::make_unique<platform::LocalGameService>(o));
        });
    }
    ~ScopedLocalServices() { CESGameCenter::setPlatformMaker(std::move(previous)); }
    ScopedLocalServices(const ScopedLocalServices&) = delete;
    ScopedLocalServices& operator=(const ScopedLocalServices&) = delete;

private:
    CESGameCenter::PlatformMaker previous;
};

struct MatchSetup {
    int16_t minPlayers = 2, maxPlayers = 2;
    std::vector<std::pair<std::vector<EventRecord>, std::vector<EventRecord>>> events;
};

// One copy of the game: a connect object and a multiplayer object; global 0 counts match starts,
// 1 data received, 2 players connected, 3 players disconnected, and the error event is in global 4.
inline std::unique_ptr<GameFrame> copyOfGame(const std::filesystem::path& root, const MatchSetup& setup = {},
                                      const std::string& game = "docs") {
    FrameOptions o;
    o.root = root;
    o.documentsFolder = game;
    o.globalValues = {0, 0, 0, 0, 0};
    const int counted[][2] = {{0, 0}, {4, 1}, {2, 2}, {3, 3}, {5, 4}};
    for (const auto& c : counted) o.program.event({raised(MULTIPLAYER, c[0], MATCH_MULTI)}, {countIn(c[1])});
    for (const auto& [conditions, actions] : setup.events) o.program.event(conditions, actions);
    return std::make_unique<GameFrame>(
        std::vector<KindObject>{{MATCH_CONNECT, CONNECT, gvdwriter::gameConnectBlock(1), u"Connect"},
                                {MATCH_MULTI, MULTIPLAYER,
                                 gvdwriter::gameMultiplayerBlock(setup.minPlayers, setup.maxPlayers, 0), u"Multi"}},
        std::vector<LevelObjectRecord>{{1, MATCH_CONNECT, 0, 0}, {2, MATCH_MULTI, 0, 0}}, o);
}

inline CRunGameCenterMultiplayer* multiOf(GameFrame& g) { return g.kind<CRunGameCenterMultiplayer>(1); }

// Ticks every copy in turn.
inline void tickAll(const std::vector<GameFrame*>& copies, int n) {
    for (int i = 0; i < n; i++)
        for (GameFrame* g : copies) g->tick();
}

inline std::u16string expressionText(GameFrame& g, int n) {
    CValue* v = multiOf(g)->expression(n);
    return v != nullptr ? v->getString() : u"?";
}
inline int32_t expressionInt(GameFrame& g, int n) {
    CValue* v = multiOf(g)->expression(n);
    return v != nullptr ? v->getInt() : -99;
}

inline platform::MatchLobby::Options lobbyOptions(const std::filesystem::path& folder, const std::string& game,
                                          const std::string& player) {
    platform::MatchLobby::Options o;
    o.folder = folder.string();
    o.gameName = game;
    o.playerId = player;
    o.alias = player;
    return o;
}

}  // namespace gstest
