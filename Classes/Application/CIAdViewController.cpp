/*
 * Moves the banner's centre between a point on screen and one just past its edge. An ad must be
 * loaded and ads authorised before it slides in, in whichever order the two come; losing either
 * slides it out.
 */
#include "CIAdViewController.h"

#include <algorithm>

#include "CRun.h"
#include "CRunApp.h"
#include "CRunView.h"

CIAdViewController::CIAdViewController(CRunApp* application, MainView* view) : app(application), mainView(view) {
    positioniAD();
}

void CIAdViewController::getiADSize(double& width, double& height) const {
    width = std::max(bannerWidth, bannerHeight);
    height = std::min(bannerWidth, bannerHeight);
}

void CIAdViewController::positioniAD() {
    if (app == nullptr) return;
    double w = 0, h = 0, bw = 0, bh = 0;
    app->screenSize(w, h);
    getiADSize(bw, bh);
    // With the bit set the banner sits at the bottom: for a screen height of 480 and a banner of
    // 320 by 50, its centre is at 455 shown and 505 hidden; otherwise at 25 and -25.
    if ((app->hdr2Options & 0x200) != 0) {
        outPoint[0] = inPoint[0] = w / 2;
        outPoint[1] = h + bh / 2;
        inPoint[1] = h - bh / 2;
    } else {
        outPoint[0] = inPoint[0] = w / 2;
        outPoint[1] = -bh / 2;
        inPoint[1] = bh / 2;
    }
    // A banner on screen stays there when the points are computed anew.
    const double* c = bShown ? inPoint : outPoint;
    center[0] = c[0];
    center[1] = c[1];
}

void CIAdViewController::slideIn() {
    center[0] = inPoint[0];
    center[1] = inPoint[1];
    bShown = true;
}

void CIAdViewController::slideOut() {
    center[0] = outPoint[0];
    center[1] = outPoint[1];
    bShown = false;
}

void CIAdViewController::bannerViewDidLoadAd() {
    bAdOK = true;
    if (!bShown && bAdAuthorised) slideIn();
}

void CIAdViewController::bannerViewDidFailToReceiveAd() {
    bAdOK = false;
    if (bShown) slideOut();
}

void CIAdViewController::setAdAuthorised(bool authorised) {
    if (authorised == bAdAuthorised) return;
    bAdAuthorised = authorised;
    if (authorised && bAdOK && !bShown) slideIn();
    if (!authorised && bShown) slideOut();
}

bool CIAdViewController::bannerViewActionShouldBegin(bool willLeaveApplication) {
    // The action is allowed in every case; the game pauses only when the player stays in the
    // application.
    if (willLeaveApplication || app == nullptr) return true;
    if (app->run != nullptr) app->run->pause();
    if (auto* view = dynamic_cast<CRunView*>(app->host)) view->pauseTimer();
    return true;
}

void CIAdViewController::bannerViewActionDidFinish() {
    if (app == nullptr) return;
    if (app->run != nullptr) app->run->resume();
    if (auto* view = dynamic_cast<CRunView*>(app->host)) view->resumeTimer();
}
