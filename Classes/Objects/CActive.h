// The active object (type 2): the plain animated sprite object. Everything it does lives in its
// parts: the sprite part's tick moves and animates it, and a change of image, position, scale or
// angle is then pushed to its sprite.
#pragma once

#include "CObject.h"

class CActive : public CObject {
public:
    // The sprite part's tick (fades, movement and animation, play area); then, when the object
    // changed, its sprite is brought up to date.
    void handle() override;
    // The sprite part's update of the sprite.
    void modif() override;
};
