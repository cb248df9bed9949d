// The native button object ("iOSButton"): a push button laid over the game at the object's
// rectangle, moving and scaling with it. A click resumes a paused run (as a touch on the game
// does) and, once the run goes on, raises the clicked condition, which also holds in the loop of
// the click. The block's font is kept but never shown: the title is in the system font.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "CRunExtension.h"
#include "Widgets/CButtonControl.h"

class CControlHandle;

class CRuniOSButton : public CRunExtension {
public:
    enum : int32_t { CND_CLICKED = 0, CND_ENABLED, CND_VISIBLE };
    enum : int32_t { ACT_ENABLE = 0, ACT_DISABLE, ACT_SETTEXT, ACT_SHOW, ACT_HIDE };
    enum : int32_t { EXP_TEXT = 0 };

    CRuniOSButton();
    ~CRuniOSButton() override;

    int32_t getNumberOfConditions() override { return 3; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    void displayRunObject(CRenderer* renderer) override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // The button's action: a click (a touch up inside).
    void buttonClicked();
    // Lays the button over the object.
    void place();

    std::unique_ptr<CFontInfo> fontInfo;
    int32_t fontColor = 0;
    std::u16string text;
    int32_t type = 0;
    int32_t vAlign = 0, hAlign = 0;  // the block's codes
    std::array<int16_t, 4> images{-1, -1, -1, -1};
    int32_t clickCount = -1;
    int16_t flags = 0;
    CButtonControl button;

    // The block's alignment code as the button's: 0 centre, 1 top or left, 2 bottom or right,
    // 3 fill; other codes centre.
    static int32_t alignmentOf(int32_t code);

private:
    std::unique_ptr<CControlHandle> handle;
};

// A click of a button kind's control: the run resumes and, unless it stays paused, the kind's
// clicked condition is raised, `clickedAt` keeping the count of that event.
void raiseButtonClicked(CRun* rh, CExtension* ho, int32_t condition, int32_t& clickedAt);
// The clicked condition: true in the event the click raised, the application then told the
// control's frame as the last interaction.
bool buttonClickedNow(CExtension* ho, int32_t clickedAt, const CControlView* control);
