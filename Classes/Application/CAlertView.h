// The engine's alert: a modal dialog of its own, drawn over the game by the run view's alert
// presenter. It has a title, a message, buttons and up to two single-line text fields, and tells
// its delegate which button was pressed. One alert shows at a time; later ones wait their turn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAlertView;
class CRenderer;

class IAlertViewDelegate {
public:
    virtual ~IAlertViewDelegate() = default;
    // The button pressed, counted from 0 in the order the buttons were added. The alert is closed
    // by then; the delegate may release it.
    virtual void alertViewClickedButtonAtIndex(CAlertView* alert, int32_t index) = 0;
};

// A single-line entry field.
struct CTextField {
    enum class Keyboard { Text, NumberPad };
    std::u16string text;
    std::u16string placeholder;
    bool secureTextEntry = false;  // shown as dots
    Keyboard keyboard = Keyboard::Text;
    // Whether the field takes the character: the number pad takes digits only.
    bool accepts(char32_t c) const;
};

// Who shows alerts: the run view's presenter, or a test's scripted host.
class IAlertHost {
public:
    virtual ~IAlertHost() = default;
    // Queues the alert; it shows once the alerts before it are closed.
    virtual void showAlert(CAlertView* alert) = 0;
    // Takes the alert away unanswered, shown or waiting.
    virtual void dismissAlert(CAlertView* alert) = 0;
};

class CAlertView {
public:
    CAlertView(std::u16string title, std::u16string message, IAlertViewDelegate* delegate);
    virtual ~CAlertView();
    CAlertView(const CAlertView&) = delete;
    CAlertView& operator=(const CAlertView&) = delete;

    // Adds a button; answers its index.
    int32_t addButtonWithTitle(std::u16string_view title);
    CTextField* addTextField();
    // Shows the alert through the host (queued behind the alerts already shown). Nothing without one.
    void show(IAlertHost* host);
    // Takes it away unanswered.
    void dismiss();
    // The button pressed: the alert is closed, then the delegate told.
    void clickButton(int32_t index);
    bool isVisible() const { return host_ != nullptr; }
    // What a full-window alert shows behind its panel, over the whole view (pixels); the base
    // shows nothing there.
    virtual void drawBackdrop(CRenderer& renderer, int32_t viewWidth, int32_t viewHeight) {}

    std::u16string title, message;
    std::vector<std::u16string> buttons;
    int32_t cancelButtonIndex = -1;  // the button Escape presses; -1 when none
    int32_t okButtonIndex = -1;      // the button Enter presses; -1 when none
    std::vector<std::unique_ptr<CTextField>> fields;  // at most two
    IAlertViewDelegate* delegate = nullptr;           // plain reference

    static constexpr size_t MAX_FIELDS = 2;

private:
    friend class CAlertPresenter;
    IAlertHost* host_ = nullptr;
};
