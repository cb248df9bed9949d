// What the collision triggers raised for one object will read of their partners, asked for before
// the first is raised. A trigger looks the pair up in the receiver's no-repeat sets first, and only
// a pair they do not hold goes on to the partner's: in a crowd most collisions go on from the last
// loop and stop at the receiver, and the few that go on are far apart in memory. Such a new pair
// also runs the event's actions on the partner, whose movement is read then: it is asked for too.
#pragma once

#include <cstdint>

#include "CMove.h"
#include "CNoRepeat.h"
#include "CObject.h"
#include "CRMvt.h"

namespace collisionahead {

// The collisions of one object with the identifier of the trigger that will test them. The
// receiver of each is the object of the lower type, as the collision pass raises them.
struct Pairs {
    const CObject* ho;
    uint32_t identifier;

    // Whether the trigger of the pair with `other` will look in the partner's sets; when it will,
    // their records are asked for.
    bool fetchRecordsIfReached(const CObject* other) const {
        const CObject* receiver = receiverWith(other);
        const CObject* partner = receiver == ho ? other : ho;
        const uint32_t code = CNoRepeat::pairCode(partner->hoCreationId, identifier);
        if ((receiver->hoPrevNoRepeat && receiver->hoPrevNoRepeat->contains(code)) ||
            (receiver->hoBaseNoRepeat && receiver->hoBaseNoRepeat->contains(code)))
            return false;
        if (partner->hoBaseNoRepeat) partner->hoBaseNoRepeat->fetchRecord();
        if (partner->hoPrevNoRepeat) partner->hoPrevNoRepeat->fetchRecord();
        // A new pair runs the event's actions on the partner too: its movement slot's link first.
        if (partner->rom) CNoRepeat::touch(&partner->rom->rmMovement);
        return true;
    }
    // Asks for the partner's slots the look-ups of the pair with `other` start at.
    void fetchSlots(const CObject* other) const {
        const CObject* receiver = receiverWith(other);
        const CObject* partner = receiver == ho ? other : ho;
        const uint32_t code = CNoRepeat::pairCode(receiver->hoCreationId, identifier);
        if (partner->hoBaseNoRepeat) partner->hoBaseNoRepeat->fetch(code);
        if (partner->hoPrevNoRepeat) partner->hoPrevNoRepeat->fetch(code);
        // Then the movement itself, which the trigger and a bounce read: its first line and the
        // next, where a kind keeps its own state.
        if (partner->rom)
            if (const CMove* m = partner->rom->rmMovement.get()) {
                CNoRepeat::touch(m);
                CNoRepeat::touch(&m->rmCollisionCount);
                __builtin_prefetch(reinterpret_cast<const char*>(m) + 64);
            }
    }

private:
    const CObject* receiverWith(const CObject* other) const { return other->hoType < ho->hoType ? other : ho; }
};

}  // namespace collisionahead
