// Work run between ticks: callbacks registered on the run view's services run once before each
// tick in order of registration, survive unregistering one another during the pass, and go with
// their handles; an extension kind reaches them through its host, and the OpenAL feed is one of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CExtension.h"
#include "CALPlayer.h"
#include "CRunExtension.h"
#include "CTickServices.h"
#include "Player/LaunchedGame.h"
#include "ObjectWriter.h"
#include "Support/ScopedExtMaker.h"
#include "Support/ScopedWallClock.h"

namespace {

using namespace gvdwriter;

TEST(TickServices, CallbacksRunOncePerPassInOrderOfRegistration) {
    CTickServices services;
    std::vector<std::string> calls;
    auto first = services.add([&] { calls.push_back("first"); });
    auto second = services.add([&] { calls.push_back("second"); });
    services.runAll();
    services.runAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first", "second"}));
}

TEST(TickServices, UnregisteringDuringThePass) {
    struct Case {
        const char* name;
        bool firstDropsSecond;  // else the first drops itself
        std::vector<std::string> firstPass, secondPass;
    };
    const Case cases[] = {
        {"one drops the other", true, {"first"}, {"first"}},
        {"one drops itself", false, {"first", "second"}, {"second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTickServices services;
        std::vector<std::string> calls;
        CTickServices::Registration first, second;
        first = services.add([&] {
            calls.push_back("first");
            (c.firstDropsSecond ? second : first).reset();
        });
        second = services.add([&] { calls.push_back("second"); });
        services.runAll();
        EXPECT_EQ(calls, c.firstPass);
        calls.clear();
        services.runAll();
        EXPECT_EQ(calls, c.secondPass);
        EXPECT_EQ(services.size(), 1u);
    }
}

TEST(TickServices, OneRegisteredDuringThePassRunsFromTheNext) {
    CTickServices services;
    std::vector<std::string> calls;
    CTickServices::Registration late;
    // Registering many during the pass moves the list; the callback being called stays valid.
    std::vector<CTickServices::Registration> filler;
    auto first = services.add([&] {
        calls.push_back("first");
        if (late.registered()) return;
        late = services.add([&] { calls.push_back("late"); });
        for (int i = 0; i < 64; i++) filler.push_back(services.add([] {}));
    });
    services.runAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    services.runAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "late"}));
}

TEST(TickServices, AHandleUnregistersWhenItGoesAndOutlivesTheServicesSafely) {
    int calls = 0;
    auto services = std::make_unique<CTickServices>();
    {
        auto r = services->add([&] { calls++; });
        CTickServices::Registration moved = std::move(r);
        EXPECT_FALSE(r.registered());
        EXPECT_TRUE(moved.registered());
        services->runAll();
    }
    services->runAll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(services->size(), 0u);
    auto left = services->add([&] { calls++; });
    services.reset();
    EXPECT_FALSE(left.registered());
    left.reset();  // the services are gone: nothing to unregister from
}

TEST(TickServices, TheRunViewCallsThemOnceBeforeEachTick) {
    Launched l;
    ASSERT_NE(l.view, nullptr);
    CTickServices* services = l.app->host->tickServices();
    ASSERT_EQ(services, &l.view->perTick);
    std::vector<std::string> calls;
    int64_t ticksSeen = -1;
    auto a = services->add([&] {
        calls.push_back("a");
        ticksSeen = l.view->ticks;  // before the tick counts itself
    });
    auto b = services->add([&] { calls.push_back("b"); });
    l.tick();
    l.tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a", "b"}));
    EXPECT_EQ(ticksSeen, 1);
}

TEST(TickServices, TheRootPlayersFeedIsOneOfThemAndGoesWithThePlayer) {
    Launched l;
    ASSERT_NE(l.view, nullptr);
    ASSERT_TRUE(l.app->ALPlayer);
    EXPECT_EQ(l.view->perTick.size(), 1u) << "the launched application's player feeds its device";
    // A sub-application's player plays on its parent's device, fed by the parent's feed.
    auto sub = CALPlayer::initWithPlayer(l.app->ALPlayer.get());
    sub->feedEachTick(&l.view->perTick);
    EXPECT_EQ(l.view->perTick.size(), 1u);
    auto root = CALPlayer::init();
    root->feedEachTick(&l.view->perTick);
    EXPECT_EQ(l.view->perTick.size(), 2u);
    root.reset();
    EXPECT_EQ(l.view->perTick.size(), 1u);
    l.tick();
}

// A kind that registers for the ticks through its host while it lives, and seeds from the wall clock.
struct KindLog {
    int created = 0, ticks = 0;
    int64_t seedSeconds = -1, tickSeconds = -1;
    platform::LocalTime seedFields;
};
KindLog& kindLog() {
    static KindLog log;
    return log;
}

class TickingKind : public CRunExtension {
public:
    bool createRunObject(CFile*, CCreateObjectInfo*, int32_t) override {
        KindLog& log = kindLog();
        log.created++;
        log.seedSeconds = platform::wallClock().secondsSinceEpoch();
        log.seedFields = platform::wallClock().localNow();
        CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
        CTickServices* services = app != nullptr && app->host != nullptr ? app->host->tickServices() : nullptr;
        if (services != nullptr)
            ticking = services->add([] {
                kindLog().ticks++;
                kindLog().tickSeconds = platform::wallClock().secondsSinceEpoch();
            });
        return true;
    }
    CTickServices::Registration ticking;
};

AppDescription kindGame() {
    AppDescription d = plainApplication(2);
    ObjectDefinition def;
    def.flags2 = 0x8;
    DataWriter w;
    writeObjectInfos(w, {{1, 32, 0, 0, 0, u"Kind", def.bytes()}});
    d.objectInfos = w.bytes;
    d.extensions = std::vector<ExtensionRecord>{{0, u"IIF", u"", std::nullopt, 0}};
    d.extensionMaxHandles = 1;
    d.frames[0].levelObjects = std::vector<LevelObjectRecord>{{10, 1, 0, 0, 0, 0, 0}};
    return d;
}

TEST(TickServices, AKindRegistersThroughItsHostAndItsRegistrationGoesWithIt) {
    ScopedExtMaker lend(u"IIF", CExtMaker::of<TickingKind>());
    ASSERT_TRUE(lend.lent());
    // 2026-03-01 12:00:00 UTC, shown an hour east of UTC.
    platform::ManualWallClock wall(1772366400, 3600);
    ScopedWallClock shown(&wall);
    kindLog() = KindLog{};
    {
        Launched l(kindGame());
        ASSERT_NE(l.view, nullptr);
        l.tick();
        ASSERT_EQ(kindLog().created, 1);
        EXPECT_EQ(kindLog().seedSeconds, 1772366400);
        EXPECT_EQ(kindLog().seedFields.year, 2026);
        EXPECT_EQ(kindLog().seedFields.month, 3);
        EXPECT_EQ(kindLog().seedFields.day, 1);
        EXPECT_EQ(kindLog().seedFields.hour, 13);
        size_t withKind = l.view->perTick.size();
        wall.setSeconds(1772366460);
        l.tick();
        l.tick();
        EXPECT_EQ(kindLog().ticks, 2);
        EXPECT_EQ(kindLog().tickSeconds, 1772366460);
        // The frame ends: the object and its registration go; the next frame has none.
        l.app->run->rhQuit = CRun::LOOPEXIT_NEXTLEVEL;
        for (int i = 0; i < 4; i++) l.tick();
        EXPECT_EQ(l.view->perTick.size(), withKind - 1);
        int ticks = kindLog().ticks;
        l.tick();
        EXPECT_EQ(kindLog().ticks, ticks);
    }
}

}  // namespace
