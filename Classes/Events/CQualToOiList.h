// The object types one qualifier (object group) stands for, built when the program is linked, and
// the qualifier's state in the object selection.
#pragma once

#include <cstdint>
#include <memory>

class CQualToOiList {
public:
    void init() { qoiList.reset(); nQoi = 0; }
    void dealloc() { qoiList.reset(); nQoi = 0; }

    // (object-info handle, object-list index) pairs ended by (-1, -1); null when the qualifier
    // stands for no object type.
    std::unique_ptr<int16_t[]> qoiList;
    int16_t nQoi = 0;  // twice the number of pairs
    int32_t qoiCurrentOi = 0;
    int32_t qoiNext = 0;
    int32_t qoiActionPos = 0;
    int32_t qoiCurrentRoutine = 0;
    int64_t qoiActionCount = -1;  // the action count it was reached at (a stamp that only grows)
    int32_t qoiActionLoopCount = 0;
    int8_t qoiNextFlag = 0;
    int8_t qoiSelectedFlag = 0;
    uint64_t qoiKeptLevel = 0;  // the raise level that last kept its iteration
    // The event program's list of the qualifiers that took its current action stamp: the next one,
    // and the stamp under which this one joined it.
    CQualToOiList* qoiStampedNext = nullptr;
    int64_t qoiStampedAt = -1;
};
