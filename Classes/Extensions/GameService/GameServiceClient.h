// What the game service's client objects share: finding the service record kept across frames, and
// their events, each of which notes the loop it happened in and is pushed to the next pushed-events
// step. Such a condition holds while it is raised or when tested in the loop it happened in.
#pragma once

#include <cstdint>
#include <functional>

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

// The first two states of a requesting client, one step a tick: 0 looking for the service (found:
// registered, state 1), 1 waiting for the player's sign-in (signed in: state 2, then `ready`).
// Answers true when the tick's step was one of these, so the client does nothing else that tick.
inline bool stepTowardsService(CRun* rh, CESGameCenter*& service, int32_t& state,
                               const std::function<void(CESGameCenter*)>& registerWith,
                               const std::function<void()>& ready = {}) {
    if (state == 0) {
        service = findService(rh);
        if (service != nullptr) {
            registerWith(service);
            state = 1;
        }
        return true;
    }
    if (state == 1) {
        if (service->isAuthenticated()) {
            state = 2;
            if (ready) ready();
        }
        return true;
    }
    return false;
}

// An event of the object: its loop noted, its condition pushed.
inline void raise(CExtension* ho, int32_t& count, int32_t condition) {
    if (ho == nullptr) return;
    count = ho->getEventCount();
    ho->pushEvent(condition, 0);
}

inline bool holds(const CExtension* ho, int32_t count) { return ho != nullptr && ho->eventHoldsNow(count); }

}  // namespace gameservice
