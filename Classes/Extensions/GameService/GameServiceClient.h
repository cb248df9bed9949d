// What the game service's client objects share: finding the service record kept across frames, and
// their events, each of which notes the loop it happened in and is pushed to the next pushed-events
// step. Such a condition holds while it is raised or when tested in the loop it happened in.
#pragma once

#include <cstdint>

#include "CExtension.h"
#include "CRun.h"
#include "GameService/CESGameCenter.h"

namespace gameservice {

// The service record, null until a connect object has made it. It lives in the root application's
// storage, so sub-applications share it.
inline CESGameCenter* findService(CRun* rh) {
    CRun* store = rh != nullptr ? rh->rootStorage() : nullptr;
    return store != nullptr ? store->getStorage<CESGameCenter>(CESGameCenter::GAMECENTER_ID) : nullptr;
}

// An event of the object: its loop noted, its condition pushed.
inline void raise(CExtension* ho, int32_t& count, int32_t condition) {
    if (ho == nullptr) return;
    count = ho->getEventCount();
    ho->pushEvent(condition, 0);
}

inline bool holds(const CExtension* ho, int32_t count) { return ho != nullptr && ho->eventHoldsNow(count); }

}  // namespace gameservice
