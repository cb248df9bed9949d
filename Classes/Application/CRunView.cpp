/*
 * Turns queued window input into game steps and presented images, one tick at a time. Touches and
 * typed input only join queues when they arrive; a tick replays them, advances the application,
 * draws the overlays above the game and swaps the buffers. Nothing here runs by itself: the owner
 * asks nextTimerTime when to come back and then calls fireTimers, which starts the tick, the
 * texture clean-up or a prune step. Drawing goes straight to the drawable, or into an off-screen
 * target while capture holders exist, and present settles which copy of the image is kept. The
 * application pointer may be null at any point, also in the middle of a tick once the game has
 * ended.
 */
#include "CRunView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "CALPlayer.h"
#include "CJoystick.h"
#include "CPresentTargets.h"
#include "CRenderToTexture.h"
#include "CRenderer.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CTrans.h"
#include "NetworkService.h"
#include "PixelReadback.h"
#include "StringUtilities.h"

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
// Serves twice: as the period of the clean-up, and as the span over which the prune steps that
// follow it are spread.
constexpr int64_t kCleanInterval = 15 * kMicrosPerSecond;

// The 16-bit index of character n of the text: 0 below 0, the text's length beyond its end. A
// surrogate pair is one character.
int32_t unitIndex(std::u16string_view text, int64_t n) {
    // Walks the text from its start, so the cost grows with n. For a letter, a surrogate pair and
    // a letter, n = 2 steps over one unit and then two, giving index 3.
    size_t i = 0;
    for (int64_t k = 0; k < n && i < text.size(); k++) {
        // Half of a pair standing alone, also at the very end of the text, counts as one character
        // of one unit.
        bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                    text[i + 1] <= 0xDFFF;
        i += pair ? 2 : 1;
    }
    return static_cast<int32_t>(i);
}

}  // namespace

// The layer must exist before the renderer, which is made for this view and can ask it for its
// layer. On failure the half-built view is destroyed on return, so the destructor has to cope with
// members that are still null.
std::unique_ptr<CRunView> CRunView::initWithFrame(int32_t width, int32_t height, bool headless,
                                                  platform::Clock* clock) {
    std::unique_ptr<CRunView> view(new CRunView());
    view->appRect[2] = width;
    view->appRect[3] = height;
    view->screenWidth = width;
    view->screenHeight = height;
    view->clock = clock;
    platform::GLLayerOptions options;
    options.width = width;
    options.height = height;
    options.headless = headless;
    // The view's own timers set the pace, so a swap need not wait for the display.
    options.vsync = false;
    options.resizable = !headless;
    view->targetsToDrawable = !headless;
    view->layer = platform::GLLayer::create(options);
    if (!view->layer) return nullptr;
    view->renderer = createRendererForView(view.get());
    if (!view->renderer) return nullptr;
    view->alerts = std::make_unique<CAlertPresenter>();
    view->layoutSubviews();
    return view;
}

// The order matters: whatever holds textures goes first, then the renderer, then the layer it
// draws on.
CRunView::~CRunView() {
    pauseTimer();
    // The alerts' textures go through the renderer.
    alerts.reset();
    // OpenGL deletes objects in the current context, so this view's context must be current before
    // its targets go.
    if (presentTargets && renderer && renderer->context) renderer->context->makeCurrent();
    presentTargets.reset();
    renderer.reset();
    layer.reset();
}

// The application gets its view, its renderer and the per-tick feed before startApplication, so
// its start can already use them. Null just detaches the view from its application.
void CRunView::initApplication(CRunApp* app) {
    pRunApp = app;
    if (app == nullptr) return;
    app->setView(this);
    app->renderer = renderer.get();
    if (app->ALPlayer) app->ALPlayer->feedEachTick(&perTick);
    app->startApplication();
}

// Filters one set and keeps touchesDown and touchesRefused in step with it. With multiple touch
// off and touch 1 down, touch 2 is refused at its beginning; its moves are dropped, and its end is
// dropped too but clears the refusal. Lifting touch 1 meanwhile does not let touch 2 in: it has to
// begin again.
CTouchSet CRunView::deliveredTouches(const CTouchSet& set, platform::TouchPhase phase) {
    auto holds = [](const std::vector<int64_t>& ids, int64_t id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    auto forget = [](std::vector<int64_t>& ids, int64_t id) {
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    };
    CTouchSet delivered;
    for (const CTouch& t : set) {
        if (phase == platform::TouchPhase::Began) {
            // A new beginning under an old identifier is a new touch, so an earlier refusal no
            // longer counts.
            forget(touchesRefused, t.identifier);
            if (!multiTouch && !touchesDown.empty() && !holds(touchesDown, t.identifier)) {
                touchesRefused.push_back(t.identifier);
                continue;
            }
            // A repeated beginning is delivered again but listed once, so cancelTouches makes one
            // cancellation for it.
            if (!holds(touchesDown, t.identifier)) touchesDown.push_back(t.identifier);
            delivered.push_back(t);
            continue;
        }
        // Read before the lists are changed below; otherwise the end of a refused touch would look
        // like one to deliver.
        bool refused = holds(touchesRefused, t.identifier);
        if (phase != platform::TouchPhase::Moved) {
            forget(touchesRefused, t.identifier);
            forget(touchesDown, t.identifier);
        }
        if (!refused) delivered.push_back(t);
    }
    return delivered;
}

void CRunView::touchesBegan(const CTouchSet& set) {
    // Without an application the touch is dropped before it is tracked, so touchesDown gains no
    // entry from it.
    if (pRunApp == nullptr) return;
    CTouchSet delivered = deliveredTouches(set, platform::TouchPhase::Began);
    if (!delivered.empty()) touchesBeganQueue.push_back({std::move(delivered)});
}
void CRunView::touchesMoved(const CTouchSet& set) {
    if (pRunApp == nullptr) return;
    CTouchSet delivered = deliveredTouches(set, platform::TouchPhase::Moved);
    if (!delivered.empty()) touchesMovedQueue.push_back({std::move(delivered)});
}
void CRunView::touchesEnded(const CTouchSet& set) {
    if (pRunApp == nullptr) return;
    CTouchSet delivered = deliveredTouches(set, platform::TouchPhase::Ended);
    if (!delivered.empty()) touchesEndedQueue.push_back({std::move(delivered)});
}
void CRunView::touchesCancelled(const CTouchSet& set) {
    if (pRunApp == nullptr) return;
    CTouchSet delivered = deliveredTouches(set, platform::TouchPhase::Cancelled);
    if (!delivered.empty()) touchesCanceledQueue.push_back({std::move(delivered)});
}

void CRunView::queueTouch(const CTouch& touch) {
    CTouchSet set{touch};
    switch (touch.phase) {
        case platform::TouchPhase::Began: touchesBegan(set); break;
        case platform::TouchPhase::Moved: touchesMoved(set); break;
        case platform::TouchPhase::Ended: touchesEnded(set); break;
        case platform::TouchPhase::Cancelled: touchesCancelled(set); break;
    }
}

// Does nothing while the timers run, so a changed rate takes effect only through resetFrameRate.
// The timers all start from the same reading of the clock.
void CRunView::resumeTimer() {
    if (bTimer || clock == nullptr) return;
    bTimer = true;
    int64_t now = clock->nowMicros();
    // With this flag set the tick follows the display refresh and gaFrameRate is ignored.
    if (pRunApp != nullptr && (pRunApp->gaNewFlags & 0x1000) != 0) {
        usesDisplayLink = true;
        frameInterval = 1;
        displayLink = std::make_unique<platform::RepeatingTimer>();
        displayLink->schedule(now, kMicrosPerSecond * frameInterval, DISPLAY_REFRESH_RATE);
    } else {
        usesDisplayLink = false;
        timer = std::make_unique<platform::RepeatingTimer>();
        // One second is divided by the rate: 50 ticks per second come 20000 microseconds apart.
        timer->schedule(now, kMicrosPerSecond, tickRate(pRunApp != nullptr ? pRunApp->gaFrameRate : 0));
    }
    cleanTimer = std::make_unique<platform::RepeatingTimer>();
    cleanTimer->schedule(now, kCleanInterval);
}

// A rate of 0 or less gives 60, 50 stays 50 and 5000 becomes 1000, so the result can always be
// used as a divisor.
int32_t CRunView::tickRate(int32_t frameRate) {
    if (frameRate <= 0) return DISPLAY_REFRESH_RATE;
    return std::min(frameRate, MAX_TICK_RATE);
}

// Stops the tick and the clean-up. The prune timer is left alone, so textures already set aside
// can still go while the game is paused.
void CRunView::pauseTimer() {
    if (!bTimer) return;
    bTimer = false;
    displayLink.reset();
    timer.reset();
    cleanTimer.reset();
}

// The pause is needed because resumeTimer returns at once while bTimer is set. The tick and the
// clean-up interval both start again from now, and a paused view is set running.
void CRunView::resetFrameRate() {
    pauseTimer();
    resumeTimer();
}

void CRunView::endApplication() { pauseTimer(); }

int64_t CRunView::nextTimerTime() const {
    // A negative value means no timer has been seen yet, and is what the caller gets when there is
    // none.
    int64_t next = -1;
    for (const auto* t : {timer.get(), displayLink.get(), cleanTimer.get(), pruneTimer.get()})
        if (t != nullptr && (next < 0 || t->next < next)) next = t->next;
    return next;
}

void CRunView::fireTimers() {
    if (clock == nullptr) return;
    // One reading serves all the checks below, so the time a tick takes does not make the clean-up
    // due within the same call.
    int64_t now = clock->nowMicros();
    platform::RepeatingTimer* tick = usesDisplayLink ? displayLink.get() : timer.get();
    // Readings arrive between ticks, on this thread.
    if (pRunApp != nullptr && pRunApp->accelerometer != nullptr) pRunApp->accelerometer->fire(now);
    // However late the call comes, it runs at most one tick. The tick may replace the timers
    // through resetFrameRate, so the local pointer must not be used after timerEntry; the lines
    // below read the members afresh.
    if (tick != nullptr && tick->fire(now)) timerEntry();
    if (cleanTimer && cleanTimer->fire(now)) cleanEntry();
    if (pruneTimer && pruneTimer->fire(now) && renderer) renderer->pruneTexture();
}

// Picks where this tick draws and sets the OpenGL state for it. It must come before clearFrame,
// and endFrameDrawing and present must follow.
void CRunView::prepareDrawing() {
    renderer->context->makeCurrent();
    renderer->bindRenderBuffer();
    // While a capture object lives the tick draws into a target, so that the image presented before
    // stays readable; the targets go with the last holder.
    drawingIntoTarget = false;
    if (presentedImageHolders > 0) {
        int32_t w = 0, h = 0;
        layer->drawableSize(&w, &h);
        if (!presentTargets) presentTargets = std::make_unique<CPresentTargets>(*renderer);
        // When this returns false the tick draws into the drawable as usual, and present reads the
        // image back from there for the holders.
        drawingIntoTarget = presentTargets->beginDrawing(w, h);
    } else {
        presentTargets.reset();
    }
    renderer->updateViewport();
    // Set after updateViewport so that the root view's rectangle is the one that stands.
    if (hasViewport)
        glViewport(static_cast<GLint>(viewport[0]), static_cast<GLint>(viewport[1]), static_cast<GLsizei>(viewport[2]),
                   static_cast<GLsizei>(viewport[3]));
    renderer->useBlending(true);
}

void CRunView::clearFrame() {
    // The frame is drawn again at every tick, its background first; around a scaled game the root
    // view is black, and the game's own drawing (its screen update clears too) stays inside the
    // game's rectangle until endFrameDrawing.
    if (!hasViewport) {
        renderer->clear();
        return;
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear ignores the viewport but obeys the scissor. The black clear therefore comes before
    // the scissor is switched on, and the renderer's clear after it stays within the game's
    // rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(viewport[0]), static_cast<GLint>(viewport[1]), static_cast<GLsizei>(viewport[2]),
              static_cast<GLsizei>(viewport[3]));
    renderer->clear();
}

void CRunView::endFrameDrawing() {
    // Flushed while the scissor is still on, so that drawing not yet sent is clipped too. The
    // scissor then has to go, or the next tick's black clear would miss the borders.
    renderer->flush();
    glDisable(GL_SCISSOR_TEST);
}

void CRunView::queueText(std::u16string text) {
    // Empty text is not queued, because an empty text is what marks an entry as a key. The Enter
    // here is only a filler that deliverToFocus does not look at. The size of touchesBeganQueue
    // records how many beginnings came before this input.
    if (!text.empty()) typedQueue.push_back({std::move(text), platform::EditKey::Enter, touchesBeganQueue.size()});
}

void CRunView::queueKey(platform::EditInput key) {
    typedQueue.push_back({std::u16string(), std::move(key), touchesBeganQueue.size()});
}

void CRunView::cancelTouches() {
    if (touchesDown.empty()) return;
    CTouchSet set;
    for (int64_t id : touchesDown) {
        CTouch t;
        t.identifier = id;
        t.phase = platform::TouchPhase::Cancelled;
        set.push_back(t);
    }
    // A copy is needed because touchesCancelled removes these identifiers from touchesDown.
    const std::vector<int64_t> cancelled = touchesDown;
    touchesCancelled(set);
    // Their moves and ends, should the window system still give them, are no one's now.
    for (int64_t id : cancelled) touchesRefused.push_back(id);
    // At once, before the game goes inactive, after what was queued before.
    replayInput();
}

// Drains the queues in a fixed order: beginnings, with the typed input that came before each, then
// moves, ends, cancellations and the remaining typed input. Each touch is offered to the alert,
// then the controls, then the application.
void CRunView::replayInput() {
    if (alerts) alerts->setViewSize(static_cast<int32_t>(appRect[2]), static_cast<int32_t>(appRect[3]));
    auto held = [this](int64_t id) { return std::find(alertTouches.begin(), alertTouches.end(), id) != alertTouches.end(); };
    // A touch that began while an alert was up belongs to the alert until it ends; the others go
    // to the application, so a finger that was down before the alert came up is still lifted there.
    auto split = [&](const CTouchSet& set, CTouchSet& toAlert, CTouchSet& toApp, bool began) {
        // Asked anew for each set, because an earlier beginning in the same tick may have brought
        // an alert up or closed it.
        bool modal = alerts && alerts->isModal();
        for (const CTouch& t : set) {
            if (began && modal && !held(t.identifier)) alertTouches.push_back(t.identifier);
            (held(t.identifier) ? toAlert : toApp).push_back(t);
        }
    };
    auto release = [&](const CTouchSet& set) {
        for (const CTouch& t : set) alertTouches.erase(std::remove(alertTouches.begin(), alertTouches.end(), t.identifier), alertTouches.end());
    };
    // Typed input that came before a beginning is delivered before it, where the focus then was.
    size_t typedDone = 0;
    auto deliverTyped = [&](size_t beforeBegan) {
        // Text typed between two queued beginnings has afterBegan 1: the call with 0 leaves it,
        // the first beginning goes out, and the call with 1 delivers it before the second.
        for (; typedDone < typedQueue.size() && typedQueue[typedDone].afterBegan <= beforeBegan; typedDone++) {
            const TypedInput& typed = typedQueue[typedDone];
            // The alert and the focus are looked up for each entry, since the entry before may
            // have closed the alert or moved the focus.
            if (alerts && alerts->isModal())
                deliverToFocus(*alerts, typed);
            else if (IFocusControl* control = focus.current())
                deliverToFocus(*control, typed);
        }
    };
    // Within one tick every beginning comes before every move, end and cancellation.
    for (size_t began = 0; began < touchesBeganQueue.size(); began++) {
        deliverTyped(began);
        auto& r = touchesBeganQueue[began];
        CTouchSet toAlert, toApp;
        split(r.touches, toAlert, toApp, true);
        if (!toAlert.empty() && alerts) alerts->touchesBegan(toAlert);
        // A touch that begins on a control is the control's: it neither resumes nor reaches the game.
        if (!toApp.empty()) toApp = controls.touchesBegan(toApp);
        if (!toApp.empty() && pRunApp != nullptr) pRunApp->touchesBegan(toApp);
    }
    for (auto& r : touchesMovedQueue) {
        CTouchSet toAlert, toApp;
        split(r.touches, toAlert, toApp, false);
        // The moves of an alert's touches go nowhere; splitting them off keeps them from the
        // controls and the game.
        if (!toApp.empty()) toApp = controls.touchesMoved(toApp);
        if (!toApp.empty() && pRunApp != nullptr) pRunApp->touchesMoved(toApp);
    }
    auto finish = [&](std::vector<TouchEventWrapper>& queue, void (CAlertPresenter::*alertEnd)(const CTouchSet&),
                      CTouchSet (CControlLayer::*controlEnd)(const CTouchSet&), void (CRunApp::*appEnd)(const CTouchSet&)) {
        for (auto& r : queue) {
            CTouchSet toAlert, toApp;
            split(r.touches, toAlert, toApp, false);
            // Let go only after the split, which needs the identifiers to find the alert's
            // touches. A later touch with the same identifier is then judged afresh.
            release(toAlert);
            if (!toAlert.empty() && alerts) (alerts.get()->*alertEnd)(toAlert);
            if (!toApp.empty()) toApp = (controls.*controlEnd)(toApp);
            if (!toApp.empty() && pRunApp != nullptr) (pRunApp->*appEnd)(toApp);
        }
    };
    finish(touchesEndedQueue, &CAlertPresenter::touchesEnded, &CControlLayer::touchesEnded, &CRunApp::touchesEnded);
    finish(touchesCanceledQueue, &CAlertPresenter::touchesCancelled, &CControlLayer::touchesCancelled,
           &CRunApp::touchesCancelled);
    touchesBeganQueue.clear();
    touchesMovedQueue.clear();
    touchesEndedQueue.clear();
    touchesCanceledQueue.clear();
    // Typed text and keys go to the alert that is up, else to the control that has the focus; the
    // game itself has no keyboard.
    deliverTyped(SIZE_MAX);
    typedQueue.clear();
}

// An entry with text is text whatever its key says; the key is read only when the text is empty.
void CRunView::deliverToFocus(IFocusControl& control, const TypedInput& typed) {
    if (!typed.text.empty()) {
        control.focusText(typed.text);
        return;
    }
    const platform::EditInput& in = typed.key;
    switch (in.key) {
        case platform::EditKey::Wheel: control.focusWheel(in.wheelX, in.wheelY); return;
        case platform::EditKey::Composition: {
            std::u16string text = utf8ToText(in.composition);
            // Cursor and length count characters, while the control wants 16-bit units. With a
            // surrogate pair after one letter, cursor 1 and length 1 become units 1 and 3, so the
            // control gets cursor 1 and length 2. Negative values count as 0, and the 64-bit sum
            // cannot overflow.
            int64_t start = std::max(in.cursor, 0);
            int64_t end = start + std::max(in.selectionLength, 0);
            int32_t cursor = unitIndex(text, start);
            control.focusComposition(text, cursor, unitIndex(text, end) - cursor);
            return;
        }
        case platform::EditKey::Paste: {
            // A paste reaches the control just as typed text does; an empty or absent clipboard
            // does nothing.
            std::u16string text = clipboard != nullptr ? utf8ToText(clipboard->text()) : std::u16string();
            if (!text.empty()) control.focusText(text);
            return;
        }
        case platform::EditKey::Cut:
        case platform::EditKey::Copy: {
            std::u16string selection = control.focusSelection();
            // With nothing selected the clipboard keeps what it held.
            if (selection.empty() || clipboard == nullptr) return;
            // A cut removes the text only once the clipboard holds it.
            if (!clipboard->setText(textToUtf8(selection))) return;
            if (in.key == platform::EditKey::Cut) control.focusDeleteSelection();
            return;
        }
        default: control.focusKey(in.key, in.modifiers); return;
    }
}

void CRunView::updateTextInput() {
    IFocusControl* control = focus.current();
    platform::setTextInput(alerts && alerts->isModal() ? alerts->takesText() : control != nullptr && control->takesText());
}

// One whole tick. Each step relies on those before it: input is replayed before the game's loop so
// that the loop sees it, and the overlays are drawn after the game so that they lie on top.
void CRunView::timerEntry() {
    // The work between ticks (the streams and the queued plays are fed here), whatever the
    // application's state.
    perTick.runAll();
    // Web transfers move on and deliver what arrived, before the tick's touches and game loop.
    platform::NetworkService::shared().poll();
    ticks++;
    // Input is delivered even when there is no renderer to draw with, so the queues do not pile
    // up.
    replayInput();
    if (!renderer) return;
    prepareDrawing();
    clearFrame();
    if (pRunApp != nullptr && !pRunApp->playApplication(false)) {
        // The application has ended: its owner releases it; the view only lets go of it.
        pRunApp->endApplication();
        pRunApp = nullptr;
    }
    // From here the order is the stacking order: joystick, controls, alert. The application may
    // just have been let go, which is why drawJoystick checks the pointer again.
    drawJoystick();
    drawControls();
    // Asked after the input and the game's step, both of which can move the focus or bring up an
    // alert.
    updateTextInput();
    drawAlert();
    endFrameDrawing();
    present();
}

void CRunView::drawAlert() {
    CAlertView* alert = alerts ? alerts->current() : nullptr;
    if (alert == nullptr) return;
    // The origin carries the frame's scrolling. It is set to zero for drawing in view pixels and
    // put back afterwards, as the controls and the joystick do too.
    int32_t x = renderer->originX, y = renderer->originY;
    renderer->setOriginX(0, 0);
    alerts->draw(renderer.get());
    renderer->setOriginX(x, y);
}

void CRunView::drawJoystick() {
    if (pRunApp == nullptr || !pRunApp->touchJoystick || pRunApp->appRunningState != CRunApp::SL_FRAMELOOP) return;
    // Over the frame, in view pixels whatever the frame's scrolling.
    int32_t x = renderer->originX, y = renderer->originY;
    renderer->setOriginX(0, 0);
    pRunApp->touchJoystick->draw(renderer.get());
    renderer->setOriginX(x, y);
}

void CRunView::drawControls() {
    if (controls.controls().empty()) return;
    int32_t x = renderer->originX, y = renderer->originY;
    renderer->setOriginX(0, 0);
    controls.draw(*renderer);
    renderer->setOriginX(x, y);
}

void CRunView::holdPresentedImage() {
    // Only the step from 0 to 1 drops the old image; further holders share what is already kept.
    if (presentedImageHolders++ == 0) keptForHolders = false;
}

void CRunView::releasePresentedImage() {
    // The count does not go below zero. The last release only drops the image; the targets go in
    // the next prepareDrawing, where the context is current.
    if (presentedImageHolders > 0 && --presentedImageHolders == 0) keptForHolders = false;
}

void CRunView::readPresentedTarget() {
    if (!presentedUnread) return;
    // Cleared before the read, so a failed read is not tried again at each ask. The emptied frame
    // then makes presentedImage return null.
    presentedUnread = false;
    if (!presentTargets || !presentTargets->readPresented(capturedFrame, capturedWidth, capturedHeight))
        capturedFrame.clear();
}

const std::vector<uint8_t>* CRunView::presentedImage(int32_t& width, int32_t& height) {
    // The costly read waits until someone asks, and happens once per image. The returned pointer
    // leads to the view's own buffer, which a later capture overwrites, so it is not to be kept
    // across ticks.
    if (keptForHolders) readPresentedTarget();
    const bool have = (captureFrames || keptForHolders) && !capturedFrame.empty();
    width = have ? capturedWidth : 0;
    height = have ? capturedHeight : 0;
    return have ? &capturedFrame : nullptr;
}

void CRunView::gameRectInDrawable(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
    int32_t w = 0, h = 0;
    if (layer) layer->drawableSize(&w, &h);
    if (!hasViewport) {
        x = y = 0;
        width = w;
        height = h;
        return;
    }
    // The vertical position is turned over: in a drawable 720 high, a viewport at 100 from the
    // bottom and 600 high starts 20 from the top. The subtraction is done in 64 bits and clamped,
    // so extreme viewports cannot overflow.
    x = doubleToIntSaturated(viewport[0]);
    width = doubleToIntSaturated(viewport[2]);
    height = doubleToIntSaturated(viewport[3]);
    // The viewport counts its rows from the bottom.
    y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{h} - doubleToIntSaturated(viewport[1]) - height, INT32_MIN,
                                                 INT32_MAX));
}

void CRunView::present() {
    // Remembered because the flag is cleared before the choice of what to read back is made.
    const bool fromTarget = drawingIntoTarget;
    if (fromTarget) {
        drawingIntoTarget = false;
        presentTargets->finishDrawing(renderer->defaultFramebuffer, targetsToDrawable);
        // Looked at now rather than when the tick began: if the last holder left during the tick,
        // the image is not kept for anyone.
        keptForHolders = presentedImageHolders > 0;
        // Until it is read, capturedFrame still holds an older image or none.
        presentedUnread = true;
    }
    // captureFrames keeps what the drawable shows; headless, with no copy in it, the target's image.
    if (fromTarget && captureFrames && !targetsToDrawable) {
        readPresentedTarget();
    } else if (captureFrames || (!fromTarget && presentedImageHolders > 0)) {
        // Read before swapBuffers, after which the contents of the back buffer can no longer be
        // relied on.
        layer->drawableSize(&capturedWidth, &capturedHeight);
        platform::readPixelsRGBAInto(capturedFrame, 0, 0, capturedWidth, capturedHeight, capturedHeight);
        keptForHolders = presentedImageHolders > 0;
        // The buffer is now up to date, so a later ask must not read the target over it.
        presentedUnread = false;
    }
    renderer->swapBuffers();
}

// Marks one round of the clean-up: cleanUnused runs now, and the pruning is spread over the time
// until the next round. A prune timer left from the last round is replaced.
void CRunView::cleanEntry() {
    if (!renderer || clock == nullptr) return;
    renderer->cleanUnused();
    pruneTimer = std::make_unique<platform::RepeatingTimer>();
    int64_t n = static_cast<int64_t>(renderer->texturesToRemove.size());
    // With 4 textures waiting, the 15 seconds are divided by 5, one step every 3 seconds. The
    // added one also keeps the divisor above zero when none waits.
    pruneTimer->schedule(clock->nowMicros(), kCleanInterval, n + 1);
}

// Draws and presents outside the tick: queued input stays queued, the tick count stands still and
// the application's state does not advance.
void CRunView::drawNoUpdate() {
    if (!renderer) return;
    prepareDrawing();
    clearFrame();
    // The frame as it stands, drawn once more without a game loop: what a paused game shows.
    if (pRunApp != nullptr && pRunApp->run != nullptr && pRunApp->run->running) pRunApp->run->screen_Update();
    endFrameDrawing();
    present();
    renderer->flush();
}

void CRunView::layoutSubviews() {
    if (renderer) renderer->resizeFromLayer(layer.get());
}

void CRunView::windowResized(int width, int height) {
    screenWidth = width;
    // The size is recorded even when there is nothing to draw on, since screenSize reports it.
    screenHeight = height;
    if (!layer || !renderer) return;
    // The renderer keeps drawing the game at its own size; the root view's viewport scales it.
    layer->setSize(width, height);
}

void CRunView::setViewportRect(double x, double y, double width, double height) {
    // In OpenGL's terms, with y counted from the bottom of the drawable. From the first call on,
    // clearFrame clips to this rectangle and gameRectInDrawable reports it.
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = width;
    viewport[3] = height;
    hasViewport = true;
}

bool CRunView::rendererHasFrame() { return pRunApp != nullptr && pRunApp->frame != nullptr; }

int32_t CRunView::rendererFrameBackground() {
    return pRunApp != nullptr && pRunApp->frame != nullptr ? pRunApp->frame->leBackground : 0;
}

int32_t CRunView::rendererBorderColour() { return pRunApp != nullptr ? pRunApp->gaBorderColour : 0; }

void CRunView::viewSize(double& width, double& height) {
    width = appRect[2];
    height = appRect[3];
}

void CRunView::screenSize(double& width, double& height) {
    width = screenWidth;
    height = screenHeight;
}

void CRunView::resetProjection() {
    if (renderer)
        renderer->setProjectionMatrix(static_cast<int32_t>(renderer->topLeftX), static_cast<int32_t>(renderer->topLeftY),
                                      renderer->currentWidth, renderer->currentHeight);
}

void CRunView::cleanMemory() {
    if (renderer) renderer->cleanMemory();
}

std::unique_ptr<ITexture> CRunView::createBackingImage() {
    if (!renderer) return nullptr;
    return std::make_unique<CRenderToTexture>(renderer->backingWidth, renderer->backingHeight, renderer.get());
}

std::unique_ptr<ITransitionRun> CRunView::createFade(CRunApp& app, CRunFrame& frame, const CChunkRef& record,
                                                     bool fadeIn, ITexture& startImage) {
    // The images a frame fade draws are the off-screen textures the view and the run make.
    auto* start = dynamic_cast<CRenderToTexture*>(&startImage);
    // Any other kind of texture gives no fade, and the caller gets null.
    if (start == nullptr) return nullptr;
    return app.getTransitionManager()->startFrameFade(frame, record, fadeIn, *start);
}

bool CRunViewController::loadView(bool headless, platform::Clock* clock) {
    if (runApp == nullptr) return false;
    appRect[2] = runApp->gaCxWin;
    appRect[3] = runApp->gaCyWin;
    for (int i = 0; i < 4; i++) screenRect[i] = runApp->screenRect[i];
    runView = CRunView::initWithFrame(runApp->gaCxWin, runApp->gaCyWin, headless, clock);
    if (runView) {
        // Each side falls back by itself to the window's size when the application gives no
        // positive screen size for it. This replaces the values initWithFrame has set.
        runView->screenWidth = screenRect[2] > 0 ? screenRect[2] : appRect[2];
        runView->screenHeight = screenRect[3] > 0 ? screenRect[3] : appRect[3];
    }
    return runView != nullptr;
}
