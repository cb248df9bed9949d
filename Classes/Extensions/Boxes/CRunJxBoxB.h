// The box object "JxBoxB": the plain twin of "JxBoxA" (CRunJxBoxA). It draws background, image, text
// and borders as they are set (no pointer states, no button rule, no hyperlink colour) and follows
// its container; it records docking requests but never moves by them, and redraws the frame where
// box A redraws itself.
#pragma once

#include "Boxes/CRunJxBox.h"
#include "Boxes/JxBoxFrameData.h"

class CRunJxBoxB : public CRunJxBox {
public:
    enum : int32_t { CND_ISENABLED = 1, CND_MOUSEOVER = 5, CND_ISIMAGESHOWN = 6, CONDITIONS = 7 };

    CRunJxBoxB() : CRunJxBox(true) {}

    int32_t getNumberOfConditions() override { return CONDITIONS; }
    int32_t handleRunObject() override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;

    JxBoxFrameData* frameData() const override { return frameDataOf<JxBoxBCFrameData>(); }
    void askRedraw() override;

protected:
    bool makeFrameData() override { return makeFrameDataOf<JxBoxBCFrameData>("JxBoxB: the identifier %@ holds a record of another kind; the box runs without its list"); }
};
