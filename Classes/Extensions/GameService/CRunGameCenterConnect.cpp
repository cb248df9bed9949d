/*
 * Finds or makes the service record in the root run's storage, and offers sign-in, friends and
 * invitations on top of it. The storage owns the record; this object keeps a plain pointer and
 * registers itself for the authenticated() and friendsOK() callbacks, which raise events. Friend
 * ids gather in invitations until sendInvitations shows them in a panel and pauses the run.
 * Closing the panel resumes the run and raises the invitation event.
 */
#include "GameService/CRunGameCenterConnect.h"

#include "CActExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "DumpSink.h"
#include "GameService/GameServiceClient.h"
#include "IRunAppHost.h"
#include "Log.h"
#include "StringUtilities.h"

namespace {
enum GameCenterConnectCondition : int32_t { CND_CONNECTED = 0, CND_ISCONNECTED, CND_FRIENDS, CND_INVITATIONS };
enum GameCenterConnectAction : int32_t { ACT_AUTHENTICATE = 0, ACT_LOADFRIENDS, ACT_RESETINVITE, ACT_ADDINVITE, ACT_SENDINVITE };
enum GameCenterConnectExpression : int32_t { EXP_ALIAS = 0, EXP_ID, EXP_NFRIENDS, EXP_FRIENDALIAS, EXP_FRIENDID };
}  // namespace

bool CRunGameCenterConnect::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    if (file != nullptr) {
        // The flags stand after eight bytes that are not used here. With a null file the flags
        // stay as they were, 0 for a new object, so no sign-in starts by itself.
        file->skipBytes(8);
        flags = file->readAInt();
    }
    localPlayerCount = friendsCount = invitationsSentCount = -1;
    CRun* store = rh != nullptr ? rh->rootStorage() : nullptr;
    // Creation still succeeds without a storage. gameCenter stays null, and the actions and
    // expressions test for that.
    if (store == nullptr) return true;
    // A service that is already there is shared, and only its connect receiver changes to this
    // object. A second record is not made.
    gameCenter = gameservice::findService(rh);
    if (gameCenter != nullptr) {
        gameCenter->setConnect(this);
    } else if (store->getStorage(CESGameCenter::GAMECENTER_ID) != nullptr) {
        // A record of another kind holds the service's id: taking it as the service would corrupt
        // it, and storing the service beside it would answer lookups by id with the wrong record.
        static bool logged = false;
        // The static flag keeps this to one line in the log, however many objects run into the
        // case.
        if (!logged) platform::logLine("Game service: the service's storage id is held by another record; no service made");
        logged = true;
        return true;
    } else {
        auto made = std::make_unique<CESGameCenter>();
        // The record is set up before the storage takes it over. After the move, `made` is empty,
        // so the pointer to keep is the one addStorage returns.
        made->init(this, rh);
        gameCenter = static_cast<CESGameCenter*>(store->addStorage(std::move(made), CESGameCenter::GAMECENTER_ID));
    }
    // Sign-in starts last, when the service has already been handed this object on either path, so
    // the answer has somewhere to go.
    if (gameCenter != nullptr && (flags & AUTHENTICATE_AT_START) != 0) gameCenter->authenticate();
    return true;
}

void CRunGameCenterConnect::destroyRunObject(bool) {
    // The record stays in the storage, so only the link back to this object is cut here. Without
    // that the service would call a destroyed object.
    if (gameCenter != nullptr) gameCenter->setConnect(nullptr);
    if (invitationPanel) {
        invitationPanel.reset();
        // With the panel gone no click can arrive to resume the run, so it is done here. paused_
        // is set only when this object paused the run, which keeps each resume paired with its own
        // pause.
        if (paused_ && rh != nullptr) rh->resume();
        paused_ = false;
    }
    invitations.reset();
}

void CRunGameCenterConnect::authenticated() { gameservice::raise(ho, localPlayerCount, CND_CONNECTED); }
void CRunGameCenterConnect::friendsOK() { gameservice::raise(ho, friendsCount, CND_FRIENDS); }

bool CRunGameCenterConnect::condition(int32_t num, CCndExtension*) {
    switch (num) {
        case CND_CONNECTED: return gameservice::holds(ho, localPlayerCount);
        case CND_ISCONNECTED: return signedIn();
        case CND_FRIENDS: return gameservice::holds(ho, friendsCount);
        case CND_INVITATIONS: return gameservice::holds(ho, invitationsSentCount);
        default: return false;
    }
}

void CRunGameCenterConnect::sendInvitations() {
    // The list is absent until a first add and may be empty after a reset; neither opens a panel.
    // signedIn() also covers a null gameCenter for the loop below, and an open panel blocks a
    // second one.
    if (!invitations || invitations->empty() || !signedIn() || invitationPanel) return;
    std::u16string who;
    for (const std::u16string& id : *invitations) {
        // Ids are turned into aliases through the friends list as it is now. With friends a and b
        // called Ann and Bob, invitations b, a give "Bob, Ann". An id no longer in the list adds
        // no name.
        for (size_t i = 0; i < gameCenter->friendsID.size() && i < gameCenter->friendsAlias.size(); i++)
            if (gameCenter->friendsID[i] == id) who += (who.empty() ? u"" : u", ") + gameCenter->friendsAlias[i];
    }
    invitationPanel = std::make_unique<CAlertView>(u"Invite friends", who, this);
    // The only button is also the cancel button.
    invitationPanel->cancelButtonIndex = invitationPanel->addButtonWithTitle(u"Send");
    // The panel goes to the root application's host, also when this run belongs to an application
    // inside another.
    CRunApp* root = rh->rhApp != nullptr ? rh->rhApp->rootApp() : nullptr;
    invitationPanel->show(root != nullptr && root->host != nullptr ? root->host->alertHost() : nullptr);
    paused_ = true;
    rh->pause();
}

void CRunGameCenterConnect::alertViewClickedButtonAtIndex(CAlertView* alert, int32_t) {
    // Null needs its own test: when no panel is open, invitationPanel.get() is null too and the
    // comparison alone would let it through.
    if (alert == nullptr || alert != invitationPanel.get()) return;
    // This frees the panel that `alert` points to, so `alert` must not be used after this line.
    invitationPanel.reset();
    if (paused_ && rh != nullptr) rh->resume();
    paused_ = false;
    gameservice::raise(ho, invitationsSentCount, CND_INVITATIONS);
}

void CRunGameCenterConnect::action(int32_t num, CActExtension* act) {
    if (rh == nullptr) return;
    switch (num) {
        case ACT_AUTHENTICATE:
            if (gameCenter != nullptr) gameCenter->authenticate();
            break;
        case ACT_LOADFRIENDS:
            if (gameCenter != nullptr) gameCenter->loadFriends();
            break;
        case ACT_RESETINVITE:
            if (invitations) invitations->clear();
            break;
        case ACT_ADDINVITE: {
            if (act == nullptr) break;
            int32_t index = act->getParamExpression(rh, 0);
            // The list is made by the first add even when the index is then refused.
            if (!invitations) invitations.emplace();
            // Indexes count from 0, and one outside the friends list is ignored. The id is stored
            // rather than the index, so loading the friends again does not change who is invited.
            if (signedIn() && index >= 0 && static_cast<size_t>(index) < gameCenter->friendsID.size())
                invitations->push_back(gameCenter->friendsID[static_cast<size_t>(index)]);
            break;
        }
        case ACT_SENDINVITE:
            sendInvitations();
            break;
        default:
            break;
    }
}

CValue* CRunGameCenterConnect::expression(int32_t num) {
    if (rh == nullptr || ho == nullptr) return nullptr;
    auto index = [&]() {
        CValue* v = ho->getExpParam();
        // A missing parameter becomes -1, which the range test below refuses.
        return v != nullptr ? v->getInt() : -1;
    };
    // localPlayer is read only when this is true, so isAuthenticated() must hold only while
    // localPlayer is set.
    const bool in = signedIn();
    switch (num) {
        case EXP_ALIAS: return rh->getTempString(in ? std::u16string_view(gameCenter->localPlayer->alias) : u"");
        case EXP_ID: return rh->getTempString(in ? std::u16string_view(gameCenter->localPlayer->playerID) : u"");
        case EXP_NFRIENDS: return rh->getTempValue(in ? static_cast<int32_t>(gameCenter->friendsID.size()) : 0);
        case EXP_FRIENDALIAS:
        case EXP_FRIENDID: {
            int32_t i = index();
            const std::vector<std::u16string>* list =
                in ? (num == EXP_FRIENDALIAS ? &gameCenter->friendsAlias : &gameCenter->friendsID) : nullptr;
            // The sign test comes before the cast, since a negative index cast to size_t would
            // turn into a huge one.
            bool inList = list != nullptr && i >= 0 && static_cast<size_t>(i) < list->size();
            return rh->getTempString(inList ? std::u16string_view((*list)[static_cast<size_t>(i)]) : u"");
        }
        default: return rh->getTempValue(0);
    }
}

void CRunGameCenterConnect::dumpFields(DumpSink& sink) {
    // The service as the game sees it: the player, the percents and the best scores last loaded.
    if (gameCenter == nullptr) return;
    sink.openObject("gameService");
    sink.boolean("signedIn", signedIn());
    sink.text("alias", signedIn() ? gameCenter->localPlayer->alias : u"");
    sink.openObject("percents");
    // Each percent is written under its achievement's identifier, so identifiers serve as keys
    // here.
    for (const CAchievement& a : gameCenter->achievements) sink.integer(textToUtf8(a.identifier), a.percent);
    sink.close();
    sink.openList("scores");
    for (size_t i = 0; i < gameCenter->lbScores.size(); i++) {
        // Each score is an object without a name inside the list. Every open call needs its own
        // close: one here per score, then one for the list and one for the whole service.
        sink.openObject("");
        sink.text("name", gameCenter->getLeaderboardName(static_cast<int32_t>(i)));
        sink.integer("score", gameCenter->lbScores[i]);
        sink.close();
    }
    sink.close();
    sink.close();
}
