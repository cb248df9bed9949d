// One qualifier (object group) of an event program's header: its handle, bit 15 set, and the object
// type it applies to.
#pragma once

#include <cstdint>

class CLoadQualifiers {
public:
    int16_t qOi = 0;
    int16_t qType = 0;
};
