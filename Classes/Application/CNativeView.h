// A native control of an extension object (a button, a text field, a picker) laid over the run
// view: where it stands, in root-screen points, and the part of the root screen it may cover. The
// application object places it over a frame object and turns root-screen points back into frame
// coordinates.
#pragma once

#include "UIElementPlace.h"

struct UIPoint {
    double x = 0, y = 0;
};

class CNativeView : public UIElementPlace {
public:
    virtual ~CNativeView() = default;
};
