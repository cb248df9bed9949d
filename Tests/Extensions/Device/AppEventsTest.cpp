// The application events, device model and rating objects through the delegate and the run view:
// the life-cycle events raised in order and only when they may be, the registration with the
// application, the machine's names and languages, the model table, opening addresses, and the
// rating alert with its buttons, its review address and its closing when the object goes.
#include <gtest/gtest.h>

#include <optional>

#include "Application/AlertSupport.h"
#include "CIAdViewController.h"
#include "CRunView.h"
#include "Device/CRunRateMe.h"
#include "Device/CRuniOS.h"
#include "Device/CRuniOSGetDevice.h"
#include "DeviceInfo.h"
#include "Extensions/Device/DeviceFixture.h"
#include "Player/LaunchedGame.h"
#include "Support/LogCapture.h"
#include "UrlOpener.h"

namespace devicetest {
namespace {

// Each number ties an entry in a launch's object list to the conditions, actions and expressions
// written for that object, so both places must use the same one.
constexpr int EVENTS = 50, EVENTS2 = 51, MODEL = 52, RATER = 53;

// Puts a recording opener in place for the life of the object.
struct RecordedOpens : platform::RecordingUrlOpener {
    // The base and its members exist before this initialiser runs, so the object can be installed
    // here and what setUrlOpener returns kept for the destructor. Two of these alive at once must
    // go in reverse order of creation, or the wrong opener is put back.
    explicit RecordedOpens(std::string host = "") : previous(platform::setUrlOpener(this)) { reviewHost = std::move(host); }
    ~RecordedOpens() override { platform::setUrlOpener(previous); }
    platform::UrlOpener* previous;
};

// Value 0: the raised events as digits; values 1 to 3: the loops in which conditions 1 to 3 held
// when tested.
EventProgramWriter lifeCycleProgram() {
    EventProgramWriter w = programWriter();
    for (int n = 1; n <= 3; n++) {
        // appendDigit moves what value 0 holds one decimal place up and adds n. Events 2, 1 and 3
        // in turn read 2, 21, 213, so a single number shows the order and any repeat.
        w.event({ownCondition(IOS, EVENTS, n)}, {appendDigit(0, n)});
        // The same condition wrapped in tested() is asked during the loop instead of being raised,
        // so it is counted in a value of its own and leaves the digits alone.
        w.event(tested(ownCondition(IOS, EVENTS, n)), {addValue(n, 1)});
    }
    return w;
}

struct LaunchedDevice : Launched {
    // Fatal assertions cannot be used in a constructor, so a failed launch just leaves view null
    // and each test checks view or run itself. After a good launch two loops have run, so a once()
    // event has already acted when the test body starts.
    LaunchedDevice(const std::vector<DeviceObject>& objects, const EventProgramWriter& program)
        : Launched(deviceGame(objects, program)) {
        if (view == nullptr) return;
        tick();
        tick();
    }
    CRun* run() const { return app != nullptr ? app->run.get() : nullptr; }
    int32_t value(int n) const { return boardValue(run(), n); }
};

TEST(ApplicationEvents, TheDelegateRaisesEachEventOnceInOrderAndNoneWhilePaused) {
    LaunchedDevice l({{EVENTS, IOS}}, lifeCycleProgram());
    ASSERT_NE(l.view, nullptr);
    ASSERT_NE(l.run(), nullptr);
    CRuniOS* ios = extensionOf<CRuniOS>(l.run());
    ASSERT_NE(ios, nullptr);
    // A void pointer carries no type, so the address is taken from ho as a CObject first.
    // Converting straight from a derived pointer could give a different address if the CObject
    // part is not at its start.
    EXPECT_EQ(l.app->iOSObject, static_cast<void*>(static_cast<CObject*>(ios->ho)));
    const int32_t loopsBefore = l.value(2);
    EXPECT_GE(loopsBefore, 1) << "condition 2 answers true when tested";
    EXPECT_EQ(l.value(1), 0);
    EXPECT_EQ(l.value(3), 0);

    // There is no tick between this call and the check, so event 2 has to be handled within the
    // delegate call itself. The pause it leaves must not keep that event from being raised.
    l.delegate.applicationWillResignActive();
    EXPECT_EQ(l.value(0), 2);
    EXPECT_EQ(l.run()->rh2PauseCompteur, 1);
    // Event 1 can only be raised once the pause from resigning no longer holds the run, which is
    // why the digit and the count of 0 are checked together.
    l.delegate.applicationDidBecomeActive();
    EXPECT_EQ(l.value(0), 21);
    EXPECT_EQ(l.run()->rh2PauseCompteur, 0);
    l.delegate.applicationDidReceiveMemoryWarning();
    EXPECT_EQ(l.value(0), 213);
    // A full loop after all three events asks the tested conditions again. Values 1 and 3 staying
    // at 0 shows that having been raised does not make a condition true later.
    l.tick();
    EXPECT_EQ(l.value(1), 0) << "reactivated answers false when tested";
    EXPECT_EQ(l.value(3), 0) << "a memory warning answers false when tested";

    // Paused by the game: nothing is raised, and becoming active leaves it paused.
    l.run()->pause();
    l.delegate.applicationWillResignActive();
    l.delegate.applicationDidBecomeActive();
    l.delegate.applicationDidReceiveMemoryWarning();
    EXPECT_EQ(l.value(0), 213);
    EXPECT_EQ(l.run()->rh2PauseCompteur, 1);
    // Without this the last part would prove nothing, since a paused run raises no events whether
    // or not an object is registered.
    l.run()->resume();

    // Once the object is gone nothing is raised and the registration is empty.
    l.run()->destroy_Add(ios->ho->hoNumber);
    // The registration is read only after a loop has run on the destroy request. From here on ios
    // belongs to a destroyed object and must not be used.
    l.tick();
    EXPECT_EQ(l.app->iOSObject, nullptr);
    l.delegate.applicationWillResignActive();
    l.delegate.applicationDidBecomeActive();
    l.delegate.applicationDidReceiveMemoryWarning();
    EXPECT_EQ(l.value(0), 213);
}

TEST(ApplicationEvents, TheRegistrationIsTheLatestObjectsAndAFrameStartClearsIt) {
    EventProgramWriter w = programWriter();
    // Both objects listen for the same event but append different digits, so value 0 tells which
    // of them received it.
    w.event({ownCondition(IOS, EVENTS, 3)}, {appendDigit(0, 1)});
    w.event({ownCondition(IOS, EVENTS2, 3)}, {appendDigit(0, 2)});
    LaunchedDevice l({{EVENTS, IOS}, {EVENTS2, IOS}}, w);
    ASSERT_NE(l.run(), nullptr);
    // The index picks among the extensions of one type: 0 is the EVENTS object, 1 is EVENTS2,
    // which was listed later and so holds the registration.
    CRuniOS* first = extensionOf<CRuniOS>(l.run(), 0);
    CRuniOS* second = extensionOf<CRuniOS>(l.run(), 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(l.app->iOSObject, static_cast<void*>(static_cast<CObject*>(second->ho)));
    // The object destroyed is the one that is not registered, so its going must leave the pointer
    // alone instead of clearing it without a check.
    l.run()->destroy_Add(first->ho->hoNumber);
    l.tick();
    EXPECT_EQ(l.app->iOSObject, static_cast<void*>(static_cast<CObject*>(second->ho))) << "the other's stays";
    l.delegate.applicationDidReceiveMemoryWarning();
    EXPECT_EQ(l.value(0), 2);
    // The next frame has none.
    l.run()->rhQuit = 1;
    // The change of frame takes effect over the following loops. Checking currentFrame first makes
    // sure the null pointer belongs to the new frame and not to a run that stopped.
    for (int i = 0; i < 4; i++) l.tick();
    EXPECT_EQ(l.app->currentFrame, 1);
    EXPECT_EQ(l.app->iOSObject, nullptr);
}

TEST(DeviceObjects, NamesVersionsAndLanguagesComeFromTheMachine) {
    EventProgramWriter w = programWriter();
    std::vector<EventRecord> reads;
    for (int n = 0; n <= 5; n++) reads.push_back(setString(n, own(IOS, EVENTS, n)));
    reads.push_back(setString(6, own(IOS, EVENTS, 6, {number(-1)})));
    reads.push_back(setString(7, own(IOS, EVENTS, 6, {number(0)})));
    // The index is the language count itself, one past the last: with two languages the valid
    // indexes are 0 and 1, and this asks for 2.
    reads.push_back(setString(8, own(IOS, EVENTS, 6, {own(IOS, EVENTS, 7)})));
    reads.push_back(setValue(0, own(IOS, EVENTS, 7)));
    reads.push_back(setString(9, own(GETDEVICE, MODEL, 0)));
    reads.push_back(setValue(2, own(GETDEVICE, MODEL, 1)));
    w.event({always()}, reads);
    w.event(tested(ownCondition(GETDEVICE, MODEL, 0)), {setValue(1, number(1))});
    w.event(tested(ownCondition(IOS, EVENTS, 0)), {setValue(3, number(1))});
    w.event(tested(ownCondition(IOS, EVENTS, 4)), {setValue(4, number(1))});
    DeviceFrame f({{EVENTS, IOS}, {MODEL, GETDEVICE}}, w);
    ASSERT_NE(f.run, nullptr);
    EXPECT_EQ(f.string(0), u"");
    EXPECT_EQ(f.string(1), utf8ToText(platform::deviceName()));
    EXPECT_FALSE(f.string(1).empty());
    EXPECT_EQ(f.string(2), u"Linux");
    EXPECT_EQ(f.string(3), utf8ToText(platform::systemVersion()));
    EXPECT_EQ(f.string(4), u"Desktop");
    EXPECT_EQ(f.string(5), u"Desktop");
    std::vector<std::string> languages = platform::preferredLanguages();
    EXPECT_EQ(f.value(0), static_cast<int32_t>(languages.size()));
    EXPECT_EQ(f.string(6), u"");
    EXPECT_EQ(f.string(7), languages.empty() ? u"" : utf8ToText(languages[0]));
    EXPECT_EQ(f.string(8), u"") << "past the end";
    EXPECT_EQ(f.string(9), utf8ToText(platform::hardwareModel()));
    // The expected answer is worked out from the machine's own model, so the test holds on any
    // processor: true on the two strings that model number 0 stands for, false elsewhere.
    EXPECT_EQ(f.value(1) == 1, platform::hardwareModel() == "x86_64" || platform::hardwareModel() == "i386");
    EXPECT_EQ(f.value(2), 0);
    EXPECT_EQ(f.value(3), 1) << "ads are in order without a banner";
    EXPECT_EQ(f.value(4), 0) << "no banner is shown";
}

// The preferred languages follow the rule of the system's messages: the LANGUAGE list unless the
// locale is C, else the language of the first of LC_ALL, LC_MESSAGES and LANG that is set (an empty
// one is unset); each language once.
TEST(DeviceObjects, LanguagesFollowTheRuleOfTheSystemsMessages) {
    // The order here must match that of the values array below, because names and values are
    // paired by index.
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        // The text is copied because later setenv calls may invalidate the pointer from getenv.
        // The optional keeps an unset variable apart from one set to an empty text, so each can be
        // restored as it was.
        const char* value = std::getenv(name);
        saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    // A null means unset, while an empty text is set but counts as unset. In the list
    // ":en::en_US:en" the empty parts and the second en drop out and en_US becomes en-US, giving
    // en, en-US. The charset and modifier are cut too, so es_ES.UTF-8@euro gives es-ES. C and
    // POSIX switch LANGUAGE off, but C.UTF-8 does not.
    const struct {
        const char* language;
        const char* all;
        const char* messages;
        const char* lang;
        std::vector<std::string> want;
    } cases[] = {
        {"de_DE:de", nullptr, nullptr, "de_DE.UTF-8", {"de-DE", "de"}},  // a usual desktop
        {"fr_CA:de:C", nullptr, nullptr, "en_US.UTF-8", {"fr-CA", "de"}},
        {":en::en_US:en", nullptr, nullptr, "en_US.UTF-8", {"en", "en-US"}},
        {"fr", nullptr, nullptr, "C", {}},                              // the C locale ignores LANGUAGE
        {"de", "POSIX", nullptr, "de_DE", {}},
        {"de", nullptr, nullptr, nullptr, {}},                          // no locale is the C locale
        {"fr", nullptr, nullptr, "C.UTF-8", {"fr"}},
        {"C", nullptr, nullptr, "sv_SE.UTF-8", {"sv-SE"}},              // a list naming none
        {nullptr, "pt_BR.UTF-8", "es_ES", "en_GB", {"pt-BR"}},
        {nullptr, nullptr, "es_ES.UTF-8@euro", "en_GB", {"es-ES"}},
        {nullptr, "", "", "it_IT", {"it-IT"}},
        {nullptr, nullptr, nullptr, "en_GB.UTF-8", {"en-GB"}},
        {nullptr, nullptr, nullptr, nullptr, {}},
    };
    for (const auto& c : cases) {
        const char* values[] = {c.language, c.all, c.messages, c.lang};
        // All four variables are set or removed for each case, so nothing from the machine or the
        // case before shows through.
        for (size_t i = 0; i < 4; i++)
            if (values[i] != nullptr)
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        // This must stay a non-fatal check: an ASSERT would leave the test before the environment
        // is restored. It also relies on preferredLanguages reading the environment anew at each
        // call.
        EXPECT_EQ(platform::preferredLanguages(), c.want)
            << (c.language ? c.language : "-") << " " << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-")
            << " " << (c.lang ? c.lang : "-");
    }
    // The environment belongs to the whole process, and other tests here read the languages too.
    for (size_t i = 0; i < 4; i++)
        if (saved[i])
            setenv(names[i], saved[i]->c_str(), 1);
        else
            unsetenv(names[i]);
}

TEST(DeviceObjects, TheModelTableMatchesWholeStringsOnly) {
    // The position in this array is the model number: iPod3,1 is 3 and iPad3,1 is 12.
    const char16_t* models[] = {u"x86_64",    u"iPod1,1",   u"iPod2,1",   u"iPod3,1",   u"iPod4,1",
                                u"iPhone1,1", u"iPhone1,2", u"iPhone2,1", u"iPhone3,1", u"iPhone4,1",
                                u"iPad1,1",   u"iPad2,1",   u"iPad3,1"};
    for (int32_t n = 0; n < 13; n++) {
        SCOPED_TRACE(n);
        // The range runs beyond the table at both ends, so -1, 13 and 14 must match no model, and
        // each model must match its own number alone.
        for (int32_t other = -1; other <= 14; other++)
            EXPECT_EQ(CRuniOSGetDevice::matches(other, models[n]), other == n) << other;
    }
    // Number 0 is the only one tried here with two strings. The strings that follow show that the
    // comparison is exact: a trailing space, a lower-case p or a later model matches nothing.
    EXPECT_TRUE(CRuniOSGetDevice::matches(0, u"i386"));
    for (const char16_t* later : {u"iPhone5,2", u"iPad3,4", u"iPhone1,1 ", u"ipod1,1", u""})
        for (int32_t n = 0; n <= 13; n++) EXPECT_FALSE(CRuniOSGetDevice::matches(n, later));
}

TEST(DeviceObjects, OnlyWebAddressesAreHandedToTheSystem) {
    struct Case {
        std::u16string address;
        bool opened;
    };
    const Case cases[] = {
        {u"http://example.org/a b", false},     {u"https://example.org/?q=1#top", true},
        {u"HTTP://EXAMPLE.ORG", true},          {u"file:///etc/passwd", false},
        {u"/etc/passwd", false},                {u"javascript:alert(1)", false},
        {u"https://", false},                   {u"http://:80/", false},
        {u" http://example.org", false},        {u"--help http://example.org", false},
        {u"http://example.org/\u00e9", false},  {u"", false},
    };
    for (const Case& c : cases) {
        // The opener and the log are made before the frame, so they catch what its events do, and
        // are new for each case, so a message or address from an earlier one cannot pass the
        // check.
        RecordedOpens opens;
        LogCapture log;
        EventProgramWriter w = programWriter();
        w.event({once()}, {ownAction(IOS, EVENTS, 0, {text(c.address)}), ownAction(IOS, EVENTS, 1)});
        DeviceFrame f({{EVENTS, IOS}}, w);
        ASSERT_NE(f.run, nullptr);
        EXPECT_EQ(opens.opened.size(), c.opened ? 1u : 0u) << textToUtf8(c.address);
        if (c.opened) {
            EXPECT_EQ(opens.opened[0], textToUtf8(c.address));
        } else {
            EXPECT_TRUE(log.contains("Address not opened")) << textToUtf8(c.address);
        }
    }
}

TEST(DeviceObjects, TheAdPermissionReachesTheBannerWhenThereIsOne) {
    EventProgramWriter w = programWriter();
    w.event({once()}, {ownAction(IOS, EVENTS, 2, {expr(0x100)})});
    w.event(tested(ownCondition(IOS, EVENTS, 0)), {setValue(0, number(1))});
    AppDescription d = deviceGame({{EVENTS, IOS}}, w);
    // This 0x100 is an option of the application, set so that it has an iAdViewController. It has
    // nothing to do with the 0x100 passed to the action above.
    d.header2Options = 0x100;
    // The plain Launched is used because LaunchedDevice ticks in its constructor: the once() event
    // would then have run before the permission is set to true below, and the change to false
    // would not be seen.
    Launched l(d);
    ASSERT_NE(l.view, nullptr);
    ASSERT_NE(l.app->iAdViewController, nullptr);
    l.app->iAdViewController->bAdAuthorised = true;
    l.tick();
    l.tick();
    EXPECT_FALSE(l.app->iAdViewController->bAdAuthorised) << "the low 8 bits of 0x100 are 0";
    EXPECT_EQ(boardValue(l.app->run.get(), 0), 0) << "no ad has loaded";
}

// The rating prompt, its texts set by the events.
struct RatingGame : LaunchedDevice {
    explicit RatingGame(std::vector<EventRecord> actions)
        : LaunchedDevice({{RATER, RATEME}}, program(std::move(actions))) {}
    // This has to be static, because it is called to build the base class argument, before any
    // RatingGame exists.
    static EventProgramWriter program(std::vector<EventRecord> actions) {
        EventProgramWriter w = programWriter();
        w.event({once()}, std::move(actions));
        w.event(tested(ownCondition(RATEME, RATER, 7)), {setValue(0, number(1))});
        return w;
    }
};

TEST(RateMe, TheAlertShowsTheTextsAndOnlyTheFirstButtonOpensTheReviewPage) {
    for (int32_t button = 0; button < 3; button++) {
        SCOPED_TRACE(button);
        RecordedOpens opens("127.0.0.1:9");
        // Actions run in the order listed, so the id and the texts are in place by the time action
        // 0 shows the alert.
        RatingGame g({ownAction(RATEME, RATER, 7, {expr(123)}), ownAction(RATEME, RATER, 1, {text(u"Rate \u00e9")}),
                      ownAction(RATEME, RATER, 5, {text(u"Never")}), ownAction(RATEME, RATER, 0)});
        ASSERT_NE(g.view, nullptr);
        CRunRateMe* rate = extensionOf<CRunRateMe>(g.run());
        ASSERT_NE(rate, nullptr);
        ASSERT_EQ(rate->alerts.size(), 1u);
        // The alert is held by rate->alerts, and the click below empties that list, so this
        // pointer must not be used after clickButton.
        CAlertView* alert = rate->alerts[0].get();
        EXPECT_EQ(g.view->alerts->current(), alert) << "shown by the run view";
        EXPECT_EQ(alert->title, u"Rate \u00e9");
        EXPECT_EQ(alert->message, u"Please take a moment and rate us in the App Store");
        EXPECT_EQ(alert->buttons, (std::vector<std::u16string>{u"Rate Now", u"Remind me later", u"Never"}));
        EXPECT_EQ(alert->cancelButtonIndex, -1) << "no key stands for the first button";
        EXPECT_TRUE(alert->fields.empty());
        EXPECT_EQ(g.run()->rh2PauseCompteur, 0) << "nothing pauses under it";
        EXPECT_EQ(g.value(0), 1) << "any condition answers true";
        alert->clickButton(button);
        EXPECT_TRUE(rate->alerts.empty());
        EXPECT_EQ(g.view->alerts->current(), nullptr);
        if (button == 0) {
            ASSERT_EQ(opens.opened.size(), 1u);
            EXPECT_EQ(opens.opened[0],
                      "https://127.0.0.1:9/WebObjects/MZUserPublishing.woa/wa/addUserReview?id=123&type=Purple+Software");
        } else {
            EXPECT_TRUE(opens.opened.empty());
        }
    }
}

TEST(RateMe, WithoutAStoreTheFirstButtonOnlyClosesTheAlert) {
    // No review host is given, so the first button has no page to open and the click ends in a log
    // message.
    RecordedOpens opens;
    LogCapture log;
    RatingGame g({ownAction(RATEME, RATER, 0)});
    ASSERT_NE(g.view, nullptr);
    CRunRateMe* rate = extensionOf<CRunRateMe>(g.run());
    ASSERT_NE(rate, nullptr);
    ASSERT_EQ(rate->alerts.size(), 1u);
    rate->alerts[0]->clickButton(0);
    EXPECT_TRUE(opens.opened.empty());
    EXPECT_TRUE(log.contains("No store"));
}

TEST(RateMe, DefaultsComeBackAndTheAlertClosesUnansweredWhenTheObjectGoes) {
    // The host and the opener are declared before the game so that they outlive it, as the view
    // keeps only a plain pointer to the host.
    ScriptedAlertHost host;
    RecordedOpens opens("127.0.0.1:9");
    // Action 6 runs last and undoes the two before it: the id goes from 123 back to 0 and the
    // message from "Please" back to the standard text.
    RatingGame g({ownAction(RATEME, RATER, 7, {expr(123)}), ownAction(RATEME, RATER, 2, {text(u"Please")}),
                  ownAction(RATEME, RATER, 6)});
    ASSERT_NE(g.view, nullptr);
    CRunRateMe* rate = extensionOf<CRunRateMe>(g.run());
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->AppID, 0);
    EXPECT_EQ(rate->msg, u"Please take a moment and rate us in the App Store");
    // The events of this game show no alert, so the one from showAlert is the first, and it must
    // go to the scripted host set here.
    g.view->alertHostOverride = &host;
    rate->showAlert();
    ASSERT_EQ(host.shown.size(), 1u);
    // The frame changes under the alert: the alert goes with the object, unanswered.
    g.run()->rhQuit = 1;
    // The object behind rate goes with its frame during these loops, so afterwards only the host
    // and the opener are asked what happened.
    for (int i = 0; i < 4; i++) g.tick();
    EXPECT_EQ(g.app->currentFrame, 1);
    EXPECT_TRUE(host.shown.empty());
    EXPECT_EQ(host.dismissed, 1);
    EXPECT_TRUE(opens.opened.empty());
    g.view->alertHostOverride = nullptr;
}

}  // namespace
}  // namespace devicetest
