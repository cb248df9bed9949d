/*
 * Queues alerts, shows the front one, and turns touches, keys and text into edits of its fields
 * and clicks on its buttons. The queue holds plain pointers and owns no alert. The focus, the
 * press and the editing models belong to the shown alert alone, and became resets them when the
 * front changes. Edits go through focused to a model, and store copies the result to the field.
 * Drawing and hit tests both call layout with the same view size, so a touch is matched against
 * the boxes on screen.
 */
#include "CAlertPresenter.h"

#include <algorithm>

#include "CAlertDrawing.h"
#include "CRenderer.h"

namespace {

constexpr int32_t kMargin = 12, kGap = 8, kTitleHeight = 22, kMessageHeight = 18, kFieldHeight = 24,
                  kButtonHeight = 28, kMaxWidth = 280, kMinWidth = 120;

// Right and bottom are exclusive, so boxes that touch never both claim a point.
bool inside(const CRect& r, double x, double y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

CAlertPresenter::CAlertPresenter() : drawing(std::make_unique<CAlertDrawing>()) {}

CAlertPresenter::~CAlertPresenter() {
    // The alerts still waiting are told nothing: their owners close them as they go.
    for (CAlertView* alert : queue) alert->host_ = nullptr;
}

// Null and an alert already queued are ignored. An alert that has to wait leaves the shown one's
// editing untouched.
void CAlertPresenter::showAlert(CAlertView* alert) {
    if (alert == nullptr || std::find(queue.begin(), queue.end(), alert) != queue.end()) return;
    queue.push_back(alert);
    if (queue.size() == 1) became(alert);
}

// Only removing the front alert drops the surfaces and the editing state; a waiting alert leaves
// without disturbing the one on screen. An alert that is not queued changes nothing.
void CAlertPresenter::dismissAlert(CAlertView* alert) {
    auto at = std::find(queue.begin(), queue.end(), alert);
    if (at == queue.end()) return;
    // Read before the erase, which invalidates the iterator.
    bool wasShown = at == queue.begin();
    queue.erase(at);
    if (alert->host_ == this) alert->host_ = nullptr;
    if (wasShown) {
        drawing->forget();
        became(current());
    }
}

// Also called with null, when the last alert has gone. The models must be searched for a
// composition before they are cleared, as they are the only record of it here.
void CAlertPresenter::became(CAlertView* alert) {
    focusedField = 0;
    pressTouch.reset();
    pressedButton = -1;
    // An alert taken away while its field was composed leaves nothing with the input method.
    if (std::any_of(models.begin(), models.end(), [](const TextEditModel& m) { return !m.composition().empty(); }))
        platform::resetTextInput();
    models.clear();
    (void)alert;
}

// Models are made on demand and brought up to date with their fields on each call, so callers
// should ask again rather than keep a pointer. Null means no alert, no such field or an empty
// slot.
TextEditModel* CAlertPresenter::fieldModel(size_t index) {
    CAlertView* alert = current();
    if (alert == nullptr || index >= alert->fields.size() || !alert->fields[index]) return nullptr;
    // Grows to all the fields at once, so later calls for the same set of fields do not move the
    // models.
    if (models.size() < alert->fields.size()) models.resize(alert->fields.size());
    const CTextField& field = *alert->fields[index];
    TextEditModel& m = models[index];
    m.digitsOnly = field.keyboard == CTextField::Keyboard::NumberPad;
    m.secure = field.secureTextEntry;
    // The owner set the text: the editing goes on from it, the caret at its end.
    if (m.text() != field.text) m.setText(field.text);
    return &m;
}

// Must follow each change of a model's text: fieldModel takes a difference between the two as a
// new text from the owner and would put the old text back, losing the edit.
void CAlertPresenter::store(size_t index) {
    CAlertView* alert = current();
    if (alert != nullptr && index < alert->fields.size() && index < models.size() && alert->fields[index])
        alert->fields[index]->text = models[index].text();
}

// Gives the field that has the focus and its model, or null for both when there is nothing to
// edit.
CTextField* CAlertPresenter::focused(TextEditModel** model) {
    CAlertView* alert = current();
    *model = nullptr;
    if (alert == nullptr || alert->fields.empty()) return nullptr;
    // The index may be past the end if the alert has fewer fields than before. The empty case has
    // already returned, since the upper bound would then be -1.
    focusedField = std::clamp<int32_t>(focusedField, 0, static_cast<int32_t>(alert->fields.size()) - 1);
    *model = fieldModel(static_cast<size_t>(focusedField));
    return *model != nullptr ? alert->fields[static_cast<size_t>(focusedField)].get() : nullptr;
}

// Works on the field that has the focus now, so it must run before focusedField changes. When
// nothing was being composed, the input method is left alone.
void CAlertPresenter::commitComposition() {
    TextEditModel* m = nullptr;
    if (focused(&m) == nullptr || !m->commitComposition()) return;
    store(static_cast<size_t>(focusedField));
    platform::resetTextInput();
}

bool CAlertPresenter::takesText() const {
    CAlertView* alert = current();
    return alert != nullptr && !alert->fields.empty();
}

// Nothing is stored here; the field's text gets the composition when it is committed. The two
// numbers are not used.
void CAlertPresenter::focusComposition(std::u16string_view text, int32_t, int32_t) {
    TextEditModel* m = nullptr;
    if (focused(&m) != nullptr) m->compose(text);
}

std::u16string CAlertPresenter::focusSelection() {
    TextEditModel* m = nullptr;
    return focused(&m) != nullptr ? m->selection() : std::u16string();
}

void CAlertPresenter::focusDeleteSelection() {
    TextEditModel* m = nullptr;
    if (focused(&m) == nullptr) return;
    m->deleteSelection();
    store(static_cast<size_t>(focusedField));
}

// Boxes are first placed with the panel's corner at (0, 0) and moved into the view at the end,
// because the height is known only once everything has been stacked.
CAlertPresenter::Layout CAlertPresenter::layout(int32_t width, int32_t height) const {
    Layout l;
    CAlertView* alert = current();
    if (alert == nullptr) return l;
    // A view 320 wide gives 296, limited to 280, with 256 left inside the margins. A view narrower
    // than 120 still gets a panel of 120, which then reaches past its sides.
    int32_t w = std::clamp(width - 2 * kMargin, kMinWidth, kMaxWidth);
    int32_t inner = w - 2 * kMargin;
    int32_t y = kMargin;
    // The title and the message are wrapped to the panel's width.
    int32_t titleHeight = std::max(kTitleHeight, drawing->textHeight(alert->title, inner, true) + 6);
    l.title = {kMargin, y, kMargin + inner, y + titleHeight};
    y += titleHeight;
    // An empty message keeps a box of no height, adds nothing to the panel, and is skipped when
    // drawn.
    l.message = {kMargin, y, kMargin + inner, y};
    if (!alert->message.empty()) {
        int32_t messageHeight = std::max(kMessageHeight, drawing->textHeight(alert->message, inner, false) + 4);
        l.message.bottom = y + messageHeight;
        y += messageHeight;
    }
    for (size_t i = 0; i < alert->fields.size(); i++) {
        y += kGap;
        l.fields.push_back({kMargin, y, kMargin + inner, y + kFieldHeight});
        y += kFieldHeight;
    }
    size_t n = alert->buttons.size();
    if (n > 0) y += kGap;
    // With 256 inside, two buttons are (256 - 8) / 2 = 124 wide, at 12 and 144, the second ending
    // at 268, the inner right edge. Three or more are stacked at full width with half gaps; with
    // none, neither branch adds anything.
    if (n > 0 && n <= 2) {
        // Side by side.
        int32_t bw = (inner - kGap * static_cast<int32_t>(n - 1)) / static_cast<int32_t>(n);
        for (size_t i = 0; i < n; i++) {
            int32_t left = kMargin + static_cast<int32_t>(i) * (bw + kGap);
            l.buttons.push_back({left, y, left + bw, y + kButtonHeight});
        }
        y += kButtonHeight;
    } else {
        for (size_t i = 0; i < n; i++) {
            if (i > 0) y += kGap / 2;
            l.buttons.push_back({kMargin, y, kMargin + inner, y + kButtonHeight});
            y += kButtonHeight;
        }
    }
    // A title of the least height, no message, one field and two buttons give 12 + 22 + 32 + 36 +
    // 12 = 114. In a view of 320 x 240 the panel then stands at (20, 63).
    int32_t h = y + kMargin;
    // Centred in the view; a panel taller than the view starts at its top.
    int32_t left = (width - w) / 2, top = std::max(0, (height - h) / 2);
    auto move = [&](CRect& r) {
        r.left += left, r.right += left;
        r.top += top, r.bottom += top;
    };
    l.panel = {0, 0, w, h};
    move(l.panel);
    move(l.title);
    move(l.message);
    for (CRect& r : l.fields) move(r);
    for (CRect& r : l.buttons) move(r);
    return l;
}

// One bullet per UTF-16 unit, so the shown text is as long as the real one.
std::u16string CAlertPresenter::shownText(const CTextField& field) {
    if (!field.secureTextEntry) return field.text;
    return std::u16string(field.text.size(), u'\u2022');
}

// Gives -1 when the point is on no button. The layout is worked out again for each call, texts
// measured included.
int32_t CAlertPresenter::buttonAt(double x, double y) const {
    Layout l = layout(viewWidth, viewHeight);
    for (size_t i = 0; i < l.buttons.size(); i++)
        if (inside(l.buttons[i], x, y)) return static_cast<int32_t>(i);
    return -1;
}

int32_t CAlertPresenter::fieldAt(double x, double y) const {
    Layout l = layout(viewWidth, viewHeight);
    for (size_t i = 0; i < l.fields.size(); i++)
        if (inside(l.fields[i], x, y)) return static_cast<int32_t>(i);
    return -1;
}

void CAlertPresenter::touchesBegan(const CTouchSet& set) {
    if (current() == nullptr) return;
    for (const CTouch& t : set) {
        if (pressTouch) continue;  // one press at a time
        int32_t field = fieldAt(t.x, t.y);
        if (field >= 0 && field != focusedField) {
            // Before the focus moves, or the composition would be looked for in the newly chosen
            // field.
            commitComposition();
            focusedField = field;
        }
        int32_t button = buttonAt(t.x, t.y);
        if (button < 0) continue;
        // Only buttons hold a press; a touch on a field moves the focus and leaves the next touch
        // free to press.
        pressTouch = t.identifier;
        pressedButton = button;
    }
}

// A click needs the same touch to end on the button it began on; sliding off and letting go does
// nothing. The alert is read again for each touch, since a click may have changed which one is
// shown.
void CAlertPresenter::touchesEnded(const CTouchSet& set) {
    for (const CTouch& t : set) {
        CAlertView* alert = current();
        if (alert == nullptr || pressTouch != t.identifier) continue;
        int32_t button = pressedButton;
        // The press is cleared before the click, so whatever the click sets off finds no button
        // still held. The number is kept in `button`.
        pressTouch.reset();
        pressedButton = -1;
        if (button < 0 || buttonAt(t.x, t.y) != button) continue;
        // The text being composed reaches its field before the alert's owner hears of the click.
        commitComposition();
        alert->clickButton(button);
    }
}

// The press is dropped without a click, and the button is no longer drawn as pressed.
void CAlertPresenter::touchesCancelled(const CTouchSet& set) {
    for (const CTouch& t : set)
        if (pressTouch == t.identifier) {
            pressTouch.reset();
            pressedButton = -1;
        }
}

void CAlertPresenter::insertText(std::u16string_view text) {
    TextEditModel* m = nullptr;
    if (focused(&m) == nullptr) return;
    m->insert(text);
    store(static_cast<size_t>(focusedField));
}

void CAlertPresenter::keyPressed(Key key, uint32_t modifiers) {
    CAlertView* alert = current();
    if (alert == nullptr) return;
    switch (key) {
        case Key::Tab:
            if (!alert->fields.empty()) {
                commitComposition();
                // Wraps from the last field to the first: with two fields, 1 goes to (1 + 1) % 2 =
                // 0.
                focusedField = (focusedField + 1) % static_cast<int32_t>(alert->fields.size());
            }
            return;
        case Key::Enter:
            // What was being composed is part of the answer.
            commitComposition();
            // A negative index means the alert has no such button, and the key then does nothing
            // more.
            if (alert->okButtonIndex >= 0) alert->clickButton(alert->okButtonIndex);
            return;
        case Key::Escape:
            commitComposition();
            if (alert->cancelButtonIndex >= 0) alert->clickButton(alert->cancelButtonIndex);
            return;
        default: {
            // The fields' editing keys, as an edit box takes them.
            TextEditModel* m = nullptr;
            if (focused(&m) == nullptr) return;
            m->key(key, modifiers);
            store(static_cast<size_t>(focusedField));
            return;
        }
    }
}

// Only the front alert is painted, over its own backdrop; the waiting ones are not drawn.
void CAlertPresenter::draw(CRenderer* renderer) {
    CAlertView* alert = current();
    if (renderer == nullptr || alert == nullptr) return;
    alert->drawBackdrop(*renderer, viewWidth, viewHeight);
    // The fields as edited, their owners' latest texts among them.
    std::vector<const TextEditModel*> edited;
    // The pointers stay good through the loop because the first fieldModel call makes room for all
    // the fields. An empty slot adds null, keeping the entries in step with the fields.
    for (size_t i = 0; i < alert->fields.size(); i++) edited.push_back(fieldModel(i));
    drawing->draw(*renderer, *alert, layout(viewWidth, viewHeight), edited, focusedField, pressedButton, viewWidth,
                  viewHeight);
}
