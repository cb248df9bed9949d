// The active object (type 2): an animated sprite with a movement.
// Its behaviour comes with its own kind; here it is an object of the table with the parts its
// definition's flags choose.
#pragma once

#include "CObject.h"

class CActive : public CObject {};
