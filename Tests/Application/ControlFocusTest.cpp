// The focus of the controls: while no alert is up, the run view gives the tick's typed text, keys,
// wheel, clipboard commands and compositions to the control that has the focus, drops them when
// none has it, and keeps them from it while an alert is up; the focus moves between controls and
// goes back with a control's handle.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "Application/AlertSupport.h"
#include "CControlFocus.h"
#include "Player/LaunchedGame.h"
#include "StringUtilities.h"

namespace {

using platform::EditInput;
using platform::EditKey;

// Copy, Cut and Paste fall under "other". The view is meant to carry these out itself, so one that
// reached focusKey would show up in a test's log.
const char* keyName(EditKey key) {
    switch (key) {
        case EditKey::Backspace: return "Backspace";
        case EditKey::Enter: return "Enter";
        case EditKey::Escape: return "Escape";
        case EditKey::Tab: return "Tab";
        case EditKey::Left: return "Left";
        case EditKey::Right: return "Right";
        case EditKey::Up: return "Up";
        case EditKey::Down: return "Down";
        case EditKey::Delete: return "Delete";
        case EditKey::Home: return "Home";
        case EditKey::End: return "End";
        case EditKey::PageUp: return "PageUp";
        case EditKey::PageDown: return "PageDown";
        default: return "other";
    }
}

// Notes everything it is given, as text.
class RecordingControl : public IFocusControl {
public:
    // The flag becomes the answer of takesText; the text input test passes false for a control
    // that wants keys but no typing.
    explicit RecordingControl(bool text = true) : text(text) {}
    bool takesText() const override { return text; }
    void focusText(std::u16string_view t) override { log.push_back("text " + textToUtf8(t)); }
    void focusKey(EditKey key, uint32_t mods) override {
        log.push_back(std::string("key ") + keyName(key) + ((mods & platform::kShiftHeld) != 0 ? "+shift" : "") +
                      ((mods & platform::kCtrlHeld) != 0 ? "+ctrl" : ""));
    }
    void focusWheel(int32_t x, int32_t y) override { log.push_back("wheel " + std::to_string(x) + "," + std::to_string(y)); }
    void focusComposition(std::u16string_view t, int32_t cursor, int32_t length) override {
        log.push_back("compose " + textToUtf8(t) + " " + std::to_string(cursor) + "," + std::to_string(length));
    }
    // Being asked for the selection is not logged, so a copy leaves the log empty and a cut leaves
    // just its deletion.
    std::u16string focusSelection() override { return selection; }
    void focusDeleteSelection() override {
        log.push_back("delete selection");
        selection.clear();
    }
    void focusLost() override { log.push_back("lost"); }

    bool text;
    std::u16string selection;
    std::vector<std::string> log;
};

// Keeps the clipboard's text in memory, so that the tests neither read nor change the machine's
// own. With accepts set to false it refuses new text and keeps what it held, as a failing
// clipboard would.
class TestClipboard : public platform::Clipboard {
public:
    std::string text() override { return held; }
    bool setText(const std::string& utf8) override {
        if (!accepts) return false;
        held = utf8;
        return true;
    }
    std::string held;
    bool accepts = true;
};

struct FocusGame {
    FocusGame() {
        // Without a view there is nothing to set up. The tests therefore assert the view first,
        // before they use it.
        if (l.view == nullptr) return;
        l.view->clipboard = &clipboard;
        l.tick();
    }
    Launched l;
    TestClipboard clipboard;
};

TEST(ControlFocus, ScriptedInputReachesTheFocusedControl) {
    FocusGame g;
    ASSERT_NE(g.l.view, nullptr);
    RecordingControl control;
    CControlFocus* focus = g.l.app->host->controlFocus();
    // The focus reached through the application's host and the one in the view are the same
    // object, so the other tests may use either way to it.
    ASSERT_EQ(focus, &g.l.view->focus);
    focus->take(&control);
    g.clipboard.held = "pasted \xC3\xA9";
    CRunView* v = g.l.view;
    v->queueKey({EditKey::Left, platform::kShiftHeld});
    v->queueKey(EditKey::Right);
    v->queueKey({EditKey::Up, platform::kCtrlHeld});
    v->queueKey(EditKey::Down);
    v->queueKey(EditKey::Delete);
    v->queueKey({EditKey::Home, platform::kShiftHeld | platform::kCtrlHeld});
    v->queueKey(EditKey::End);
    v->queueKey(EditKey::PageUp);
    v->queueKey(EditKey::PageDown);
    v->queueKey(EditInput::wheel(0, -3));
    // The control never hears of this as a key. It gets the clipboard's content as text, in its
    // place between the wheel and the typed text.
    v->queueKey({EditKey::Paste, platform::kCtrlHeld});
    v->queueText(u"typed");
    // The cursor and the selection count characters; the control gets 16-bit units: the emoji
    // before the cursor is two of them.
    v->queueKey(EditInput::composing("\xF0\x9F\x98\x80" "ab", 2, 1));
    v->queueKey(EditInput::composing("", 0, 0));
    // Queued input is only stored; the tick hands it over, in the order it was queued.
    EXPECT_TRUE(control.log.empty()) << "nothing before the tick";
    g.l.tick();
    // The composing cursor stood after two characters, the emoji and a, which makes 2 + 1 = 3
    // units, and the one selected character stays 1. The literals are split before ab because a
    // hex escape would otherwise take those letters as further digits. The last entry has two
    // spaces because its text is empty.
    EXPECT_EQ(control.log, (std::vector<std::string>{
                               "key Left+shift", "key Right", "key Up+ctrl", "key Down", "key Delete",
                               "key Home+shift+ctrl", "key End", "key PageUp", "key PageDown", "wheel 0,-3",
                               "text pasted \xC3\xA9", "text typed", "compose \xF0\x9F\x98\x80" "ab 3,1", "compose  0,0"}));
}

TEST(ControlFocus, CompositionPositionsStayInsideTheText) {
    struct Case {
        int32_t cursor, length;
        std::string expected;
    };
    // The text has 3 units. The cursor is brought into 0 to 3 first, and the length is then cut to
    // what is left behind it: 1 with 99 gives 1 and 2, and 7 gives 3 and 0. Two values of
    // 2147483647 would overflow if they were added before being limited. A negative length counts
    // as 0.
    const Case cases[] = {
        {-5, 2, "compose abc 0,2"},
        {1, 99, "compose abc 1,2"},
        {7, 1, "compose abc 3,0"},
        {2147483647, 2147483647, "compose abc 3,0"},
        {1, -4, "compose abc 1,0"},
    };
    FocusGame g;
    ASSERT_NE(g.l.view, nullptr);
    RecordingControl control;
    g.l.view->focus.take(&control);
    for (const Case& c : cases) {
        control.log.clear();
        g.l.view->queueKey(EditInput::composing("abc", c.cursor, c.length));
        g.l.tick();
        EXPECT_EQ(control.log, std::vector<std::string>{c.expected}) << c.cursor << "," << c.length;
    }
}

TEST(ControlFocus, CopyAndCutGoThroughTheClipboard) {
    FocusGame g;
    ASSERT_NE(g.l.view, nullptr);
    RecordingControl control;
    g.l.view->focus.take(&control);
    control.selection = u"copied";
    // The view takes the selection from the control and puts it on the clipboard without the
    // control changing anything.
    g.l.view->queueKey({EditKey::Copy, platform::kCtrlHeld});
    g.l.tick();
    EXPECT_EQ(g.clipboard.held, "copied");
    EXPECT_TRUE(control.log.empty());

    // A cut the clipboard refuses leaves the text where it was.
    control.selection = u"cut";
    g.clipboard.accepts = false;
    // The clipboard has to accept the text before the selection is deleted; the other way round, a
    // refusal would lose the text.
    g.l.view->queueKey({EditKey::Cut, platform::kCtrlHeld});
    g.l.tick();
    EXPECT_EQ(g.clipboard.held, "copied");
    EXPECT_TRUE(control.log.empty());
    g.clipboard.accepts = true;
    g.l.view->queueKey({EditKey::Cut, platform::kCtrlHeld});
    g.l.tick();
    EXPECT_EQ(g.clipboard.held, "cut");
    EXPECT_EQ(control.log, std::vector<std::string>{"delete selection"});

    // Nothing selected: the clipboard keeps its text; an empty clipboard pastes nothing.
    control.log.clear();
    // The cut above emptied the selection through focusDeleteSelection, so this copy has nothing
    // to offer.
    g.l.view->queueKey({EditKey::Copy, platform::kCtrlHeld});
    g.clipboard.held.clear();
    g.l.view->queueKey({EditKey::Paste, platform::kCtrlHeld});
    g.l.tick();
    EXPECT_TRUE(control.log.empty());
}

TEST(ControlFocus, NothingReachesTheControlWhileAnAlertIsUpOrWhenNoneHasTheFocus) {
    FocusGame g;
    ASSERT_NE(g.l.view, nullptr);
    RecordingControl control;
    CRunView* v = g.l.view;
    // No control has the focus: dropped, not kept for later.
    v->queueText(u"lost");
    v->queueKey(EditKey::Delete);
    g.l.tick();
    v->focus.take(&control);
    // The control takes the focus only after the tick that dropped the input. Anything still
    // queued would reach it in this second tick.
    g.l.tick();
    EXPECT_TRUE(control.log.empty());

    AnswerLog answers;
    auto input = ModalInput::initStringWithTitle(u"Name", u"", &answers, u"Cancel", u"OK");
    input->show(g.l.app->host->alertHost());
    g.clipboard.held = "clip";
    v->queueText(u"Ann");
    // Moves the caret in the alert's field from the end of Ann to before its last n, so the paste
    // lands inside the word: An, clip, n.
    v->queueKey(EditKey::Left);
    v->queueKey(EditInput::wheel(0, 1));
    v->queueKey({EditKey::Paste, platform::kCtrlHeld});
    // The composed x is not part of the field's text yet, which is why the text checked after the
    // tick lacks it. Enter then puts it at the caret, after clip.
    v->queueKey(EditInput::composing("x", 1, 0));
    g.l.tick();
    EXPECT_TRUE(control.log.empty());
    EXPECT_EQ(input->text(), u"Anclipn") << "the alert's field takes the text, the caret keys and the paste";
    v->queueKey(EditKey::Enter);
    g.l.tick();
    ASSERT_EQ(answers.answers.size(), 1u);
    EXPECT_EQ(answers.answers[0].text, u"Anclipxn") << "OK commits the composition";
    EXPECT_TRUE(control.log.empty());

    // The alert answered: the control has the keys again.
    v->queueKey(EditKey::End);
    g.l.tick();
    EXPECT_EQ(control.log, std::vector<std::string>{"key End"});
}

TEST(ControlFocus, TheFocusMovesBetweenControlsAndGoesBackWithAHandle) {
    CControlFocus focus;
    RecordingControl a, b;
    focus.take(&a);
    focus.take(&a);
    EXPECT_TRUE(a.log.empty()) << "taking the focus it has costs nothing";
    focus.take(&b);
    EXPECT_EQ(a.log, std::vector<std::string>{"lost"});
    EXPECT_EQ(focus.current(), &b);
    // A control may give back only a focus it holds. Otherwise a late call from a would take it
    // away from b.
    focus.giveBack(&a);  // a no longer has it
    EXPECT_EQ(focus.current(), &b);
    focus.giveBack(&b);
    EXPECT_EQ(focus.current(), nullptr);
    EXPECT_TRUE(b.log.empty()) << "giving it back is not losing it";

    {
        // The inner block ends the handle's life while the focus object lives on, so the check
        // after it sees what the handle's destructor does.
        CFocusHandle handle(&focus, &a);
        EXPECT_TRUE(handle.take());
        EXPECT_TRUE(handle.hasFocus());
        EXPECT_EQ(focus.current(), &a);
    }
    EXPECT_EQ(focus.current(), nullptr) << "the handle gave it back as it went";

    auto view = std::make_unique<CControlFocus>();
    CFocusHandle late(view.get(), &b);
    late.take();
    // Here the focus object goes first. The handle has to notice this and answer false from then
    // on, as a control can outlive the view.
    view.reset();
    EXPECT_FALSE(late.hasFocus());
    EXPECT_FALSE(late.take());
}

TEST(ControlFocus, TextInputIsOnWhileAControlThatTakesTextHasTheFocus) {
    FocusGame g;
    ASSERT_NE(g.l.view, nullptr);
    RecordingControl field(true), list(false);
    // Having the focus is not enough: the list answers false to takesText, so SDL's text input
    // stays off.
    g.l.view->focus.take(&list);
    g.l.tick();
    EXPECT_FALSE(SDL_IsTextInputActive());
    g.l.view->focus.take(&field);
    g.l.tick();
    EXPECT_TRUE(SDL_IsTextInputActive());
    // Giving the focus back does not call focusLost on the control, but text input still has to
    // end, since no control is left to receive it.
    g.l.view->focus.giveBack(&field);
    g.l.tick();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

}  // namespace
