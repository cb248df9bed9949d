// What the motion extensions' walks use on every object of every tick, inlined into them: the live
// object of a fixed value (as the run finds it), a float position truncated to an integer, 32-bit
// wrapping and the run's budget of loop turns.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "CObject.h"
#include "CRun.h"

namespace motionlive {

// The object a fixed value names while it lives (CRun::getLiveObjectFromFixed), without a run none.
inline CObject* object(const CRun* rh, int32_t fixed) { return rh != nullptr ? rh->getLiveObjectFromFixed(fixed) : nullptr; }

// The run's object table as it stands, read once for a walk that neither creates nor destroys
// objects.
class Table {
public:
    explicit Table(const CRun* rh)
        : slots(rh != nullptr ? rh->rhObjectList.data() : nullptr), count(rh != nullptr ? rh->liveSlotCount() : 0) {}
    CObject* object(int32_t fixed) const { return CRun::liveObjectIn(slots, count, fixed); }

private:
    CObject* const* slots;
    size_t count;
};

// The low 32 bits of a value, as the engine's integer arithmetic wraps.
inline int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Whether a loop of a motion kind may take one more turn of the run's budget (none without a run).
inline bool turn(CRun* rh) { return rh == nullptr || rh->takeLoopTurn(); }

// The float truncated toward zero, held at the ends of the 32-bit range, NaN as 0 (truncToInt of
// the float's value).
inline int32_t truncated(float v) {
    if (std::fabs(v) < 2147483648.0f) [[likely]]
        return static_cast<int32_t>(v);
    if (v != v) return 0;
    return v > 0 ? INT32_MAX : INT32_MIN;
}

}  // namespace motionlive
