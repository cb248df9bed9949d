// The box object "JxBoxA": a drawn box (CRunJxBox) that follows the pointer. A press over an enabled
// box raises its LeftClick condition (3), and a release over it its IsClicked condition (0) wherever
// the press began; a button is pressed while the pointer stays down, a toggling one flips its checked
// state at the press, and a button or hyperlink is highlighted while the pointer is over it. The box
// docks to the window's edges and follows the container enclosing it.
#pragma once

#include "Boxes/CRunJxBox.h"
#include "Boxes/JxBoxFrameData.h"

class CRunJxBoxA : public CRunJxBox {
public:
    enum : int32_t {
        CND_ISCLICKED = 0, CND_ISENABLED = 1, CND_ISCHECKED = 2, CND_LEFTCLICK = 3, CND_RIGHTCLICK = 4,
        CND_MOUSEOVER = 5, CND_ISIMAGESHOWN = 6, CND_ISDOCKED = 7, CONDITIONS = 8
    };
    static constexpr int32_t ACT_RESET_CLICK = 64;

    CRunJxBoxA() : CRunJxBox(false) {}

    int32_t getNumberOfConditions() override { return CONDITIONS; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;

    JxBoxFrameData* frameData() const override { return frameDataOf<JxBoxACFrameData>(); }
    void askRedraw() override;

    // The pointer went down; it went up (mouseClicked, then mouseReleased).
    void mousePressed();
    void mouseClicked();
    void mouseReleased();

    int32_t rClickCount = -1, rLeftClickCount = -1;
    bool oldKMouse = false;
    // The pointer was down when the box was made: the release of that touch is no click.
    bool touchBeforeBox = false;

protected:
    bool makeFrameData() override { return makeFrameDataOf<JxBoxACFrameData>("JxBoxA: the identifier %@ holds a record of another kind; the box runs without its list"); }

private:
    bool mouseDown() const;
};
