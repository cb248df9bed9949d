// The sub-application object (type 9): another frame of the same data file run inside the object's
// rectangle. It owns the child application, steps its state machine once a tick from its handle
// (releasing it in the tick it ends), and draws the child's screen through an owner-drawn sprite
// that renders it into an off-screen texture, stretched to the object's box or clipped 1:1. The
// parent's events reach the child through it: frame changes, end and restart, pause, visibility,
// global values and strings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CObject.h"
#include "CTouch.h"
#include "CValue.h"

class CDefGRB;
class CRenderToTexture;
class CRunApp;

class CGRB : public CObject, public ISubApplicationObject {
public:
    // Option bits of the definition.
    static constexpr int32_t OPT_STRETCH = 0x10;
    static constexpr int32_t OPT_AUTOSTART = 0x4000;
    // Added to the options given to the child when OPT_STRETCH is set.
    static constexpr int32_t OPT_PARENTSIZE = 0x10000;
    static constexpr int32_t SPRITE_ZORDER = 10000;

    CGRB();
    ~CGRB() override;

    int32_t odOptions = 0;
    std::unique_ptr<CRunApp> subApp;
    int32_t oldX = 0, oldY = 0;
    int32_t level = 0, oldLevel = 0;
    CSprite* sprite = nullptr;  // owned by the sprite list
    bool bVisible = false;
    std::unique_ptr<CRenderToTexture> rtt;

    void initObject(CObjectCommon* oc, CCreateObjectInfo* cob) override;
    void handle() override;
    bool kill(bool fast) override;

    // Starts the child on the frame index, or on the definition's start frame for -1. No child
    // without the auto-start option, nor for a frame outside the application or one that this
    // application or any of its ancestors is showing.
    void startGRB(CDefGRB* def, int32_t startFrame);
    // A running child restarts; without one a new child starts.
    void restartApp();
    // Frame control of the child through its quit code; nothing without a child or its run header.
    void endApp();
    void nextFrame();
    void previousFrame();
    void restartFrame();
    // Frame index 0 to 4095.
    void jumpFrame(int32_t frame);
    void pause();
    void resume();
    bool isPaused() const;
    void hide();
    void show();
    bool isVisible() override { return bVisible; }
    void bringToFront();
    void setGlobalValue(int32_t index, const CValue& value);
    void setGlobalString(int32_t index, std::u16string_view text);
    // The child's value (a temporary integer 0 of the run header without a child; may be null without
    // a run header).
    CValue* getGlobalValue(int32_t index);
    std::u16string getGlobalString(int32_t index);
    bool appFinished() const { return subApp == nullptr; }
    bool frameChanged() const { return oldLevel != level; }
    int32_t getFrameNumber() const { return level + 1; }

    // The touch routing's view of the object.
    CRect subAppRect() override { return hoRect; }
    CRunApp* subApplication() override { return subApp.get(); }
    void pauseSubApplication() override { pause(); }
    void resumeSubApplication() override { resume(); }

    void spriteDraw(CRenderer* renderer, CSprite* sprite, CImageBank* bank, int32_t x, int32_t y) override;
    void spriteKill(CSprite*) override {}
    CMask* spriteGetMask() override { return nullptr; }

private:
    CDefGRB* definition() const;
    CRun* childRun() const;
    void setQuit(int16_t code, int32_t param = 0);
    void updateRect();
    // Ends the child whatever its state and lets it go.
    void releaseChild();
};
