// Deferred background drawing: records that clear the window or a zone with a colour, or paste an
// image into the background collision mask and the ladders, carried out later on a drawing target.
// The run header's rh4BackDrawRoutines would hold them; the run never fills that list, so such a
// record does something only when its owner executes it.
#pragma once

#include <cstdint>

class CRenderer;
class CRun;

class CBackDraw {
public:
    virtual ~CBackDraw() = default;
    // Carries the record out for the run on the drawing target (null: nothing is drawn).
    virtual void execute(CRun* rhPtr, CRenderer* bitmap) = 0;
};

// Fills the window, 0,0 to the frame's window size, with the colour (red in bits 0-7).
class CBackDrawCls : public CBackDraw {
public:
    void execute(CRun* rhPtr, CRenderer* bitmap) override;
    int32_t color = 0;
};

// Fills the rectangle x1,y1 to x2,y2 (right and bottom excluded) with the colour.
class CBackDrawClsZone : public CBackDraw {
public:
    void execute(CRun* rhPtr, CRenderer* bitmap) override;
    int32_t color = 0;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Writes the image, its hot spot at (x, y) of the frame, into layer 0's collision mask and ladders
// by its obstacle type: an obstacle sets the obstacle plane, a platform also its top band, a ladder
// becomes a ladder zone, no obstacle erases what lies beneath, 4 writes nothing.
class CBackDrawPaste : public CBackDraw {
public:
    void execute(CRun* rhPtr, CRenderer* bitmap) override;
    int16_t img = 0;
    int32_t x = 0, y = 0;
    int16_t typeObst = 0;
    int32_t inkEffect = 0, inkEffectParam = 0;
};
