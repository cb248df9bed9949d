// The base of the records extension objects keep across frames, in the application's storage list.
#pragma once

#include <cstdint>

class CExtStorage {
public:
    virtual ~CExtStorage() = default;
    int32_t id = 0;
};
