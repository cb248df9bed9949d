/*
 * Turns numbered actions, conditions and expressions into calls on a shared service record, and
 * the service's callbacks into events. Requests for a match only set bits in flags, which
 * handleRunObject carries out once the service is found and the player signed in; texts are sent
 * at once or dropped. The match limits and group are kept here and passed on at sign-in and after
 * a change. A callback notes its loop in a counter that condition tests later.
 */
#include "GameService/CRunGameCenterMultiplayer.h"

#include <algorithm>
#include <string>

#include "CActExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CRun.h"
#include "CValue.h"
#include "GameService/GameServiceClient.h"

namespace {
enum GameCenterMultiplayerCondition : int32_t { CND_STARTED = 0, CND_CHANGED, CND_MULTIPLAYER_CONNECTED, CND_DISCONNECTED, CND_DATA, CND_MULTIPLAYER_ERROR };
enum GameCenterMultiplayerAction : int32_t {
    ACT_SHOWMATCHMAKING = 0,
    ACT_FINDMATCH,
    ACT_ADDPLAYERS,
    ACT_SENDPLAYER_UNRELIABLE,
    ACT_SENDPLAYER_RELIABLE,
    ACT_SENDALL_UNRELIABLE,
    ACT_SENDALL_RELIABLE,
    ACT_SETMIN,
    ACT_SETMAX,
    ACT_SETGROUP,
};
enum GameCenterMultiplayerExpression : int32_t { EXP_NPLAYERS = 0, EXP_MULTIPLAYER_ALIAS, EXP_DATA, EXP_INDEX };
constexpr int32_t RELIABLE = 0, UNRELIABLE = 1;
}  // namespace

// Without a file the limits stay 2 and 2 and the group 0. With one the read order is fixed: 4
// bytes passed over, two shorts, one int.
bool CRunGameCenterMultiplayer::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    if (file != nullptr) {
        file->skipBytes(4);
        minPlayers = file->readAShort();
        maxPlayers = file->readAShort();
        group = file->readAInt();
    }
    matchStartedCount = matchChangedCount = playerConnectedCount = playerDisconnectedCount = dataReceivedCount =
        errorCount = -1;
    action_ = LOOKING;
    return true;
}

// Before the service is found the settings just stay in the fields; handleRunObject hands them
// over when the sign-in is seen.
void CRunGameCenterMultiplayer::passSettings() {
    if (gameCenter != nullptr) gameCenter->setMultiplayerData(minPlayers, maxPlayers, group);
}

// With the service there and the player signed in, the first tick registers, the second passes the
// settings and the third serves the requests. Flags set earlier wait, and the same request made
// twice before that runs once.
int32_t CRunGameCenterMultiplayer::handleRunObject() {
    if (gameservice::stepTowardsService(
            rh, gameCenter, action_, [this](CESGameCenter* s) { s->setMultiplayer(this); }, [this] { passSettings(); }))
        return 0;
    // Ready: in this order, all three in one tick when asked.
    if (action_ == READY) {
        if ((flags & SHOW_MATCHMAKING) != 0) {
            // Cleared before the call, so a request is served once and the same request made
            // during the call is kept for a later tick.
            flags &= ~SHOW_MATCHMAKING;
            gameCenter->displayMatch();
        }
        if ((flags & FIND_MATCH) != 0) {
            flags &= ~FIND_MATCH;
            gameCenter->findMatch();
        }
        if ((flags & ADD_PLAYERS) != 0) {
            flags &= ~ADD_PLAYERS;
            gameCenter->addPlayers();
        }
    }
    return 0;
}

// The service was given this object's address at registration; null takes it back before the
// object goes.
void CRunGameCenterMultiplayer::destroyRunObject(bool) {
    if (gameCenter != nullptr) gameCenter->setMultiplayer(nullptr);
}

void CRunGameCenterMultiplayer::matchStarted() { gameservice::raise(ho, matchStartedCount, CND_STARTED); }
void CRunGameCenterMultiplayer::matchChanged() { gameservice::raise(ho, matchChangedCount, CND_CHANGED); }
void CRunGameCenterMultiplayer::playerConnected() { gameservice::raise(ho, playerConnectedCount, CND_MULTIPLAYER_CONNECTED); }
void CRunGameCenterMultiplayer::playerDisconnected() {
    gameservice::raise(ho, playerDisconnectedCount, CND_DISCONNECTED);
}
void CRunGameCenterMultiplayer::dataReceived() { gameservice::raise(ho, dataReceivedCount, CND_DATA); }
void CRunGameCenterMultiplayer::error() { gameservice::raise(ho, errorCount, CND_MULTIPLAYER_ERROR); }

bool CRunGameCenterMultiplayer::condition(int32_t num, CCndExtension*) {
    switch (num) {
        case CND_STARTED: return gameservice::holds(ho, matchStartedCount);
        case CND_CHANGED: return gameservice::holds(ho, matchChangedCount);
        case CND_MULTIPLAYER_CONNECTED: return gameservice::holds(ho, playerConnectedCount);
        case CND_DISCONNECTED: return gameservice::holds(ho, playerDisconnectedCount);
        case CND_DATA: return gameservice::holds(ho, dataReceivedCount);
        case CND_MULTIPLAYER_ERROR: return gameservice::holds(ho, errorCount);
        default: return false;
    }
}

void CRunGameCenterMultiplayer::action(int32_t num, CActExtension* act) {
    if (rh == nullptr) return;
    auto number = [&](int32_t n) { return act != nullptr ? act->getParamExpression(rh, n) : 0; };
    auto text = [&](int32_t n) { return act != nullptr ? act->getParamExpString(rh, n) : std::u16string(); };
    switch (num) {
        case ACT_SHOWMATCHMAKING: flags |= SHOW_MATCHMAKING; break;
        case ACT_FINDMATCH: flags |= FIND_MATCH; break;
        case ACT_ADDPLAYERS: flags |= ADD_PLAYERS; break;
        case ACT_SENDPLAYER_UNRELIABLE:
        case ACT_SENDPLAYER_RELIABLE: {
            // Both parameters are evaluated even when nothing is sent. Without a sign-in the text
            // is dropped, not kept waiting like the match requests.
            int32_t player = number(0);
            std::u16string message = text(1);
            if (signedIn())
                gameCenter->sendPlayer(player, message, num == ACT_SENDPLAYER_RELIABLE ? RELIABLE : UNRELIABLE);
            break;
        }
        case ACT_SENDALL_UNRELIABLE:
        case ACT_SENDALL_RELIABLE: {
            std::u16string message = text(0);
            if (signedIn()) gameCenter->sendAllPlayers(message, num == ACT_SENDALL_RELIABLE ? RELIABLE : UNRELIABLE);
            break;
        }
        case ACT_SETMIN:
            minPlayers = number(0);
            // Anything below 3 becomes 2: 1 and -5 give 2, 3 stays 3.
            if (minPlayers < 3) minPlayers = 2;
            passSettings();
            break;
        case ACT_SETMAX:
            // Not below the minimum nor below 2: with a minimum of 4, asking for 3 gives 4.
            maxPlayers = std::max(number(0), minPlayers < 3 ? 2 : minPlayers);
            passSettings();
            break;
        case ACT_SETGROUP:
            group = number(0);
            passSettings();
            break;
        default:
            break;
    }
}

// Until the service is found, the answers are 0 or an empty text.
CValue* CRunGameCenterMultiplayer::expression(int32_t num) {
    if (rh == nullptr || ho == nullptr) return nullptr;
    CESGameCenter* gc = gameCenter;
    switch (num) {
        case EXP_NPLAYERS: return rh->getTempValue(gc != nullptr ? gc->getNPlayers() : 0);
        case EXP_MULTIPLAYER_ALIAS: {
            CValue* v = ho->getExpParam();
            int32_t index = v != nullptr ? v->getInt() : -1;
            return rh->getTempString(gc != nullptr ? gc->getPlayerAlias(index) : u"");
        }
        case EXP_DATA: return rh->getTempString(gc != nullptr ? gc->getData() : u"");
        case EXP_INDEX: return rh->getTempValue(gc != nullptr ? gc->getPlayerIndex() : 0);
        default: return rh->getTempValue(0);
    }
}
