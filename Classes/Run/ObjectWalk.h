// The walk over the live objects of the run's table, in table order: it ends when the count of
// objects is reached or the table ends, whichever comes first.
#pragma once

#include "CRun.h"

template <typename F>
void forEachLiveObject(const CRun& run, F&& f) {
    int32_t n = run.rhNObjects;
    for (size_t i = 0; n > 0 && i < run.rhObjectList.size(); i++) {
        CObject* ho = run.rhObjectList[i];
        if (ho == nullptr) continue;
        n--;
        f(ho);
    }
}
