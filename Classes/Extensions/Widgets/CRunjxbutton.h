// The button object with switch and bitmap kinds ("jxbutton"): one control over the game at the
// object's rectangle, by kind a push button, an on/off switch, nothing at all, a button drawn from
// its images and sized to them, or a button drawn from its images with a title at the block's size.
// A tap resumes a paused run (as a touch on the game does) and, once the run goes on, raises the
// clicked condition, which also holds in the loop of the tap. The block's font and background
// colour are kept but never shown. The object's position set by events is stored less the window's
// scroll, and placing the control takes the scroll off again.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "CRunExtension.h"
#include "CTickServices.h"
#include "Widgets/CButtonControl.h"
#include "Widgets/CSwitchControl.h"

class CControlHandle;
class CControlView;

class CRunjxbutton : public CRunExtension {
public:
    enum Kind : int16_t { PUSH = 0, SWITCH = 1, NOTHING = 2, IMAGES_SIZED = 3, IMAGES_TITLED = 4 };
    enum : int32_t { CND_ON = 0, CND_CLICKED, CND_NEVER2, CND_VISIBLE, CND_ALWAYS, CND_NEVER5 };
    enum : int32_t {
        ACT_SETTEXT = 0,
        ACT_SHOW = 1,
        ACT_HIDE = 2,
        ACT_SETPOSITION = 5,
        ACT_SETWIDTH = 6,
        ACT_SETHEIGHT = 7,
        ACT_SETX = 12,
        ACT_SETY = 13,
        ACT_SWITCHON = 14,
        ACT_SWITCHOFF = 15
    };
    enum : int32_t { EXP_WIDTH = 0, EXP_HEIGHT, EXP_X, EXP_Y, EXP_NONE, EXP_TEXT };
    static constexpr int32_t FLAG_HIDDEN = 0x1;
    // The seconds a switch's knob takes to slide.
    static constexpr double SLIDE_SECONDS = 0.2;

    CRunjxbutton();
    ~CRunjxbutton() override;

    int32_t getNumberOfConditions() override { return 6; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    void displayRunObject(CRenderer* renderer) override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // The control's action: a tap (a touch up inside).
    void buttonClicked();
    // Lays the control over the object.
    void place();
    // The control shown: the button or the switch; null for a kind that makes none.
    CControlView* control() const;

    std::array<int16_t, 3> buttonImages{-1, -1, -1};  // normal, pressed, selected
    int16_t buttonType = 0;
    int16_t buttonCount = 0;
    int32_t flags = 0;
    int16_t alignImageText = 0;
    std::unique_ptr<CFontInfo> font;
    int32_t foreColour = 0, backColour = 0;  // 0x00RRGGBB
    int32_t clickedEvent = 0;
    std::u16string text;
    std::unique_ptr<CButtonControl> button;
    std::unique_ptr<CSwitchControl> bswitch;

private:
    void setUpButton();
    void setUpSwitch();
    std::unique_ptr<CControlHandle> handle;
    CTickServices::Registration slide;
};
