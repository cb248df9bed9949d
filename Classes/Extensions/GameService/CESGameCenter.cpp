/*
 * Carries requests from game objects to the platform service and brings the answers back between
 * ticks. A request calls the platform, captures the answer in a closure and queues it with post();
 * deliver() later runs the queue in order, polls the match channel and refreshes the matchmaking
 * panel. Match state moves from looking_ to match when a Found event arrives, and both flags
 * decide whether the channel is polled. Player names go through findNames(), which fills the list
 * and queues the match events. Panels pause the run through paused_, so that pausing and resuming
 * stay paired.
 */
#include "GameService/CESGameCenter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <string>

#include "CRun.h"
#include "CRunApp.h"
#include "IRunAppHost.h"
#include "LocalGameService.h"
#include "Log.h"
#include "StringUtilities.h"

namespace {

// The slot lives in a function so that it exists on first use, even from another static object's
// constructor. It holds an empty function until setPlatformMaker() fills it, and init() tests for
// that.
CESGameCenter::PlatformMaker& makerSlot() {
    static CESGameCenter::PlatformMaker maker;
    return maker;
}

// Without an application or a Documents folder there is no service: platform_ stays null,
// bAPIAvailable becomes false and channel() returns null.
std::unique_ptr<platform::GameServicePlatform> localService(CRunApp* app) {
    if (app == nullptr || app->folders.documents.empty()) return nullptr;
    return std::make_unique<platform::LocalGameService>(CESGameCenter::localServiceOptions(app));
}

std::u16string decimal(int32_t v) { return asciiToText(std::to_string(v)); }

}  // namespace

platform::LocalGameService::Options CESGameCenter::localServiceOptions(CRunApp* app) {
    platform::LocalGameService::Options o;
    if (app == nullptr) return o;
    o.documents = app->folders.documents;
    if (!app->folders.bundle.empty())
        o.descriptions =
            (std::filesystem::path(app->folders.bundle.front()) / platform::LocalGameService::DESCRIPTIONS_FILE).string();
    // The game name is the last part of the Documents path, so ".../Documents/Chess" gives
    // "Chess". A path that ends in a separator would give an empty name, because filename() is
    // then empty.
    o.gameName = std::filesystem::path(o.documents).filename().string();
    return o;
}

// The old maker is moved out before the new one goes in, so a caller can put it back afterwards.
// Only records initialised later are affected, since init() reads the slot once.
CESGameCenter::PlatformMaker CESGameCenter::setPlatformMaker(PlatformMaker maker) {
    PlatformMaker previous = std::move(makerSlot());
    makerSlot() = std::move(maker);
    return previous;
}

CESGameCenter::CESGameCenter() = default;

CESGameCenter::~CESGameCenter() {
    // The tick registration goes first because its callback captures this and would call deliver()
    // on a record being destroyed.
    perTick_.reset();
    panel_.reset();  // taken away unanswered
}

void CESGameCenter::init(IConnect* client, CRun* rh) {
    connect = client;
    // The run whose storage keeps this record: a sub-application's own run ends before the record.
    rhPtr = rh != nullptr ? rh->rootStorage() : nullptr;
    CRunApp* root = rhPtr != nullptr && rhPtr->rhApp != nullptr ? rhPtr->rhApp->rootApp() : nullptr;
    platform_ = makerSlot() ? makerSlot()(root) : localService(root);
    bAPIAvailable = platform_ && platform_->available();
    nEntries = 0;
    playerIndex = -1;
    if (root != nullptr && root->host != nullptr)
        if (CTickServices* ticks = root->host->tickServices()) perTick_ = ticks->add([this] { deliver(); });
    // Leaving here keeps localPlayer empty, so isAuthenticated() stays false and the requests that
    // test it return without asking the platform. The match methods test channel() instead.
    if (!bAPIAvailable) return;
    localPlayer = CLocalPlayer{};
    // The handler form: the platform signs the player in and the handler reports it at the next
    // delivery, with no view to show.
    post([this] {
        // Sign-in itself runs inside the delivery. If it fails, localPlayer remains with
        // authenticated false and the connect client is not called.
        std::optional<platform::GamePlayer> p = platform_->signIn();
        if (!p) return;
        localPlayer->alias = utf8ToText(p->alias);
        localPlayer->playerID = utf8ToText(p->id);
        localPlayer->authenticated = true;
        if (connect != nullptr) connect->authenticated();
    });
}

void CESGameCenter::post(std::function<void()> completion) { waiting_.push_back(std::move(completion)); }

void CESGameCenter::deliver() {
    std::vector<std::function<void()>> now;
    // Swapping the queue out lets a completion post another one without disturbing this loop; the
    // new one waits for the next delivery. Completions run in the order they were posted, which
    // getNames() relies on.
    now.swap(waiting_);
    for (std::function<void()>& completion : now) completion();
    platform::MatchChannel* ch = channel();
    // A channel still finishing a step (a search or a leave that waits for the lobby) is polled too.
    if (ch != nullptr && (looking_ || match || ch->busy())) {
        events_.clear();
        ch->poll(events_);
        for (const platform::MatchEvent& e : events_) takeMatchEvent(e);
    }
    updateMatchPanel();
}

// ---------------------------------------------------------------------------------------------
// Player and friends

void CESGameCenter::authenticate() {}

// The lists are emptied before the sign-in test, so a call while signed out still clears them. If
// the platform gives no list, nothing is queued: the lists stay empty and friendsOK() is not
// raised.
void CESGameCenter::loadFriends() {
    friendsAlias.clear();
    friendsID.clear();
    if (!isAuthenticated()) return;
    std::optional<std::vector<platform::GamePlayer>> list = platform_->friends();
    if (!list) return;
    post([this, list = std::move(*list)] {
        for (const platform::GamePlayer& f : list) {
            friendsAlias.push_back(utf8ToText(f.alias));
            friendsID.push_back(utf8ToText(f.id));
        }
        if (connect != nullptr) connect->friendsOK();
    });
}

// ---------------------------------------------------------------------------------------------
// Leaderboards

void CESGameCenter::sendScore(int32_t score, std::u16string_view category) {
    if (!isAuthenticated()) return;
    bool ok = platform_->reportScore(textToUtf8(category), score);
    // Only the result is captured. The leader pointer is read when the completion runs, so a
    // leaderboard object that was replaced or unregistered meanwhile is not called.
    post([this, ok] {
        if (leader == nullptr) return;
        if (ok) leader->scoreSent();
        else leader->error();
    });
}

void CESGameCenter::getScores(std::u16string_view category, int32_t timeScope, uint32_t start, uint32_t length) {
    if (!isAuthenticated()) return;
    // 0 selects today and 1 the week; any other value, negative ones included, selects all time.
    platform::ScoreScope scope = timeScope == 0   ? platform::ScoreScope::Today
                                 : timeScope == 1 ? platform::ScoreScope::Week
                                                  : platform::ScoreScope::AllTime;
    lbScores.clear();
    lbNames.clear();
    std::optional<platform::ScorePage> page = platform_->loadScores(textToUtf8(category), scope, start, length);
    post([this, page = std::move(page)] {
        if (!page) {
            if (leader != nullptr) leader->error();
            return;
        }
        // ids is rebuilt in step with lbScores, so entry i of both describes the same line;
        // getNames() later uses ids to fetch the aliases in that order. nEntries comes from the
        // page's maxRange and not from the number of lines loaded, so an index below it may still
        // lie past lbScores and read as 0.
        ids.emplace();
        for (const platform::ScoreLine& line : page->lines) {
            lbScores.push_back(line.score);
            ids->push_back(utf8ToText(line.playerId));
        }
        nEntries = page->maxRange;
        if (leader != nullptr) leader->scoresReceived();
    });
}

void CESGameCenter::getNames() {
    if (!isAuthenticated()) return;
    std::vector<std::string> asked;
    if (ids)
        for (const std::u16string& id : *ids) asked.push_back(textToUtf8(id));
    std::optional<std::vector<std::string>> names = platform_->aliasesOf(asked);
    post([this, names = std::move(names)] {
        if (names) {
            for (const std::string& n : *names) lbNames.push_back(utf8ToText(n));
            if (leader != nullptr) leader->namesReceived();
        } else if (leader != nullptr) {
            leader->error();
        }
    });
    // Queued after the completion above, so the identifiers are dropped once the names have been
    // handled, whether they arrived or failed. Another getNames() then asks for nobody until new
    // scores arrive.
    post([this] { ids.reset(); });
}

void CESGameCenter::getTitle(std::u16string_view category) {
    if (!isAuthenticated()) return;
    std::optional<std::vector<platform::LeaderboardInfo>> boards = platform_->leaderboards();
    std::string wanted = textToUtf8(category);
    post([this, boards = std::move(boards), wanted] {
        if (!boards) {
            platform::logFormat("Leaderboard error: %@", "the leaderboards could not be loaded");
            if (leader != nullptr) leader->error();
            return;
        }
        // The first board with the wanted category gives the title. With no match the previous
        // title stays, and titleReceived() is raised all the same.
        for (const platform::LeaderboardInfo& b : *boards)
            if (b.category == wanted) {
                title = utf8ToText(b.title);
                break;
            }
        if (leader != nullptr) leader->titleReceived();
    });
}

std::u16string CESGameCenter::getLeaderboardName(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < lbNames.size() ? lbNames[static_cast<size_t>(index)] : u"";
}

int32_t CESGameCenter::getLeaderboardScore(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < lbScores.size() ? lbScores[static_cast<size_t>(index)] : 0;
}

// ---------------------------------------------------------------------------------------------
// Achievements

void CESGameCenter::sendAchievement(std::u16string_view identifier, int32_t percent) {
    if (!isAuthenticated()) return;
    bool ok = platform_->reportAchievement(textToUtf8(identifier), percent);
    post([this, ok] {
        if (achievementsClass == nullptr) return;
        if (ok) achievementsClass->achievementSent();
        else achievementsClass->error();
    });
}

void CESGameCenter::getAchievements() {
    if (!isAuthenticated()) return;
    std::optional<std::vector<std::pair<std::string, int32_t>>> progress = platform_->achievementProgress();
    post([this, progress = std::move(progress)] {
        if (!progress) {
            if (achievementsClass != nullptr) achievementsClass->error();
            return;
        }
        // Progress is written only into achievements already listed, so the descriptions must be
        // loaded first; unknown identifiers are ignored. Calling getDescriptions() and then
        // getAchievements() in one tick works, because their completions run in that order.
        for (const auto& [id, percent] : *progress) {
            std::u16string key = utf8ToText(id);
            for (CAchievement& a : achievements)
                if (a.identifier == key) a.percent = percent;
        }
        if (achievementsClass != nullptr) achievementsClass->achievementsReceived();
    });
}

void CESGameCenter::getDescriptions() {
    if (!isAuthenticated()) return;
    achievements.clear();
    std::optional<std::vector<platform::AchievementInfo>> list = platform_->achievementDescriptions();
    post([this, list = std::move(list)] {
        if (!list) {
            if (achievementsClass != nullptr) achievementsClass->error();
            return;
        }
        // Each percent starts at 0 here, so reloading the descriptions loses the progress until
        // getAchievements() is called again.
        for (const platform::AchievementInfo& d : *list)
            achievements.push_back({utf8ToText(d.identifier), utf8ToText(d.title), utf8ToText(d.unachieved),
                                    utf8ToText(d.achieved), 0, d.points});
        if (achievementsClass != nullptr) achievementsClass->descriptionsReceived();
    });
}

// The pointer refers into the achievements vector and becomes invalid when getDescriptions()
// clears or refills it, so callers should not keep it.
const CAchievement* CESGameCenter::achievementOf(std::u16string_view identifier) const {
    for (const CAchievement& a : achievements)
        if (a.identifier == identifier) return &a;
    return nullptr;
}

std::u16string CESGameCenter::getATitle(std::u16string_view identifier) const {
    const CAchievement* a = achievementOf(identifier);
    return a != nullptr ? a->title : u"";
}
std::u16string CESGameCenter::getADescription1(std::u16string_view identifier) const {
    const CAchievement* a = achievementOf(identifier);
    return a != nullptr ? a->description1 : u"";
}
std::u16string CESGameCenter::getADescription2(std::u16string_view identifier) const {
    const CAchievement* a = achievementOf(identifier);
    return a != nullptr ? a->description2 : u"";
}
int32_t CESGameCenter::getAPercent(std::u16string_view identifier) const {
    const CAchievement* a = achievementOf(identifier);
    return a != nullptr ? a->percent : 0;
}
int32_t CESGameCenter::getAMaximumPoints(std::u16string_view identifier) const {
    const CAchievement* a = achievementOf(identifier);
    return a != nullptr ? a->maximumPoints : 0;
}

// ---------------------------------------------------------------------------------------------
// Panels

IAlertHost* CESGameCenter::alertHost() const {
    CRunApp* root = rhPtr != nullptr && rhPtr->rhApp != nullptr ? rhPtr->rhApp->rootApp() : nullptr;
    return root != nullptr && root->host != nullptr ? root->host->alertHost() : nullptr;
}

// paused_ records whether this record holds the pause. A second panel shown over the first
// therefore does not pause the run twice, and one resumeRun() is enough.
void CESGameCenter::pauseRun() {
    if (paused_ || rhPtr == nullptr) return;
    paused_ = true;
    rhPtr->pause();
}

void CESGameCenter::resumeRun() {
    if (!paused_ || rhPtr == nullptr) return;
    paused_ = false;
    rhPtr->resume();
}

// The old panel is closed without resuming: paused_ is still set, so the run stays paused from one
// panel to the next.
void CESGameCenter::showPanel(Panel kind, std::u16string panelTitle, std::u16string message) {
    closePanel();
    panel_ = std::make_unique<CAlertView>(std::move(panelTitle), std::move(message), this);
    panel_->cancelButtonIndex = panel_->addButtonWithTitle(kind == Panel::Matchmaking ? u"Cancel" : u"Done");
    panelKind_ = kind;
    panel_->show(alertHost());
    pauseRun();
}

void CESGameCenter::closePanel() {
    panel_.reset();
    panelKind_ = Panel::None;
}

void CESGameCenter::alertViewClickedButtonAtIndex(CAlertView* alert, int32_t) {
    // A click counts only if it comes from the panel now shown; an alert that has been replaced is
    // ignored.
    if (alert == nullptr || alert != panel_.get()) return;
    if (panelKind_ == Panel::Matchmaking) {
        // Cancelled: the match is forgotten and nothing is raised.
        if (platform::MatchChannel* ch = channel()) ch->leave();
        looking_ = match = false;
    }
    closePanel();
    resumeRun();
}

void CESGameCenter::showAchievementsPanel() {
    std::u16string text;
    for (const CAchievement& a : achievements)
        text += (text.empty() ? u"" : u"\n") + a.title + u": " + decimal(a.percent) + u"%";
    showPanel(Panel::Achievements, u"Achievements", text.empty() ? u"No achievements" : text);
}

void CESGameCenter::showLeaderboardPanel(std::u16string_view category, int32_t timeScope) {
    platform::ScoreScope scope = timeScope == 0   ? platform::ScoreScope::Today
                                 : timeScope == 1 ? platform::ScoreScope::Week
                                                  : platform::ScoreScope::AllTime;
    std::u16string heading = u"Leaderboard";
    if (std::optional<std::vector<platform::LeaderboardInfo>> boards = platform_->leaderboards())
        for (const platform::LeaderboardInfo& b : *boards)
            if (utf8ToText(b.category) == category) heading = utf8ToText(b.title);
    std::u16string text;
    if (std::optional<platform::ScorePage> page = platform_->loadScores(textToUtf8(category), scope, 0, 10)) {
        std::vector<std::string> who;
        for (const platform::ScoreLine& l : page->lines) who.push_back(l.playerId);
        // If the aliases cannot be loaded, blank names of the same count take their place, so the
        // ranks and scores still appear. A line reads like "1. Fox  300", with the rank being i +
        // 1.
        std::vector<std::string> names = platform_->aliasesOf(who).value_or(std::vector<std::string>(who.size()));
        for (size_t i = 0; i < page->lines.size(); i++)
            text += (text.empty() ? u"" : u"\n") + decimal(static_cast<int32_t>(i + 1)) + u". " +
                    utf8ToText(i < names.size() ? names[i] : "") + u"  " + decimal(page->lines[i].score);
    }
    showPanel(Panel::Leaderboard, heading, text.empty() ? u"No scores" : text);
}

// Runs at the end of each delivery, so the count follows the channel while the search lasts, as in
// "Looking for players: 1 of 2". Other panels keep the text they were opened with.
void CESGameCenter::updateMatchPanel() {
    platform::MatchChannel* ch = channel();
    if (panelKind_ != Panel::Matchmaking || !panel_ || ch == nullptr) return;
    panel_->message = u"Looking for players: " + decimal(ch->waiting()) + u" of " + decimal(minPlayers);
}

// ---------------------------------------------------------------------------------------------
// Matches

void CESGameCenter::setMultiplayerData(int32_t min, int32_t max, int32_t grp) {
    minPlayers = min;
    maxPlayers = max;
    group = grp;
}

void CESGameCenter::freePlayers() {
    matchPlayersAlias.clear();
    matchPlayersIDs.clear();
}

void CESGameCenter::displayMatch() {
    freePlayers();
    platform::MatchChannel* ch = channel();
    if (ch == nullptr || !ch->find(minPlayers, maxPlayers, group)) {
        // The error is queued and not raised here, because this method may be running inside an
        // event of the client.
        post([this] {
            if (multiplayer != nullptr) multiplayer->error();
        });
        return;
    }
    looking_ = true;
    match = false;
    showPanel(Panel::Matchmaking, u"Matchmaking", u"");
    updateMatchPanel();
}

// The same search as displayMatch() but with no panel and no pause. A search that cannot start
// raises no error, and neither does one that fails later.
void CESGameCenter::findMatch() {
    freePlayers();
    platform::MatchChannel* ch = channel();
    if (ch == nullptr || !ch->find(minPlayers, maxPlayers, group)) return;
    looking_ = true;
    match = false;
}

void CESGameCenter::addPlayers() {
    platform::MatchChannel* ch = channel();
    if (!match || ch == nullptr) return;
    freePlayers();
    // adding_ is kept until the next Connected event, which then raises matchStarted() again
    // besides playerConnected().
    if (ch->addPlayers()) adding_ = true;
    // The players already there are listed again.
    std::vector<std::u16string> players;
    for (const std::string& id : ch->players()) players.push_back(utf8ToText(id));
    findNames(players);
}

// Turns a search into a running match. match must be set as looking_ is cleared, or deliver()
// could stop polling the channel. bStartMatch is only a note: the completion queued by findNames()
// raises the event.
void CESGameCenter::keepMatch() {
    match = true;
    looking_ = false;
    bStartMatch = true;
    std::vector<std::u16string> players;
    if (platform::MatchChannel* ch = channel())
        for (const std::string& id : ch->players()) players.push_back(utf8ToText(id));
    findNames(players);
}

void CESGameCenter::takeMatchEvent(const platform::MatchEvent& e) {
    using Kind = platform::MatchEvent::Kind;
    platform::MatchChannel* ch = channel();
    auto indexOf = [&](const std::string& id) -> int32_t {
        const std::u16string& key = textOfPlayerId(id);
        auto it = std::find(matchPlayersIDs.begin(), matchPlayersIDs.end(), key);
        return it == matchPlayersIDs.end() ? -1 : static_cast<int32_t>(it - matchPlayersIDs.begin());
    };
    auto everyone = [&]() {
        std::vector<std::u16string> players;
        if (ch != nullptr)
            for (const std::string& id : ch->players()) players.push_back(utf8ToText(id));
        return players;
    };
    switch (e.kind) {
        case Kind::Found:
            // A match found after the player cancelled is ignored, since cancelling has cleared
            // looking_.
            if (!looking_) return;
            if (panelKind_ == Panel::Matchmaking) {
                closePanel();
                resumeRun();
            }
            keepMatch();
            return;
        case Kind::Connected:
            if (!match) return;
            bPlayerConnected = true;
            if (adding_) {
                adding_ = false;
                bStartMatch = true;
            }
            findNames(everyone());
            return;
        case Kind::Disconnected: {
            if (!match) return;
            int32_t index = indexOf(e.playerId);
            if (index < 0) return;
            // The index is taken and the event raised before findNames() rebuilds the list, so the
            // client can still read the leaving player's alias through getPlayerIndex(). After the
            // rebuild, the same index may name another player.
            playerIndex = index;
            if (multiplayer != nullptr) multiplayer->playerDisconnected();
            findNames(everyone());
            return;
        }
        case Kind::Data: {
            // Data from a player not in the list is ignored.
            int32_t index = indexOf(e.playerId);
            if (!match || index < 0) return;
            playerIndex = index;
            if (!playerData) playerData.emplace();
            decodeMessageInto(e.data, *playerData);
            if (multiplayer != nullptr) multiplayer->dataReceived();
            return;
        }
        case Kind::Lost:
            // Messages to that player were lost: the match goes on without it.
            if (match && multiplayer != nullptr) multiplayer->error();
            return;
        // There are three outcomes: a search with a panel closes it, resumes the run and raises
        // the error; a running match ends with the error; a search without a panel just stops.
        case Kind::Failed:
            if (looking_ && panelKind_ == Panel::Matchmaking) {
                closePanel();
                resumeRun();
                looking_ = false;
                if (multiplayer != nullptr) multiplayer->error();
            } else if (match) {
                match = false;
                if (multiplayer != nullptr) multiplayer->error();
            }
            looking_ = false;
            return;
    }
}

void CESGameCenter::findNames(const std::vector<std::u16string>& identifiers) {
    if (platform_ == nullptr) return;
    std::vector<std::string> asked;
    for (const std::u16string& id : identifiers) asked.push_back(textToUtf8(id));
    std::optional<std::vector<std::string>> names = platform_->aliasesOf(asked);
    // On failure the old list stays and the pending flags remain set, so a later successful lookup
    // can still raise their events.
    if (!names) return;
    // The lookup answers at once, between ticks: the list is filled now, so that a message that came
    // with the match finds its sender; the events wait for the next delivery.
    freePlayers();
    // A missing alias becomes an empty string, which keeps both lists the same length and lets one
    // index serve both.
    for (size_t i = 0; i < identifiers.size(); i++) {
        matchPlayersAlias.push_back(i < names->size() ? utf8ToText((*names)[i]) : u"");
        matchPlayersIDs.push_back(identifiers[i]);
    }
    // Each flag is cleared before its event, so it is raised once. If Found and Connected come in
    // one poll, two completions are queued: the first raises playerConnected() and then
    // matchStarted(), the second finds nothing to raise. With no client the flags wait for a later
    // lookup.
    post([this] {
        if (multiplayer == nullptr) return;
        if (bPlayerConnected) {
            bPlayerConnected = false;
            multiplayer->playerConnected();
        }
        if (bStartMatch) {
            bStartMatch = false;
            multiplayer->matchStarted();
        }
    });
}

std::u16string CESGameCenter::getPlayerAlias(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < matchPlayersAlias.size()
               ? matchPlayersAlias[static_cast<size_t>(index)]
               : u"";
}

// The reference points into idTexts_, and another call may move or clear its elements, so it must
// be used before the next call.
const std::u16string& CESGameCenter::textOfPlayerId(const std::string& id) {
    for (const auto& [utf8, text] : idTexts_)
        if (utf8 == id) return text;
    if (idTexts_.size() >= 64) idTexts_.clear();  // a bound, whatever the peers say they are
    idTexts_.emplace_back(id, utf8ToText(id));
    return idTexts_.back().second;
}

const std::u16string& CESGameCenter::getData() const {
    static const std::u16string none;
    return playerData ? *playerData : none;
}

// Each code unit takes two bytes, low byte first: U+20AC becomes AC 20. On a little-endian machine
// memory already has that layout, so a plain copy is enough; the loop gives the same bytes
// elsewhere. Empty text skips the copy, as data() may then be null.
void CESGameCenter::encodeMessageInto(std::u16string_view text, std::vector<uint8_t>& out) {
    out.resize(text.size() * 2);
    if constexpr (std::endian::native == std::endian::little) {
        if (!text.empty()) std::memcpy(out.data(), text.data(), out.size());
    } else {
        for (size_t i = 0; i < text.size(); i++) {
            out[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
            out[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
        }
    }
}

void CESGameCenter::decodeMessageInto(const std::vector<uint8_t>& bytes, std::u16string& out) {
    // Integer division drops an odd last byte: 5 bytes give 2 code units, and neither branch reads
    // the fifth.
    out.resize(bytes.size() / 2);
    if constexpr (std::endian::native == std::endian::little) {
        if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
    } else {
        for (size_t i = 0; i < out.size(); i++)
            out[i] = static_cast<char16_t>(bytes[2 * i] | (static_cast<uint16_t>(bytes[2 * i + 1]) << 8));
    }
}

std::vector<uint8_t> CESGameCenter::encodeMessage(std::u16string_view text) {
    std::vector<uint8_t> out;
    encodeMessageInto(text, out);
    return out;
}

std::u16string CESGameCenter::decodeMessage(const std::vector<uint8_t>& bytes) {
    std::u16string out;
    decodeMessageInto(bytes, out);
    return out;
}

// Sends a text to one player, or to all with no identifier; a text too long, or one that cannot
// go, raises the error event.
void CESGameCenter::sendText(platform::MatchChannel& ch, std::u16string_view text, const std::string& to,
                             int32_t mode) {
    // sent stays false for a text over the limit, so it shares the error path with a refused send.
    // The longest text, 32767 units, takes 65534 bytes. outgoing_ is reused between messages to
    // save allocations.
    bool sent = false;
    if (text.size() <= MAX_MESSAGE_UNITS) {
        encodeMessageInto(text, outgoing_);
        sent = ch.send(outgoing_, to, mode == 0);
    }
    if (!sent && multiplayer != nullptr) multiplayer->error();
}

void CESGameCenter::sendAllPlayers(std::u16string_view text, int32_t mode) {
    platform::MatchChannel* ch = channel();
    if (!match || ch == nullptr) return;
    sendText(*ch, text, std::string(), mode);
}

void CESGameCenter::sendPlayer(int32_t index, std::u16string_view text, int32_t mode) {
    platform::MatchChannel* ch = channel();
    // Without a match, or with an index outside the player list, the call does nothing and raises
    // no error; only a failed send in sendText() does that.
    if (!match || ch == nullptr || index < 0 || static_cast<size_t>(index) >= matchPlayersIDs.size()) return;
    sendText(*ch, text, textToUtf8(matchPlayersIDs[static_cast<size_t>(index)]), mode);
}
