// The sub-application object (type 9): another application run inside the frame.
// Its behaviour comes with its own kind; here it is an object of the table with the parts its
// definition's flags choose.
#pragma once

#include "CObject.h"

class CGRB : public CObject {};
