// The frame object's conditions, actions and expressions (object type -3): the start and end of the
// frame, leaving it, scrolling the display, the frame's size, virtual size and background colour,
// run-time backdrops, the frame rate and what the display and renderer are. Quit codes are only
// stored here: the game loop acts on them at its end.
#include <algorithm>
#include <cmath>

#include "CColMask.h"
#include "CRenderer.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "Helpers.h"
#include "PositionParam.h"
#include "SystemTypeRoutines.h"

using namespace sysroutines;

namespace {

// Carries out the frame object's events and places the routines in the four tables at the end, by
// number. Conditions compare loop counters or probe the backdrop; actions store a quit code, ask
// for a scroll or change the frame's sizes and backdrops; expressions write one integer through
// setInt. Scrolling goes through centreDisplay, which only records the wanted position and a
// request bit, and the display expressions read that position while the bit is set. The level
// size, the virtual rectangle and the kill edge describe the same limit and are changed together.
constexpr int16_t PARAM_FRAME = 26;
constexpr int16_t PARAM_COLOUR = 24;
// Lies 4095 below the largest int32, so adding a kill margin of 480 or 300 still fits without
// saturating.
constexpr int32_t NO_LIMIT = 0x7FFFF000;  // a negative virtual size: no scrolling limit in practice
// Added to the level size to get the kill edge: a width of 640 puts it at 1120.
constexpr int32_t KILL_MARGIN_X = 480, KILL_MARGIN_Y = 300;
// Added on both sides of the collision mask: a 640 by 480 frame gets a mask from -64, -16 to 704,
// 496.
constexpr int32_t MASK_MARGIN_X = 64, MASK_MARGIN_Y = 16;
// One bit of rh3Scrolling, so it is set with or and tested with and, leaving the other bits alone.
constexpr uint8_t SCROLL_REQUESTED = 0x1;


// Frame coordinates to the window's.
int32_t toWindow(int32_t v, int32_t window) { return saturate32(int64_t{v} - window); }

// The backdrop test wants window coordinates, so the scroll position is taken off first: x = 700
// with the window at 200 is tested at 500. Without a frame there is no obstacle.
bool obstacleAt(CRun* rh, int32_t x, int32_t y) {
    return rh->rhFrame != nullptr &&
           rh->rhFrame->bkdCol_TestPoint(toWindow(x, rh->rhWindowX), toWindow(y, rh->rhWindowY), -1, 0);
}
// Takes frame coordinates unchanged, unlike obstacleAt. A rectangle with no width or no height
// means that no ladder was found.
bool ladderAt(CRun* rh, int32_t x, int32_t y) {
    CRect r = rh->y_GetLadderAt_Absolute(-1, x, y);
    return r.left != r.right && r.top != r.bottom;
}

// ---- conditions

bool cndStartOfFrame(tagEVT, CRun* rh, CObject*) { return rh->rhLoopCount < 3; }
bool cndObstacleAt(tagEVT cnd, CRun* rh, CObject*) {
    // The two parameters are read in separate statements, which fixes the order x then y; as
    // arguments of one call their order would be unspecified.
    int32_t x = intParam(rh, cnd, 0);
    int32_t y = intParam(rh, cnd, 1);
    return negated(cnd, obstacleAt(rh, x, y));
}
bool cndLadderAt(tagEVT cnd, CRun* rh, CObject*) {
    int32_t x = intParam(rh, cnd, 0);
    int32_t y = intParam(rh, cnd, 1);
    return negated(cnd, ladderAt(rh, x, y));
}
// The loop after the saved count: in 64 bits, so a count at the top of the range matches nothing.
bool loopAfter(CRun* rh, int32_t count) { return int64_t{rh->rhLoopCount} == int64_t{count} + 1; }
// Holds for a single loop: with a saved count of 120 it is true only when rhLoopCount is 121. The
// trigger table puts cndTrue in its slot instead.
bool cndResumedTested(tagEVT, CRun* rh, CObject*) { return loopAfter(rh, rh->rh4EndOfPause); }
// Goes through negated, so the inverted form holds in each loop except the one after the load.
bool cndAfterLoad(tagEVT cnd, CRun* rh, CObject*) { return negated(cnd, loopAfter(rh, rh->rh4LoadCount)); }
bool cndAfterSave(tagEVT cnd, CRun* rh, CObject*) { return negated(cnd, loopAfter(rh, rh->rh4SaveFrameCount)); }

// ---- actions

void quitWith(CRun* rh, int16_t code) { rh->rhQuit = code; }
// These actions return at once and the event code goes on running. rhQuit holds one code, so a
// later quit action in the same loop replaces an earlier one.
void actNextFrame(tagEVT, CRun* rh) { quitWith(rh, CRun::LOOPEXIT_NEXTLEVEL); }
void actPreviousFrame(tagEVT, CRun* rh) { quitWith(rh, CRun::LOOPEXIT_PREVLEVEL); }
void actPause(tagEVT, CRun* rh) { quitWith(rh, CRun::LOOPEXIT_PAUSEGAME); }
void actEndApplication(tagEVT, CRun* rh) { quitWith(rh, CRun::LOOPEXIT_ENDGAME); }
void actRestartApplication(tagEVT, CRun* rh) { quitWith(rh, CRun::LOOPEXIT_NEWGAME); }
void actRestartFrame(tagEVT, CRun* rh) { quitWith(rh, CRun::LOOPEXIT_RESTART); }
void actPauseUntilKey(tagEVT, CRun* rh) {
    // Set along with the pause code; plain actPause leaves rh4PauseKey as it was.
    rh->rh4PauseKey = -1;
    quitWith(rh, CRun::LOOPEXIT_PAUSEGAME);
}

// Accepts two forms of target: a stored frame handle, or a computed frame number that starts at 1.
// A target that does not pass its check leaves rhQuit untouched, so the frame simply goes on.
void actGoToFrame(tagEVT act, CRun* rh) {
    tagEVP p = act.param(0);
    if (!p) return;
    if (p.evpCode() == PARAM_FRAME) {
        int16_t handle = shortData(p);
        // The handle is looked up only to prove that it exists; rhQuitParam receives the handle
        // itself, not the cell.
        if (rh->rhApp == nullptr || rh->rhApp->HCellToNCell(handle) == -1) return;
        rh->rhQuit = CRun::LOOPEXIT_GOTOLEVEL;
        rh->rhQuitParam = handle;
        return;
    }
    // Unsigned arithmetic lets one comparison reject both ends: 0 wraps to 0xFFFFFFFF and negative
    // numbers also become huge, so only 1 to 4096 pass.
    uint32_t n = static_cast<uint32_t>(rh->get_EventExpressionInt(p)) - 1u;
    if (n > 4095) return;
    rh->rhQuit = CRun::LOOPEXIT_GOTOLEVEL;
    // Bit 0x8000 marks a frame index as opposed to a handle. Frame number 3 is stored as 0x8002;
    // the limit of 4095 keeps the index clear of that bit.
    rh->rhQuitParam = static_cast<int32_t>(n | 0x8000);
}

void actCentreAtPosition(tagEVT act, CRun* rh) {
    tagEVP p = act.param(0);
    // The size is checked before position() is used, as a shorter parameter does not hold a whole
    // position.
    if (!p || p.dataSize() < tagPPA::SIZE) return;
    CPositionInfo at;
    if (resolvePositionParam(rh, p.position(), 0, at)) centreDisplay(rh, at.x, at.y, at.layer, 3);
}
// Axes value 1 moves x only, so the 0 passed for y has no effect. Layer -1 matches no layer and
// skips the scroll coefficients.
void actCentreHorizontally(tagEVT act, CRun* rh) { centreDisplay(rh, intParam(rh, act, 0), 0, -1, 1); }
void actCentreVertically(tagEVT act, CRun* rh) { centreDisplay(rh, 0, intParam(rh, act, 0), -1, 2); }

void actSetFrameRate(tagEVT act, CRun* rh) {
    int32_t rate = intParam(rh, act, 0);
    // A rate outside 1 to 1000 is ignored, not clamped: 0 or 5000 keeps the current rate.
    if (rate >= 1 && rate <= 1000 && rh->rhApp != nullptr) rh->rhApp->setFrameRate(rate);
}

// The virtual size of one axis: the scrolling limit, the virtual rectangle's edge and the kill edge.
void setVirtualSize(CRun* rh, int32_t value, int32_t CRect::*edge, int32_t CRun::*level, int32_t CRun::*kill,
                    int32_t margin) {
    if (rh->rhFrame == nullptr) return;
    int32_t v = value < 0 ? NO_LIMIT : value;
    // The unchanged case leaves early and touches neither the level size nor the kill edge.
    if (v == rh->rhFrame->leVirtualRect.*edge) return;
    rh->*level = v;
    rh->rhFrame->leVirtualRect.*edge = v;
    // Summed in 64 bits and then saturated, so a very large size cannot wrap to a negative edge. A
    // virtual width of 2000 gives 2480.
    rh->*kill = saturate32(int64_t{v} + margin);
}
void actSetVirtualWidth(tagEVT act, CRun* rh) {
    // The member pointers choose the axis, so the edge, level field, kill field and margin must
    // all belong to the same one.
    setVirtualSize(rh, intParam(rh, act, 0), &CRect::right, &CRun::rhLevelSx, &CRun::rh3XMaximumKill, KILL_MARGIN_X);
}
void actSetVirtualHeight(tagEVT act, CRun* rh) {
    setVirtualSize(rh, intParam(rh, act, 0), &CRect::bottom, &CRun::rhLevelSy, &CRun::rh3YMaximumKill, KILL_MARGIN_Y);
}

void actSetBackground(tagEVT act, CRun* rh) {
    int32_t colour = storedOrExpression(rh, act, 0, PARAM_COLOUR);
    if (rh->rhFrame == nullptr) return;
    // Stored before the redraw is asked for, so that the redraw finds the new colour.
    rh->rhFrame->leBackground = colour;
    rh->ohRedrawLevel(false);
}

void actDeleteBackdropAt(tagEVT act, CRun* rh) {
    int32_t layer = intParam(rh, act, 0);
    int32_t x = intParam(rh, act, 1);
    int32_t y = intParam(rh, act, 2);
    int32_t flag = intParam(rh, act, 3);
    // Events count layers from 1 and the run counts from 0, so layer 1 is passed as 0. Only the
    // low byte of the flag counts: 256 is the same as 0.
    rh->deleteBackdrop2At(saturate32(int64_t{layer} - 1), toWindow(x, rh->rhWindowX), toWindow(y, rh->rhWindowY),
                          static_cast<uint8_t>(flag) != 0);
}
void actDeleteAllBackdrops(tagEVT act, CRun* rh) {
    rh->deleteAllBackdrop2(saturate32(int64_t{intParam(rh, act, 0)} - 1));
}

// The frame's size on one axis. A virtual size that followed the frame size follows it again; the
// background collision mask is made again over the new size with its margins.
void setFrameSize(CRun* rh, int32_t value, int32_t CRunFrame::*size, int32_t CRect::*edge, int32_t CRun::*level,
                  int32_t CRun::*kill, int32_t margin) {
    CRunFrame* f = rh->rhFrame;
    if (f == nullptr) return;
    // Kept before the overwrite, because the test below needs the former size.
    int32_t old = f->*size;
    f->*size = value;
    // Equality is taken to mean that the virtual size followed the frame. Going from 640 to 800
    // with a virtual width of 640 moves both to 800 and the kill edge to 1280; with a virtual
    // width of 2000 only the frame's own size changes.
    if (old == f->leVirtualRect.*edge) {
        rh->*level = value;
        f->leVirtualRect.*edge = value;
        rh->*kill = saturate32(int64_t{value} + margin);
    }
    // A frame without a mask is not given one here. The old mask is released before the new one is
    // created, and leWidth and leHeight already hold the new size by now.
    if (f->colMask) {
        f->colMask.reset();
        f->colMask = CColMask::create(-MASK_MARGIN_X, -MASK_MARGIN_Y, saturate32(int64_t{f->leWidth} + MASK_MARGIN_X),
                                      saturate32(int64_t{f->leHeight} + MASK_MARGIN_Y), f->getMaskBits());
    }
    // Comes last so that the redraw works with the new size and the new mask.
    rh->ohRedrawLevel(true);
}
void actSetFrameWidth(tagEVT act, CRun* rh) {
    setFrameSize(rh, intParam(rh, act, 0), &CRunFrame::leWidth, &CRect::right, &CRun::rhLevelSx,
                 &CRun::rh3XMaximumKill, KILL_MARGIN_X);
}
void actSetFrameHeight(tagEVT act, CRun* rh) {
    setFrameSize(rh, intParam(rh, act, 0), &CRunFrame::leHeight, &CRect::bottom, &CRun::rhLevelSy,
                 &CRun::rh3YMaximumKill, KILL_MARGIN_Y);
}

// ---- expressions

void setInt(CRun* rh, int64_t v) { result(rh).forceInt(saturate32(v)); }
// Counts from 0, and is 0 without an application; expFrameNumber adds 1 for the number that
// actGoToFrame takes.
int32_t currentFrame(CRun* rh) { return rh->rhApp != nullptr ? rh->rhApp->currentFrame : 0; }

// The display's left or top edge: the requested position while a scroll is pending.
int32_t displayOrigin(CRun* rh, int32_t requested, int32_t window) {
    // After centreDisplay the window has not moved yet, so events later in the same loop would
    // otherwise read the old edge.
    return (rh->rh3Scrolling & SCROLL_REQUESTED) != 0 ? requested : window;
}
void expFrameIndex(CRun* rh) { setInt(rh, currentFrame(rh)); }
void expPlayers(CRun* rh) { setInt(rh, rh->rhNPlayers); }
void expDisplayLeft(CRun* rh) { setInt(rh, std::max(0, displayOrigin(rh, rh->rh3DisplayX, rh->rhWindowX))); }
void expDisplayRight(CRun* rh) {
    // Cut at the level's edge: a window 640 wide at 1500 in a level of 2000 gives 2000, not 2140.
    // The sum is made in 64 bits so that it cannot overflow.
    setInt(rh, std::min<int64_t>(rh->rhLevelSx,
                                 int64_t{rh->rh3WindowSx} + displayOrigin(rh, rh->rh3DisplayX, rh->rhWindowX)));
}
void expDisplayTop(CRun* rh) { setInt(rh, std::max(0, displayOrigin(rh, rh->rh3DisplayY, rh->rhWindowY))); }
void expDisplayBottom(CRun* rh) {
    setInt(rh, std::min<int64_t>(rh->rhLevelSy,
                                 int64_t{rh->rh3WindowSy} + displayOrigin(rh, rh->rh3DisplayY, rh->rhWindowY)));
}
void expFrameWidth(CRun* rh) { setInt(rh, rh->rhFrame != nullptr ? rh->rhFrame->leWidth : 0); }
void expFrameHeight(CRun* rh) { setInt(rh, rh->rhFrame != nullptr ? rh->rhFrame->leHeight : 0); }
void expFrameNumber(CRun* rh) { setInt(rh, int64_t{currentFrame(rh)} + 1); }
void expWhatIsAt(CRun* rh) {
    // Each operand is one skip and one evaluation, x before y. Leaving out either step would put
    // the evaluator out of place for the rest of the expression.
    rh->skipExpToken();
    int32_t x = rh->get_ExpressionInt();
    rh->skipExpToken();
    int32_t y = rh->get_ExpressionInt();
    // A ladder wins over an obstacle: a point that is both gives 2.
    setInt(rh, ladderAt(rh, x, y) ? 2 : obstacleAt(rh, x, y) ? 1 : 0);
}
void expFrameRate(CRun* rh) { setInt(rh, rh->getFrameRate()); }
void expVirtualWidth(CRun* rh) { setInt(rh, rh->rhFrame != nullptr ? rh->rhFrame->leVirtualRect.right : 0); }
void expVirtualHeight(CRun* rh) { setInt(rh, rh->rhFrame != nullptr ? rh->rhFrame->leVirtualRect.bottom : 0); }
void expBackground(CRun* rh) { setInt(rh, rh->rhFrame != nullptr ? rh->rhFrame->leBackground : 0); }
// False without a renderer, in which case the two expressions below both give 1; when true they
// give 4 and 2.
bool secondRenderer(CRun* rh) { return rh->renderer != nullptr && rh->renderer->openGLversion == 1; }
void expRendererLevel(CRun* rh) { setInt(rh, secondRenderer(rh) ? 4 : 1); }
void expRendererKind(CRun* rh) { setInt(rh, secondRenderer(rh) ? 2 : 1); }
void expWhite(CRun* rh) { setInt(rh, 0xFFFFFF); }

constexpr std::array<ActRoutine, 37> makeActions() {
    std::array<ActRoutine, 37> t{};
    // Filled first, so numbers 10 to 15, 19, 20 and 28 to 36, which get no routine below, can be
    // called and do nothing.
    for (ActRoutine& r : t) r = actNothing;
    t[0] = actNextFrame;
    t[1] = actPreviousFrame;
    t[2] = actGoToFrame;
    t[3] = actPause;
    t[4] = actEndApplication;
    t[5] = actRestartApplication;
    t[6] = actRestartFrame;
    t[7] = actCentreAtPosition;
    t[8] = actCentreHorizontally;
    t[9] = actCentreVertically;
    t[16] = actSetFrameRate;
    // Number 17 pauses exactly as number 3 does.
    t[17] = actPause;
    t[18] = actPauseUntilKey;
    t[21] = actSetVirtualWidth;
    t[22] = actSetVirtualHeight;
    t[23] = actSetBackground;
    t[24] = actDeleteBackdropAt;
    t[25] = actDeleteAllBackdrops;
    t[26] = actSetFrameWidth;
    t[27] = actSetFrameHeight;
    return t;
}

// Slot is -number - 1, so cndObstacleAt in slot 4 is condition -5. The trigger and tested tables
// differ only in slots 3 and 7, which hold whenever they are raised.
constexpr std::array<CndRoutine, 10> makeConditions(bool trigger) {
    std::array<CndRoutine, 10> t = {
        cndStartOfFrame, cndTrue, cndFalse, cndFalse, cndObstacleAt, cndLadderAt, cndFalse, cndResumedTested,
        cndAfterLoad,    cndAfterSave,
    };
    if (trigger) {
        t[3] = cndTrue;  // end of the application
        t[7] = cndTrue;  // the run resumed
    }
    return t;
}

}  // namespace

// Finds the window origin that puts x, y in the middle, keeps it inside the level and records it
// as a scroll request. Bit 1 of axes allows x and bit 2 allows y; 3 moves both. With x = 1000, a
// window of 640 and a level of 1200, the origin is 680, and since 680 + 640 passes 1200 it becomes
// 560.
void centreDisplay(CRun* rh, int32_t x, int32_t y, int32_t layer, int32_t axes) {
    auto wx = static_cast<float>(int64_t{x} - rh->rh3WindowSx / 2);
    auto wy = static_cast<float>(int64_t{y} - rh->rh3WindowSy / 2);
    CRunFrame* f = rh->rhFrame;
    if (f != nullptr && layer >= 0 && static_cast<size_t>(layer) < f->layers.size() &&
        f->layers[static_cast<size_t>(layer)]) {
        const CLayer& l = *f->layers[static_cast<size_t>(layer)];
        auto xCoef = static_cast<float>(l.xCoef), yCoef = static_cast<float>(l.yCoef);
        // A layer that scrolls faster than the frame needs less window movement to centre the
        // point. With the window at 100, a wanted origin of 680 and a coefficient of 2, the result
        // is 100 + 580 / 2 = 390. Coefficients of 1 or less are skipped, so there is no division
        // by zero.
        if (xCoef > 1) wx = static_cast<float>(rh->rhWindowX) + (wx - static_cast<float>(rh->rhWindowX)) / xCoef;
        if (yCoef > 1) wy = static_cast<float>(rh->rhWindowY) + (wy - static_cast<float>(rh->rhWindowY)) / yCoef;
    }
    auto hold = [](float v, int32_t window, int32_t level) {
        int64_t w = std::max<int64_t>(doubleToIntSaturated(v), 0);
        // The inner maximum covers a level smaller than the window: 500 - 640 would be negative,
        // so the origin stays at 0.
        if (w + window > level) w = std::max<int64_t>(int64_t{level} - window, 0);
        return static_cast<int32_t>(w);
    };
    int32_t nx = hold(wx, rh->rh3WindowSx, rh->rhLevelSx);
    int32_t ny = hold(wy, rh->rh3WindowSy, rh->rhLevelSy);
    // An axis already in place makes no request. rhWindowX itself is not changed here, only the
    // wanted position.
    if ((axes & 1) != 0 && nx != rh->rhWindowX) {
        rh->rh3DisplayX = nx;
        rh->rh3Scrolling |= SCROLL_REQUESTED;
    }
    if ((axes & 2) != 0 && ny != rh->rhWindowY) {
        rh->rh3DisplayY = ny;
        rh->rh3Scrolling |= SCROLL_REQUESTED;
    }
    rh->getMouseCoords();
}

constinit const std::array<CndRoutine, 10> frameTriggerRoutines = makeConditions(true);
constinit const std::array<CndRoutine, 10> frameConditionRoutines = makeConditions(false);
constinit const std::array<ActRoutine, 37> frameActionRoutines = makeActions();
// Listed by expression number from 0; numbers 16 and 18 hold expZero to keep expWhite at 17.
constinit const std::array<ExpRoutine, 19> frameExpressionRoutines = {
    expFrameIndex,   expPlayers,      expDisplayLeft, expDisplayRight,
    expDisplayTop,   expDisplayBottom, expFrameWidth, expFrameHeight,
    expFrameNumber,  expWhatIsAt,     expFrameRate,   expVirtualWidth,
    expVirtualHeight, expBackground,  expRendererLevel, expRendererKind,
    expZero,         expWhite,        expZero,
};
