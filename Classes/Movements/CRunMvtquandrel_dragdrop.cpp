/*
 * Lets the pointer drag the object, either while the button is held or from one click to the next.
 * Each move() first records button changes, then starts or ends a drag, and then either follows
 * the pointer or rests. During a drag, x and y hold the free position, and the object shows it
 * after the grid and the limits have been applied. A drag ends through stop(), through bounce(),
 * which also puts the object back, or in applyLimits() when leaving the area drops it.
 */
#include "CRunMvtquandrel_dragdrop.h"

#include "CFile.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CSprite.h"
#include "CSpriteGen.h"

using namespace mvtext;

namespace {
constexpr int16_t OBJ_ACTIVE = 2;
// Speed reported while dragging; the motion itself comes from the pointer alone.
constexpr int32_t DRAG_SPEED = 50;

// The position less its remainder to the grid (the remainder has the sign of the distance from the
// grid's origin); a grid of size 0 leaves the axis as it is.
int32_t snap(int32_t pos, int32_t spot, int32_t origin, int32_t size) {
    if (size == 0) return pos;
    // Snapping goes toward the origin from both sides: with spot and origin 0 and size 16, 107
    // becomes 96 and -5 becomes 0. The 64-bit difference cannot overflow.
    const int64_t distance = int64_t{pos} - spot - origin;
    return static_cast<int32_t>(static_cast<uint32_t>(int64_t{pos} - distance % size));
}
}  // namespace

void CRunMvtquandrel_dragdrop::initialize(CFile& file) {
    readFields(file, {&ed_flags, &ed_dragWithSelected, &ed_limitX, &ed_limitY, &ed_limitWidth, &ed_limitHeight,
                      &ed_gridOriginX, &ed_gridOriginY, &ed_gridDx, &ed_gridDy});
    dragWith = ed_dragWithSelected;
    limitedArea = (ed_flags & FLAG_LIMITED) != 0;
    snapToGrid = (ed_flags & FLAG_SNAP) != 0;
    dropWhenLeaveArea = (ed_flags & FLAG_DROP_ON_LEAVE) != 0;
    forceWithinLimits = (ed_flags & FLAG_FORCE_LIMITS) != 0;
    minX = ed_limitX, minY = ed_limitY;
    // The area is kept as edges, so a width of 50 from 100 gives a maximum of 150.
    maxX = add(minX, ed_limitWidth), maxY = add(minY, ed_limitHeight);
    gridOriginX = ed_gridOriginX, gridOriginY = ed_gridOriginY;
    gridSizeX = ed_gridDx, gridSizeY = ed_gridDy;
    drag = keyDown = false;
    if (ho != nullptr) lastX = ho->hoX, lastY = ho->hoY;
}

bool CRunMvtquandrel_dragdrop::mouseDown() const { return rh != nullptr && rh->rhApp != nullptr && rh->rhApp->bMouseDown; }
int32_t CRunMvtquandrel_dragdrop::mouseX() const { return rh != nullptr && rh->rhApp != nullptr ? rh->rhApp->mouseX : 0; }
int32_t CRunMvtquandrel_dragdrop::mouseY() const { return rh != nullptr && rh->rhApp != nullptr ? rh->rhApp->mouseY : 0; }
int32_t CRunMvtquandrel_dragdrop::loopCount() const { return rh != nullptr ? rh->rhLoopCount : 0; }

void CRunMvtquandrel_dragdrop::handleMouseKeys() {
    // A press is stamped with the number of the following loop: made in loop 10 it carries 11,
    // still counts in loop 11 and is forgotten in loop 12.
    const int32_t nextLoop = add(loopCount(), 1);
    // A press that is neither of this loop nor of the one before is forgotten.
    if (clickLoop != nextLoop && clickLoop != loopCount()) clickLeft = clickRight = false;
    const bool down = mouseDown();
    // Only a change of the button matters, so a held button gives a single press.
    if (down == bLeftLast) return;
    bLeftLast = down;
    if (!down) return;
    if (clickLoop != nextLoop) clickRight = false;
    clickLoop = nextLoop;
    clickLeft = true;
    // The press position, for the box test of a pick-up. The press that ends a drag in the click
    // mode leaves the dragged position alone: the object goes on following the pointer's movement
    // rather than jumping by the distance from the pointer's last place to the press.
    if (rh != nullptr && !drag) x = rh->rh2MouseX, y = rh->rh2MouseY;
}

void CRunMvtquandrel_dragdrop::handleDragAndDrop() {
    const bool down = mouseDown();
    if (drag) {
        if (dragWith == DRAG_HELD) {
            if (!down) stop(true);
        } else if (dragWith == DRAG_CLICKS) {
            // In the click mode a press during the drag only arms keyDown, and the release after
            // it drops the object. The release that picked the object up has already cleared
            // keyDown, so it cannot end the drag.
            if ((clickLoop == loopCount() && clickLeft) || down)
                keyDown = true;
            else if (keyDown)
                stop(true);
        }
        return;
    }
    if (dragWith == DRAG_HELD) {
        if (!down) {
            keyDown = false;
        } else if (!keyDown) {
            // Set whether or not the object is hit, so that a press made elsewhere and then moved
            // over the object does not pick it up.
            keyDown = true;
            if (isTopMostAOAtXY_Transparent(mouseX(), mouseY())) startDragging();
        }
    } else if (dragWith == DRAG_CLICKS) {
        if (!down) {
            // The click mode picks up on release, provided that the press was seen before.
            if (keyDown && isTopMostAOAtXY_Transparent(mouseX(), mouseY())) startDragging();
            keyDown = false;
        } else if (!keyDown) {
            keyDown = true;
        }
    }
}

bool CRunMvtquandrel_dragdrop::move() {
    if (ho == nullptr) return false;
    handleMouseKeys();
    handleDragAndDrop();
    if (!drag) {
        // An object at rest is held inside the area only when this is forced; otherwise the limits
        // act during a drag alone.
        bool moved = forceWithinLimits && applyLimits();
        animations(0);
        collisions();
        return moved;
    }
    const int32_t mx = mouseX(), my = mouseY();
    // Adding the pointer's movement keeps the grip point: an object at 100 gripped with the
    // pointer at 110 goes to 115 when the pointer reaches 125.
    x = add(x, int64_t{mx} - lastMouseX);
    y = add(y, int64_t{my} - lastMouseY);
    lastMouseX = mx, lastMouseY = my;
    animations(1);
    ho->hoX = x, ho->hoY = y;
    // The grid changes only the shown position. With size 16 and origin and spot 0, steps of 5
    // from 0 show 0 until x reaches 20, then 16; snapping x itself would lose each small step.
    if (snapToGrid) {
        ho->hoX = snap(ho->hoX, ho->hoImgXSpot, gridOriginX, gridSizeX);
        ho->hoY = snap(ho->hoY, ho->hoImgYSpot, gridOriginY, gridSizeY);
    }
    // Applied after the grid, so an object held at a limit may stand off the grid.
    applyLimits();
    collisions();
    return true;
}

void CRunMvtquandrel_dragdrop::startDragging() {
    // The pointer's place is the base for the first difference in move(), and lastX and lastY keep
    // the place to which bounce() returns the object.
    lastMouseX = mouseX(), lastMouseY = mouseY();
    if (ho != nullptr) {
        lastX = x = ho->hoX;
        lastY = y = ho->hoY;
        if (ho->roc) ho->roc->rcSpeed = DRAG_SPEED;
    }
    drag = true;
}

bool CRunMvtquandrel_dragdrop::applyLimits() {
    if (!limitedArea || ho == nullptr) return false;
    bool changed = false;
    // Holds the object's position, not the edges of its image, and leaves x and y free. With a
    // maximum of 200 and x at 230, the object shows 200 until the pointer has come back by more
    // than 30.
    auto hold = [&](BoxCoordinate& pos, int32_t low, int32_t high) {
        if (pos < low)
            pos = low;
        else if (pos > high)
            pos = high;
        else
            return;
        changed = true;
        if (dropWhenLeaveArea) drag = false;
    };
    hold(ho->hoX, minX, maxX);
    hold(ho->hoY, minY, maxY);
    return changed;
}

bool CRunMvtquandrel_dragdrop::isTopMostAOAtXY_Transparent(int32_t px, int32_t py) {
    if (rh == nullptr) return false;
    CObject* top = nullptr;
    // Each later hit replaces the one before, so the last sprite reported under the point counts
    // as the top one. Sprites marked for removal are passed over.
    if (CSpriteGen* sprites = rh->spriteGen) {
        for (CSprite* s = sprites->spriteCol_TestPoint(nullptr, -1, px, py, SCF_ALL); s != nullptr;
             s = sprites->spriteCol_TestPoint(s, -1, px, py, SCF_ALL)) {
            CObject* owner = s->sprExtraInfo;
            if ((s->sprFlags & SF_TOKILL) == 0 && owner != nullptr && owner->hoType == OBJ_ACTIVE) top = owner;
        }
    }
    if (top == ho) return true;
    top = nullptr;
    // Objects of the other types are tested by their image box, again with the last match winning.
    // This uses x and y, the press position kept by handleMouseKeys(), rather than px and py.
    for (CObject* o : rh->rhObjectList) {
        if (o == nullptr || o->hoType == OBJ_ACTIVE || (o->hoFlags & CObject::HOF_DESTROYED) != 0) continue;
        // The spot is taken off to find the corner, and the far edges are excluded: position 50,
        // spot 10 and width 20 cover 40 to 59.
        const int64_t left = int64_t{o->hoX} - o->hoImgXSpot, topEdge = int64_t{o->hoY} - o->hoImgYSpot;
        if (x >= left && x < left + o->hoImgWidth && y >= topEdge && y < topEdge + o->hoImgHeight) top = o;
    }
    return top != nullptr && top == ho;
}

void CRunMvtquandrel_dragdrop::stop(bool) {
    drag = keyDown = false;
    if (ho != nullptr && ho->roc) ho->roc->rcSpeed = 0;
}

void CRunMvtquandrel_dragdrop::bounce(bool) {
    // Outside a drag a collision leaves the object where it is.
    if (!drag) return;
    if (ho != nullptr) {
        ho->hoX = lastX, ho->hoY = lastY;
        // Asked outside the move (which marks what it moves), the object is drawn there all the same.
        if (ho->roc) ho->roc->rcChanged = 1;
    }
    stop(true);
}

void CRunMvtquandrel_dragdrop::setPosition(int32_t px, int32_t py) {
    if (ho != nullptr) ho->hoX = px, ho->hoY = py;
}
void CRunMvtquandrel_dragdrop::setXPosition(int32_t px) {
    if (ho != nullptr) ho->hoX = px;
}
void CRunMvtquandrel_dragdrop::setYPosition(int32_t py) {
    if (ho != nullptr) ho->hoY = py;
}

int32_t CRunMvtquandrel_dragdrop::getSpeed() { return ho != nullptr && ho->roc ? ho->roc->rcSpeed : 0; }

double CRunMvtquandrel_dragdrop::actionEntry(int32_t action) {
    const int32_t p = param(*this);
    switch (action) {
        case 4145:
            if (p >= 0 && p <= 4) dragWith = p;
            break;
        case 4146: limitedArea = p != 0; break;
        case 4147: dropWhenLeaveArea = p != 0; break;
        case 4148: forceWithinLimits = p != 0; break;
        case 4149: minX = p; break;
        case 4150: minY = p; break;
        // The size counts from the present minimum, so the minimum has to be set first. Moving the
        // minimum later leaves the maximum in place and changes the size: 100 to 150 is 50 wide,
        // and a minimum of 120 makes it 30.
        case 4151: maxX = add(minX, p); break;
        case 4152: maxY = add(minY, p); break;
        case 4153: snapToGrid = p != 0; break;
        case 4154: gridOriginX = p; break;
        case 4155: gridOriginY = p; break;
        case 4156: gridSizeX = p; break;
        case 4157: gridSizeY = p; break;
        case 4158: return minX;
        case 4159: return minY;
        // Answers the size rather than the edge, the reverse of action 4151.
        case 4160: return add(maxX, -int64_t{minX});
        case 4161: return add(maxY, -int64_t{minY});
        case 4162: return gridOriginX;
        case 4163: return gridOriginY;
        case 4164: return gridSizeX;
        case 4165: return gridSizeY;
        default: break;
    }
    return 0.0;
}
