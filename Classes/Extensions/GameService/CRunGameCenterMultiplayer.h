// The game service's multiplayer object ("GameCenterMultiplayer"): asks the service for matches
// (through the matchmaking panel or without a view), adds players, sends short texts to one player or
// to all, and turns what the match brings into its six events. The match is the service's and
// outlives the object.
#pragma once

#include <cstdint>

#include "CRunExtension.h"
#include "GameService/CESGameCenter.h"

class CRunGameCenterMultiplayer : public CRunExtension, public IMultiplayer {
public:
    static constexpr int32_t SHOW_MATCHMAKING = 0x1, FIND_MATCH = 0x2, ADD_PLAYERS = 0x4;
    enum : int32_t { LOOKING = 0, WAITING_SIGN_IN, READY };

    int32_t getNumberOfConditions() override { return 6; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;

    void matchStarted() override;
    void matchChanged() override;
    void playerConnected() override;
    void playerDisconnected() override;
    void dataReceived() override;
    void error() override;

    CESGameCenter* gameCenter = nullptr;
    int32_t action_ = LOOKING;
    int32_t flags = 0;
    int32_t minPlayers = 2, maxPlayers = 2, group = 0;
    int32_t matchStartedCount = -1, matchChangedCount = -1, playerConnectedCount = -1,
            playerDisconnectedCount = -1, dataReceivedCount = -1, errorCount = -1;

private:
    bool signedIn() const { return gameCenter != nullptr && gameCenter->isAuthenticated(); }
    void passSettings();
};
