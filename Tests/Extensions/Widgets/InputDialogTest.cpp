// The input dialog object through the scripted dialog host: the three dialog kinds and what OK and
// Cancel leave, the polled conditions, the pause each dialog raises and its answer lowers, two
// dialogs asked by one event, the limits stored only, the number read from the text, and the
// dialogs closed unanswered when the object or the sub-application holding it ends.
#include <gtest/gtest.h>

#include "CGRB.h"
#include "Extensions/Data/DataFrame.h"
#include "Extensions/Widgets/WidgetsInputFixture.h"
#include "ModalInput.h"
#include "Support/LogCapture.h"
#include "Widgets/CRunjxinput.h"

namespace widgetsinput {
namespace {

constexpr int ASKER = 80;
// Indices into the dialog's buttons, which are in the order Cancel, OK.
constexpr int OK_BUTTON = 1, CANCEL_BUTTON = 0;

// The asking actions all take a title and a message, in this order, so one helper serves the five
// of them.
EventRecord ask(int n, std::u16string_view title = u"Title", std::u16string_view message = u"Message") {
    return kindAction(JXINPUT, ASKER, n, {text(title), text(message)});
}
EventRecord inputSet(int n, EventParam p) { return kindAction(JXINPUT, ASKER, n, {std::move(p)}); }

// Strings 0 and 1 of the board: expressions 0 and 2; value 0: expression 1; values 1 and 2 count
// the loops in which conditions 0 and 1 held, value 3 those in which a second test of condition 0
// in the same loop held.
void readAnswers(EventProgramWriter& w) {
    // The expressions are read in each loop that runs, whatever the state, so the strings and the
    // number can be checked before any answer.
    w.event({always()}, {setString(0, kindExp(JXINPUT, ASKER, 0)), setString(1, kindExp(JXINPUT, ASKER, 2)),
                         setValue(0, kindExp(JXINPUT, ASKER, 1))});
    w.event(tested(kindCondition(JXINPUT, ASKER, CRunjxinput::CND_OK)), {addValue(1, 1)});
    // Has to come after the event above: a test that holds resets the state, so this one finds
    // nothing left and value 3 stays 0.
    w.event(tested(kindCondition(JXINPUT, ASKER, CRunjxinput::CND_OK)), {addValue(3, 1)});
    w.event(tested(kindCondition(JXINPUT, ASKER, CRunjxinput::CND_CANCEL)), {addValue(2, 1)});
}

// The reading events are added last, so the loop that runs a step's actions also reads what they
// left. An empty step2 adds no event.
InputGame askingGame(std::vector<EventRecord> step1, std::vector<EventRecord> step2 = {}) {
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, std::move(step1));
    if (!step2.empty()) w.event({atStep(2)}, std::move(step2));
    readAnswers(w);
    return {{{ASKER, JXINPUT}}, w};
}

TEST(InputDialog, ADefaultNumberIsTheTextOfTheDialogAndOKAnswersIt) {
    // The number goes in as -12 and is kept as the text "-12", which is what the dialog's field
    // starts with.
    LaunchedInput l(askingGame({inputSet(CRunjxinput::ACT_SETNUMBER, expr(-12)), ask(CRunjxinput::ACT_ASKTEXT, u"Who", u"Name?")}));
    ASSERT_NE(l.run(), nullptr);
    l.step(1);
    ASSERT_EQ(l.dialogs.shown.size(), 1u);
    ModalInput* dialog = l.shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title, u"Who");
    EXPECT_EQ(dialog->message, u"Name?");
    EXPECT_EQ(dialog->buttons, (std::vector<std::u16string>{u"Cancel", u"OK"}));
    ASSERT_EQ(dialog->fields.size(), 1u);
    EXPECT_EQ(dialog->text(), u"-12");
    // The dialog adds one to the pause counter of the run, and its answer takes that one away.
    EXPECT_EQ(l.run()->rh2PauseCompteur, 1);
    EXPECT_EQ(l.string(0), u"-12") << "the default is the text until an answer";

    l.tick();
    EXPECT_EQ(l.value(1), 0) << "paused: nothing is tested";
    l.dialogs.answer(OK_BUTTON);
    EXPECT_TRUE(l.dialogs.shown.empty());
    // The answer itself lowers the counter, with no tick in between, so the next tick already runs
    // the events.
    EXPECT_EQ(l.run()->rh2PauseCompteur, 0);
    CRunjxinput* input = devicetest::extensionOf<CRunjxinput>(l.run());
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->state, CRunjxinput::STATE_OK);
    EXPECT_TRUE(input->dialogs.empty());
    EXPECT_EQ(input->modalInput, nullptr);
    l.tick();
    EXPECT_EQ(l.string(0), u"-12");
    EXPECT_EQ(l.value(0), -12);
    EXPECT_EQ(l.string(1), u"-12") << "a text dialog's password is its text";
    EXPECT_EQ(l.value(1), 1);
    EXPECT_EQ(l.value(3), 0) << "the first true test reset the state";
    EXPECT_EQ(input->state, CRunjxinput::STATE_NONE);
    // A second loop after the answer: the state was reset by the first, so the counter must not go
    // on to 2.
    l.tick();
    EXPECT_EQ(l.value(1), 1) << "true once";
}

TEST(InputDialog, CancelKeepsTheTextAndThePasswordAndHoldsOnce) {
    LaunchedInput l(askingGame({inputSet(CRunjxinput::ACT_SETTEXT, text(u"kept")),
                                inputSet(CRunjxinput::ACT_SETPASSWORD, text(u"secret")), ask(CRunjxinput::ACT_ASKTEXT)}));
    ASSERT_NE(l.run(), nullptr);
    l.step(1);
    ModalInput* dialog = l.shown();
    ASSERT_NE(dialog, nullptr);
    // Typed into the field but never confirmed: after Cancel the object must still have "kept",
    // the text set before the dialog.
    dialog->textField->text = u"typed";
    l.dialogs.answer(CANCEL_BUTTON);
    EXPECT_EQ(l.run()->rh2PauseCompteur, 0);
    l.tick();
    // Two loops after a single Cancel; value 2 at 1 shows that the condition held in just one of
    // them.
    l.tick();
    EXPECT_EQ(l.string(0), u"kept");
    EXPECT_EQ(l.string(1), u"secret");
    EXPECT_EQ(l.value(2), 1);
    EXPECT_EQ(l.value(1), 0);
}

TEST(InputDialog, EachActionShowsItsKindOfDialog) {
    struct Case {
        int action;
        size_t fields;
        CTextField::Keyboard keyboard;
    };
    // The password dialog alone has a second field, and the number dialog alone uses the number
    // pad.
    const Case cases[] = {
        {CRunjxinput::ACT_ASKTEXT, 1, CTextField::Keyboard::Text},
        {CRunjxinput::ACT_ASKNUMBER, 1, CTextField::Keyboard::NumberPad},
        {CRunjxinput::ACT_ASKPASSWORD, 2, CTextField::Keyboard::Text},
        {CRunjxinput::ACT_ASKMULTILINE, 1, CTextField::Keyboard::Text},
        {CRunjxinput::ACT_ASKMULTILINE2, 1, CTextField::Keyboard::Text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // The default text is made of digits, so the same text can be expected in each kind of
        // dialog, the number pad's included.
        LaunchedInput l(askingGame({inputSet(CRunjxinput::ACT_SETTEXT, text(u"12")), ask(c.action)}));
        ASSERT_NE(l.run(), nullptr);
        l.step(1);
        ModalInput* dialog = l.shown();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->fields.size(), c.fields);
        EXPECT_EQ(dialog->fields[0]->keyboard, c.keyboard);
        EXPECT_EQ(dialog->fields[0]->text, u"12");
        EXPECT_FALSE(dialog->fields[0]->secureTextEntry);
        if (c.fields == 2) {
            EXPECT_TRUE(dialog->fields[1]->secureTextEntry);
            EXPECT_EQ(dialog->fields[1]->text, u"") << "the default password is not shown";
        }
        // The number pad takes digits only.
        EXPECT_EQ(dialog->fields[0]->accepts(U'-'), c.keyboard == CTextField::Keyboard::Text);
        EXPECT_TRUE(dialog->fields[0]->accepts(U'7'));
    }
}

TEST(InputDialog, TheNameAndPasswordDialogAnswersBothFieldsAndNoPasswordIsShownOrLogged) {
    // Declared before the game so that it captures from the launch on and outlives the game.
    LogCapture log;
    LaunchedInput l(askingGame({ask(CRunjxinput::ACT_ASKPASSWORD)}));
    ASSERT_NE(l.run(), nullptr);
    l.step(1);
    ModalInput* dialog = l.shown();
    ASSERT_NE(dialog, nullptr);
    dialog->textField->text = u"bob";
    dialog->passwordField->text = u"hunter2";
    l.dialogs.answer(OK_BUTTON);
    l.tick();
    EXPECT_EQ(l.string(0), u"bob");
    EXPECT_EQ(l.string(1), u"hunter2");
    CRunjxinput* input = devicetest::extensionOf<CRunjxinput>(l.run());
    ASSERT_NE(input, nullptr);
    datatest::LineSink dump;
    input->dumpFields(dump);
    // Finding the name shows that the dump does write the object's text, so the missing password
    // below is not just the result of an empty dump.
    EXPECT_NE(dump.line.find("bob"), std::string::npos);
    EXPECT_EQ(dump.line.find("hunter2"), std::string::npos);
    EXPECT_FALSE(log.contains("hunter2"));
}

TEST(InputDialog, TwoDialogsOfOneEventAreBothAnsweredInTurnAndThePauseComesBack) {
    LaunchedInput l(askingGame({ask(CRunjxinput::ACT_ASKTEXT, u"First"), ask(CRunjxinput::ACT_ASKNUMBER, u"Second")}));
    ASSERT_NE(l.run(), nullptr);
    l.step(1);
    ASSERT_EQ(l.dialogs.shown.size(), 2u) << "the second waits behind the first";
    // Each open dialog counts for itself, so the game stays paused until the second one is
    // answered as well.
    EXPECT_EQ(l.run()->rh2PauseCompteur, 2);
    CRunjxinput* input = devicetest::extensionOf<CRunjxinput>(l.run());
    ASSERT_NE(input, nullptr);
    // The object points to the dialog it showed last, index 1, while an answer goes to the front
    // one, index 0.
    EXPECT_EQ(input->modalInput, l.shown(1)) << "the last one shown";
    EXPECT_EQ(l.shown(0)->title, u"First");
    l.shown(0)->textField->text = u"one";
    l.dialogs.answer(OK_BUTTON);
    EXPECT_EQ(l.run()->rh2PauseCompteur, 1);
    // The answer is stored at once, while the game is still paused by the second dialog.
    EXPECT_EQ(input->string, u"one");
    ASSERT_EQ(l.dialogs.shown.size(), 1u);
    EXPECT_EQ(l.shown(0)->title, u"Second");
    l.shown(0)->textField->text = u"2";
    l.dialogs.answer(OK_BUTTON);
    EXPECT_EQ(l.run()->rh2PauseCompteur, 0);
    EXPECT_TRUE(input->dialogs.empty());
    // The first loop to run since both answers. The object has one text and one state, so the
    // second answer "2" has replaced "one", and two OKs make the condition hold once.
    l.tick();
    EXPECT_EQ(l.string(0), u"2");
    EXPECT_EQ(l.value(0), 2);
    EXPECT_EQ(l.value(1), 1) << "one state, tested once";
}

TEST(InputDialog, ANewDialogKeepsTheStateAndTheLimitsAreStoredOnly) {
    // No condition is tested: the state stays as the answers leave it.
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {ask(CRunjxinput::ACT_ASKTEXT)});
    // The text limit is capped on the way in: 5000 is stored as 1024, while the password limit 3
    // is within range and stays 3.
    w.event({atStep(2)}, {inputSet(CRunjxinput::ACT_SETLIMIT, expr(5000)), inputSet(CRunjxinput::ACT_SETPASSWORDLIMIT, expr(3)),
                          ask(CRunjxinput::ACT_ASKPASSWORD)});
    // The cap works at the upper end alone: INT32_MIN is stored unchanged, and 1025 becomes 1024.
    w.event({atStep(3)}, {inputSet(CRunjxinput::ACT_SETLIMIT, expr(INT32_MIN)), inputSet(CRunjxinput::ACT_SETPASSWORDLIMIT, expr(1025))});
    LaunchedInput l(InputGame{{{ASKER, JXINPUT}}, w});
    ASSERT_NE(l.run(), nullptr);
    CRunjxinput* input = devicetest::extensionOf<CRunjxinput>(l.run());
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->limit, 1024);
    EXPECT_EQ(input->limit2, 1024);
    l.step(1);
    l.dialogs.answer(CANCEL_BUTTON);
    EXPECT_EQ(input->state, CRunjxinput::STATE_CANCEL);
    l.step(2);
    EXPECT_EQ(input->state, CRunjxinput::STATE_CANCEL) << "a new dialog does not reset it";
    EXPECT_EQ(input->limit, 1024);
    EXPECT_EQ(input->limit2, 3);
    ModalInput* dialog = l.shown();
    ASSERT_NE(dialog, nullptr);
    // Both texts are longer than their limits, 2000 characters against 1024 and 17 against 3, and
    // the answer must keep them whole.
    dialog->textField->text = std::u16string(2000, u'a');
    dialog->passwordField->text = u"longer than three";
    l.dialogs.answer(OK_BUTTON);
    EXPECT_EQ(input->string.size(), 2000u);
    EXPECT_EQ(input->string2, u"longer than three");
    l.step(3);
    EXPECT_EQ(input->limit, INT32_MIN);
    EXPECT_EQ(input->limit2, 1024);
}

TEST(InputDialog, TheNumberIsTheIntegerTheTextBeginsWithSaturated) {
    struct Case {
        std::u16string_view text;
        int32_t number;
    };
    // Leading blanks are skipped, then one sign and the ASCII digits up to the first other
    // character are read. So "  +17 apples" gives 17, "1e5" gives 1 and "\t-0x10" stops after its
    // 0, while "- 5" has no digit right after the sign and gives 0. Numbers out of range stop at
    // INT32_MIN or INT32_MAX.
    const Case cases[] = {
        {u"42", 42},           {u"  +17 apples", 17},          {u"-12", -12},
        {u"\t-0x10", 0},       {u"2147483647", INT32_MAX},     {u"2147483648", INT32_MAX},
        {u"-2147483648", INT32_MIN}, {u"-99999999999999999999", INT32_MIN}, {u"99999999999999999999999", INT32_MAX},
        {u"", 0},              {u"abc", 0},                    {u"- 5", 0},
        {u"1e5", 1},           {u"\u0663", 0},
    };
    EventProgramWriter w = programWriter();
    std::vector<EventRecord> reads;
    for (size_t i = 0; i < std::size(cases); i++) {
        // The two actions of a case go in pairs: the text is set and its number is stored in value
        // i before the next case sets another text.
        reads.push_back(inputSet(CRunjxinput::ACT_SETTEXT, text(cases[i].text)));
        reads.push_back(setValue(static_cast<int>(i), kindExp(JXINPUT, ASKER, CRunjxinput::EXP_NUMBER)));
    }
    w.event({always()}, reads);
    InputFrame f({{{ASKER, JXINPUT}}, w});
    ASSERT_NE(f.run, nullptr);
    for (size_t i = 0; i < std::size(cases); i++)
        EXPECT_EQ(f.value(static_cast<int>(i)), cases[i].number) << std::string(cases[i].text.begin(), cases[i].text.end());
}

TEST(InputDialog, ALongTitleAndMessageAreShownWhole) {
    const std::u16string title(2000, u'T'), message(10000, u'm');
    LaunchedInput l(askingGame({ask(CRunjxinput::ACT_ASKNUMBER, title, message)}));
    ASSERT_NE(l.run(), nullptr);
    l.step(1);
    ASSERT_NE(l.shown(), nullptr);
    EXPECT_EQ(l.shown()->title, title);
    EXPECT_EQ(l.shown()->message.size(), message.size());
    l.dialogs.answer(OK_BUTTON);
    EXPECT_EQ(l.run()->rh2PauseCompteur, 0);
}

TEST(InputDialog, DestroyedWithADialogOpenItClosesItUnansweredAndLowersItsPause) {
    // All three actions belong to one event: two dialogs open, then the object that asked for them
    // is destroyed while neither has been answered.
    LaunchedInput l(askingGame({ask(CRunjxinput::ACT_ASKTEXT), ask(CRunjxinput::ACT_ASKTEXT), destroyAll(JXINPUT, ASKER)}));
    ASSERT_NE(l.run(), nullptr);
    l.step(1);
    l.tick();
    EXPECT_EQ(devicetest::extensionOf<CRunjxinput>(l.run()), nullptr);
    EXPECT_TRUE(l.dialogs.shown.empty());
    // Both dialogs have to be closed, the one waiting behind the first included; closing one alone
    // would leave the pause at 1 and the game stopped.
    EXPECT_EQ(l.dialogs.dismissed, 2);
    EXPECT_EQ(l.run()->rh2PauseCompteur, 0) << "the game goes on";
}

TEST(InputDialog, ASubApplicationEndedUnderItsDialogClosesIt) {
    using namespace subapp_test;
    EventProgramWriter child = eventProgram();
    // The 80 here is an offset added to the action's number and not the handle ASKER, which has
    // the same value; the object that asks is RECORDER.
    child.event({everyTick(condition(-1, -6))}, {action(32, 80 + CRunjxinput::ACT_ASKTEXT, RECORDER, {text(u"t"), text(u"m")})});
    EventProgramWriter parent = eventProgram();
    // Waits for the value the test stores further down, so the child has time to open its dialog
    // before its host is acted on.
    parent.event({whenGlobal(1, 1)}, {action(objtype::subApplication, 24, HOST)});
    AppDescription d = kindInChild(JXINPUT, child, parent);
    LaunchedInput l(d);
    ASSERT_NE(l.view, nullptr);
    l.tick();
    l.tick();
    l.tick();
    auto* host = dynamic_cast<CGRB*>(l.firstObject(HOST));
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->subApp, nullptr);
    ASSERT_EQ(l.dialogs.shown.size(), 1u) << "the root's view shows the child's dialog";
    // Each run has its own pause counter. The dialog stops the child that asked for it, and the
    // parent at 0 still runs the event that ends the child.
    EXPECT_EQ(host->subApp->run->rh2PauseCompteur, 1);
    EXPECT_EQ(l.run()->rh2PauseCompteur, 0) << "the parent goes on";
    l.app->setGlobalValueAt(0, CValue(1));
    // The host object goes away in these ticks, so the pointer taken above must not be used after
    // them; the check below looks HOST up again.
    l.tick();
    l.tick();
    EXPECT_EQ(l.firstObject(HOST), nullptr);
    EXPECT_TRUE(l.dialogs.shown.empty()) << "no dialog is left to answer a dead object";
    EXPECT_EQ(l.dialogs.dismissed, 1);
    // An answer that comes after the closing finds no dialog in the list, so it must pass without
    // reaching the object that is gone.
    l.dialogs.answer(OK_BUTTON);
}

}  // namespace
}  // namespace widgetsinput
