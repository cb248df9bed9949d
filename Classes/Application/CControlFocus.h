// The keyboard focus of the controls drawn over the game (text fields, lists): while no alert is up,
// the run view gives the tick's typed text, keys, wheel steps, clipboard commands and composition to
// the control that has the focus, and drops them when none has it. A control takes the focus, gives
// it back, and is told when it loses it to another; SDL's text input is on while the control that
// has the focus takes text. A control holds a CFocusHandle, which gives the focus back when the
// control goes. Reached like the tick services: ho->getApplication()->host->controlFocus().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "WindowEvents.h"

// What a control that can have the focus answers; every operation does nothing unless overridden.
class IFocusControl {
public:
    virtual ~IFocusControl() = default;
    // Whether the control takes typed text: text input is on while it has the focus.
    virtual bool takesText() const { return false; }
    // Committed text, typed or pasted.
    virtual void focusText(std::u16string_view text) {}
    // An edit key (not Cut, Copy, Paste, Wheel or Composition) with the modifiers held
    // (platform::kShiftHeld, platform::kCtrlHeld).
    virtual void focusKey(platform::EditKey key, uint32_t modifiers) {}
    // Steps of the mouse wheel: y above 0 away from the user, x above 0 to the right.
    virtual void focusWheel(int32_t x, int32_t y) {}
    // The text being composed, not yet committed, with the cursor and the length of its selected
    // part in 16-bit units of that text; an empty text ends the composition.
    virtual void focusComposition(std::u16string_view text, int32_t cursor, int32_t length) {}
    // The selected text, for cut and copy; empty when nothing is selected.
    virtual std::u16string focusSelection() { return std::u16string(); }
    // Removes the selected text: a cut, once the clipboard holds it.
    virtual void focusDeleteSelection() {}
    // The focus went to another control.
    virtual void focusLost() {}
};

class CControlFocus {
    struct State;

public:
    CControlFocus();
    ~CControlFocus();
    CControlFocus(const CControlFocus&) = delete;
    CControlFocus& operator=(const CControlFocus&) = delete;

    // The control takes the focus; the one that had it is then told it lost it.
    void take(IFocusControl* control);
    // The control gives the focus back; nothing when it does not have it. It is not told.
    void giveBack(IFocusControl* control);
    IFocusControl* current() const;

private:
    friend class CFocusHandle;
    struct State {
        IFocusControl* current = nullptr;  // plain reference
    };
    static void takeIn(State& s, IFocusControl* control);
    static void giveBackIn(State& s, IFocusControl* control);
    std::shared_ptr<State> state;
};

// A control's hold on the focus of one run view: it gives the focus back when it goes; once the view
// is gone it does nothing.
class CFocusHandle {
public:
    CFocusHandle() = default;
    CFocusHandle(CControlFocus* focus, IFocusControl* control);
    ~CFocusHandle() { giveBack(); }
    CFocusHandle(const CFocusHandle&) = delete;
    CFocusHandle& operator=(const CFocusHandle&) = delete;

    // False when the handle has no focus to take (no view).
    bool take();
    void giveBack();
    bool hasFocus() const;

private:
    std::weak_ptr<CControlFocus::State> state;
    IFocusControl* control = nullptr;
};
