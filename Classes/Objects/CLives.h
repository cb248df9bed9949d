// The lives object (type 6): a player's lives.
#pragma once

#include "CPlayerValueObject.h"

class CLives : public CPlayerValueObject {};
