// The controls laid over the game (buttons, text fields, pickers, movie views): the run view draws
// them after the on-screen joystick and before any alert, in the order they were added, and a touch
// that begins on a shown control is that control's until it ends: it reaches neither the joystick
// nor the game. A control's frame is in run-view points (CRunApp::positionUIElement places it over
// its object); it draws itself there with the renderer's origin at the view's top-left, so it scales
// with the game. A control in a sub-application is cut to the boxes it stands in: it is drawn within
// them and a touch outside them is not its. A control holds a CControlHandle, which takes it off the
// layer when it goes. Reached like the focus: ho->getApplication()->host->controlLayer().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "CNativeView.h"
#include "CTouch.h"

class CRenderer;

class CControlView : public CNativeView {
public:
    // Whether the control is drawn and takes touches.
    virtual bool controlShown() const = 0;
    // Draws the control; the layer cuts the drawing to the boxes the control stands in.
    virtual void drawControl(CRenderer& renderer) = 0;
    // What the control shows beyond those boxes, drawn after drawControl once the cut is lifted:
    // nothing by default.
    virtual void drawUncut(CRenderer& renderer) {}
    // Whether a touch that begins at the point (run-view points) is the control's: by default a
    // shown control takes the touches that begin inside its frame.
    virtual bool controlHit(double x, double y) const { return controlShown() && inside(x, y); }
    // A touch the control took, from its beginning to its end or cancellation.
    virtual void controlTouchBegan(const CTouch& touch) {}
    virtual void controlTouchMoved(const CTouch& touch) {}
    virtual void controlTouchEnded(const CTouch& touch) {}
    virtual void controlTouchCancelled(const CTouch& touch) {}
    // Whether the point lies in the frame (left and top included, right and bottom excluded) and
    // in the part of the screen left to the control.
    bool inside(double x, double y) const;
    // Cuts the drawing to the rectangle (pixels from the renderer's origin) within the part of
    // the screen left to the control; restoreCut() gives back that part, or the whole target.
    void cutTo(CRenderer& renderer, int32_t x, int32_t y, int32_t width, int32_t height) const;
    void restoreCut(CRenderer& renderer) const;

    // Called by the layer before each draw, before it cuts the drawing: the owner places the
    // control again.
    std::function<void()> beforeDraw;
};

class CControlLayer {
    struct State;

public:
    CControlLayer();
    ~CControlLayer();
    CControlLayer(const CControlLayer&) = delete;
    CControlLayer& operator=(const CControlLayer&) = delete;

    // Adds the control over those already there; nothing when it is there.
    void add(CControlView* control);
    // Takes the control off, with the touches it holds (they are not cancelled: it is going).
    void remove(CControlView* control);
    bool contains(const CControlView* control) const;
    // The controls in the order they were added (while the layer draws, one taken off meanwhile
    // leaves a null in its place).
    const std::vector<CControlView*>& controls() const;

    // Draws the shown controls, the first added first, each cut to the boxes it stands in.
    void draw(CRenderer& renderer);
    // The touches of a set that belong to no control: a beginning on a shown control goes to the
    // topmost control it hits (the last added), and later phases of such a touch go to the control
    // that took it. A control's callback may add or remove controls, itself among them.
    CTouchSet touchesBegan(const CTouchSet& set);
    CTouchSet touchesMoved(const CTouchSet& set);
    CTouchSet touchesEnded(const CTouchSet& set);
    CTouchSet touchesCancelled(const CTouchSet& set);

private:
    friend class CControlHandle;
    struct State {
        std::vector<CControlView*> controls;                  // plain references
        std::vector<std::pair<int64_t, CControlView*>> held;  // touch identifier, its control
        // While the layer draws, a control taken off leaves an empty place (null), so the walk
        // goes on by position; the places are closed once the drawing ends.
        bool drawing = false, holes = false;
    };
    static void addIn(State& s, CControlView* control);
    static void removeIn(State& s, CControlView* control);
    CTouchSet route(const CTouchSet& set, void (CControlView::*phase)(const CTouch&), bool ends);
    std::shared_ptr<State> state;
};

// A control's place on the layer of one run view: it takes the control off when it goes; once the
// view is gone it does nothing.
class CControlHandle {
public:
    CControlHandle() = default;
    CControlHandle(CControlLayer* layer, CControlView* control);
    ~CControlHandle() { remove(); }
    CControlHandle(const CControlHandle&) = delete;
    CControlHandle& operator=(const CControlHandle&) = delete;

    // Puts the control on the layer (over the others); false when there is no layer.
    bool add();
    void remove();
    bool added() const;

private:
    std::weak_ptr<CControlLayer::State> state;
    CControlView* control = nullptr;
};
