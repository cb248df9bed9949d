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

// Keys the engine's dialogs and controls answer. Cut, Copy, Paste, SelectAll and Undo are Ctrl+X,
// Ctrl+C, Ctrl+V, Ctrl+A and Ctrl+Z, Redo Ctrl+Shift+Z: taken by the key's letter on a Latin layout,
// by the key's place (its scan code) where the layout gives it another letter and Alt is not held
// (Ctrl with Alt types a letter of the layout). Wheel is a step of the
// mouse wheel and Composition the text being composed (see EditInput).
enum class EditKey {
    Backspace, Enter, Escape, Tab,
    Left, Right, Up, Down, Delete, Home, End, PageUp, PageDown,
    Cut, Copy, Paste, SelectAll, Undo, Redo,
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

// Ends the text being composed: the input method forgets it, and no composition of it comes after.
void resetTextInput();

// Takes the next event of the window's queue; false when the queue is empty. The window size is the
// one finger positions (0 to 1) are scaled to.
//
// The mouse is touch 0 from its press to its release. When the window loses the focus the touch ends
// there (the player cancels it): a release made elsewhere is never seen. When the focus comes back
// the button's real state is read: a button held then begins a touch, and a press the windowing
// library dropped, still thinking the button held, comes as a whole click when it is released.
// Typed text that comes with a Ctrl chord (a letter of a non-Latin layout with Ctrl) is dropped.
bool pollWindowEvent(WindowEvent& event, int windowWidth, int windowHeight);

// The mouse's left button as the window system holds it (`held`) and as the windowing library last
// heard (`libraryHeld`), with the pointer's place in the window. Tests put a reader of their own in
// place of the window system's; null brings it back.
struct MouseButtonState {
    bool held = false, libraryHeld = false;
    double x = 0, y = 0;
};
using MouseButtonReader = MouseButtonState (*)();
void setMouseButtonReader(MouseButtonReader reader);

}  // namespace platform
