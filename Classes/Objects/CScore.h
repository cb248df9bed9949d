// The score object (type 5): a player's score.
#pragma once

#include "CPlayerValueObject.h"

class CScore : public CPlayerValueObject {};
