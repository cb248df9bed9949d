// A native control of an extension object (a button, a text field, a picker) laid over the run
// view: where it stands, in root-screen points. The application object places it over a frame
// object and turns root-screen points back into frame coordinates.
#pragma once

struct UIPoint {
    double x = 0, y = 0;
};

class CNativeView {
public:
    virtual ~CNativeView() = default;
    double frame[4] = {0, 0, 0, 0};  // left, top, width, height
};
