#include "WindowEvents.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {

// The mouse is touch 0; fingers follow from 1.
constexpr int64_t kMouseTouch = 0;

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
            out.text = e.text.text;
            return true;
        case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
                case SDLK_BACKSPACE: out.key = EditKey::Backspace; break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER: out.key = EditKey::Enter; break;
                case SDLK_ESCAPE: out.key = EditKey::Escape; break;
                case SDLK_TAB: out.key = EditKey::Tab; break;
                default: return false;
            }
            out.kind = WindowEventKind::Key;
            return true;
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
