// The window's events as the engine sees them: SDL mouse and finger events become touches (id,
// phase, position in window points, tap count); typed text, the keys of dialogs and controls (with
// Shift and Ctrl), the mouse wheel, the clipboard commands and the text being composed, size
// changes, focus, low memory and quit are passed on.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace platform {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct Touch {
    int64_t id = 0;
    TouchPhase phase = TouchPhase::Began;
    double x = 0, y = 0;
    int tapCount = 1;
};

enum class WindowEventKind { None, Touch, Resized, Activated, Deactivated, LowMemory, Quit, Text, Key };

// Keys the engine's dialogs and controls answer. Cut, Copy and Paste are Ctrl+X, Ctrl+C and Ctrl+V;
// Wheel is a step of the mouse wheel and Composition the text being composed (see EditInput).
enum class EditKey {
    Backspace, Enter, Escape, Tab,
    Left, Right, Up, Down, Delete, Home, End, PageUp, PageDown,
    Cut, Copy, Paste,
    Wheel, Composition
};

// Modifier bits held with a key.
constexpr uint32_t kShiftHeld = 0x1;
constexpr uint32_t kCtrlHeld = 0x2;

// What a Key event carries: a key with the modifiers held, a wheel step, or the composition.
struct EditInput {
    EditInput() = default;
    EditInput(EditKey k, uint32_t mods = 0) : key(k), modifiers(mods) {}  // a plain key
    static EditInput wheel(int32_t x, int32_t y) {
        EditInput in(EditKey::Wheel);
        in.wheelX = x;
        in.wheelY = y;
        return in;
    }
    static EditInput composing(std::string text, int32_t cursor, int32_t length) {
        EditInput in(EditKey::Composition);
        in.composition = std::move(text);
        in.cursor = cursor;
        in.selectionLength = length;
        return in;
    }
    bool shift() const { return (modifiers & kShiftHeld) != 0; }
    bool ctrl() const { return (modifiers & kCtrlHeld) != 0; }

    EditKey key = EditKey::Enter;
    uint32_t modifiers = 0;
    // Wheel: steps; y above 0 turns away from the user, x above 0 to the right.
    int32_t wheelX = 0, wheelY = 0;
    // Composition: the text being composed (UTF-8; empty when the composition ends), the cursor and
    // the length of its selected part, in characters of that text.
    std::string composition;
    int32_t cursor = 0, selectionLength = 0;
};

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::None;
    Touch touch;
    int width = 0, height = 0;  // Resized
    std::string text;            // Text: what was typed, UTF-8
    EditInput key;               // Key
};

// Typed text and compositions arrive while text input is on (a dialog with a field is up, or a control
// that takes text has the focus).
void setTextInput(bool on);

// Takes the next event of the window's queue; false when the queue is empty. The window size is the
// one finger positions (0 to 1) are scaled to.
bool pollWindowEvent(WindowEvent& event, int windowWidth, int windowHeight);

}  // namespace platform
