// What the collision triggers raised for one object will read of their partners, asked for before
// the first is raised. A trigger looks the pair up in the receiver's no-repeat sets first, and only
// a pair they do not hold goes on to the partner's: in a crowd most collisions go on from the last
// loop and stop at the receiver, and the few that go on are far apart in memory.
#pragma once

#include <cstdint>

#include "CNoRepeat.h"
#include "CObject.h"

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
        return true;
    }
    // Asks for the partner's slots the look-ups of the pair with `other` start at.
    void fetchSlots(const CObject* other) const {
        const CObject* receiver = receiverWith(other);
        const CObject* partner = receiver == ho ? other : ho;
        const uint32_t code = CNoRepeat::pairCode(receiver->hoCreationId, identifier);
        if (partner->hoBaseNoRepeat) partner->hoBaseNoRepeat->fetch(code);
        if (partner->hoPrevNoRepeat) partner->hoPrevNoRepeat->fetch(code);
    }

private:
    const CObject* receiverWith(const CObject* other) const { return other->hoType < ho->hoType ? other : ho; }
};

}  // namespace collisionahead
