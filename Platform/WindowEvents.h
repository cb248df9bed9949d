// The window's events as the engine sees them: SDL mouse and finger events become touches (id,
// phase, position in window points, tap count); size changes, focus, low memory and quit are passed on.
#pragma once

#include <cstdint>

namespace platform {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct Touch {
    int64_t id = 0;
    TouchPhase phase = TouchPhase::Began;
    double x = 0, y = 0;
    int tapCount = 1;
};

enum class WindowEventKind { None, Touch, Resized, Activated, Deactivated, LowMemory, Quit };

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::None;
    Touch touch;
    int width = 0, height = 0;  // Resized
};

// Takes the next event of the window's queue; false when the queue is empty. The window size is the
// one finger positions (0 to 1) are scaled to.
bool pollWindowEvent(WindowEvent& event, int windowWidth, int windowHeight);

}  // namespace platform
