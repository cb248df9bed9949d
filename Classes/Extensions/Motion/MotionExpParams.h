// The next parameter of a motion extension's expression (CExtension::getExpParam), as an integer
// or a double; 0 when there is none.
#pragma once

#include <cstdint>

#include "CExtension.h"
#include "CValue.h"

namespace motionexp {

inline int32_t paramInt(CExtension* host) {
    CValue* v = host != nullptr ? host->getExpParam() : nullptr;
    return v != nullptr ? v->getInt() : 0;
}
inline double paramDouble(CExtension* host) {
    CValue* v = host != nullptr ? host->getExpParam() : nullptr;
    return v != nullptr ? v->getDouble() : 0.0;
}

}  // namespace motionexp
