/*
 * Reads the frame's level-object chunk into one array and answers lookups by index, by handle and
 * in list order. load has to run first: it fills the array, gives each record the type of its
 * object info, then builds the table that turns a handle into an index. The walk keeps its
 * position in the list itself, so two walks at once would disturb each other.
 */
#include "CLOList.h"

#include <algorithm>

#include "CFile.h"
#include "COIList.h"
#include "Log.h"

namespace {
constexpr int32_t LO_RECORD_SIZE = 20;
}

void CLO::load(CFile& file) {
    loHandle = file.readAShort();
    loOiHandle = file.readAShort();
    loX = file.readAInt();
    loY = file.readAInt();
    loParentType = file.readAShort();
    loOiParentHandle = file.readAShort();
    loLayer = file.readAShort();
    // The fields above take 18 bytes; the last 2 of the record are passed over so that the next
    // one starts in place.
    file.skipBytes(2);
}

bool CLOList::load(CFile& file, const COIList* oiList) {
    list.clear();
    handleToIndex.clear();
    lHandleToIndex = 0;
    nIndex = 0;
    loFranIndex = 0;
    int32_t n = file.readAInt();
    // Checked before the resize, in 64 bits, so a damaged count cannot ask for memory the data
    // does not justify.
    if (file.failed() || n < 0 || !file.has(static_cast<int64_t>(n) * LO_RECORD_SIZE)) {
        platform::logFormat("Level objects: %i records do not fit the data", static_cast<long long>(n));
        return false;
    }
    list.resize(static_cast<size_t>(n));
    int32_t maxHandle = -1;
    for (CLO& lo : list) {
        lo.load(file);
        const COI* oi = oiList != nullptr ? oiList->getOIFromHandle(lo.loOiHandle) : nullptr;
        lo.loType = oi != nullptr ? oi->oiType : 0;
        maxHandle = std::max<int32_t>(maxHandle, lo.loHandle);
    }
    nIndex = n;
    lHandleToIndex = static_cast<int16_t>(maxHandle + 1);
    // Handles 0, 2 and 5 give 6 slots, with -1 at 1, 3 and 4.
    handleToIndex.assign(static_cast<size_t>(maxHandle + 1), -1);
    for (int32_t i = 0; i < n; i++) {
        int16_t handle = list[static_cast<size_t>(i)].loHandle;
        // A negative handle cannot be looked up: its object stays reachable by index only.
        if (handle >= 0) handleToIndex[static_cast<size_t>(handle)] = static_cast<int16_t>(i);
    }
    return true;
}

CLO* CLOList::getLOFromIndex(int32_t index) {
    if (index < 0 || index >= nIndex) return nullptr;
    return &list[static_cast<size_t>(index)];
}

CLO* CLOList::getLOFromHandle(int32_t handle) {
    // The table's own size: lHandleToIndex, 16 bits, cannot hold it when a handle is 32767.
    if (handle < 0 || static_cast<size_t>(handle) >= handleToIndex.size()) return nullptr;
    return getLOFromIndex(handleToIndex[static_cast<size_t>(handle)]);
}

CLO* CLOList::first_LevObj() {
    loFranIndex = 0;
    return next_LevObj();
}

CLO* CLOList::next_LevObj() {
    while (loFranIndex < nIndex) {
        CLO* lo = &list[static_cast<size_t>(loFranIndex++)];
        if (lo->loType > 1) return lo;
    }
    return nullptr;
}
