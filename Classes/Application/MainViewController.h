// The window's root view: black, of the screen's (window's) size, holding the run view, which it
// centres and scales by the application's view mode. The controller answers the orientation
// questions from the application's orientation code.
#pragma once

#include <cstdint>
#include <memory>

class CRunApp;
class CRunView;

// Where the run view lands in the root view: its scale on each axis and its centre, in points.
struct ViewTransform {
    double scaleX = 1, scaleY = 1;
    double centerX = 0, centerY = 0;
};

class MainView {
public:
    MainView(double width, double height, CRunApp* app) : runApp(app), screenRect{0, 0, width, height} {}
    // Places the run view; false when there is none or it has no application yet.
    bool layoutSubviews();
    // The window changed size: the root view takes it and lays the run view out again.
    void resize(double width, double height);
    // A point of the window (points) in the run view's points.
    void windowToRunView(double x, double y, double& outX, double& outY) const;
    static ViewTransform transformFor(int32_t viewMode, double screenW, double screenH, double appW, double appH,
                                      double centreW, double centreH);

    CRunApp* runApp = nullptr;
    double screenRect[4];
    CRunView* runView = nullptr;  // the first subview (plain reference)
    ViewTransform transform;
    double appWidth = 0, appHeight = 0;
};

class MainViewController {
public:
    explicit MainViewController(CRunApp* app) : runApp(app) {}
    void loadView();
    int32_t supportedInterfaceOrientations() const;
    bool shouldAutorotate() const { return true; }
    bool shouldAutorotateToInterfaceOrientation(int32_t orientation) const;
    void didRotateFromInterfaceOrientation(int32_t statusBarOrientation);

    CRunApp* runApp = nullptr;
    std::unique_ptr<MainView> mainView;
    double screenRect[4] = {0, 0, 0, 0};
    double appRect[4] = {0, 0, 0, 0};
};
