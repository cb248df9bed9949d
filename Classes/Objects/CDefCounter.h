// The initial value and the limits of a counter.
#pragma once

#include <cstdint>

#include "CDefObject.h"

class CDefCounter : public CDefObject {
public:
    int32_t ctInit = 0;
    int32_t ctMini = 0;
    int32_t ctMaxi = 0;

    bool load(CFile& file) override;
};
