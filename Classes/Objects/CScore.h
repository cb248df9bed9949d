// The score object (type 5): a player's score.
// Its behaviour comes with its own kind; here it is an object of the table with the parts its
// definition's flags choose.
#pragma once

#include "CObject.h"

class CScore : public CObject {};
