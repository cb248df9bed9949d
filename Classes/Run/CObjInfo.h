// The run record of one object type of the running frame: its chain of live objects, the selection
// state of the event engine, and what it copies of its object info and definition.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class COI;

class CObjInfo {
public:
    // Copies the object info's handle, type, flags, ink and name, and its definition's flags,
    // background colour and qualifiers; resets the chain and the limit flags.
    void copyData(const COI& oi);
    std::u16string description() const;

    int16_t oilOi = 0;
    int16_t oilListSelected = 0;
    int16_t oilType = 0;
    int16_t oilObject = -1;
    uint32_t oilEvents = 0;
    uint8_t oilWrap = 0;
    int8_t oilNextFlag = 0;
    int32_t oilNObjects = 0;
    // The selection stamps (the event program's counts when the type was last selected or reached by
    // an action run) only grow, in 64 bits, so an old stamp never equals a new one.
    int64_t oilActionCount = 0;
    int32_t oilActionLoopCount = 0, oilCurrentRoutine = 0, oilCurrentOi = 0;
    int32_t oilNext = 0, oilNumOfSelected = 0;
    int64_t oilEventCount = 0, oilEventCountOR = 0;
    int32_t oilOEFlags = 0;
    int16_t oilLimitFlags = -1;
    int32_t oilLimitList = 0;
    int16_t oilOIFlags = 0;
    int16_t oilOCFlags2 = 0;
    int32_t oilInkEffect = 0, oilEffectParam = 0;
    int16_t oilHFII = -1;
    int32_t oilBackColor = 0;
    int16_t oilQualifiers[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::unique_ptr<std::u16string> oilName;
    std::unique_ptr<int16_t[]> oilColList;  // filled by the event program
    // The objects the action iteration hands out, fixed when an action run first reaches the type so
    // that objects created meanwhile do not join it: the action count it was taken at, the first and
    // last selected objects, and the first and last objects of the type (negative: none).
    int64_t oilExtentCount = -1;
    int16_t oilExtentSelFirst = -1, oilExtentSelLast = -1, oilExtentFirst = -1, oilExtentLast = -1;
    // While events raised from an action run: the raise level that last kept this type's state, and
    // how many raise levels under way kept its selection, iteration or extent (whose links are then
    // noted as they change).
    uint64_t oilKeptLevel = 0;
    int32_t oilLinksKept = 0;
    // The event program's lists of the types that took its current selection stamp (0) and action
    // stamp (1): the next type of each list, and the stamp under which the type joined it.
    CObjInfo* oilStampedNext[2] = {nullptr, nullptr};
    int64_t oilStampedAt[2] = {-1, -1};
};
