/*
 * Keeps a player's identity, best scores and achievement percentages on this machine, in a JSON
 * state file that several running copies of the game may share. Reports change the state in memory
 * under mutex_ and raise a count; a worker thread then merges memory with the file under a file
 * lock, writes the result and merges it back into memory, so that the copies converge. Queries are
 * answered from memory. The descriptions and the old state are read before the worker starts, and
 * the destructor lets it try what is still pending before joining it.
 */
#include "LocalGameService.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "FileWriting.h"
#include "Log.h"
#include "MatchLobby.h"
#include "WallClock.h"

namespace platform {

namespace {

using json = nlohmann::json;

// The file's whole text; nothing when it cannot be read.
std::optional<std::string> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // For an empty file this sets the fail bit of text, not of in, so the result is an empty text
    // and not nothing; both parsers below then refuse it as damaged.
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// The parser stores non-negative integers as unsigned and negative ones as signed, so each kind is
// checked in its own type before narrowing: 2147483648 gives nothing instead of wrapping to a
// negative score. A number with a fraction or exponent, even 5.0, gives nothing too.
std::optional<int32_t> int32Of(const json& v) {
    if (!v.is_number_integer()) return std::nullopt;
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
        return static_cast<int32_t>(u);
    }
    auto i = v.get<int64_t>();
    if (i < INT32_MIN || i > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(i);
}

// Only unsigned values can lie past the range here: above INT64_MAX, get would wrap them to
// negative numbers.
std::optional<int64_t> int64Of(const json& v) {
    if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)))
        return std::nullopt;
    return v.get<int64_t>();
}

// A text field of an object: its value, "" when missing; false when present but not a text.
bool textField(const json& object, const char* name, std::string& out) {
    auto it = object.find(name);
    // A missing field leaves out untouched; it reads as "" because the callers pass members of
    // objects they have just made.
    if (it == object.end()) return true;
    if (!it->is_string()) return false;
    out = it->get_ref<const std::string&>();
    return true;
}

// Replaces bytes that are not UTF-8, which the library's default would answer with an exception:
// an alias from the system account may hold some, and this runs on the worker thread, where
// nothing catches.
std::string dumpText(const json& v) { return v.dump(1, ' ', false, json::error_handler_t::replace); }

// A better score of the category's order.
int32_t better(int32_t a, int32_t b, bool lowerIsBetter) { return lowerIsBetter ? std::min(a, b) : std::max(a, b); }

// Merges one scope's best: a later period replaces an earlier one; the same period keeps the better.
void mergeScope(std::optional<int32_t>& mine, int64_t& myPeriod, const std::optional<int32_t>& theirs,
                int64_t theirPeriod, bool lowerIsBetter) {
    if (!theirs) return;
    // The later period wins even with a worse score: 40 for the week of day 102 gives way to 25
    // for the week of day 109. An earlier period from theirs matches neither branch and is
    // dropped.
    if (!mine || theirPeriod > myPeriod) {
        mine = theirs;
        myPeriod = theirPeriod;
    } else if (theirPeriod == myPeriod) {
        mine = better(*mine, *theirs, lowerIsBetter);
    }
}

// Four random 32-bit words as 32 hexadecimal digits. The padding to eight digits a word keeps the
// length fixed, and part has a ninth place for the closing null.
std::string randomIdentifier() {
    std::random_device device;
    std::array<uint32_t, 4> words{};
    for (uint32_t& w : words) w = device();
    std::string out;
    char part[9];
    for (uint32_t w : words) {
        std::snprintf(part, sizeof part, "%08x", w);
        out += part;
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The state and the descriptions

std::optional<GameServiceState> GameServiceState::parse(std::string_view text) {
    // With exceptions turned off, bad JSON comes back as a discarded value. A missing section or
    // field is accepted and stays at its default, but one of the wrong type refuses the whole
    // text, so the caller sets the file aside rather than load half of it.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    GameServiceState s;
    if (auto p = root.find("player"); p != root.end()) {
        if (!p->is_object() || !textField(*p, "alias", s.player.alias) || !textField(*p, "id", s.player.id))
            return std::nullopt;
    }
    if (auto a = root.find("achievements"); a != root.end()) {
        if (!a->is_object()) return std::nullopt;
        for (const auto& [id, percent] : a->items()) {
            std::optional<int32_t> v = int32Of(percent);
            if (!v) return std::nullopt;
            // An integer outside the percent range is drawn in, not refused: 250 loads as 100.
            s.percents[id] = std::clamp(*v, 0, 100);
        }
    }
    if (auto c = root.find("scores"); c != root.end()) {
        if (!c->is_object()) return std::nullopt;
        for (const auto& item : c->items()) {
            const json& best = item.value();
            if (!best.is_object()) return std::nullopt;
            Best b;
            // True means "no objection": a missing score leaves out empty, while a present one
            // that does not fit 32 bits makes parse fail. period below works the same way.
            auto score = [&](const char* name, std::optional<int32_t>& out) {
                auto it = best.find(name);
                if (it == best.end()) return true;
                out = int32Of(*it);
                return out.has_value();
            };
            auto period = [&](const char* name, int64_t& out) {
                auto it = best.find(name);
                if (it == best.end()) return true;
                std::optional<int64_t> v = int64Of(*it);
                if (v) out = *v;
                return v.has_value();
            };
            if (!score("allTime", b.allTime) || !score("week", b.week) || !score("today", b.today) ||
                !period("weekStart", b.weekStart) || !period("day", b.day))
                return std::nullopt;
            s.scores[item.key()] = b;
        }
    }
    return s;
}

std::string GameServiceState::text() const {
    json root = json::object();
    root["player"] = {{"alias", player.alias}, {"id", player.id}};
    json a = json::object();
    for (const auto& [id, percent] : percents) a[id] = percent;
    root["achievements"] = a;
    json c = json::object();
    for (const auto& [category, b] : scores) {
        json best = json::object();
        if (b.allTime) best["allTime"] = *b.allTime;
        // A period is written only with its score, since mergeScope ignores the period of a side
        // that has no score.
        if (b.week) best["week"] = *b.week, best["weekStart"] = b.weekStart;
        if (b.today) best["today"] = *b.today, best["day"] = b.day;
        c[category] = best;
    }
    root["scores"] = c;
    return dumpText(root) + "\n";
}

// Merging the same state twice changes nothing more, which lets the writer merge in both
// directions and repeat after a failure. For scores and percentages the order of the two sides
// does not matter; for the player it does, as this side's player stays once it has an identifier.
void GameServiceState::merge(const GameServiceState& other,
                             const std::function<bool(const std::string&)>& lowerIsBetter) {
    if (player.id.empty()) player = other.player;
    for (const auto& [id, percent] : other.percents) {
        auto [it, added] = percents.emplace(id, percent);
        if (!added) it->second = std::max(it->second, percent);
    }
    for (const auto& [category, theirs] : other.scores) {
        // An empty function means that the higher score is better in every category.
        bool lower = lowerIsBetter && lowerIsBetter(category);
        Best& mine = scores[category];
        if (theirs.allTime) mine.allTime = mine.allTime ? better(*mine.allTime, *theirs.allTime, lower) : theirs.allTime;
        mergeScope(mine.week, mine.weekStart, theirs.week, theirs.weekStart, lower);
        mergeScope(mine.today, mine.day, theirs.today, theirs.day, lower);
    }
}

std::optional<GameServiceDescriptions> GameServiceDescriptions::parse(std::string_view text) {
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    GameServiceDescriptions d;
    if (auto a = root.find("achievements"); a != root.end()) {
        if (!a->is_array()) return std::nullopt;
        for (const json& item : *a) {
            if (!item.is_object()) return std::nullopt;
            AchievementInfo info;
            if (!textField(item, "identifier", info.identifier) || !textField(item, "title", info.title) ||
                !textField(item, "unachieved", info.unachieved) || !textField(item, "achieved", info.achieved))
                return std::nullopt;
            if (auto p = item.find("points"); p != item.end()) {
                std::optional<int32_t> v = int32Of(*p);
                if (!v) return std::nullopt;
                info.points = *v;
            }
            // An achievement without an identifier could never be reported, so it makes the whole
            // descriptions text fail.
            if (info.identifier.empty()) return std::nullopt;
            d.achievements.push_back(std::move(info));
        }
    }
    if (auto l = root.find("leaderboards"); l != root.end()) {
        if (!l->is_array()) return std::nullopt;
        for (const json& item : *l) {
            if (!item.is_object()) return std::nullopt;
            LeaderboardInfo info;
            std::string order;
            if (!textField(item, "category", info.category) || !textField(item, "title", info.title) ||
                !textField(item, "order", order))
                return std::nullopt;
            // A missing or empty order counts as "higher"; any other word refuses the text, so a
            // misspelt order cannot quietly turn a leaderboard round.
            if (!order.empty() && order != "higher" && order != "lower") return std::nullopt;
            info.lowerIsBetter = order == "lower";
            d.leaderboards.push_back(std::move(info));
        }
    }
    return d;
}

// The first entry of a category decides if it is listed twice. A category not described is taken
// as higher is better, so its scores are still kept.
bool GameServiceDescriptions::lowerIsBetter(const std::string& category) const {
    for (const LeaderboardInfo& l : leaderboards)
        if (l.category == category) return l.lowerIsBetter;
    return false;
}

bool GameServiceDescriptions::describes(const std::string& identifier) const {
    return std::any_of(achievements.begin(), achievements.end(),
                       [&](const AchievementInfo& a) { return a.identifier == identifier; });
}

int64_t localDayNumber(WallClock& clock) {
    LocalTime t = clock.localNow();
    // Days from civil (proleptic Gregorian), 1970-01-01 being 0.
    int64_t y = t.year - (t.month <= 2 ? 1 : 0);
    // Years are counted from March here, so that the leap day comes last and the month formula
    // needs no leap case. For 1970-01-01: y is 1969, era 4, yoe 369, mp 10, doy 306, doe 135080,
    // and 4 * 146097 + 135080 - 719468 is 0. The y - 399 makes the division round down for
    // negative years.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t mp = (t.month + 9) % 12;
    int64_t doy = (153 * mp + 2) / 5 + t.day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int64_t mondayOf(int64_t day) {
    // Day 0 was a Thursday: Monday is 3 days before it.
    int64_t sinceMonday = ((day + 3) % 7 + 7) % 7;
    return day - sinceMonday;
}

// ---------------------------------------------------------------------------------------------
// The service

LocalGameService::LocalGameService(Options options) : options_(std::move(options)) {
    if (!options_.descriptions.empty()) {
        if (std::optional<std::string> text = readWhole(options_.descriptions)) {
            // Only a file that can be read but not parsed is reported; one that cannot be read
            // leaves the descriptions empty without a line. With no descriptions,
            // reportAchievement refuses every identifier, while scores are still taken.
            if (auto d = GameServiceDescriptions::parse(*text))
                descriptions_ = std::move(*d);
            else
                logFormat("Game service: the descriptions file %@ is damaged; the game describes nothing",
                          options_.descriptions);
        }
    }
    removeStrayParts();
    load();
    // Started last: the worker reads descriptions_ without a lock, so they must be complete by now
    // and must not change while it runs.
    worker_ = std::thread([this] { writerLoop(); });
}

LocalGameService::~LocalGameService() {
    lobby_.reset();
    {
        // Set under the mutex so that the worker cannot check its condition, miss the change and
        // then sleep through the notification.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::string LocalGameService::statePath() const {
    return (std::filesystem::path(options_.documents) / STATE_FILE).string();
}

GamePlayer LocalGameService::systemAccount() {
    GamePlayer p;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        std::string full = found->pw_gecos != nullptr ? found->pw_gecos : "";
        // The account's full name field may hold more parts after commas: "Ann,Room 4" gives
        // "Ann". Without a comma, find gives npos and substr keeps the whole. An empty name falls
        // back to the login name, then to "Player".
        full = full.substr(0, full.find(','));
        p.alias = !full.empty() ? full : (found->pw_name != nullptr ? found->pw_name : "");
    }
    if (p.alias.empty()) p.alias = "Player";
    return p;
}

// With no readable file the state stays empty, and the first signIn makes a player. A damaged file
// is moved away, so the next write starts a fresh one without destroying what was there.
void LocalGameService::load() {
    std::string path = statePath();
    std::optional<std::string> text = readWhole(path);
    if (!text) return;
    if (std::optional<GameServiceState> s = GameServiceState::parse(*text)) {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = std::move(*s);
        return;
    }
    keepDamaged(path);
}

void LocalGameService::keepDamaged(const std::string& path) {
    std::string aside = path + ".damaged";
    std::error_code ec;
    // symlink_status looks at the link itself, so a link to nowhere also counts as a taken name.
    // The names tried are .damaged, .damaged.2 and so on; when all up to the limit are taken, the
    // last one is replaced, which bounds how many pile up.
    for (int n = 2; n <= MAX_DAMAGED_KEPT && std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); n++)
        aside = path + ".damaged." + std::to_string(n);
    std::filesystem::rename(path, aside, ec);
    logFormat("Game service: the state file is damaged; kept aside as %@", aside);
}

// A write holds the state lock from its temporary file's making to its rename: a temporary file
// found under the lock was left by a write that was stopped.
void LocalGameService::removeStrayParts() {
    std::error_code ec;
    if (!std::filesystem::is_directory(options_.documents, ec)) return;
    const std::string prefix = std::string(STATE_FILE) + ".part-";
    std::vector<std::filesystem::path> stray;
    for (const auto& entry : std::filesystem::directory_iterator(options_.documents, ec)) {
        const std::string name = entry.path().filename().string();
        // Exactly six characters must follow the prefix, which leaves out the state file, its lock
        // and the damaged copies.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) stray.push_back(entry.path());
    }
    // The listing may come before the lock: a file of a write still running is renamed by the time
    // the lock is gained, and removing a name that is gone does nothing.
    if (stray.empty()) return;
    const std::string path = statePath();
    int lockFd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) return;
    // A signal can break off the wait for the lock; only then is it asked for again.
    while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
    }
    for (const std::filesystem::path& p : stray) std::filesystem::remove(p, ec);
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
}

void LocalGameService::ensurePlayer() {
    bool made = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state_.player.id.empty()) {
            // Called with mutex_ held, so the account function must not call back into this
            // service: the mutex cannot be locked twice by one thread.
            GamePlayer account = options_.account ? options_.account() : systemAccount();
            state_.player.alias = account.alias;
            state_.player.id = randomIdentifier();
            made = true;
        }
    }
    // Done outside the block above because queueWrite and flush lock mutex_ themselves.
    if (made) {
        queueWrite();
        flush();  // a second copy starting now finds this player
    }
}

// Reads the player again after ensurePlayer: if another copy wrote its player to the file first,
// the write has replaced the one just made here, and that shared one is returned.
std::optional<GamePlayer> LocalGameService::signIn() {
    ensurePlayer();
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.player;
}

bool LocalGameService::reportScore(const std::string& category, int32_t score) {
    if (category.empty()) return false;
    int64_t day = localDayNumber(wallClock()), week = mondayOf(day);
    bool lower = descriptions_.lowerIsBetter(category);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The report becomes a state of one category, so it follows the same rules as a merge with
        // the file. If the clock was set back to an earlier day, the score can still improve
        // allTime but leaves today's newer entry alone.
        GameServiceState one;
        GameServiceState::Best& b = one.scores[category];
        b.allTime = b.week = b.today = score;
        b.weekStart = week;
        b.day = day;
        state_.merge(one, [lower](const std::string&) { return lower; });
    }
    // Asked for after the change, so a write that counts this request also contains the report.
    // The result true means accepted, not yet on disk.
    queueWrite();
    return true;
}

std::optional<ScorePage> LocalGameService::loadScores(const std::string& category, ScoreScope scope,
                                                      uint32_t start, uint32_t length) {
    int64_t day = localDayNumber(wallClock()), week = mondayOf(day);
    std::lock_guard<std::mutex> lock(mutex_);
    ScorePage page;
    auto it = state_.scores.find(category);
    if (it == state_.scores.end()) return page;
    const GameServiceState::Best& b = it->second;
    std::optional<int32_t> best;
    switch (scope) {
        // Old bests are hidden here rather than erased: a best of day 105 asked for on day 106
        // gives an empty page, and the next report replaces it.
        case ScoreScope::Today: best = b.day == day ? b.today : std::nullopt; break;
        case ScoreScope::Week: best = b.weekStart == week ? b.week : std::nullopt; break;
        case ScoreScope::AllTime: best = b.allTime; break;
    }
    if (!best) return page;
    page.maxRange = 1;
    // The board holds at most the local player, at position 0. A request with start 1 and length
    // 10 gets no lines, though maxRange still says that one exists.
    if (start == 0 && length > 0) page.lines.push_back({state_.player.id, *best});
    return page;
}

std::optional<std::vector<std::string>> LocalGameService::aliasesOf(const std::vector<std::string>& ids) {
    GamePlayer me;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied so that the lobby is not called with mutex_ held.
        me = state_.player;
    }
    std::vector<std::string> match = lobby_ ? lobby_->aliasesOf(ids) : std::vector<std::string>(ids.size());
    std::vector<std::string> out;
    for (size_t i = 0; i < ids.size(); i++)
        out.push_back(!me.id.empty() && ids[i] == me.id ? me.alias : (i < match.size() ? match[i] : ""));
    return out;
}

bool LocalGameService::reportAchievement(const std::string& identifier, int32_t percent) {
    if (identifier.empty() || !descriptions_.describes(identifier)) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto [it, added] = state_.percents.emplace(identifier, std::clamp(percent, 0, 100));
        // Progress never goes down: a report of 30 after 50 leaves 50.
        if (!added) it->second = std::max(it->second, std::clamp(percent, 0, 100));
    }
    queueWrite();
    return true;
}

std::optional<std::vector<std::pair<std::string, int32_t>>> LocalGameService::achievementProgress() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::vector<std::pair<std::string, int32_t>>(state_.percents.begin(), state_.percents.end());
}

MatchChannel* LocalGameService::matches() {
    if (!lobby_) {
        // The lobby is made at the first call, after signIn has settled the player with the state
        // file, so it starts with the identifier that other copies on the same file also take. The
        // service owns it; the destructor drops it before stopping the worker.
        GamePlayer me = *signIn();
        MatchLobby::Options o;
        o.folder = options_.lobbyFolder;
        o.clock = options_.lobbyClock;
        o.gameName = options_.gameName;
        o.playerId = me.id;
        o.alias = me.alias;
        lobby_ = std::make_unique<MatchLobby>(o);
    }
    return lobby_.get();
}

GameServiceState LocalGameService::state() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

// ---------------------------------------------------------------------------------------------
// The writer

void LocalGameService::queueWrite() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        asked_++;
    }
    wake_.notify_all();
}

// Waits for an attempt, not for success: tried_ moves on after a failed write too, so a full disk
// cannot hold the caller for ever. It must not be called with mutex_ held or from the worker.
void LocalGameService::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    uint64_t target = asked_;
    done_.wait(lock, [&] { return tried_ >= target; });
}

bool LocalGameService::writePending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_ < asked_;
}

// A write that fails stays pending (the game was told its report went): it is tried again when the
// next report asks for a write, once the retry delay has passed, and a last time at the end.
void LocalGameService::writerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // While failing, written_ stays below asked_, so the plain wait would return at once and
        // retry without pause. This one waits for the delay, for a request newer than the last
        // attempt, or for the end.
        if (failing_ && !stopping_)
            wake_.wait_for(lock, std::chrono::milliseconds(std::max(options_.retryMillis, 1)),
                           [&] { return stopping_ || asked_ > tried_; });
        else
            wake_.wait(lock, [&] { return stopping_ || written_ < asked_; });
        if (written_ >= asked_) {
            if (stopping_) return;
            continue;
        }
        // Requests made during the write raise asked_ past target and bring another round. With
        // asked_ at 3, a fourth report while writing leaves written_ at 3, so the loop writes
        // again.
        uint64_t target = asked_;
        const bool wasFailing = failing_;
        // The file work runs unlocked so that reports need not wait for the disk, and because
        // writeOnce takes mutex_ itself.
        lock.unlock();
        std::string error;
        bool ok = writeOnce(error);
        // Writes that keep failing are told once, and again when one succeeds.
        if (!ok && !wasFailing) logFormat("Game service: the state file could not be written: %@", error);
        if (ok && wasFailing) logLine("Game service: the state file is written again");
        lock.lock();
        tried_ = target;
        failing_ = !ok;
        if (ok) written_ = target;
        done_.notify_all();
        // Without this return a failure at the end would loop without pause, as stopping_
        // satisfies both waits, and the destructor's join would never come back.
        if (!ok && stopping_) {
            logLine("Game service: the state file could not be written before the end; the last reports are lost");
            return;
        }
    }
}

bool LocalGameService::writeOnce(std::string& error) {
    std::string path = statePath();
    std::error_code ec;
    std::filesystem::create_directories(options_.documents, ec);
    // The lock is on a file of its own because each commit renames a new file over the state file:
    // a lock on that one would stay with the replaced file, and the next copy would lock a
    // different one.
    int lockFd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) {
        error = "cannot lock " + path + ".lock: " + std::strerror(errno);
        return false;
    }
    while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
    }
    auto lowerIsBetter = [this](const std::string& c) { return descriptions_.lowerIsBetter(c); };
    GameServiceState merged;
    if (std::optional<std::string> text = readWhole(path)) {
        if (std::optional<GameServiceState> disk = GameServiceState::parse(*text)) {
            // The file's content is the base of the merge, so its player wins over the one in
            // memory. After a damaged file the base is empty, and memory alone fills the new one.
            merged = std::move(*disk);
        } else {
            keepDamaged(path);
        }
    }
    {
        // Held only for the merge. The file lock is taken first and mutex_ inside it; waiting for
        // the file lock with mutex_ held would stall the game's calls while another copy writes.
        std::lock_guard<std::mutex> lock(mutex_);
        merged.merge(state_, lowerIsBetter);
    }
    std::string text = merged.text();
    bool ok = false;
    {
        WholeFileWriter writer(path);
        writer.write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        if (!options_.beforeRename || options_.beforeRename()) ok = writer.commit(&error);
        else error = "stopped before the rename";
    }
    {
        // What other copies wrote comes back to this one; the player first written is everyone's.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!merged.player.id.empty()) state_.player = merged.player;
        // Merged and not assigned: a report may have come in since the merge above, and an
        // assignment would drop it. This also runs when the commit failed, so what was read from
        // the file is known here either way.
        state_.merge(merged, lowerIsBetter);
    }
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    return ok;
}

}  // namespace platform
