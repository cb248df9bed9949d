// The frame objects as the playfield sees them, over the run's object table: the objects that act
// as background in the level drawing and the background tests, the move of every object when the
// window scrolls, and the showing and hiding of the objects of a layer.
#pragma once

#include <cstdint>

#include "CPlayfieldObjects.h"

class CRunPlayfieldObjects : public IPlayfieldObjects {
public:
    // The one every run header starts with; it keeps no state of its own.
    static CRunPlayfieldObjects& instance();

    bool backgroundObject(CRun& run, const CLO& lo, BackgroundObject& out) override;
    void updateWindowPos(CRun& run, bool mustMove) override;
    void showAllObjects(CRun& run, int32_t layer, bool show) override;
};
