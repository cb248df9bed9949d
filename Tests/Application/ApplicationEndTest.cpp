// Every way an application ends destroys the extension objects of its running frame one by one, so
// that each kind hears destroyRunObject exactly once (a kind that saves when destroyed loses
// nothing): the game's own end, the player's stop, the application let go of, and a
// sub-application ended by its host object in each of its states, by its own quit code or with the
// frame that hosts it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CExtLoad.h"
#include "CExtStorage.h"
#include "CExtension.h"
#include "CGRB.h"
#include "CRun.h"
#include "CRunExtension.h"
#include "Objects/SubAppGameWriter.h"
#include "Player/LaunchedGame.h"
#include "Support/ScopedExtMaker.h"
#include "TransitionWriter.h"

namespace {

using namespace subapp_test;

struct Made {
    bool inChild = false;
    int destroys = 0;
};
// Every recorder made, in order; kept after the instances go.
std::vector<Made>& made() {
    static std::vector<Made> all;
    return all;
}

class Recorder : public CRunExtension {
public:
    bool createRunObject(CFile*, CCreateObjectInfo*, int32_t) override {
        serial = made().size();
        made().push_back({rh != nullptr && rh->rhApp != nullptr && rh->rhApp->parentApp != nullptr, 0});
        return true;
    }
    void destroyRunObject(bool) override {
        if (serial < made().size()) made()[serial].destroys++;
    }

private:
    size_t serial = SIZE_MAX;
};

// The destroy counts of the recorders of the root application, or of its sub-applications.
std::vector<int> destroys(bool inChild) {
    std::vector<int> out;
    for (const Made& m : made())
        if (m.inChild == inChild) out.push_back(m.destroys);
    return out;
}

// Frame 0 with a recorder and the host object running frame 1, which has a recorder too.
struct EndingGame {
    explicit EndingGame(const AppDescription& d) {
        made().clear();
        launched = std::make_unique<Launched>(d);
        if (launched->view != nullptr) launched->view->captureFrames = true;
        launched->tick();
    }
    CGRB* host() const {
        CRunApp* app = launched->app;
        if (app == nullptr || app->run == nullptr) return nullptr;
        for (CObject* o : app->run->rhObjectList)
            if (o != nullptr && o->hoOi == HOST) return dynamic_cast<CGRB*>(o);
        return nullptr;
    }

    ScopedExtMaker lend{RECORDER_NAME, CExtMaker::of<Recorder>()};
    std::unique_ptr<Launched> launched;
};

AppDescription recorderGame() {
    SubAppGame g;
    g.recorders = true;
    return subAppGame(g);
}

TEST(ApplicationEnd, TheRootApplicationsEndsDestroyEachExtensionObjectOnce) {
    struct Case {
        const char* what;
        void (*end)(EndingGame&);
    } cases[] = {
        {"the game ends by its quit code",
         [](EndingGame& g) {
             g.launched->app->run->rhQuit = CRun::LOOPEXIT_ENDGAME;
             g.launched->tick();
             EXPECT_EQ(g.launched->view->pRunApp, nullptr);
         }},
        {"the player stops", [](EndingGame& g) { g.launched->delegate.applicationWillTerminate(); }},
        {"the application is let go of while its frame runs", [](EndingGame& g) { g.launched.reset(); }},
        {"the application ends while its frame runs", [](EndingGame& g) { g.launched->app->endApplication(); }},
    };
    for (const Case& c : cases) {
        EndingGame game(recorderGame());
        ASSERT_NE(game.host(), nullptr) << c.what;
        ASSERT_EQ(destroys(false), std::vector<int>{0}) << c.what;
        ASSERT_EQ(destroys(true), std::vector<int>{0}) << c.what;
        c.end(game);
        EXPECT_EQ(destroys(false), std::vector<int>{1}) << c.what;
        EXPECT_EQ(destroys(true), std::vector<int>{1}) << c.what;
        game.launched.reset();
        EXPECT_EQ(destroys(false), std::vector<int>{1}) << c.what << ", once";
        EXPECT_EQ(destroys(true), std::vector<int>{1}) << c.what << ", once";
    }
}

// The storage the kinds keep across frames goes when the application ends, not with the object.
TEST(ApplicationEnd, TheStorageKeptAcrossFramesGoesWithTheApplicationsEnd) {
    struct Kept : CExtStorage {
        bool* gone = nullptr;
        ~Kept() override { *gone = true; }
    };
    EndingGame game(recorderGame());
    CRunApp* app = game.launched->app;
    ASSERT_NE(app, nullptr);
    bool gone = false;
    auto kept = std::make_unique<Kept>();
    kept->gone = &gone;
    app->extensionStorage.push_back(std::move(kept));
    app->endApplication();
    EXPECT_TRUE(gone);
    EXPECT_TRUE(app->extensionStorage.empty());
}

TEST(ApplicationEnd, ASubApplicationsEndsDestroyEachOfItsExtensionObjectsOnce) {
    // The run's clock is the machine's: a long fade stays, a fade of 1 ms is over in a tick or two.
    Bytes longFade = transitionRecord("FADE", 100000, 0, 0, u"twtrans.dll", {}, true);
    Bytes shortFade = transitionRecord("FADE", 1, 0, 0, u"twtrans.dll", {}, true);
    struct Case {
        const char* what;
        int32_t state;  // of the child when it ends
        enum { KILL_HOST, QUIT_CODE, HOST_FRAME_ENDS } how;
    } cases[] = {
        {"its host object is destroyed while it runs", CRunApp::SL_FRAMELOOP, Case::KILL_HOST},
        {"its host object is destroyed while it fades in", CRunApp::SL_FRAMEFADEINLOOP, Case::KILL_HOST},
        {"its host object is destroyed while it fades out", CRunApp::SL_FRAMEFADEOUTLOOP, Case::KILL_HOST},
        {"it ends by its quit code", CRunApp::SL_FRAMELOOP, Case::QUIT_CODE},
        {"the frame that hosts it ends", CRunApp::SL_FRAMELOOP, Case::HOST_FRAME_ENDS},
    };
    for (const Case& c : cases) {
        AppDescription d = recorderGame();
        if (c.state == CRunApp::SL_FRAMEFADEINLOOP) d.frames[1].fadeIn = longFade;
        if (c.state == CRunApp::SL_FRAMEFADEOUTLOOP) d.frames[1].fadeIn = shortFade, d.frames[1].fadeOut = longFade;
        EndingGame game(d);
        CGRB* host = game.host();
        ASSERT_NE(host, nullptr) << c.what;
        ASSERT_NE(host->subApp, nullptr) << c.what;
        if (c.state == CRunApp::SL_FRAMEFADEOUTLOOP) {
            for (int i = 0; i < 1000 && host->subApp->appRunningState != CRunApp::SL_FRAMELOOP; i++) game.launched->tick();
            host->nextFrame();
            game.launched->tick();
        }
        ASSERT_EQ(host->subApp->appRunningState, c.state) << c.what;
        ASSERT_EQ(destroys(true), std::vector<int>{0}) << c.what;
        CRun* run = game.launched->app->run.get();
        switch (c.how) {
            case Case::KILL_HOST: run->f_KillObject(host->hoNumber, false); break;
            case Case::QUIT_CODE:
                host->endApp();
                game.launched->tick();
                EXPECT_TRUE(host->appFinished()) << c.what;
                break;
            case Case::HOST_FRAME_ENDS:
                run->rhQuit = CRun::LOOPEXIT_NEXTLEVEL;
                game.launched->tick();
                break;
        }
        EXPECT_EQ(destroys(true), std::vector<int>{1}) << c.what;
        game.launched.reset();
        EXPECT_EQ(destroys(true), std::vector<int>{1}) << c.what << ", once";
        // The root's recorders (frame 0's, and frame 1's once the root runs it) end with the root.
        for (int n : destroys(false)) EXPECT_EQ(n, 1) << c.what;
    }
}

}  // namespace
