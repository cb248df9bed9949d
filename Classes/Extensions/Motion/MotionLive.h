// What the motion extensions' walks use on every object of every tick, inlined into them: the live
// object of a fixed value, and a float position truncated to an integer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "CObject.h"
#include "CRun.h"

namespace motionlive {

// The object a fixed value names while it lives, as CRun::getLiveObjectFromFixed answers: the object
// in the slot of the value's low half when its creation number is the value's high half. `slots`
// holds `count` slots.
inline CObject* objectIn(CObject* const* slots, size_t count, int32_t fixed) {
    const uint32_t value = static_cast<uint32_t>(fixed);
    const uint32_t index = value & 0xFFFFu;
    if (index >= count) return nullptr;
    CObject* ho = slots[index];
    if (ho == nullptr || static_cast<uint16_t>(ho->hoNumber) != index ||
        static_cast<uint16_t>(ho->hoCreationId) != (value >> 16))
        return nullptr;
    return ho;
}

// The slots the run's lookups read: its table up to its maximum of objects.
inline size_t slotCount(const CRun* rh) {
    if (rh == nullptr || rh->rhMaxObjects <= 0) return 0;
    return std::min(rh->rhObjectList.size(), static_cast<size_t>(rh->rhMaxObjects));
}

inline CObject* object(const CRun* rh, int32_t fixed) {
    return rh != nullptr ? objectIn(rh->rhObjectList.data(), slotCount(rh), fixed) : nullptr;
}

// The run's object table as it stands, read once for a walk that neither creates nor destroys
// objects.
class Table {
public:
    explicit Table(const CRun* rh) : slots(rh != nullptr ? rh->rhObjectList.data() : nullptr), count(slotCount(rh)) {}
    CObject* object(int32_t fixed) const { return objectIn(slots, count, fixed); }

private:
    CObject* const* slots;
    size_t count;
};

// The float truncated toward zero, held at the ends of the 32-bit range, NaN as 0 (truncToInt of
// the float's value).
inline int32_t truncated(float v) {
    if (std::fabs(v) < 2147483648.0f) [[likely]]
        return static_cast<int32_t>(v);
    if (v != v) return 0;
    return v > 0 ? INT32_MAX : INT32_MIN;
}

}  // namespace motionlive
