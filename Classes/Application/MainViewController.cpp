/*
 * Fits the game picture into the window and maps window points back into it. A layout stores the
 * application size and a scale-and-centre transform, which sets the run view's viewport;
 * windowToRunView later inverts those stored values. The controller's loadView must run first,
 * since it creates the root view, and the run view is attached to it afterwards.
 */
#include "MainViewController.h"

#include <algorithm>

#include "CRunApp.h"
#include "CRunView.h"

// Mode 5 stretches each axis on its own, modes 2 to 4 keep the proportions, and other modes stay
// at scale 1. For a 400x400 application on an 800x600 screen, mode 5 gives 2 and 1.5, while mode 2
// gives 1.5 on both axes and leaves side bars.
ViewTransform MainView::transformFor(int32_t viewMode, double screenW, double screenH, double appW, double appH,
                                     double centreW, double centreH) {
    ViewTransform t;
    if (appW > 0 && appH > 0) {
        double sx = screenW / appW, sy = screenH / appH;
        if (viewMode == 5) {
            t.scaleX = sx;
            t.scaleY = sy;
        } else if (viewMode >= 2 && viewMode <= 4) {
            t.scaleX = t.scaleY = std::min(sx, sy);
        }
    }
    t.centerX = centreW / 2;
    t.centerY = centreH / 2;
    return t;
}

bool MainView::layoutSubviews() {
    if (runView == nullptr || runApp == nullptr || runView->pRunApp == nullptr) return false;
    double w = 0, h = 0;
    runApp->screenSize(w, h);
    appWidth = runView->appRect[2];
    appHeight = runView->appRect[3];
    transform = transformFor(runApp->viewMode, screenRect[2], screenRect[3], appWidth, appHeight, w, h);
    // These cases are the inverse of didRotateFromInterfaceOrientation: 4 there stores 1, and 1
    // here gives 4 back. Change both switches together.
    switch (runApp->actualOrientation) {
        case 1: runApp->interfaceOrientation = 4; break;
        case 2: runApp->interfaceOrientation = 3; break;
        case 6: runApp->interfaceOrientation = 2; break;
        default: runApp->interfaceOrientation = 1; break;
    }
    // The run view draws into the window's drawable: the scaled rectangle, y counted from the bottom.
    double sw = appWidth * transform.scaleX, sh = appHeight * transform.scaleY;
    double left = transform.centerX - sw / 2, top = transform.centerY - sh / 2;
    runView->setViewportRect(left, h - (top + sh), sw, sh);
    return true;
}

void MainView::resize(double width, double height) {
    // The size is stored first because layoutSubviews computes the scale from it.
    screenRect[2] = width;
    screenRect[3] = height;
    if (runView != nullptr) runView->windowResized(static_cast<int>(width), static_cast<int>(height));
    layoutSubviews();
}

void MainView::windowToRunView(double x, double y, double& outX, double& outY) const {
    double sw = appWidth * transform.scaleX, sh = appHeight * transform.scaleY;
    double left = transform.centerX - sw / 2, top = transform.centerY - sh / 2;
    // With a 400-wide application at scale 2 centred on 500, left is 100, so window x 300 becomes
    // 100. A zero scale passes the coordinate through instead of dividing by it.
    outX = transform.scaleX != 0 ? (x - left) / transform.scaleX : x;
    outY = transform.scaleY != 0 ? (y - top) / transform.scaleY : y;
}

void MainViewController::loadView() {
    if (runApp == nullptr) return;
    for (int i = 0; i < 4; i++) screenRect[i] = runApp->screenRect[i];
    appRect[2] = runApp->gaCxWin;
    appRect[3] = runApp->gaCyWin;
    mainView = std::make_unique<MainView>(screenRect[2], screenRect[3], runApp);
}

int32_t MainViewController::supportedInterfaceOrientations() const {
    // Without an application the answer is 2, the same bit the application delegate adds to its
    // own answer.
    return runApp != nullptr ? runApp->supportedOrientations() : 2;
}

bool MainViewController::shouldAutorotateToInterfaceOrientation(int32_t orientation) const {
    return runApp != nullptr && runApp->supportsOrientation(orientation);
}

void MainViewController::didRotateFromInterfaceOrientation(int32_t statusBarOrientation) {
    if (runApp == nullptr) return;
    switch (statusBarOrientation) {
        case 2: runApp->actualOrientation = 6; break;
        case 3: runApp->actualOrientation = 2; break;
        case 4: runApp->actualOrientation = 1; break;
        default: runApp->actualOrientation = 0; break;
    }
}
