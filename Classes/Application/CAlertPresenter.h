// Shows the engine's alerts over the game: the run view owns one. While an alert is up it takes
// every touch, typed text and key of the tick, so none reaches the game; a button is pressed when a
// touch that began on it ends on it, Enter presses OK and Escape cancel. Its fields are edited as the
// edit boxes are (TextEditModel: the caret and its keys, the selection, the clipboard through the
// run view, the text being composed, undo); Tab and a tap move between them, committing what was
// being composed into the field it was typed in. The answer is given while
// the tick replays its input, before the game loop runs. Alerts are drawn through the renderer over
// the game and the joystick, one at a time; the others wait in order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CAlertView.h"
#include "CControlFocus.h"
#include "CTouch.h"
#include "Helpers.h"
#include "Widgets/TextEditModel.h"
#include "WindowEvents.h"

class CRenderer;
class CAlertDrawing;

class CAlertPresenter : public IAlertHost, public IFocusControl {
public:
    using Key = platform::EditKey;

    CAlertPresenter();
    ~CAlertPresenter() override;
    CAlertPresenter(const CAlertPresenter&) = delete;
    CAlertPresenter& operator=(const CAlertPresenter&) = delete;

    void showAlert(CAlertView* alert) override;
    void dismissAlert(CAlertView* alert) override;
    CAlertView* current() const { return queue.empty() ? nullptr : queue.front(); }
    bool isModal() const { return !queue.empty(); }

    // The size of the view the alerts are laid out in (pixels).
    void setViewSize(int32_t width, int32_t height) {
        viewWidth = width;
        viewHeight = height;
    }
    // The tick's input while an alert is up.
    void touchesBegan(const CTouchSet& set);
    void touchesEnded(const CTouchSet& set);
    void touchesCancelled(const CTouchSet& set);
    void insertText(std::u16string_view text);
    void keyPressed(Key key, uint32_t modifiers = 0);
    // IFocusControl: the focused field of the alert that is up.
    bool takesText() const override;
    void focusText(std::u16string_view text) override { insertText(text); }
    void focusKey(platform::EditKey key, uint32_t modifiers) override { keyPressed(key, modifiers); }
    void focusComposition(std::u16string_view text, int32_t cursor, int32_t length) override;
    std::u16string focusSelection() override;
    void focusDeleteSelection() override;
    // The editing of the current alert's field (made or brought up to date with the field's
    // text, which its owner may set at any time); null when there is no such field.
    TextEditModel* fieldModel(size_t index);

    // Draws the current alert, laid out for the view.
    void draw(CRenderer* renderer);

    // The layout of the current alert in a view of the size: the panel, its fields and its buttons.
    struct Layout {
        CRect panel{}, title{}, message{};
        std::vector<CRect> fields, buttons;
    };
    Layout layout(int32_t viewWidth, int32_t viewHeight) const;
    // What a field shows: its text, or a dot per character for a secure one.
    static std::u16string shownText(const CTextField& field);

    int32_t focusedField = 0;
    std::vector<CAlertView*> queue;  // plain references; the front one is shown
    int32_t viewWidth = 0, viewHeight = 0;

private:
    void became(CAlertView* alert);
    // The focused field and its editing; null when the alert has none.
    CTextField* focused(TextEditModel** model);
    // The model's text back into its field.
    void store(size_t index);
    // Commits what is being composed into the focused field, before the focus or the alert moves on.
    void commitComposition();
    std::vector<TextEditModel> models;  // one per field of the current alert
    int32_t buttonAt(double x, double y) const;
    int32_t fieldAt(double x, double y) const;
    std::optional<int64_t> pressTouch;
    int32_t pressedButton = -1;
    std::unique_ptr<CAlertDrawing> drawing;
};
