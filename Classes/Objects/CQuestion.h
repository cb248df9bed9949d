// The question object (type 4).
// Its behaviour comes with its own kind; here it is an object of the table with the parts its
// definition's flags choose.
#pragma once

#include "CObject.h"

class CQuestion : public CObject {};
