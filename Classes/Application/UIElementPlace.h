// Where a native control stands over its object and the part of the root screen it may cover, in
// root-screen points: the object's rectangle through the sub-application objects of its
// application and their ancestors, less their scrolling, scaled as a stretched sub-application
// scales its picture, and cut to each sub-application's box.
#pragma once

class CObject;
class CRunApp;

struct UIElementPlace {
    double frame[4] = {0, 0, 0, 0};  // left, top, width, height
    // The boxes of the sub-applications (left, top, width, height); none for an object of the root.
    bool clipped = false;
    double clip[4] = {0, 0, 0, 0};
    // Whether the point lies in the part of the screen left to the control.
    bool uncut(double x, double y) const {
        return !clipped || (x >= clip[0] && y >= clip[1] && x < clip[0] + clip[2] && y < clip[1] + clip[3]);
    }
};

UIElementPlace placeUIElement(const CRunApp& app, const CObject& object);
