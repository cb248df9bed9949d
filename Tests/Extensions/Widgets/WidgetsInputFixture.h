// Games of the joystick control, input dialog and window control objects beside the device
// family's board (an active whose alterable values and strings receive what the events read). The
// extension list holds the three kinds in the order of INPUT_KINDS, so kind k is object type 32 + k.
// Events can be gated by steps: global value 1 equals the step, set by the test before a tick. A
// game is started bare on the manual clock (InputFrame, the joystick's pictures in its bundle) or
// launched by the delegate with its run view, dialogs going to a scripted host (LaunchedInput).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Application/AlertSupport.h"
#include "Application/AppFixtures.h"
#include "Application/JoystickSupport.h"
#include "CRunView.h"
#include "Extensions/Device/DeviceFixture.h"
#include "Objects/SubAppGameWriter.h"
#include "Player/LaunchedGame.h"

namespace widgetsinput {

using devicetest::addValue;
using devicetest::always;
using devicetest::BOARD;
using devicetest::expr;
using devicetest::number;
using devicetest::programWriter;
using devicetest::setString;
using devicetest::setValue;
using devicetest::tested;
using devicetest::text;

enum InputKind : int { JOYCTL = 0, JXINPUT, JXWCTRL, INPUT_KIND_COUNT };
inline const char16_t* const INPUT_KINDS[INPUT_KIND_COUNT] = {u"JoystickControl", u"jxinput", u"jxwctrl"};
inline int typeOf(InputKind k) { return 32 + k; }

struct InputObject {
    int oi;
    InputKind kind;
    std::vector<uint8_t> block = {};
};

struct InputGame {
    InputGame(std::vector<InputObject> o, EventProgramWriter p = programWriter(), std::optional<int> j = std::nullopt)
        : objects(std::move(o)), program(std::move(p)), joystick(j) {}
    std::vector<InputObject> objects;
    EventProgramWriter program = programWriter();
    std::optional<int> joystick;  // the frame's joystick type
    int orientation = 0;
    int cxWin = 320, cyWin = 240;
};

// Expression, action and condition n of the object type `oi` of the kind.
inline ExpressionWriter kindExp(InputKind k, int oi, int n) { return ExpressionWriter().object(typeOf(k), 80 + n, oi); }
inline EventRecord kindAction(InputKind k, int oi, int n, std::vector<EventParam> params = {}) {
    return action(typeOf(k), 80 + n, oi, std::move(params));
}
inline EventRecord kindCondition(InputKind k, int oi, int n) { return condition(typeOf(k), -(81 + n), oi); }
// The common action that destroys the objects of the type.
inline EventRecord destroyAll(InputKind k, int oi) { return action(typeOf(k), 24, oi); }

// An every-tick event's head: global value 1 equals the step.
inline EventRecord atStep(int32_t step) {
    return everyTick(condition(-1, -8, -1, {eventparam::shortValue(50, 0), expr(step)}));
}

inline AppDescription inputGame(const InputGame& g) {
    AppDescription d = devicetest::kindsGame(std::vector<const char16_t*>(INPUT_KINDS, INPUT_KINDS + INPUT_KIND_COUNT),
                                             g.objects, g.program);
    d.header.cxWin = g.cxWin;
    d.header.cyWin = g.cyWin;
    d.orientation = g.orientation;
    d.globalValues = {0};
    d.frames[0].joystick = g.joystick;
    return d;
}

// A root frame holding a sub-application object that runs a frame of joystick type 3 holding one
// object of the kind (the sub-application game's recorder, handle subapp_test::RECORDER); the
// events of both frames are given.
inline AppDescription kindInChild(InputKind k, const EventProgramWriter& child,
                                  std::optional<EventProgramWriter> parent = std::nullopt) {
    subapp_test::SubAppGame game;
    game.host.startFrame = 1;
    game.host.options = subapp_test::subappoption::autoStart;
    game.recorders = true;
    game.childEvents = child;
    game.hostEvents = std::move(parent);
    AppDescription d = subapp_test::subAppGame(game);
    d.extensions = std::vector<ExtensionRecord>{{0, INPUT_KINDS[k], u"", std::nullopt, 0}};
    d.frames[0].joystick = FRAME_JOYSTICK_EVENTS;
    d.frames[1].joystick = FRAME_JOYSTICK_EVENTS;
    return d;
}

// The game started bare on the manual clock, the joystick's pictures in its bundle; starting it
// plays its first loop (step 0).
class InputFrame {
public:
    explicit InputFrame(const InputGame& g) {
        if (!writeJoystickPictures(tmp.path.string())) return;
        app = appOver(writeApplication(inputGame(g)));
        app->folders.documents = "/nonexistent-gvd-test/documents";
        app->folders.bundle = {tmp.path.string()};
        if (!app->load()) return;
        app->startApplication();
        app->run->setClock(&clock);
        if (app->playApplication(false)) run = app->run.get();
    }
    ~InputFrame() { app.reset(); }
    InputFrame(const InputFrame&) = delete;
    InputFrame& operator=(const InputFrame&) = delete;

    int32_t tick() {
        clock.advance(20);
        return run->doRunLoop();
    }
    // One tick at the step, then back to step 0.
    void step(int32_t k) {
        app->setGlobalValueAt(0, CValue(k));
        tick();
        app->setGlobalValueAt(0, CValue(0));
    }
    template <typename T>
    T* kind(size_t k = 0) const {
        return devicetest::extensionOf<T>(run, k);
    }
    int32_t value(int n) const { return devicetest::boardValue(run, n); }

    TempFolder tmp;
    ManualRunClock clock{1000};
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
};

// The scripted host outlives the game, whose end closes the dialogs still open.
struct ScriptedDialogs {
    ScriptedAlertHost dialogs;
};

// The game launched by the delegate; the run view's dialogs go to the scripted host.
struct LaunchedInput : ScriptedDialogs, Launched {
    explicit LaunchedInput(const InputGame& g) : Launched(inputGame(g)) {
        if (view == nullptr) return;
        view->alertHostOverride = &dialogs;
        tick();
    }
    explicit LaunchedInput(const AppDescription& d) : Launched(d) {
        if (view != nullptr) view->alertHostOverride = &dialogs;
    }
    CRun* run() const { return app != nullptr ? app->run.get() : nullptr; }
    void step(int32_t k) {
        app->setGlobalValueAt(0, CValue(k));
        tick();
        app->setGlobalValueAt(0, CValue(0));
    }
    int32_t value(int n) const { return devicetest::boardValue(run(), n); }
    std::u16string string(int n) const { return devicetest::boardString(run(), n); }
    ModalInput* shown(size_t k = 0) const {
        return k < dialogs.shown.size() ? dynamic_cast<ModalInput*>(dialogs.shown[k]) : nullptr;
    }
};

}  // namespace widgetsinput
