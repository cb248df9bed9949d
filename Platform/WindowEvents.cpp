#include "WindowEvents.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstring>
#include <deque>

namespace platform {

namespace {

// The mouse is touch 0; fingers follow from 1.
constexpr int64_t kMouseTouch = 0;

MouseButtonState systemMouseButtons() {
    MouseButtonState s;
    int x = 0, y = 0, gx = 0, gy = 0;
    s.libraryHeld = (SDL_GetMouseState(&x, &y) & SDL_BUTTON_LMASK) != 0;
    // The window system's own state (SDL's cached one where the driver has no other).
    s.held = (SDL_GetGlobalMouseState(&gx, &gy) & SDL_BUTTON_LMASK) != 0;
    s.x = x;
    s.y = y;
    return s;
}

// What the event layer keeps between events.
struct InputState {
    MouseButtonReader readButtons = nullptr;
    // Touch 0 began and has not ended.
    bool mouseTouch = false;
    // The windowing library still thinks the button held though it is not: the next press is
    // dropped there, so its release is taken for the whole click.
    bool pressDropped = false;
    // The key held down came with Ctrl (and not with Alt, which some layouts type with).
    bool ctrlChord = false;
    // Events made from one event beyond the first, given out before the queue's next.
    std::deque<WindowEvent> pending;
};

InputState& inputState() {
    static InputState state;
    return state;
}

MouseButtonState readMouseButtons() {
    MouseButtonReader reader = inputState().readButtons;
    return reader != nullptr ? reader() : systemMouseButtons();
}

WindowEvent mouseTouch(TouchPhase phase, double x, double y, int tapCount) {
    WindowEvent out;
    out.kind = WindowEventKind::Touch;
    out.touch = {kMouseTouch, phase, x, y, tapCount};
    return out;
}

// The clipboard's and the history's keys with Ctrl held: by the letter on a Latin layout, by the
// key's place where the layout gives it a letter of its own.
bool chordKey(const SDL_Keysym& keysym, bool shift, EditKey& key) {
    SDL_Keycode sym = keysym.sym;
    if (sym < SDLK_a || sym > SDLK_z) {
        // A letter typed with Alt as well (AltGr, which some platforms give as Ctrl with Alt) is
        // the layout's own letter: it is typed, not taken for the key's place.
        if ((keysym.mod & (KMOD_ALT | KMOD_MODE)) != 0) return false;
        switch (keysym.scancode) {
            case SDL_SCANCODE_X: sym = SDLK_x; break;
            case SDL_SCANCODE_C: sym = SDLK_c; break;
            case SDL_SCANCODE_V: sym = SDLK_v; break;
            case SDL_SCANCODE_A: sym = SDLK_a; break;
            case SDL_SCANCODE_Z: sym = SDLK_z; break;
            default: return false;
        }
    }
    switch (sym) {
        case SDLK_x: key = EditKey::Cut; return true;
        case SDLK_c: key = EditKey::Copy; return true;
        case SDLK_v: key = EditKey::Paste; return true;
        case SDLK_a: key = EditKey::SelectAll; return true;
        case SDLK_z: key = shift ? EditKey::Redo : EditKey::Undo; return true;
        default: return false;
    }
}

// The edit key of a key symbol.
bool editKey(const SDL_Keysym& keysym, bool ctrl, bool shift, EditKey& key) {
    switch (keysym.sym) {
        case SDLK_BACKSPACE: key = EditKey::Backspace; return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: key = EditKey::Enter; return true;
        case SDLK_ESCAPE: key = EditKey::Escape; return true;
        case SDLK_TAB: key = EditKey::Tab; return true;
        case SDLK_LEFT: key = EditKey::Left; return true;
        case SDLK_RIGHT: key = EditKey::Right; return true;
        case SDLK_UP: key = EditKey::Up; return true;
        case SDLK_DOWN: key = EditKey::Down; return true;
        case SDLK_DELETE: key = EditKey::Delete; return true;
        case SDLK_HOME: key = EditKey::Home; return true;
        case SDLK_END: key = EditKey::End; return true;
        case SDLK_PAGEUP: key = EditKey::PageUp; return true;
        case SDLK_PAGEDOWN: key = EditKey::PageDown; return true;
        default: return ctrl && chordKey(keysym, shift, key);
    }
}

bool translate(const SDL_Event& e, WindowEvent& out, int width, int height) {
    out = WindowEvent{};
    InputState& state = inputState();
    switch (e.type) {
        case SDL_QUIT: out.kind = WindowEventKind::Quit; return true;
        case SDL_APP_LOWMEMORY: out.kind = WindowEventKind::LowMemory; return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    out.kind = WindowEventKind::Resized;
                    out.width = e.window.data1;
                    out.height = e.window.data2;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED: {
                    out.kind = WindowEventKind::Activated;
                    const MouseButtonState b = readMouseButtons();
                    state.pressDropped = b.libraryHeld && !b.held;
                    // Held since before the focus came, with no press to come: the touch begins now.
                    if (b.held && b.libraryHeld && !state.mouseTouch) {
                        state.mouseTouch = true;
                        state.pending.push_back(mouseTouch(TouchPhase::Began, b.x, b.y, 1));
                    }
                    return true;
                }
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // The touch ends with the focus (the player cancels it); its release is not ours.
                    out.kind = WindowEventKind::Deactivated;
                    state.mouseTouch = false;
                    state.pressDropped = false;
                    state.ctrlChord = false;
                    return true;
                default: return false;
            }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            state.pressDropped = false;
            if (state.mouseTouch) return false;  // begun already, when the focus came back
            state.mouseTouch = true;
            out = mouseTouch(TouchPhase::Began, e.button.x, e.button.y, e.button.clicks);
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            if (state.mouseTouch) {
                state.mouseTouch = false;
                out = mouseTouch(TouchPhase::Ended, e.button.x, e.button.y, e.button.clicks);
                return true;
            }
            if (!state.pressDropped) return false;  // the release of a touch the focus ended
            // The press was dropped: the release is the whole click.
            state.pressDropped = false;
            out = mouseTouch(TouchPhase::Began, e.button.x, e.button.y, e.button.clicks);
            state.pending.push_back(mouseTouch(TouchPhase::Ended, e.button.x, e.button.y, e.button.clicks));
            return true;
        case SDL_MOUSEMOTION:
            // A touch exists only while the button is held.
            if (e.motion.which == SDL_TOUCH_MOUSEID || (e.motion.state & SDL_BUTTON_LMASK) == 0) return false;
            if (!state.mouseTouch) {
                // A press the library dropped shows only in the window system's state.
                if (!state.pressDropped || !readMouseButtons().held) return false;
                state.pressDropped = false;
                state.mouseTouch = true;
                out = mouseTouch(TouchPhase::Began, e.motion.x, e.motion.y, 1);
                return true;
            }
            out = mouseTouch(TouchPhase::Moved, e.motion.x, e.motion.y, 1);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            out.kind = WindowEventKind::Touch;
            TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
            out.touch = {static_cast<int64_t>(e.tfinger.fingerId) + 1, phase,
                         static_cast<double>(e.tfinger.x) * width, static_cast<double>(e.tfinger.y) * height, 1};
            return true;
        }
        case SDL_TEXTINPUT:
            // A Ctrl chord types nothing, whatever letter the layout puts on its key.
            if (state.ctrlChord) return false;
            out.kind = WindowEventKind::Text;
            out.text.assign(e.text.text, strnlen(e.text.text, sizeof(e.text.text)));
            return true;
        case SDL_TEXTEDITING:
            out.kind = WindowEventKind::Key;
            out.key = EditInput::composing(std::string(e.edit.text, strnlen(e.edit.text, sizeof(e.edit.text))),
                                           e.edit.start, e.edit.length);
            return true;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            int32_t x = e.wheel.x, y = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                x = x == INT32_MIN ? INT32_MAX : -x;
                y = y == INT32_MIN ? INT32_MAX : -y;
            }
            if (x == 0 && y == 0) return false;
            out.kind = WindowEventKind::Key;
            out.key = EditInput::wheel(x, y);
            return true;
        }
        case SDL_KEYUP:
            // The text of a key comes between its press and its release.
            state.ctrlChord = false;
            return false;
        case SDL_KEYDOWN: {
            uint32_t mods = ((e.key.keysym.mod & KMOD_SHIFT) != 0 ? kShiftHeld : 0u) |
                            ((e.key.keysym.mod & KMOD_CTRL) != 0 ? kCtrlHeld : 0u);
            state.ctrlChord = (mods & kCtrlHeld) != 0 && (e.key.keysym.mod & (KMOD_ALT | KMOD_MODE)) == 0;
            EditKey key;
            if (!editKey(e.key.keysym, (mods & kCtrlHeld) != 0, (mods & kShiftHeld) != 0, key)) return false;
            out.kind = WindowEventKind::Key;
            out.key = EditInput(key, mods);
            return true;
        }
        default: return false;
    }
}

}  // namespace

void setTextInput(bool on) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (on == (SDL_IsTextInputActive() == SDL_TRUE)) return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void resetTextInput() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_IsTextInputActive() != SDL_TRUE) return;
    // Stopping text input resets the input method's context; it starts again at once.
    SDL_StopTextInput();
    SDL_StartTextInput();
}

void setMouseButtonReader(MouseButtonReader reader) { inputState().readButtons = reader; }

bool pollWindowEvent(WindowEvent& event, int windowWidth, int windowHeight) {
    InputState& state = inputState();
    if (!state.pending.empty()) {
        event = std::move(state.pending.front());
        state.pending.pop_front();
        return true;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0)
        if (translate(e, event, windowWidth, windowHeight)) return true;
    return false;
}

}  // namespace platform
