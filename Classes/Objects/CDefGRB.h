// The sub-application definition: the box, the start frame and the options of the child.
#pragma once

#include <cstdint>

#include "CDefObject.h"

class CDefGRB : public CDefObject {
public:
    int32_t odCx = 0;
    int32_t odCy = 0;
    int16_t odVersion = 0;
    int16_t odNStartFrame = 0;
    int32_t odOptions = 0;

    bool load(CFile& file) override;
};
