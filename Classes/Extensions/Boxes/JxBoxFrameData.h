// The record that all boxes of one kind share in the storage kept across frames: the list of live
// boxes, whose order decides which box lies under the pointer, and the list of containers, which
// boxes that follow the container enclosing them look up by slot. An emptied slot stays in its list
// and is reused by the next registration, so slot numbers never shift. The lists hold plain
// references: a box leaves them before it is destroyed.
//
// "JxBoxA" boxes share a JxBoxACFrameData, "JxBoxB" boxes a JxBoxBCFrameData: two kinds of record,
// so that a box finds only its own kind's under its identifier.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "CExtStorage.h"

class CRunJxBox;

namespace jxbox {
// a + b in 32 bits, wrapping, as the engine's coordinates do.
inline int32_t wrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
}  // namespace jxbox

class JxBoxFrameData : public CExtStorage {
public:
    enum : int32_t { LIST_OBJECTS = 0, LIST_CONTAINERS = 1 };

    // Puts the box into the first empty slot of the list (made on its first use), or at its end;
    // answers the slot. Another list number answers 0 and changes nothing.
    int32_t AddObjAddr(int32_t list, CRunJxBox* box);
    // Empties the box's slot in the list; nothing when the list or the box is not there.
    void RemoveObjAddr(int32_t list, const CRunJxBox* box);
    int32_t AddObject(CRunJxBox* box) { return AddObjAddr(LIST_OBJECTS, box); }
    int32_t AddContainer(CRunJxBox* box) { return AddObjAddr(LIST_CONTAINERS, box); }
    void RemoveObjectFromList(const CRunJxBox* box) { RemoveObjAddr(LIST_OBJECTS, box); }
    void RemoveContainer(const CRunJxBox* box) { RemoveObjAddr(LIST_CONTAINERS, box); }
    // Whether neither list holds a box.
    bool IsEmpty() const;
    // The slot of the first container (from slot 0) other than the box whose rectangle holds the
    // box's, edges included; -1 when none does.
    int32_t GetContainer(const CRunJxBox* box) const;
    // The slot of the box under the point (window coordinates), the highest slot first, right and
    // bottom edges inside; -1 when none is.
    int32_t GetObjectFromList(int32_t x, int32_t y) const;
    // Whether GetObjectFromList for the point answers the slot, from the boxes' places now: a box
    // moved or resized earlier in the tick is tested where it is. Every box asks it each tick, so a
    // box that is not under the point answers at once, and one that is looks only at the slots
    // above its own.
    bool isObjectUnder(int32_t slot, int32_t x, int32_t y) const;
    // Moves every following box to its container's place, asking each box moved to be redrawn.
    void UpdateContainedPos();

    // The place of a following box: finds its container when it has none yet (fixing its offset
    // from it), then answers true with the container's place plus the offset when its container's
    // slot holds one; false (and the place untouched) otherwise.
    bool followPlace(CRunJxBox* box, int32_t& x, int32_t& y) const;
    // The box of a slot, null for an empty slot or one past the list.
    CRunJxBox* object(int32_t slot) const { return at(pObjects, slot); }
    CRunJxBox* container(int32_t slot) const { return at(pContainers, slot); }

    std::optional<std::vector<CRunJxBox*>> pObjects;     // not owned; none until the first box
    std::optional<std::vector<CRunJxBox*>> pContainers;  // not owned; none until the first container

private:
    // Whether the box's rectangle, in window coordinates, holds the point, right and bottom edges
    // included.
    static bool holds(const CRunJxBox* box, int32_t x, int32_t y);
    static CRunJxBox* at(const std::optional<std::vector<CRunJxBox*>>& list, int32_t slot);
    std::optional<std::vector<CRunJxBox*>>* listOf(int32_t list);
};

class JxBoxACFrameData final : public JxBoxFrameData {};
class JxBoxBCFrameData final : public JxBoxFrameData {};
