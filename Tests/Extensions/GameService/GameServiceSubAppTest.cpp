// The game service made by a connect object of a sub-application: it lives in the root
// application's storage and outlives the sub-application, so its panels still pause and resume the
// run, and reach the window's alerts, once that sub-application has ended.
#include <gtest/gtest.h>

#include "CAlertPresenter.h"
#include "CGRB.h"
#include "Extensions/GameService/GameServiceFixture.h"
#include "Objects/SubAppGameWriter.h"
#include "Player/LaunchedGame.h"

namespace gstest {
namespace {

// Frame 0 holds the sub-application object, which runs frame 1; frame 1 holds a connect object.
AppDescription gameWithAConnectInTheChild() {
    subapp_test::SubAppGame g;
    g.host.startFrame = 1;
    g.host.options = gvdwriter::subappoption::autoStart;
    g.recorders = true;  // an extension object in frames 0 and 1: made a connect object, in frame 1 only
    AppDescription d = subapp_test::subAppGame(g);
    d.extensions = std::vector<ExtensionRecord>{{0, u"GameCenterConnect", u"", std::nullopt, 0}};
    d.frames[0].levelObjects->pop_back();
    return d;
}

CGRB* subAppHost(CRunApp* app) {
    if (app == nullptr || app->run == nullptr) return nullptr;
    for (CObject* o : app->run->rhObjectList)
        if (o != nullptr && o->hoOi == subapp_test::HOST) return dynamic_cast<CGRB*>(o);
    return nullptr;
}

TEST(GameServiceSubApp, PanelsAfterTheSubApplicationThatMadeTheServiceEnded) {
    enum class Panel { Achievements, Leaderboard };
    for (Panel panel : {Panel::Achievements, Panel::Leaderboard}) {
        SCOPED_TRACE(static_cast<int>(panel));
        ScopedScriptedService scripted;
        Launched game(gameWithAConnectInTheChild());
        ASSERT_NE(game.app, nullptr);
        for (int i = 0; i < 4; i++) game.tick();
        CGRB* host = subAppHost(game.app);
        ASSERT_NE(host, nullptr);
        ASSERT_NE(host->subApp, nullptr);
        CRun* root = game.app->run.get();
        CESGameCenter* service = root->getStorage<CESGameCenter>(CESGameCenter::GAMECENTER_ID);
        ASSERT_NE(service, nullptr) << "the child's connect object made the service in the root's storage";
        EXPECT_TRUE(service->isAuthenticated());
        host->endApp();
        for (int i = 0; i < 3 && host->subApp != nullptr; i++) game.tick();
        ASSERT_EQ(host->subApp, nullptr);
        ASSERT_EQ(root->getStorage<CESGameCenter>(CESGameCenter::GAMECENTER_ID), service);

        if (panel == Panel::Achievements) service->showAchievementsPanel();
        else service->showLeaderboardPanel(u"best", 2);
        CAlertView* shown = game.view->alerts->current();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(root->rh2PauseCompteur, 1);
        shown->clickButton(shown->cancelButtonIndex);
        EXPECT_EQ(game.view->alerts->current(), nullptr);
        EXPECT_EQ(root->rh2PauseCompteur, 0);
        game.tick();
    }
}

}  // namespace
}  // namespace gstest
