// The engine's alerts and the modal input dialog: the kinds' fields and answers, typing, the keys,
// presses by touch on the laid-out buttons, and one alert at a time.
#include <gtest/gtest.h>

#include "Application/AlertSupport.h"
#include "Application/JoystickSupport.h"
#include "CAlertPresenter.h"
#include "Display/RendererTestSupport.h"
#include "Support/LogCapture.h"
#include "StringUtilities.h"

namespace {

// A touch on the middle of a rectangle. The id ties the beginning of a touch to its end, so both
// calls of one press are given the same one.
CTouch at(int64_t id, const CRect& r) { return touchAt(id, (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0); }

class Alerts : public ::testing::Test {
protected:
    // The same size the tests pass to layout(), so the rectangles they touch are those the
    // presenter tests its touches against.
    void SetUp() override { presenter.setViewSize(320, 240); }
    CAlertPresenter presenter;
    // Keeps every answer of a test in order, so a test that closes several dialogs looks at the
    // last entry or at the count.
    AnswerLog log;
};

TEST_F(Alerts, EachKindAnswersItsTextAndPassword) {
    struct Case {
        const char* kind;
        // The three factories share this signature, so a row picks its kind of dialog by naming
        // one.
        std::unique_ptr<ModalInput> (*make)(std::u16string, std::u16string, IAlertViewDelegate*, std::u16string,
                                            std::u16string);
        size_t fields;
        const char16_t* typed;   // into the first field
        // Null leaves the second field alone: Tab is not pressed and the focus stays in the first.
        const char16_t* typed2;  // into the second, when there is one
        const char16_t* text;
        // A dialog with one field returns its text as the password too, so those rows hold the
        // same string twice. With two fields, a password never typed is empty.
        const char16_t* password;
    };
    const Case cases[] = {
        {"text", ModalInput::initStringWithTitle, 1, u"Ann 7", nullptr, u"Ann 7", u"Ann 7"},
        {"untouched text", ModalInput::initStringWithTitle, 1, nullptr, nullptr, u"", u""},
        {"number", ModalInput::initNumberWithTitle, 1, u"-12a3.4", nullptr, u"1234", u"1234"},
        {"name and password", ModalInput::initNamePasswordWithTitle, 2, u"bob", u"s3cr\u00e9t", u"bob", u"s3cr\u00e9t"},
        {"name only", ModalInput::initNamePasswordWithTitle, 2, u"bob", nullptr, u"bob", u""},
    };
    for (const Case& c : cases) {
        auto input = c.make(u"Title", u"Message", &log, u"Cancel", u"OK");
        ASSERT_EQ(input->fields.size(), c.fields) << c.kind;
        EXPECT_EQ(input->buttons, (std::vector<std::u16string>{u"Cancel", u"OK"})) << c.kind;
        EXPECT_EQ(input->passwordField != nullptr, c.fields == 2) << c.kind;
        input->show(&presenter);
        // The first field has the focus as soon as the dialog shows. The number field filters what
        // is typed: "-12a3.4" loses its sign, letter and point and leaves 1234.
        if (c.typed) presenter.insertText(c.typed);
        if (c.typed2) {
            presenter.keyPressed(CAlertPresenter::Key::Tab);
            presenter.insertText(c.typed2);
        }
        EXPECT_EQ(input->text(), c.text) << c.kind;
        EXPECT_EQ(input->password(), c.password) << c.kind;
        // Enter answers as the OK button, index 1 after Cancel at 0, and closes the dialog, so the
        // next row starts with an empty presenter.
        presenter.keyPressed(CAlertPresenter::Key::Enter);
        ASSERT_FALSE(log.answers.empty()) << c.kind;
        EXPECT_EQ(log.answers.back().button, 1) << c.kind;
        EXPECT_EQ(log.answers.back().text, c.text) << c.kind;
        EXPECT_FALSE(input->isVisible()) << c.kind;
        EXPECT_EQ(presenter.current(), nullptr) << c.kind;
    }
    auto secure = ModalInput::initNamePasswordWithTitle(u"", u"", &log, u"Cancel", u"OK");
    // This dialog is never shown: shownText works from the field alone, giving one bullet for each
    // of the three characters while the field's text stays readable to its owner.
    secure->passwordField->text = u"abc";
    EXPECT_EQ(CAlertPresenter::shownText(*secure->passwordField), u"\u2022\u2022\u2022");
    EXPECT_EQ(CAlertPresenter::shownText(*secure->textField), u"");
}

TEST_F(Alerts, KeysEditTheFieldAndAnswerOkOrCancel) {
    auto input = ModalInput::initStringWithTitle(u"Name?", u"", &log, u"Cancel", u"OK");
    input->show(&presenter);
    presenter.insertText(u"ab\U0001F600");
    // The emoji takes two UTF-16 units. Removing only one would leave half a surrogate pair in the
    // text.
    presenter.keyPressed(CAlertPresenter::Key::Backspace);  // the emoji goes whole
    EXPECT_EQ(input->text(), u"ab");
    // The literal is split because "\x01c" would be read as a single hexadecimal escape. Two
    // spaces and the c are what remains of it.
    presenter.insertText(u"\n\t\x01" u"c");  // one line: a space for a line break or a tab, no control characters
    EXPECT_EQ(input->text(), u"ab  c");
    // Cancelling still hands the typed text to the delegate; only the button index, 0, tells it
    // from an OK.
    presenter.keyPressed(CAlertPresenter::Key::Escape);
    ASSERT_EQ(log.answers.size(), 1u);
    EXPECT_EQ(log.answers[0].button, 0);
    EXPECT_EQ(log.answers[0].text, u"ab  c");
    // An alert without a cancel button ignores Escape; one without OK ignores Enter.
    CAlertView plain(u"Pick", u"", &log);
    plain.addButtonWithTitle(u"A");
    plain.show(&presenter);
    presenter.keyPressed(CAlertPresenter::Key::Escape);
    presenter.keyPressed(CAlertPresenter::Key::Enter);
    EXPECT_EQ(log.answers.size(), 1u);
    EXPECT_EQ(presenter.current(), &plain);
}

TEST_F(Alerts, TheFieldsEditAsTheEditBoxesDo) {
    using Key = CAlertPresenter::Key;
    constexpr uint32_t SHIFT = platform::kShiftHeld, CTRL = platform::kCtrlHeld;
    auto input = ModalInput::initNamePasswordWithTitle(u"Log in", u"", &log, u"Cancel", u"OK");
    input->textField->text = u"given";
    input->show(&presenter);
    // The caret keys: the owner's text, edited from its end.
    presenter.keyPressed(Key::Left);
    presenter.keyPressed(Key::Left);
    // Two steps left from the end of "given" put the caret between v and e.
    presenter.insertText(u"X");
    EXPECT_EQ(input->text(), u"givXen");
    presenter.keyPressed(Key::Home);
    // Delete takes the g after the caret and, from the other end, Backspace takes the n before it:
    // "givXen" becomes "ivXe".
    presenter.keyPressed(Key::Delete);
    presenter.keyPressed(Key::End);
    presenter.keyPressed(Key::Backspace);
    EXPECT_EQ(input->text(), u"ivXe");
    presenter.keyPressed(Key::Left, CTRL | SHIFT);
    EXPECT_EQ(presenter.focusSelection(), u"ivXe");
    presenter.keyPressed(Key::Right);
    // Select-all, a cut and a paste as the run view gives them, and undo.
    presenter.keyPressed(Key::SelectAll, CTRL);
    // A cut is two calls, and the selection has to be copied out before the second one removes it.
    const std::u16string cut = presenter.focusSelection();
    presenter.focusDeleteSelection();
    EXPECT_EQ(cut, u"ivXe");
    EXPECT_EQ(input->text(), u"");
    // The pair "\r\n" is one line end and gives one space, not two.
    presenter.focusText(u"pasted\r\ntext");
    EXPECT_EQ(input->text(), u"pasted text");
    // Paste and cut are separate steps of the history: the first undo takes back the paste, the
    // second the cut.
    presenter.keyPressed(Key::Undo, CTRL);
    EXPECT_EQ(input->text(), u"");
    presenter.keyPressed(Key::Undo, CTRL);
    EXPECT_EQ(input->text(), u"ivXe");
    // The owner sets the text while the alert is up: the editing goes on from it.
    input->textField->text = u"Ann";
    // Text set by the owner replaces what the field was editing and the caret goes to its end, so
    // the letter is appended.
    presenter.insertText(u"a");
    EXPECT_EQ(input->text(), u"Anna");
    // A composition shows in its field; Tab commits it there before moving on.
    presenter.focusComposition(u"\u4f60", 1, 0);
    EXPECT_EQ(input->text(), u"Anna") << "not committed yet";
    ASSERT_NE(presenter.fieldModel(0), nullptr);
    // text() holds only what is committed, while the field's model also shows the composition in
    // progress.
    EXPECT_EQ(presenter.fieldModel(0)->shown(), u"Anna\u4f60");
    presenter.keyPressed(Key::Tab);
    EXPECT_EQ(input->text(), u"Anna\u4f60");
    // The secure field hands out nothing to copy; OK takes what was being composed.
    presenter.insertText(u"pw");
    presenter.keyPressed(Key::SelectAll, CTRL);
    EXPECT_EQ(presenter.focusSelection(), u"");
    // Drops the selection made by select-all and puts the caret last; otherwise the composition
    // would replace "pw" instead of following it.
    presenter.keyPressed(Key::End);
    presenter.focusComposition(u"9", 1, 0);
    // Enter has to commit the composition before the delegate is called, or the answer would hold
    // "pw" without the 9.
    presenter.keyPressed(Key::Enter);
    ASSERT_EQ(log.answers.size(), 1u);
    EXPECT_EQ(log.answers[0].button, 1);
    EXPECT_EQ(log.answers[0].text, u"Anna\u4f60");
    EXPECT_EQ(log.answers[0].password, u"pw9");
}

TEST_F(Alerts, AFieldTappedCommitsTheCompositionIntoTheFieldItWasTypedIn) {
    auto input = ModalInput::initNamePasswordWithTitle(u"Log in", u"", &log, u"Cancel", u"OK");
    input->show(&presenter);
    CAlertPresenter::Layout l = presenter.layout(320, 240);
    ASSERT_EQ(l.fields.size(), 2u);
    ASSERT_EQ(l.buttons.size(), 2u);
    presenter.focusComposition(u"\uD55C", 1, 0);
    // This tap moves the focus to the password field. The commit must come before the move, or the
    // composed character would land in the password.
    presenter.touchesBegan({at(1, l.fields[1])});
    presenter.touchesEnded({at(1, l.fields[1])});
    EXPECT_EQ(input->text(), u"\uD55C");
    EXPECT_EQ(input->password(), u"");
    presenter.focusComposition(u"k", 1, 0);
    // Buttons are laid out in the order they were added, so index 1 is OK.
    presenter.touchesBegan({at(2, l.buttons[1])});
    presenter.touchesEnded({at(2, l.buttons[1])});
    ASSERT_EQ(log.answers.size(), 1u);
    EXPECT_EQ(log.answers[0].password, u"k") << "OK by touch takes the composition too";
}

TEST_F(Alerts, AButtonIsPressedByATouchThatBeginsAndEndsOnIt) {
    CAlertView alert(u"Which?", u"Pick one of three", &log);
    for (const char16_t* b : {u"One", u"Two", u"Three"}) alert.addButtonWithTitle(b);
    alert.show(&presenter);
    CAlertPresenter::Layout l = presenter.layout(320, 240);
    ASSERT_EQ(l.buttons.size(), 3u);
    // Three buttons are stacked inside the panel, the panel centred in the view.
    EXPECT_EQ(l.panel.left + l.panel.right, 320);
    for (const CRect& b : l.buttons) {
        EXPECT_GE(b.left, l.panel.left);
        EXPECT_LE(b.bottom, l.panel.bottom);
    }
    EXPECT_LT(l.buttons[0].bottom, l.buttons[1].top);
    // Began on Two, ended on Three: nothing. Began and ended on Two: button 1.
    presenter.touchesBegan({at(1, l.buttons[1])});
    presenter.touchesEnded({at(1, l.buttons[2])});
    EXPECT_TRUE(log.answers.empty());
    presenter.touchesBegan({at(2, l.buttons[1])});
    // Cancelling forgets the press, so the end that follows with the same id finds nothing to
    // answer.
    presenter.touchesCancelled({at(2, l.buttons[1])});
    presenter.touchesEnded({at(2, l.buttons[1])});
    EXPECT_TRUE(log.answers.empty()) << "a cancelled touch presses nothing";
    presenter.touchesBegan({at(3, l.buttons[1])});
    presenter.touchesEnded({at(3, l.buttons[1])});
    ASSERT_EQ(log.answers.size(), 1u);
    EXPECT_EQ(log.answers[0].button, 1);
}

TEST_F(Alerts, OneAlertShowsAtATimeAndAClosedOneLetsTheNextShow) {
    CAlertView first(u"First", u"", &log), second(u"Second", u"", &log), third(u"Third", u"", &log);
    for (CAlertView* a : {&first, &second, &third}) a->addButtonWithTitle(u"OK");
    first.show(&presenter);
    second.show(&presenter);
    third.show(&presenter);
    EXPECT_EQ(presenter.current(), &first);
    // A waiting one closed unanswered leaves the queue; the shown one answered lets the next show.
    third.dismiss();
    // Answering closes the first alert, and the presenter moves on to the second by itself.
    first.clickButton(0);
    EXPECT_EQ(presenter.current(), &second);
    {
        CAlertView gone(u"Gone", u"", &log);
        // Shown behind the second alert, then destroyed at the end of this block. The queue holds
        // pointers, so the alert must leave it on destruction; the one entry left is the second.
        gone.show(&presenter);
    }
    EXPECT_EQ(presenter.queue.size(), 1u) << "an alert that goes closes itself";
    second.clickButton(0);
    EXPECT_FALSE(presenter.isModal());
    // Only the two alerts that were clicked reach the delegate; the one dismissed and the one
    // destroyed report nothing.
    EXPECT_EQ(log.answers.size(), 2u);
}

TEST_F(Alerts, APasswordIsNeverLogged) {
    // Created before the dialog, so the lines of its showing, typing and answer are all among
    // those searched.
    LogCapture lines;
    auto input = ModalInput::initNamePasswordWithTitle(u"Log in", u"", &log, u"Cancel", u"OK");
    input->show(&presenter);
    presenter.insertText(u"player");
    presenter.keyPressed(CAlertPresenter::Key::Tab);
    presenter.insertText(u"hunter2-secret");
    presenter.keyPressed(CAlertPresenter::Key::Enter);
    ASSERT_EQ(log.answers.size(), 1u);
    // Shows that the password really was typed and delivered, without which the search of the log
    // would prove nothing.
    EXPECT_EQ(log.answers[0].password, u"hunter2-secret");
    // Looks for the front part only, so a line holding a shortened password fails as well.
    for (const std::string& line : lines.lines) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

TEST(AlertDrawing, BothBackEndsDrawThePanelItsFieldsAndItsButtons) {
    for (bool es1 : {false, true}) {
        HeadlessRenderer h(es1, 320, 240);
        ASSERT_NE(h.renderer, nullptr) << (es1 ? "ES 1" : "ES 2");
        h.renderer->clear(0, 0, 1);  // a blue game
        CAlertPresenter presenter;
        presenter.setViewSize(320, 240);
        // No delegate is needed, as no button is pressed here.
        auto input = ModalInput::initNamePasswordWithTitle(u"Sign in", u"", nullptr, u"Cancel", u"OK");
        input->show(&presenter);
        presenter.insertText(u"abc");
        presenter.draw(h.renderer.get());
        CAlertPresenter::Layout l = presenter.layout(320, 240);
        ASSERT_EQ(l.fields.size(), 2u);
        // A corner pixel outside the panel, where only the veil covers the game: red stays 0 and
        // the full blue of 255 must drop to between 100 and 200.
        auto p = h.pixel(1, 1);
        EXPECT_EQ(p[0], 0) << "the veil leaves the game's colour, darker";
        EXPECT_GT(p[2], 100);
        EXPECT_LT(p[2], 200);
        expectPixelColour(h, l.panel.left + 2, l.panel.top + 2, 0xFFF2F2F2);
        // The second field is the empty one, and its right end is sampled, away from where text
        // would start.
        expectPixelColour(h, l.fields[1].right - 3, l.fields[1].top + 3, 0xFFFFFFFF);
        expectPixelColour(h, l.buttons[0].left + 3, l.buttons[0].top + 3, 0xFFF2E6DD);
        // The focused field's text is written: dark pixels inside it.
        int dark = 0;
        for (int x = l.fields[0].left + 2; x < l.fields[0].left + 40; x++)
            dark += h.pixel(x, (l.fields[0].top + l.fields[0].bottom) / 2)[0] < 0x80;
        // The scan covers 38 pixels of the field's middle row, and at least three must be dark for
        // the text to count as drawn.
        EXPECT_GT(dark, 2) << (es1 ? "ES 1" : "ES 2");
    }
}

}  // namespace
