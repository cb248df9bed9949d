// A running frame of the game service kinds as the registry makes them, from a written data file,
// with a view that shows alerts to a scripted host and runs its tick services before each tick (the
// service's results arrive there), a temporary Documents and bundle folder, and a scripted service
// in place of this computer's when a test asks for one.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../Application/AlertSupport.h"
#include "../../Application/AppFixtures.h"
#include "CExtension.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CTickServices.h"
#include "EventWriter.h"
#include "ExtGameServiceBlocks.h"
#include "GameService/CESGameCenter.h"
#include "ImageWriter.h"
#include "IRunAppHost.h"
#include "ObjectWriter.h"
#include "RunClock.h"

namespace gstest {

// A temporary folder, removed with its files.
struct ServiceTemp {
    std::filesystem::path path;
    ServiceTemp() {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/gvd-gameservice-XXXXXX";
        const char* made = mkdtemp(pattern);
        // If no unique folder could be made, a fixed name is used, so the path is never empty.
        path = made != nullptr ? made : "/tmp/gvd-gameservice";
    }
    ~ServiceTemp() {
        // The overload with an error code reports a failed removal through it instead of throwing
        // out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // Two copies would name the same folder, and the first one destroyed would delete it under the
    // other.
    ServiceTemp(const ServiceTemp&) = delete;
    ServiceTemp& operator=(const ServiceTemp&) = delete;
};

inline std::string readAll(const std::filesystem::path& path) {
    // Binary mode keeps line ends as they are. A file that cannot be opened reads as an empty
    // string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An event program writer with the condition counts of the system types -7 to -1.
inline EventProgramWriter programWriter() {
    EventProgramWriter w;
    const int systemConditions[] = {6, 12, 23, 5, 10, 9, 26};
    for (int k = 0; k < 7; k++) w.nConditions[static_cast<size_t>(k)] = systemConditions[k];
    return w;
}

// The order matters: GameFrame writes each name with its index as the extension handle, and the
// Kind values are that index plus 32, so LEADERBOARD, at index 1, is 33. A new name belongs at the
// end, together with its Kind value.
inline const std::vector<std::u16string>& kindNames() {
    static const std::vector<std::u16string> names = {u"GameCenterConnect", u"GameCenterLeaderboard",
                                                      u"GameCenterAchievements", u"GameCenterAchievement",
                                                      u"GameCenterMultiplayer"};
    return names;
}
enum Kind : int { CONNECT = 32, LEADERBOARD = 33, ACHIEVEMENTS = 34, ACHIEVEMENT = 35, MULTIPLAYER = 36 };

// The extension's own numbers in event records.
inline int cnd(int n) { return -(81 + n); }
inline int act(int n) { return 80 + n; }
inline EventParam number(int32_t v) { return eventparam::expression(22, 0, ExpressionWriter().integer(v)); }
inline EventParam text(std::u16string_view s) { return eventparam::expression(45, 0, ExpressionWriter().string(s)); }
// Adds 1 to global value n (from 0).
inline EventRecord countIn(int n) {
    return action(-1, 5, -1, {eventparam::shortValue(50, n), number(1)});
}
inline EventRecord always() { return everyTick(condition(-1, -1)); }
// An event headed by the object's condition n: it runs when the object raises it.
inline EventRecord raised(int kind, int n, int oi) { return condition(kind, cnd(n), oi); }
// The same condition tested in every loop.
inline EventRecord tested(int kind, int n, int oi) {
    EventRecord r = condition(kind, cnd(n), oi);
    // This flag is the only difference from raised(): the condition is evaluated by the loop
    // itself and does not wait for the object to raise it.
    r.flags |= EVFLAGS_ALWAYS;
    return r;
}

struct KindObject {
    // Level objects refer to their type by this handle, so it must be unique among the types of
    // one frame.
    int handle = 1;
    int kind = CONNECT;
    std::vector<uint8_t> block;
    std::u16string name = u"Object";
};

class ServiceView : public IRunAppHost {
public:
    void viewSize(double& width, double& height) override { width = 320, height = 240; }
    void screenSize(double& width, double& height) override { width = 320, height = 240; }
    IAlertHost* alertHost() override { return &alerts; }
    // Hands out the view's own member, the same one GameFrame::tick runs, so work queued here by a
    // service is delivered at the start of the next tick.
    CTickServices* tickServices() override { return &ticks; }
    ScriptedAlertHost alerts;
    CTickServices ticks;
};

// A service whose answers a test sets, noting every request.
class ScriptedService : public platform::GameServicePlatform {
public:
    bool available() override { return isAvailable; }
    std::optional<platform::GamePlayer> signIn() override {
        calls.push_back("signIn");
        // A test clears player to make signing in fail; the failing flag has no influence here.
        return player;
    }
    // Answers the list whatever failing says and adds nothing to calls.
    std::optional<std::vector<platform::GamePlayer>> friends() override { return friendList; }
    bool reportScore(const std::string& category, int32_t score) override {
        // Requests are noted before failing is looked at, so a test can see a refused request too.
        // A score of 120 in category "best" is noted as "score best 120".
        calls.push_back("score " + category + " " + std::to_string(score));
        return !failing;
    }
    std::optional<platform::ScorePage> loadScores(const std::string& category, platform::ScoreScope scope,
                                                  uint32_t start, uint32_t length) override {
        // The scope is noted as its number, followed by the start and length asked for. The page
        // answered is the one the test set, not cut to that range.
        calls.push_back("scores " + category + " " + std::to_string(static_cast<int>(scope)) + " " +
                        std::to_string(start) + " " + std::to_string(length));
        if (failing) return std::nullopt;
        return page;
    }
    std::optional<std::vector<std::string>> aliasesOf(const std::vector<std::string>& ids) override {
        std::string asked = "names";
        std::vector<std::string> out;
        // Builds the note and the answer in one pass, in the order asked: ids "p-1" and "p-2" are
        // noted as "names p-1 p-2" and answered with "name of p-1" and "name of p-2".
        for (const std::string& id : ids) {
            asked += " " + id;
            out.push_back("name of " + id);
        }
        calls.push_back(asked);
        if (failing) return std::nullopt;
        return out;
    }
    std::optional<std::vector<platform::LeaderboardInfo>> leaderboards() override {
        calls.push_back("title");
        if (failing) return std::nullopt;
        return boards;
    }
    bool reportAchievement(const std::string& identifier, int32_t percent) override {
        calls.push_back("achievement " + identifier + " " + std::to_string(percent));
        return !failing;
    }
    std::optional<std::vector<std::pair<std::string, int32_t>>> achievementProgress() override {
        calls.push_back("progress");
        if (failing) return std::nullopt;
        return progress;
    }
    std::optional<std::vector<platform::AchievementInfo>> achievementDescriptions() override {
        calls.push_back("descriptions");
        if (failing) return std::nullopt;
        return descriptions;
    }
    // This service offers no matches, so callers get null and not an empty channel.
    platform::MatchChannel* matches() override { return nullptr; }

    // Both are read at the time of each call, so a test can change them in the middle of a run
    // through ScopedScriptedService::made.
    bool isAvailable = true, failing = false;
    std::optional<platform::GamePlayer> player = platform::GamePlayer{"Ann", "p-1"};
    std::vector<platform::GamePlayer> friendList;
    platform::ScorePage page;
    std::vector<platform::LeaderboardInfo> boards;
    std::vector<std::pair<std::string, int32_t>> progress;
    std::vector<platform::AchievementInfo> descriptions;
    std::vector<std::string> calls;
};

// Services made by the next connect objects are scripted ones, set up by `setup`, for the life of the
// object; `made` is the last one made (owned by its service record).
class ScopedScriptedService {
public:
    explicit ScopedScriptedService(std::function<void(ScriptedService&)> setup = {}) {
        // The maker is shared by the whole process, so the one replaced is kept for the
        // destructor. The lambda holds this object's address, which is why the class cannot be
        // copied, while setup is copied into it and may be a temporary.
        previous = CESGameCenter::setPlatformMaker([this, setup](CRunApp*) {
            auto s = std::make_unique<ScriptedService>();
            if (setup) setup(*s);
            // The plain pointer is taken before ownership moves to the caller on the next line.
            made = s.get();
            return std::unique_ptr<platform::GameServicePlatform>(std::move(s));
        });
    }
    // Puts back the maker found at construction, so nested objects must end in reverse order, as
    // scopes do.
    ~ScopedScriptedService() { CESGameCenter::setPlatformMaker(std::move(previous)); }
    ScopedScriptedService(const ScopedScriptedService&) = delete;
    ScopedScriptedService& operator=(const ScopedScriptedService&) = delete;
    // Null until a service has been made, and dangling once the service record that owns it is
    // gone.
    ScriptedService* made = nullptr;

private:
    CESGameCenter::PlatformMaker previous;
};

struct FrameOptions {
    bool unicode = false;
    std::vector<ImageRecord> images;
    EventProgramWriter program = programWriter();
    std::string documentsFolder = "docs";  // under the temporary folder; its name is the game's
    std::vector<std::pair<std::string, std::string>> bundle;  // files beside the data file
    std::vector<int32_t> globalValues = {0, 0, 0, 0};
    int frames = 1;
    // The folder a test shares between applications (the same game); empty: one of its own.
    std::filesystem::path root;
};

class GameFrame {
public:
    GameFrame(const std::vector<KindObject>& types, const std::vector<LevelObjectRecord>& objects,
              FrameOptions options = {}) {
        AppDescription d = plainApplication(options.frames, options.unicode);
        std::vector<gvdwriter::ObjectInfo> infos;
        for (const KindObject& t : types) {
            gvdwriter::ObjectDefinition def;
            def.flags2 = 0x8;  // visible at start
            def.extension = gvdwriter::extensionBlock(0, 0, 0, t.block);
            infos.push_back({t.handle, t.kind, 0, 0, 0, t.name, def.bytes()});
        }
        DataWriter w;
        gvdwriter::writeObjectInfos(w, infos);
        d.objectInfos = w.bytes;
        std::vector<ExtensionRecord> records;
        // The handle is the position in kindNames(), which is what ties each written name to its
        // Kind number.
        for (size_t i = 0; i < kindNames().size(); i++) records.push_back({static_cast<int>(i), kindNames()[i]});
        d.extensions = records;
        d.extensionMaxHandles = static_cast<int>(records.size());
        d.globalValues = options.globalValues;
        // Each frame of the application gets the same objects and the same events.
        for (FrameDescription& f : d.frames) {
            f.levelObjects = objects;
            f.events = options.program.body();
        }
        if (!options.images.empty()) {
            int handles = 0;
            // The bank is sized by the highest handle plus one and not by the number of images:
            // handles 2 and 5 need 6 entries.
            for (const ImageRecord& image : options.images) handles = std::max(handles, image.handle + 1);
            DataWriter bank;
            writeImageBankBody(bank, handles, options.images);
            d.imageBank = bank.bytes;
        }
        // A shared root belongs to the test and stays after this frame, so a second application
        // can find what the first one saved. The frame's own folder is removed with it.
        root = options.root.empty() ? tmp.path : options.root;
        documents = root / options.documentsFolder;
        std::filesystem::create_directories(documents);
        std::filesystem::create_directories(root / "bundle");
        for (const auto& [name, content] : options.bundle) std::ofstream(root / "bundle" / name, std::ios::binary) << content;
        app = appOver(writeApplication(d));
        app->folders.documents = documents.string();
        app->folders.bundle = {(root / "bundle").string()};
        // On failure the constructor leaves run null, and so does a refused start further down;
        // tests have to check run before they tick.
        if (!app->load()) {
            app.reset();
            return;
        }
        app->setView(&view);
        app->startApplication();
        // The run exists only once the application has started, and the clock must be in place
        // before playing begins, so that the first loop already reads the manual time.
        app->run->setClock(&clock);
        if (!app->playApplication(false)) return;
        run = app->run.get();
    }
    // The application goes first, while the view and the clock it was given are still alive.
    ~GameFrame() { app.reset(); }
    GameFrame(const GameFrame&) = delete;
    GameFrame& operator=(const GameFrame&) = delete;

    // The view's work between ticks, then one game loop.
    int32_t tick() {
        // Runs before the loop so that results which arrived since the last tick can raise their
        // conditions in this one.
        view.ticks.runAll();
        clock.advance(20);
        return run->doRunLoop();
    }
    void ticks(int n) {
        for (int i = 0; i < n; i++) tick();
    }
    CExtension* host(size_t k) const {
        size_t seen = 0;
        // Counts only extension objects, from 0 and in the order of the run's object list; other
        // objects are skipped. The result is null when there are fewer than k + 1.
        for (CObject* ho : run->rhObjectList)
            if (auto* e = dynamic_cast<CExtension*>(ho)) {
                if (seen++ == k) return e;
            }
        return nullptr;
    }
    template <typename T>
    T* kind(size_t k = 0) const {
        CExtension* h = host(k);
        // Null both when there is no such object and when it is of another kind, so a wrong index
        // shows up as a null pointer and not as a bad cast.
        return h != nullptr ? dynamic_cast<T*>(h->ext.get()) : nullptr;
    }
    CESGameCenter* service() const {
        return run != nullptr ? run->getStorage<CESGameCenter>(CESGameCenter::GAMECENTER_ID) : nullptr;
    }
    int32_t global(int n) const { return app->getGlobalValueAt(n)->getInt(); }
    std::vector<CAlertView*>& shown() { return view.alerts.shown; }

    // Declared first so that it is destroyed last, after the application that may still have files
    // in the folder.
    ServiceTemp tmp;
    std::filesystem::path root, documents;
    ManualRunClock clock{1000};
    ServiceView view;
    std::unique_ptr<CRunApp> app;
    // Borrowed from app, which owns it; null means that the frame did not start.
    CRun* run = nullptr;
};

}  // namespace gstest
