// The window's events as the engine sees them: SDL mouse and finger events become touches (id,
// phase, position in window points, tap count); typed text and the keys of the engine's dialogs, size
// changes, focus, low memory and quit are passed on.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct Touch {
    int64_t id = 0;
    TouchPhase phase = TouchPhase::Began;
    double x = 0, y = 0;
    int tapCount = 1;
};

enum class WindowEventKind { None, Touch, Resized, Activated, Deactivated, LowMemory, Quit, Text, Key };

// Keys the engine's dialogs answer.
enum class EditKey { Backspace, Enter, Escape, Tab };

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::None;
    Touch touch;
    int width = 0, height = 0;  // Resized
    std::string text;            // Text: what was typed, UTF-8
    EditKey key = EditKey::Enter;  // Key
};

// Typed text arrives as Text events while text input is on (a dialog with a field is up).
void setTextInput(bool on);

// Takes the next event of the window's queue; false when the queue is empty. The window size is the
// one finger positions (0 to 1) are scaled to.
bool pollWindowEvent(WindowEvent& event, int windowWidth, int windowHeight);

}  // namespace platform
