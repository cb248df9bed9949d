// The position record of position, shoot and creation parameters turned into a point, a direction
// and a layer. The frame routines, the common actions, the text and question routines, the create
// action and the extension parameter readers share it.
#pragma once

#include <cstdint>

#include "EventRecords.h"

class CRun;

// What a position record resolves to.
struct CPositionInfo {
    int32_t x = 0, y = 0;
    int32_t dir = 0;     // -1 for no direction; left as it was when not asked for
    int32_t layer = -1;  // from 0; -1 when the frame has no layer
    bool bRepeat = false;  // further selected parents remain for the action's next pass
};

// Flags of the position record.
constexpr uint16_t POSFLAG_SLOPE = 1;       // the offset is a distance along the parent's direction plus an angle
constexpr uint16_t POSFLAG_ACTIONPOINT = 2; // from the parent's action point
constexpr uint16_t POSFLAG_PARENTDIR = 4;   // the parent's direction
constexpr uint16_t POSFLAG_NODIR = 8;       // no direction (-1)

// Request flags of resolvePositionParam.
constexpr int32_t PPA_GETDIR = 1;       // deliver the direction
constexpr int32_t PPA_TESTKILL = 2;     // answer false outside the kill zone
constexpr int32_t PPA_DIRINFRAME = 16;  // deliver the direction of a position in the frame only

// Resolves the position record. A position in the frame (parent handle -1) gives its own point and
// layer (held inside the frame's layers), and the direction when any request flag is set. A position
// relative to a parent takes the parent of the current action pass from the record's object-list
// index (all the type's objects when the conditions did not select it), its point and layer, the
// offset (turned by the parent's direction with flag 1, from its action point with flag 2), and the
// direction with PPA_GETDIR; it answers false when there is no parent. With PPA_TESTKILL the answer
// is false when the point lies outside the kill zone. Callers pass 0, PPA_DIRINFRAME or
// PPA_DIRINFRAME | PPA_GETDIR.
bool resolvePositionParam(CRun* rh, tagPPA position, int32_t request, CPositionInfo& info);
