/*
 * Queues achievement requests as bits in flags and works them off one at a time. Actions only set
 * bits or add reports; handleRunObject starts a pending request when the state is IDLE and moves
 * the state on. The service answers through the callbacks, which raise the matching event and
 * return the state to IDLE, so the next request can start. The panel alone skips this queue.
 */
#include "GameService/CRunGameCenterAchievements.h"

#include "CActExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CRun.h"
#include "CValue.h"
#include "GameService/GameServiceClient.h"

namespace {
enum GameCenterAchievementsCondition : int32_t { CND_SENT = 0, CND_PROGRESS, CND_ERROR, CND_DESCRIPTIONS };
enum GameCenterAchievementsAction : int32_t { ACT_REPORT = 0, ACT_LOADPROGRESS, ACT_SHOWPANEL };
enum GameCenterAchievementsExpression : int32_t { EXP_COUNT = 0, EXP_ZERO, EXP_TITLE, EXP_TEXT1, EXP_TEXT2, EXP_POINTS, EXP_PERCENT };
}  // namespace

bool CRunGameCenterAchievements::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    int32_t options = file != nullptr ? file->readAInt() : 0;
    achievementSentCount = achievementsReceivedCount = descriptionsReceivedCount = errorCount = -1;
    // The descriptions are requested in any case, the progress only when bit 0 of the options is
    // set: options 1 gives flags 0x6, options 0 or a null file gives 0x4.
    flags = LOAD_DESCRIPTIONS | ((options & 0x1) != 0 ? LOAD_PROGRESS : 0);
    action_ = LOOKING;
    return true;
}

int32_t CRunGameCenterAchievements::handleRunObject() {
    // The lambda makes this object the receiver of the service's callbacks. The switch below uses
    // gameCenter without a test, so it relies on this call returning true as long as there is no
    // service to use.
    if (gameservice::stepTowardsService(rh, gameCenter, action_, [this](CESGameCenter* s) { s->setAchievements(this); }))
        return 0;
    switch (action_) {
        case IDLE:
            // One request starts per call, in the order descriptions, reports, progress. With
            // flags 0x7 the first call leaves 0x3, the next one in IDLE leaves 0x2, and the third
            // leaves 0.
            if ((flags & LOAD_DESCRIPTIONS) != 0) {
                flags &= ~LOAD_DESCRIPTIONS;
                // The state changes before the service is called, so a callback made within the
                // call would have the last word and leave IDLE.
                action_ = LOADING;
                gameCenter->getDescriptions();
            } else if ((flags & SEND) != 0) {
                flags &= ~SEND;
                // The two lists run in parallel: entry i of one belongs to entry i of the other.
                // The loop ends with the shorter list.
                for (size_t i = 0; i < sendIdentifiers.size() && i < sendPercents.size(); i++)
                    gameCenter->sendAchievement(sendIdentifiers[i], sendPercents[i]);
                // Emptied so that no report goes out twice. A report added later sets SEND again
                // and waits for the next batch.
                sendIdentifiers.clear();
                sendPercents.clear();
                action_ = SENDING;
            } else if ((flags & LOAD_PROGRESS) != 0) {
                flags &= ~LOAD_PROGRESS;
                action_ = LOADING;
                gameCenter->getAchievements();
            }
            break;
        default:
            break;
    }
    return 0;
}

void CRunGameCenterAchievements::destroyRunObject(bool) {
    // The service holds a plain pointer to this object, so it must be taken back before the object
    // goes, or a later callback would reach freed memory.
    if (gameCenter != nullptr) gameCenter->setAchievements(nullptr);
    sendIdentifiers.clear();
    sendPercents.clear();
}

// The first callback returns the object to idle, also while other reports of the batch are out.
void CRunGameCenterAchievements::achievementSent() {
    gameservice::raise(ho, achievementSentCount, CND_SENT);
    action_ = IDLE;
}
void CRunGameCenterAchievements::achievementsReceived() {
    gameservice::raise(ho, achievementsReceivedCount, CND_PROGRESS);
    action_ = IDLE;
}
void CRunGameCenterAchievements::descriptionsReceived() {
    gameservice::raise(ho, descriptionsReceivedCount, CND_DESCRIPTIONS);
    action_ = IDLE;
}
// The failed request is not repeated, because its bit was cleared when it started. Only a new
// action asks again.
void CRunGameCenterAchievements::error() {
    gameservice::raise(ho, errorCount, CND_ERROR);
    action_ = IDLE;
}

bool CRunGameCenterAchievements::condition(int32_t num, CCndExtension*) {
    switch (num) {
        case CND_SENT: return gameservice::holds(ho, achievementSentCount);
        case CND_PROGRESS: return gameservice::holds(ho, achievementsReceivedCount);
        case CND_ERROR: return gameservice::holds(ho, errorCount);
        case CND_DESCRIPTIONS: return gameservice::holds(ho, descriptionsReceivedCount);
        default: return false;
    }
}

void CRunGameCenterAchievements::action(int32_t num, CActExtension* act) {
    if (rh == nullptr) return;
    switch (num) {
        case ACT_REPORT: {
            if (act == nullptr) break;
            // Both parameters are evaluated before either list grows, which keeps the lists the
            // same length. Reports for the same identifier are not merged: each is sent, in the
            // order added.
            std::u16string identifier = act->getParamExpString(rh, 0);
            int32_t percent = act->getParamExpression(rh, 1);
            sendIdentifiers.push_back(std::move(identifier));
            sendPercents.push_back(percent);
            flags |= SEND;
            break;
        }
        case ACT_LOADPROGRESS:
            // Asking again before the request has started changes nothing, since the bit is
            // already set. Asking while one is running queues another.
            flags |= LOAD_PROGRESS;
            break;
        case ACT_SHOWPANEL:
            // Shown at once or not at all: without a signed-in player the action is dropped, not
            // kept for later.
            if (gameCenter != nullptr && gameCenter->isAuthenticated()) gameCenter->showAchievementsPanel();
            break;
        default:
            break;
    }
}

CValue* CRunGameCenterAchievements::expression(int32_t num) {
    if (rh == nullptr || ho == nullptr) return nullptr;
    auto identifier = [&]() {
        // A missing parameter becomes an empty identifier. The cases below read the parameter
        // before they test for the service, so it is fetched either way.
        CValue* v = ho->getExpParam();
        return v != nullptr ? std::u16string(v->getString()) : std::u16string();
    };
    CESGameCenter* gc = gameCenter;
    switch (num) {
        case EXP_COUNT: return rh->getTempValue(gc != nullptr ? gc->getNAchievements() : 0);
        case EXP_ZERO: return rh->getTempValue(0);
        case EXP_TITLE: {
            std::u16string id = identifier();
            return rh->getTempString(gc != nullptr ? gc->getATitle(id) : u"");
        }
        case EXP_TEXT1: {
            std::u16string id = identifier();
            return rh->getTempString(gc != nullptr ? gc->getADescription1(id) : u"");
        }
        case EXP_TEXT2: {
            std::u16string id = identifier();
            return rh->getTempString(gc != nullptr ? gc->getADescription2(id) : u"");
        }
        case EXP_POINTS: {
            std::u16string id = identifier();
            return rh->getTempValue(gc != nullptr ? gc->getAMaximumPoints(id) : 0);
        }
        case EXP_PERCENT: {
            std::u16string id = identifier();
            return rh->getTempValue(gc != nullptr ? gc->getAPercent(id) : 0);
        }
        default: return rh->getTempValue(0);
    }
}
