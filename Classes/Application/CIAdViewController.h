// The ad banner: it slides in at the top or the bottom of the screen when an ad has loaded and ads
// are allowed, and pauses the game while a full-screen ad is shown. No ad network exists on this
// platform, so no ad ever loads and the banner stays off screen.
#pragma once

class CRunApp;
class MainView;

class CIAdViewController {
public:
    CIAdViewController(CRunApp* app, MainView* view);
    void positioniAD();
    // The banner's size, the larger side as width.
    void getiADSize(double& width, double& height) const;
    void setAdAuthorised(bool authorised);
    void bannerViewDidLoadAd();
    void bannerViewDidFailToReceiveAd();
    bool bannerViewActionShouldBegin(bool willLeaveApplication);
    void bannerViewActionDidFinish();

    CRunApp* app = nullptr;
    MainView* mainView = nullptr;
    bool bShown = false, bAdOK = false, bAdAuthorised = false;
    double inPoint[2] = {0, 0}, outPoint[2] = {0, 0};
    double center[2] = {0, 0};  // the banner's centre now
    double bannerWidth = 320, bannerHeight = 50;

private:
    void slideIn();
    void slideOut();
};
