/*
 * Hosts a second application inside an object of the parent's frame. initObject computes the
 * rectangle, starts the child and adds a sprite for it; handle then steps the child once per call,
 * and spriteDraw renders the child's screen into a texture and copies that to the parent's target.
 * Frame commands don't act at once: they leave a code in the child run's rhQuit. subApp is the
 * state the methods share, null until a start succeeds and again once the child ends, so each use
 * is guarded. The child holds its own copy of the rectangle's corner, which updateRect refreshes.
 */
#include "CGRB.h"

#include <algorithm>

#include "CDefGRB.h"
#include "CObjectCommon.h"
#include "CRenderToTexture.h"
#include "CRenderer.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CSprite.h"
#include "CSpriteGen.h"
#include "Helpers.h"

namespace {

// With this object flag the rectangle is left as it is while the object stays put, whatever the scrolling.
constexpr uint32_t OEFLAG_KEEPRECT = 0x800;
// Codes setQuit stores in the child's rhQuit; QUIT_GOTO is the one that also carries a parameter.
constexpr int16_t QUIT_NEXT = 1, QUIT_PREVIOUS = 2, QUIT_GOTO = 3, QUIT_RESTARTAPP = 4, QUIT_END = -2,
                  QUIT_RESTARTFRAME = 101;
// Exclusive bound: the highest index, 4095 (0xFFF), stays clear of the 0x8000 bit jumpFrame adds.
constexpr int32_t MAX_JUMP_FRAME = 4096;

}  // namespace

// Defined here rather than in the header, where the types held by subApp and rtt are incomplete
// and their unique_ptr could not be destroyed.
CGRB::CGRB() = default;

CGRB::~CGRB() {
    // The run that held the object is going away without destroying it one by one: the child ends
    // here. Its sprite belongs to the sprite list, which frees it.
    if (subApp) subApp->endApplication();
    // The explicit resets release the child before the texture; plain member destruction would
    // take rtt first, as it is declared later.
    subApp.reset();
    rtt.reset();
}

// Null also when the definition is of another kind; startGRB accepts that and starts no child.
CDefGRB* CGRB::definition() const {
    return hoCommon != nullptr ? dynamic_cast<CDefGRB*>(hoCommon->ocObject.get()) : nullptr;
}

CRun* CGRB::childRun() const { return subApp ? subApp->run.get() : nullptr; }

void CGRB::startGRB(CDefGRB* def, int32_t startFrame) {
    int32_t options = def != nullptr ? def->odOptions : 0;
    hoImgWidth = def != nullptr ? def->odCx : 0;
    hoImgHeight = def != nullptr ? def->odCy : 0;
    odOptions = options;
    // Only the member gets the extra bit, for setParentView below; the local options stay as the
    // definition gives them.
    if ((odOptions & OPT_STRETCH) != 0) odOptions |= OPT_PARENTSIZE;
    if (startFrame == -1) startFrame = (options & OPT_AUTOSTART) != 0 && def != nullptr ? def->odNStartFrame : 0;
    // The size is already set at this point, so an object without auto-start still has its box.
    if ((options & OPT_AUTOSTART) == 0) return;

    CRunApp* parent = hoAdRunHeader != nullptr ? hoAdRunHeader->rhApp : nullptr;
    if (parent == nullptr || startFrame < 0 || startFrame >= parent->gaNbFrames) return;
    // A frame an ancestor shows would host itself again, one more application every tick.
    if (parent->showsFrameInChain(startFrame)) return;

    // Each start that gets this far resets the visibility, undoing an earlier hide or show. After
    // the returns above, bVisible keeps its value, false for a new object.
    bVisible = hoCommon != nullptr && (hoCommon->ocFlags2 & CObjectCommon::OCFLAGS2_VISIBLEATSTART) != 0;
    std::unique_ptr<CRunApp> child = CRunApp::initAsSubApp(parent);
    if (!child->load()) {
        child->endApplication();
        return;
    }
    // View, owner and position are all given before startApplication, so the child has them from
    // its first frame.
    child->setParentView(parent->host, startFrame, odOptions, hoImgWidth, hoImgHeight);
    child->subApp = this;
    child->subAppX = hoRect.left;
    child->subAppY = hoRect.top;
    child->startApplication();
    // The child's clock begins at the parent's time. hoAdRunHeader is not null here, or parent
    // would have been null above.
    if (child->run) child->run->setClock(hoAdRunHeader->getClock());
    child->playApplication(true);
    // Ownership passes last: during the first playApplication call subApp is still null, and a
    // failed load leaves it so.
    subApp = std::move(child);
}

void CGRB::updateRect() {
    int32_t windowX = hoAdRunHeader != nullptr ? hoAdRunHeader->rhWindowX : 0;
    int32_t windowY = hoAdRunHeader != nullptr ? hoAdRunHeader->rhWindowY : 0;
    hoRect.left = windowRelative(hoX, windowX);
    hoRect.top = windowRelative(hoY, windowY);
    // Summed in 64 bits and saturated, so an object far out cannot overflow: left 100 and width
    // 320 give right 420.
    hoRect.right = saturate32(int64_t{hoRect.left} + hoImgWidth);
    hoRect.bottom = saturate32(int64_t{hoRect.top} + hoImgHeight);
    if (subApp) {
        subApp->subAppX = hoRect.left;
        subApp->subAppY = hoRect.top;
    }
}

void CGRB::initObject(CObjectCommon* oc, CCreateObjectInfo*) {
    rtt.reset();
    updateRect();  // the child starts knowing where it lies
    startGRB(oc != nullptr ? dynamic_cast<CDefGRB*>(oc->ocObject.get()) : nullptr, -1);
    oldX = hoX;
    oldY = hoY;
    // Needed again because startGRB has just set the width and height the right and bottom edges
    // depend on.
    updateRect();
    CSpriteGen* sprites = hoAdRunHeader != nullptr ? hoAdRunHeader->spriteGen : nullptr;
    if (sprites == nullptr) return;
    CRunFrame* frame = hoAdRunHeader->rhFrame;
    // A frame without layers puts the sprite on layer 0.
    int32_t layers = frame != nullptr ? static_cast<int32_t>(frame->layers.size()) : 0;
    // The topmost layer: with 3 layers the sprite goes on layer 2.
    auto layer = static_cast<int16_t>(std::clamp(layers - 1, 0, static_cast<int32_t>(INT16_MAX)));
    sprite = sprites->addOwnerDrawSprite(hoRect.left, hoRect.top, hoRect.right, hoRect.bottom, layer, SPRITE_ZORDER,
                                         0, bVisible ? 0 : SF_HIDDEN, this, this);
    // Paired with removeSubApp in kill. Without a sprite generator the return above skips both the
    // sprite and this registration.
    hoAdRunHeader->addSubApp(this);
}

void CGRB::handle() {
    // The movement runs even when there is no child left to step.
    if (rom) rom->move();
    if (!subApp) return;
    // The update is skipped only for an object that has not moved and has the flag; otherwise it
    // runs on every call, since scrolling changes the rectangle even when hoX and hoY stay the
    // same.
    if (sprite != nullptr && !(hoX == oldX && hoY == oldY && (hoOEFlags & OEFLAG_KEEPRECT) != 0)) {
        oldX = hoX;
        oldY = hoY;
        updateRect();
        if (hoAdRunHeader != nullptr && hoAdRunHeader->spriteGen != nullptr)
            hoAdRunHeader->spriteGen->modifOwnerDrawSprite(sprite, hoRect.left, hoRect.top, hoRect.right, hoRect.bottom);
    }
    if (subApp->playApplication(false)) {
        // frameChanged thus holds for a single step: going from frame 0 to 2 gives oldLevel 0 and
        // level 2, and the next step makes both 2.
        oldLevel = level;
        level = subApp->currentFrame;
    } else {
        subApp->endApplication();
        subApp.reset();
        rtt.reset();
    }
}

// Closes the frame in the way its running state calls for, before the application itself ends. The
// texture is left to the caller.
void CGRB::releaseChild() {
    if (!subApp) return;
    switch (subApp->appRunningState) {
        case CRunApp::SL_FRAMEFADEOUTLOOP: subApp->endFrameFadeOut(); break;
        case CRunApp::SL_FRAMELOOP: subApp->endFrame(); break;
        case CRunApp::SL_FRAMEFADEINLOOP:
            if (!subApp->loopFrameFadeIn()) {
                subApp->endFrameFadeIn();
                subApp->endFrame();
            }
            break;
        default: break;
    }
    subApp->endApplication();
    subApp.reset();
}

bool CGRB::kill(bool) {
    releaseChild();
    rtt.reset();
    if (sprite != nullptr && hoAdRunHeader != nullptr && hoAdRunHeader->spriteGen != nullptr)
        hoAdRunHeader->spriteGen->delSpriteFast(sprite);
    // Cleared by hand, because spriteKill does nothing here and the pointer would otherwise
    // outlive the sprite.
    sprite = nullptr;
    if (hoAdRunHeader != nullptr) hoAdRunHeader->removeSubApp(this);
    return false;
}

void CGRB::restartApp() {
    if (subApp) {
        if (subApp->run) {
            // A running child restarts on its own; a second one would start over it.
            subApp->run->rhQuit = QUIT_RESTARTAPP;
            return;
        }
        // A child that has no run cannot take a quit code, so it is ended and replaced.
        subApp->endApplication();
        subApp.reset();
    }
    startGRB(definition(), -1);
    if (subApp && sprite != nullptr && hoAdRunHeader != nullptr && hoAdRunHeader->spriteGen != nullptr) {
        // The new child takes the object's visibility from the definition again.
        hoAdRunHeader->spriteGen->showSprite(sprite, bVisible);
    }
}

// Holds one code at a time: a second command given before the child acts on the first replaces it.
void CGRB::setQuit(int16_t code, int32_t param) {
    CRun* run = childRun();
    if (run == nullptr) return;
    run->rhQuit = code;
    if (code == QUIT_GOTO) run->rhQuitParam = param;
}

void CGRB::endApp() { setQuit(QUIT_END); }
void CGRB::nextFrame() { setQuit(QUIT_NEXT); }
void CGRB::previousFrame() { setQuit(QUIT_PREVIOUS); }
void CGRB::restartFrame() { setQuit(QUIT_RESTARTFRAME); }

void CGRB::jumpFrame(int32_t frame) {
    // The unsigned cast rejects negative indexes too: -1 becomes 4294967295. Frame 5 is passed on
    // as 0x8005.
    if (static_cast<uint32_t>(frame) >= MAX_JUMP_FRAME) return;
    setQuit(QUIT_GOTO, frame | 0x8000);
}

void CGRB::pause() {
    if (CRun* run = childRun()) run->pause();
}

void CGRB::resume() {
    if (CRun* run = childRun()) run->resume();
}

bool CGRB::isPaused() const {
    CRun* run = childRun();
    return run != nullptr && run->rh2PauseCompteur != 0;
}

// Affects the sprite alone: handle does not test bVisible, so a hidden child keeps running.
void CGRB::hide() {
    if (sprite == nullptr || !bVisible) return;
    bVisible = false;
    if (hoAdRunHeader != nullptr && hoAdRunHeader->spriteGen != nullptr)
        hoAdRunHeader->spriteGen->showSprite(sprite, false);
}

void CGRB::show() {
    if (sprite == nullptr || bVisible) return;
    bVisible = true;
    if (hoAdRunHeader != nullptr && hoAdRunHeader->spriteGen != nullptr)
        hoAdRunHeader->spriteGen->showSprite(sprite, true);
}

void CGRB::bringToFront() {
    if (sprite != nullptr && hoAdRunHeader != nullptr && hoAdRunHeader->spriteGen != nullptr)
        hoAdRunHeader->spriteGen->moveSpriteToFront(sprite);
}

void CGRB::setGlobalValue(int32_t index, const CValue& value) {
    if (subApp) subApp->setGlobalValueAt(index, value);
}

void CGRB::setGlobalString(int32_t index, std::u16string_view text) {
    if (subApp) subApp->setGlobalStringAt(index, text);
}

CValue* CGRB::getGlobalValue(int32_t index) {
    if (subApp) return subApp->getGlobalValueAt(index);
    return hoAdRunHeader != nullptr ? hoAdRunHeader->getTempValue(0) : nullptr;
}

std::u16string CGRB::getGlobalString(int32_t index) {
    return subApp ? subApp->getGlobalStringAt(index) : std::u16string();
}

void CGRB::spriteDraw(CRenderer* renderer, CSprite*, CImageBank*, int32_t x, int32_t y) {
    CRun* run = childRun();
    // A non-null run implies a non-null subApp, which makes the frame test valid.
    if (renderer == nullptr || run == nullptr || subApp->frame == nullptr || hoAdRunHeader == nullptr ||
        hoAdRunHeader->rhApp == nullptr)
        return;
    const CRunApp& parent = *hoAdRunHeader->rhApp;
    bool stretch = (odOptions & OPT_STRETCH) != 0;
    // The child's screen, as large as its frame within the parent's window; shown 1:1 it is cut to
    // the object's box, stretched it fills the box.
    int32_t w = std::min(subApp->frame->leWidth, parent.gaCxWin);
    // With a 640x480 child frame, an 800x600 parent window and a 320x240 box, the texture is
    // 640x480 when stretched and 320x240 when shown 1:1.
    int32_t h = std::min(subApp->frame->leHeight, parent.gaCyWin);
    if (!stretch) {
        w = std::min<int32_t>(w, hoImgWidth);
        h = std::min<int32_t>(h, hoImgHeight);
    }
    if (w <= 0 || h <= 0) return;
    // The texture is kept between draws and rebuilt only when the size changes.
    if (rtt && (rtt->getWidth() != w || rtt->getHeight() != h)) rtt.reset();
    if (!rtt) rtt = std::make_unique<CRenderToTexture>(w, h, renderer);
    // The child draws into whatever target is bound, so the texture must be unbound again before
    // it is copied to the parent's.
    rtt->bindFrameBuffer();
    run->screen_Update();
    rtt->unbindFrameBuffer();
    if (stretch) {
        if (hoImgWidth > 0 && hoImgHeight > 0) renderer->renderStretch(rtt.get(), x, y, hoImgWidth, hoImgHeight, 0, 0, w, h);
        return;
    }
    // Without blending the child's picture replaces what lies beneath. Clip and blending are put
    // back for whatever is drawn next.
    renderer->useBlending(false);
    renderer->setClipWithX(x, y, w, h);
    renderer->renderStretch(rtt.get(), x, y, w, h, 0, 0, w, h);
    renderer->resetClip();
    renderer->useBlending(true);
}
