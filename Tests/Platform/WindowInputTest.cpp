// SDL's keyboard, wheel and composition events as the engine's edit input, Ctrl chords under any
// layout, the mouse across focus changes, and SDL's clipboard, on the offscreen video driver.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <optional>
#include <vector>

#include "Clipboard.h"
#include "GLLayer.h"
#include "WindowEvents.h"
#include "Support/DrawingContext.h"

namespace {

using platform::EditKey;

bool videoUp() {
    int w = 0, h = 0;
    platform::usableScreenSize(true, w, h);
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// Pushes the event on an empty queue and answers what the window's events make of it.
std::optional<platform::WindowEvent> translated(SDL_Event e) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (SDL_PushEvent(&e) < 0) return std::nullopt;
    // The window system's own notices (focus, size) may come first.
    platform::WindowEvent out;
    while (platform::pollWindowEvent(out, 320, 240))
        if (out.kind == platform::WindowEventKind::Key || out.kind == platform::WindowEventKind::Text) return out;
    return std::nullopt;
}

SDL_Event keyDown(SDL_Keycode sym, Uint16 mod, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.keysym.scancode = scancode;
    return e;
}

SDL_Event textInput(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    return e;
}

SDL_Event windowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
}

SDL_Event button(bool down, int x, int y, Uint8 clicks = 1) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
    return e;
}

SDL_Event motion(int x, int y, Uint32 state) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    return e;
}

// Pushes the events on an empty queue and answers all that the window's events make of them (the
// window system's own notices left out).
std::vector<platform::WindowEvent> sequence(const std::vector<SDL_Event>& events) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::vector<platform::WindowEvent> out;
    platform::WindowEvent e;
    while (platform::pollWindowEvent(e, 320, 240)) {}
    for (SDL_Event in : events) {
        if (SDL_PushEvent(&in) < 0) return out;
        while (platform::pollWindowEvent(e, 320, 240))
            if (e.kind != platform::WindowEventKind::Resized) out.push_back(e);
    }
    return out;
}

// The button as the test says the window system and SDL hold it.
platform::MouseButtonState gButtons;
platform::MouseButtonState scriptedButtons() { return gButtons; }

struct ScriptedButtons {
    ScriptedButtons() {
        gButtons = {};
        platform::setMouseButtonReader(scriptedButtons);
        // Whatever an earlier test left: the focus goes and comes back with the button up.
        sequence({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    }
    ~ScriptedButtons() { platform::setMouseButtonReader(nullptr); }
};

// The touches among the events, as "B10,20" (began at 10,20), "M", "E", "C", with a tap count
// other than 1 after a slash; focus changes as "+" and "-".
std::string touches(const std::vector<platform::WindowEvent>& events) {
    std::string out;
    for (const auto& e : events) {
        if (!out.empty()) out += ' ';
        if (e.kind == platform::WindowEventKind::Activated) out += '+';
        if (e.kind == platform::WindowEventKind::Deactivated) out += '-';
        if (e.kind != platform::WindowEventKind::Touch) continue;
        EXPECT_EQ(e.touch.id, 0) << "the mouse is touch 0";
        out += "BMEC"[static_cast<int>(e.touch.phase)];
        out += std::to_string(static_cast<int>(e.touch.x)) + "," + std::to_string(static_cast<int>(e.touch.y));
        if (e.touch.tapCount != 1) out += "/" + std::to_string(e.touch.tapCount);
    }
    return out;
}

TEST(WindowInput, KeysBecomeEditKeysWithTheirModifiers) {
    if (!videoUp()) GVD_NO_DRAWING_CONTEXT("no video system");
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        std::optional<EditKey> key;  // none: not an edit key (typed text comes as text)
        uint32_t modifiers;
    };
    const Case cases[] = {
        {SDLK_LEFT, KMOD_LSHIFT, EditKey::Left, platform::kShiftHeld},
        {SDLK_RIGHT, KMOD_RCTRL, EditKey::Right, platform::kCtrlHeld},
        {SDLK_UP, KMOD_NONE, EditKey::Up, 0},
        {SDLK_DOWN, KMOD_LSHIFT | KMOD_LCTRL, EditKey::Down, platform::kShiftHeld | platform::kCtrlHeld},
        {SDLK_DELETE, KMOD_NONE, EditKey::Delete, 0},
        {SDLK_HOME, KMOD_NONE, EditKey::Home, 0},
        {SDLK_END, KMOD_RSHIFT, EditKey::End, platform::kShiftHeld},
        {SDLK_PAGEUP, KMOD_NONE, EditKey::PageUp, 0},
        {SDLK_PAGEDOWN, KMOD_NONE, EditKey::PageDown, 0},
        {SDLK_RETURN, KMOD_NONE, EditKey::Enter, 0},
        {SDLK_BACKSPACE, KMOD_NONE, EditKey::Backspace, 0},
        {SDLK_x, KMOD_LCTRL, EditKey::Cut, platform::kCtrlHeld},
        {SDLK_c, KMOD_LCTRL, EditKey::Copy, platform::kCtrlHeld},
        {SDLK_v, KMOD_RCTRL, EditKey::Paste, platform::kCtrlHeld},
        {SDLK_v, KMOD_NONE, std::nullopt, 0},
        {SDLK_a, KMOD_LCTRL, EditKey::SelectAll, platform::kCtrlHeld},
        {SDLK_z, KMOD_LCTRL, EditKey::Undo, platform::kCtrlHeld},
        {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, EditKey::Redo, platform::kCtrlHeld | platform::kShiftHeld},
        {SDLK_b, KMOD_LCTRL, std::nullopt, 0},
        {SDLK_NUMLOCKCLEAR, KMOD_NONE, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        auto e = translated(keyDown(c.sym, c.mod));
        if (!c.key) {
            EXPECT_FALSE(e.has_value());
            continue;
        }
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->kind, platform::WindowEventKind::Key);
        EXPECT_EQ(e->key.key, *c.key);
        EXPECT_EQ(e->key.modifiers, c.modifiers);
    }
}

TEST(WindowInput, CtrlChordsGoByTheKeysPlaceUnderANonLatinLayout) {
    if (!videoUp()) GVD_NO_DRAWING_CONTEXT("no video system");
    struct Case {
        const char* what;
        SDL_Keycode sym;
        SDL_Scancode place;
        Uint16 mod;
        std::optional<EditKey> key;
    };
    const Case cases[] = {
        {"cyrillic es on C", 0x441, SDL_SCANCODE_C, KMOD_LCTRL, EditKey::Copy},
        {"cyrillic che on X", 0x447, SDL_SCANCODE_X, KMOD_RCTRL, EditKey::Cut},
        {"cyrillic em on V", 0x43C, SDL_SCANCODE_V, KMOD_LCTRL, EditKey::Paste},
        {"cyrillic ef on A", 0x444, SDL_SCANCODE_A, KMOD_LCTRL, EditKey::SelectAll},
        {"cyrillic ya on Z", 0x44F, SDL_SCANCODE_Z, KMOD_LCTRL, EditKey::Undo},
        {"cyrillic ya on Z with shift", 0x44F, SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LSHIFT, EditKey::Redo},
        {"greek psi on C", 0x3C8, SDL_SCANCODE_C, KMOD_LCTRL, EditKey::Copy},
        {"a Latin letter goes by its letter (C where QWERTY has I)", SDLK_c, SDL_SCANCODE_I, KMOD_LCTRL, EditKey::Copy},
        {"a Latin letter elsewhere is not the chord (B on the V key)", SDLK_b, SDL_SCANCODE_V, KMOD_LCTRL, std::nullopt},
        {"cyrillic es without Ctrl is typing", 0x441, SDL_SCANCODE_C, KMOD_NONE, std::nullopt},
        {"cyrillic on another key", 0x433, SDL_SCANCODE_U, KMOD_LCTRL, std::nullopt},
        // Ctrl with Alt is how some layouts type a letter (a with ogonek on A, z with dot on Z):
        // the letter is typed, and the key is no chord of the place it sits on.
        {"a ogonek typed with Ctrl and right Alt on A", 0x105, SDL_SCANCODE_A, KMOD_LCTRL | KMOD_RALT, std::nullopt},
        {"z dot typed with Ctrl and right Alt on Z", 0x17C, SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_RALT, std::nullopt},
        {"c acute typed with Ctrl and the mode key on C", 0x107, SDL_SCANCODE_C, KMOD_RCTRL | KMOD_MODE, std::nullopt},
    };
    for (const Case& c : cases) {
        auto e = translated(keyDown(c.sym, c.mod, c.place));
        if (!c.key) {
            EXPECT_FALSE(e.has_value()) << c.what;
            continue;
        }
        ASSERT_TRUE(e.has_value()) << c.what;
        EXPECT_EQ(e->key.key, *c.key) << c.what;
    }
}

TEST(WindowInput, ACtrlChordTypesNothing) {
    if (!videoUp()) GVD_NO_DRAWING_CONTEXT("no video system");
    platform::setTextInput(true);
    // Ctrl+C under a Cyrillic layout: the key, then the letter its layout types, which is dropped;
    // once the key is up, an input method's commit types, and so does the next key typed plainly.
    // Ctrl with Alt (how some layouts reach a letter) types.
    SDL_Event up = keyDown(0x441, KMOD_LCTRL, SDL_SCANCODE_C);
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    auto events = sequence({keyDown(0x441, KMOD_LCTRL, SDL_SCANCODE_C), textInput("\xD1\x81"), up, textInput("ok"),
                            keyDown(0x444, KMOD_NONE, SDL_SCANCODE_A), textInput("\xD1\x84"),
                            keyDown(SDLK_q, KMOD_LCTRL | KMOD_RALT, SDL_SCANCODE_Q), textInput("@")});
    platform::setTextInput(false);
    std::string got;
    for (const auto& e : events) {
        if (e.kind == platform::WindowEventKind::Text) got += "text:" + e.text + " ";
        if (e.kind == platform::WindowEventKind::Key) got += e.key.key == EditKey::Copy ? "copy " : "key ";
    }
    EXPECT_EQ(got, "copy text:ok text:\xD1\x84 text:@ ");
}

TEST(WindowInput, AButtonReleasedWhileTheFocusWasAwayLeavesTheNextClickWhole) {
    if (!videoUp()) GVD_NO_DRAWING_CONTEXT("no video system");
    ScriptedButtons scripted;
    const Uint32 held = SDL_BUTTON_LMASK;
    // Pressed in the window, released after the focus went: the touch ends with the focus (the
    // player cancels it); the library still thinks the button held, so it drops the next press and
    // gives only its release, which is the whole click. The stale held state moves nothing.
    auto first = sequence({button(true, 10, 10), motion(12, 10, held), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
                           motion(200, 100, held)});
    EXPECT_EQ(touches(first), "B10,10 M12,10 -");
    gButtons = {false, true, 50, 50};
    auto back = sequence({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), motion(30, 40, held), button(false, 30, 40, 2),
                          button(true, 5, 6), button(false, 5, 6)});
    EXPECT_EQ(touches(back), "+ B30,40/2 E30,40/2 B5,6 E5,6");

    // A press the library dropped shows in the window system's state once the pointer moves: the
    // drag begins there.
    sequence({button(true, 1, 1), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    gButtons = {false, true, 0, 0};
    auto drag = sequence({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    gButtons = {true, true, 0, 0};
    auto dragged = sequence({motion(70, 80, held), motion(75, 80, held), button(false, 75, 80)});
    EXPECT_EQ(touches(drag) + " " + touches(dragged), "+ B70,80 M75,80 E75,80");

    // The button held when the focus comes back (the press that brought it): the touch begins
    // there, once, whether the library's press comes after or not.
    sequence({button(true, 1, 1), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    gButtons = {true, true, 90, 91};
    auto holding = sequence({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), button(true, 90, 91), motion(92, 91, held),
                             button(false, 92, 91)});
    EXPECT_EQ(touches(holding), "+ B90,91 M92,91 E92,91");

    // The library saw the release itself: its release makes no click, the next press is a press.
    sequence({button(true, 1, 1), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    gButtons = {false, false, 0, 0};
    auto seen = sequence({button(false, 300, 200), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), motion(8, 8, 0),
                          button(true, 8, 9), button(false, 8, 9)});
    EXPECT_EQ(touches(seen), "+ B8,9 E8,9");
}

TEST(WindowInput, TheWheelTurnsIntoStepsTheUsualWayRound) {
    if (!videoUp()) GVD_NO_DRAWING_CONTEXT("no video system");
    struct Case {
        int32_t x, y;
        Uint32 direction;
        Uint32 which;
        std::optional<std::pair<int32_t, int32_t>> steps;
    };
    const Case cases[] = {
        {0, 2, SDL_MOUSEWHEEL_NORMAL, 0, std::pair{0, 2}},
        {1, -1, SDL_MOUSEWHEEL_FLIPPED, 0, std::pair{-1, 1}},
        {0, INT32_MIN, SDL_MOUSEWHEEL_FLIPPED, 0, std::pair{0, INT32_MAX}},
        {0, 0, SDL_MOUSEWHEEL_NORMAL, 0, std::nullopt},
        {0, 1, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID, std::nullopt},
    };
    for (const Case& c : cases) {
        SDL_Event in{};
        in.type = SDL_MOUSEWHEEL;
        in.wheel.x = c.x;
        in.wheel.y = c.y;
        in.wheel.direction = c.direction;
        in.wheel.which = c.which;
        auto e = translated(in);
        if (!c.steps) {
            EXPECT_FALSE(e.has_value()) << c.x << "," << c.y;
            continue;
        }
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->key.key, EditKey::Wheel);
        EXPECT_EQ(e->key.wheelX, c.steps->first);
        EXPECT_EQ(e->key.wheelY, c.steps->second);
    }
}

TEST(WindowInput, ACompositionComesWithItsCursor) {
    if (!videoUp()) GVD_NO_DRAWING_CONTEXT("no video system");
    SDL_Event in{};
    in.type = SDL_TEXTEDITING;
    // Filled to the last byte, no terminator: the text stops at the field's end.
    std::memset(in.edit.text, 'k', sizeof(in.edit.text));
    in.edit.start = 3;
    in.edit.length = 2;
    // SDL drops compositions while text input is off.
    platform::setTextInput(true);
    auto e = translated(in);
    platform::setTextInput(false);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind, platform::WindowEventKind::Key);
    EXPECT_EQ(e->key.key, EditKey::Composition);
    EXPECT_EQ(e->key.composition, std::string(sizeof(in.edit.text), 'k'));
    EXPECT_EQ(e->key.cursor, 3);
    EXPECT_EQ(e->key.selectionLength, 2);
}

TEST(WindowInput, SDLsClipboardKeepsTheTextSet) {
    if (!videoUp()) GVD_NO_DRAWING_CONTEXT("no video system");
    platform::SystemClipboard clipboard;
    ASSERT_TRUE(clipboard.setText("caf\xC3\xA9 au lait"));
    EXPECT_EQ(clipboard.text(), "caf\xC3\xA9 au lait");
    ASSERT_TRUE(clipboard.setText(""));
    EXPECT_EQ(clipboard.text(), "");
}

}  // namespace
