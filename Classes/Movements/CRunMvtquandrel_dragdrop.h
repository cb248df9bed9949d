// Picked up with the pointer and moved by it: the drag follows the emulated mouse, optionally snapping
// to a grid and staying inside a rectangle. Mode 0 drags while the button is held; mode 2 picks the
// object up with one click and drops it with the next; modes 1, 3 and 4 never start a drag.
#pragma once

#include "CRunMvtExtension.h"

class CRunMvtquandrel_dragdrop : public CRunMvtExtension {
public:
    static constexpr int32_t FLAG_LIMITED = 0x1, FLAG_SNAP = 0x2, FLAG_DROP_ON_LEAVE = 0x4, FLAG_FORCE_LIMITS = 0x8;
    static constexpr int32_t DRAG_HELD = 0, DRAG_CLICKS = 2;

    void initialize(CFile& file) override;
    bool move() override;
    void setPosition(int32_t x, int32_t y) override;
    void setXPosition(int32_t x) override;
    void setYPosition(int32_t y) override;
    void stop(bool fromCollision) override;
    void bounce(bool fromCollision) override;
    void start() override { startDragging(); }
    double actionEntry(int32_t action) override;
    int32_t getSpeed() override;
    int32_t getAcceleration() override { return 100; }
    int32_t getDeceleration() override { return 100; }

    // Whether this object is the one the pointer at (x, y) of the window picks: the last active
    // object whose sprite holds the point, else the last object without a sprite whose box holds the
    // press position.
    bool isTopMostAOAtXY_Transparent(int32_t x, int32_t y);

    // The data block.
    int32_t ed_flags = 0, ed_dragWithSelected = 0, ed_limitX = 0, ed_limitY = 0, ed_limitWidth = 0, ed_limitHeight = 0,
            ed_gridOriginX = 0, ed_gridOriginY = 0, ed_gridDx = 0, ed_gridDy = 0;

    int32_t dragWith = 0;
    bool drag = false, keyDown = false;
    bool snapToGrid = false, limitedArea = false, dropWhenLeaveArea = false, forceWithinLimits = false;
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    int32_t gridOriginX = 0, gridOriginY = 0, gridSizeX = 0, gridSizeY = 0;
    int32_t x = 0, y = 0;
    int32_t lastMouseX = 0, lastMouseY = 0;
    int32_t lastX = 0, lastY = 0;
    bool bLeftLast = false;
    int32_t clickLoop = 0;
    bool clickLeft = false, clickRight = false;

private:
    void handleMouseKeys();
    void handleDragAndDrop();
    void startDragging();
    // Holds the position inside the limits when they apply; true when it changed.
    bool applyLimits();
    bool mouseDown() const;
    int32_t mouseX() const;
    int32_t mouseY() const;
    int32_t loopCount() const;
};
