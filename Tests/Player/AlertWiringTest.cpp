// Alerts through the real run view: they take every touch while they are up, are drawn over the
// game, and answer at the start of a tick; and the question object that asks through one, pauses
// its frame, turns the answer into its events and goes.
#include <gtest/gtest.h>

#include "Application/AlertSupport.h"
#include "Application/JoystickSupport.h"
#include "CEventProgram.h"
#include "CQuestion.h"
#include "CRun.h"
#include "CRunFrame.h"
#include "LaunchedGame.h"
#include "ObjectWriter.h"

namespace {

using namespace gvdwriter;

CTouch touchIn(int64_t id, const CRect& r) { return touchAt(id, (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0); }

// A frame on a red background holding one question, shown at start; the frames after it are empty.
AppDescription questionGame(std::u16string question, std::vector<QuestionAnswer> answers, int frames = 1) {
    AppDescription d = plainApplication(frames, true);
    d.frames[0].background = 0x0000FF;  // red, as the file holds colours
    DataWriter w(true);
    writeObjectInfos(w, {{0, objtype::question, 0, 0, 0, u"Question", questionDefinition(question, answers, true)}});
    d.objectInfos = w.bytes;
    d.frames[0].layers = std::vector<LayerRecord>{{0x10, 1.0, 1.0, 0, 0, u"Layer"}};
    d.frames[0].levelObjects = std::vector<LevelObjectRecord>{{0, 0, 10, 10, 0, 0, 0}};
    return d;
}

CQuestion* questionOf(CRunApp* app) {
    if (app == nullptr || !app->run) return nullptr;
    for (CObject* o : app->run->rhObjectList)
        if (auto* q = dynamic_cast<CQuestion*>(o)) return q;
    return nullptr;
}

std::array<uint8_t, 3> capturedAt(CRunView* view, int x, int y) {
    size_t i = (static_cast<size_t>(y) * view->capturedWidth + x) * 4;
    return {view->capturedFrame[i], view->capturedFrame[i + 1], view->capturedFrame[i + 2]};
}

TEST(AlertWiring, AnAlertTakesTheTouchesTextAndKeysOfTheTickAndIsDrawnOverTheGame) {
    Launched l;
    ASSERT_NE(l.view, nullptr);
    l.view->captureFrames = true;
    l.tick();
    AnswerLog log;
    auto input = ModalInput::initStringWithTitle(u"Your name", u"For the high scores", &log, u"Cancel", u"OK");
    input->show(l.app->host->alertHost());
    ASSERT_EQ(l.view->alerts->current(), input.get());
    // A tap beside the panel reaches neither the mouse nor the clicks.
    l.view->touchesBegan({touchAt(1, 5, 5)});
    l.view->touchesEnded({touchAt(1, 5, 5)});
    l.view->queueText(u"Zo\u00eb");
    l.view->queueKey(platform::EditKey::Backspace);
    l.view->queueText(u"e");
    l.tick();
    EXPECT_FALSE(l.app->bMouseDown);
    EXPECT_EQ(l.app->mouseClick, 0);
    EXPECT_EQ(l.app->sysEvents.size(), 0);
    EXPECT_FALSE(l.app->currentTouch.has_value());
    EXPECT_EQ(input->text(), u"Zoe");
    EXPECT_TRUE(log.answers.empty());

    // Drawn: the game dimmed around a light panel; the title's dark letters inside it.
    CAlertPresenter::Layout layout = l.view->alerts->layout(320, 240);
    auto dimmed = capturedAt(l.view, 2, 2);
    EXPECT_LT(dimmed[0], 80) << "the black frame stays dark under the veil";
    auto panel = capturedAt(l.view, layout.panel.left + 3, layout.panel.top + 3);
    EXPECT_EQ(panel, (std::array<uint8_t, 3>{0xF2, 0xF2, 0xF2}));
    int dark = 0;
    for (int y = layout.title.top; y < layout.title.bottom; y++)
        for (int x = layout.title.left; x < layout.title.right; x++) dark += capturedAt(l.view, x, y)[0] < 0x60;
    EXPECT_GT(dark, 20) << "the title is written";
    auto field = capturedAt(l.view, layout.fields[0].right - 3, (layout.fields[0].top + layout.fields[0].bottom) / 2);
    EXPECT_EQ(field, (std::array<uint8_t, 3>{0xFF, 0xFF, 0xFF}));

    // The OK button pressed by a touch: the answer comes while the tick replays its touches.
    l.view->touchesBegan({touchIn(2, layout.buttons[1])});
    l.view->touchesEnded({touchIn(2, layout.buttons[1])});
    l.tick();
    ASSERT_EQ(log.answers.size(), 1u);
    EXPECT_EQ(log.answers[0].button, 1);
    EXPECT_EQ(log.answers[0].text, u"Zoe");
    EXPECT_FALSE(l.view->alerts->isModal());
    EXPECT_EQ(capturedAt(l.view, 2, 2), (std::array<uint8_t, 3>{0, 0, 0})) << "no veil once it is gone";
    // Touches reach the game again.
    l.view->touchesBegan({touchAt(3, 50, 50)});
    l.tick();
    EXPECT_TRUE(l.app->bMouseDown);
}

TEST(AlertWiring, AQuestionPausesItsFrameAndItsAnswerBecomesItsEventsBeforeItGoes) {
    Launched l(questionGame(u"Capital of France?", {{u"Lyon", false}, {u"Paris", true}}));
    ASSERT_NE(l.view, nullptr);
    ScriptedAlertHost host;
    l.view->alertHostOverride = &host;
    l.tick();
    l.tick();
    CQuestion* q = questionOf(l.app);
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(host.shown.size(), 1u);
    CAlertView* alert = host.shown[0];
    EXPECT_EQ(alert->title, u"Capital of France?");
    EXPECT_TRUE(alert->message.empty());
    EXPECT_EQ(alert->buttons, (std::vector<std::u16string>{u"Lyon", u"Paris"}));
    EXPECT_EQ(alert->cancelButtonIndex, -1);
    EXPECT_EQ(q->numReponses, 3);
    EXPECT_EQ(l.app->run->rh2PauseCompteur, 1);
    q->handle();
    EXPECT_EQ(host.shown.size(), 1u) << "asked once";
    EXPECT_EQ(l.app->run->rh2PauseCompteur, 1);

    // The second answer: its number, then correct, with the object and object-info handle 0.
    host.answer(1);
    const auto& pushed = l.app->events->rh2PushedEvents;
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_EQ(pushed[0].code, CQuestion::CND_ANSWER);
    EXPECT_EQ(pushed[0].param, 2);
    EXPECT_EQ(pushed[1].code, CQuestion::CND_ANSWERTRUE);
    EXPECT_EQ(pushed[1].param, 0);
    for (const auto& e : pushed) {
        EXPECT_EQ(e.kind, 1);
        EXPECT_EQ(e.object, q);
        EXPECT_EQ(e.oi, 0);
    }
    EXPECT_EQ(q->alert, nullptr);
    EXPECT_EQ(l.app->run->rh2PauseCompteur, 0);
    EXPECT_NE(questionOf(l.app), nullptr) << "it goes with the tick's deletions, after its events";
    l.tick();
    EXPECT_EQ(questionOf(l.app), nullptr);
    EXPECT_TRUE(l.app->events->rh2PushedEvents.empty());
    l.view->alertHostOverride = nullptr;
}

TEST(AlertWiring, AWrongAnswerAQuestionWithoutAnswersAndAQuestionThatGoesWhileItAsks) {
    {
        Launched l(questionGame(u"2 + 2?", {{u"5", false}, {u"4", true}}));
        ScriptedAlertHost host;
        l.view->alertHostOverride = &host;
        l.tick();
        l.tick();
        host.answer(0);
        ASSERT_EQ(l.app->events->rh2PushedEvents.size(), 2u);
        EXPECT_EQ(l.app->events->rh2PushedEvents[0].param, 1);
        EXPECT_EQ(l.app->events->rh2PushedEvents[1].code, CQuestion::CND_ANSWERFALSE);
        l.view->alertHostOverride = nullptr;
    }
    {
        // Only the question: no button, and the frame stays paused; no touch resumes it.
        Launched l(questionGame(u"Nothing to answer", {}));
        l.tick();
        l.tick();
        ASSERT_NE(l.view->alerts->current(), nullptr);
        EXPECT_TRUE(l.view->alerts->current()->buttons.empty());
        l.view->touchesBegan({touchAt(1, 160, 120)});
        l.view->touchesEnded({touchAt(1, 160, 120)});
        l.view->queueKey(platform::EditKey::Escape);
        l.view->queueKey(platform::EditKey::Enter);
        l.tick();
        l.tick();
        EXPECT_EQ(l.app->run->rh2PauseCompteur, 1);
        EXPECT_NE(l.view->alerts->current(), nullptr);
    }
    {
        // The application ends while the question asks: the alert is closed, never answered.
        Launched l(questionGame(u"Still there?", {{u"Yes", true}}));
        l.tick();
        l.tick();
        ASSERT_TRUE(l.view->alerts->isModal());
        l.app->endApplication();
        EXPECT_FALSE(l.view->alerts->isModal());
        CTouch t = touchAt(1, 160, 120);
        l.view->alerts->touchesBegan({t});
        l.view->alerts->touchesEnded({t});
        l.view->alerts->keyPressed(platform::EditKey::Enter);
    }
}

// The frame ends while its question asks (the next frame is asked for while the run is paused): the
// alert closes unanswered with the object, the next frame runs unpaused, and later touches, Escape and
// Enter answer nothing and reach no object that is gone.
TEST(AlertWiring, AQuestionWhoseFrameEndsWhileItAsksClosesItsAlertUnanswered) {
    Launched l(questionGame(u"Go on?", {{u"Yes", true}, {u"No", false}}, 2));
    ASSERT_NE(l.view, nullptr);
    l.tick();
    l.tick();
    ASSERT_NE(questionOf(l.app), nullptr);
    ASSERT_TRUE(l.view->alerts->isModal());
    CAlertPresenter::Layout layout = l.view->alerts->layout(320, 240);
    ASSERT_GE(layout.buttons.size(), 2u);
    ASSERT_EQ(l.app->run->rh2PauseCompteur, 1);
    ASSERT_NE(l.app->frame, nullptr);
    l.app->frame->levelQuit = CRun::LOOPEXIT_NEXTLEVEL;
    for (int i = 0; i < 3 && l.app->currentFrame != 1; i++) l.tick();
    ASSERT_EQ(l.app->currentFrame, 1);
    EXPECT_FALSE(l.view->alerts->isModal());
    EXPECT_EQ(l.view->alerts->current(), nullptr);
    EXPECT_EQ(questionOf(l.app), nullptr);
    EXPECT_EQ(l.app->run->rh2PauseCompteur, 0) << "the next frame is not paused by the question";

    // Where the buttons were, and the keys: they go to the game now.
    l.view->touchesBegan({touchIn(1, layout.buttons[0])});
    l.tick();
    EXPECT_TRUE(l.app->bMouseDown) << "the touch where a button was reaches the game";
    l.view->touchesEnded({touchIn(1, layout.buttons[0])});
    l.view->queueKey(platform::EditKey::Enter);
    l.view->queueKey(platform::EditKey::Escape);
    l.tick();
    l.view->alerts->touchesBegan({touchIn(2, layout.buttons[1])});
    l.view->alerts->touchesEnded({touchIn(2, layout.buttons[1])});
    l.view->alerts->keyPressed(platform::EditKey::Enter);
    l.tick();
    EXPECT_TRUE(l.app->events->rh2PushedEvents.empty()) << "no answer event";
    EXPECT_EQ(l.app->run->rh2PauseCompteur, 0);
    EXPECT_EQ(l.app->currentFrame, 1);
}

// The input dialog's fields take the window's clipboard keys, caret keys and compositions through
// the run view, as the edit boxes do.
TEST(AlertWiring, TheInputDialogsFieldsTakeTheClipboardAndTheCaretKeys) {
    struct HeldClipboard : platform::Clipboard {
        std::string text() override { return held; }
        bool setText(const std::string& utf8) override {
            held = utf8;
            return true;
        }
        std::string held = "one\ttwo\r\nthree";
    } clip;
    Launched l(questionGame(u"Unused", {{u"Yes", true}}));
    ASSERT_NE(l.view, nullptr);
    l.view->clipboard = &clip;
    AnswerLog log;
    auto input = ModalInput::initStringWithTitle(u"Name?", u"", &log, u"Cancel", u"OK");
    input->textField->text = u"ab";
    input->show(l.view->alerts.get());
    l.view->queueKey(platform::EditKey::Home);
    l.view->queueKey({platform::EditKey::Paste, platform::kCtrlHeld});
    l.view->queueKey(platform::EditInput::composing("\xC3\xA9", 1, 0));
    l.tick();
    EXPECT_EQ(input->text(), u"one two threeab");
    ASSERT_NE(l.view->alerts->fieldModel(0), nullptr);
    EXPECT_EQ(l.view->alerts->fieldModel(0)->shown(), u"one two three\u00e9ab") << "the composition at the caret";
    // The input method commits it.
    l.view->queueText(u"\u00e9");
    l.view->queueKey(platform::EditInput::composing("", 0, 0));
    l.tick();
    l.view->queueKey({platform::EditKey::SelectAll, platform::kCtrlHeld});
    l.view->queueKey({platform::EditKey::Copy, platform::kCtrlHeld});
    l.tick();
    EXPECT_EQ(clip.held, "one two three\xC3\xA9" "ab");
    l.view->queueKey(platform::EditKey::Enter);
    l.tick();
    ASSERT_EQ(log.answers.size(), 1u);
    EXPECT_EQ(log.answers[0].text, u"one two three\u00e9ab");
}

}  // namespace
