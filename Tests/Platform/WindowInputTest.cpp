// SDL's keyboard, wheel and composition events as the engine's edit input, and SDL's clipboard,
// on the offscreen video driver.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <optional>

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

SDL_Event keyDown(SDL_Keycode sym, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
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
        {SDLK_a, KMOD_LCTRL, std::nullopt, 0},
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
