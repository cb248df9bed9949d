#include "WindowEvents.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// The mouse is touch 0; fingers follow from 1.
constexpr int64_t kMouseTouch = 0;

// The edit key of a key symbol; the clipboard's keys are the letters with Ctrl held.
bool editKey(SDL_Keycode sym, bool ctrl, EditKey& key) {
    switch (sym) {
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
        case SDLK_x: key = EditKey::Cut; return ctrl;
        case SDLK_c: key = EditKey::Copy; return ctrl;
        case SDLK_v: key = EditKey::Paste; return ctrl;
        default: return false;
    }
}

bool translate(const SDL_Event& e, WindowEvent& out, int width, int height) {
    out = WindowEvent{};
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
                case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = WindowEventKind::Activated; return true;
                case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = WindowEventKind::Deactivated; return true;
                default: return false;
            }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            out.kind = WindowEventKind::Touch;
            out.touch = {kMouseTouch, e.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began : TouchPhase::Ended,
                         static_cast<double>(e.button.x), static_cast<double>(e.button.y), e.button.clicks};
            return true;
        case SDL_MOUSEMOTION:
            // A touch exists only while the button is held.
            if (e.motion.which == SDL_TOUCH_MOUSEID || (e.motion.state & SDL_BUTTON_LMASK) == 0) return false;
            out.kind = WindowEventKind::Touch;
            out.touch = {kMouseTouch, TouchPhase::Moved, static_cast<double>(e.motion.x),
                         static_cast<double>(e.motion.y), 1};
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
        case SDL_KEYDOWN: {
            uint32_t mods = ((e.key.keysym.mod & KMOD_SHIFT) != 0 ? kShiftHeld : 0u) |
                            ((e.key.keysym.mod & KMOD_CTRL) != 0 ? kCtrlHeld : 0u);
            EditKey key;
            if (!editKey(e.key.keysym.sym, (mods & kCtrlHeld) != 0, key)) return false;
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

bool pollWindowEvent(WindowEvent& event, int windowWidth, int windowHeight) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0)
        if (translate(e, event, windowWidth, windowHeight)) return true;
    return false;
}

}  // namespace platform
