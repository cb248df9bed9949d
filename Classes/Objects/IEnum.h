// What a definition reports its image and font handles to: the image bank and the font bank mark
// the handle for loading and answer the handle to use in its place, or -1 to keep it.
#pragma once

#include <cstdint>

class IEnum {
public:
    virtual ~IEnum() = default;
    virtual int16_t enumerate(int16_t handle) = 0;
};

// Reports a handle and takes the answer unless it is -1; nothing without an enumerator.
inline void enumerateHandle(IEnum* enumerator, int16_t& handle) {
    if (enumerator == nullptr) return;
    int16_t answer = enumerator->enumerate(handle);
    if (answer != -1) handle = answer;
}
