// One layer of a frame: its name, options and scroll coefficients as read from the data file, the
// backdrop level objects it holds, and the run state the display keeps on it (scroll position and
// offset, run-time backdrops, ladder zones, the highest z-order used).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CArrayList.h"

class CFile;

class CLayer {
public:
    CLayer() = default;
    ~CLayer();
    CLayer(const CLayer&) = delete;
    CLayer& operator=(const CLayer&) = delete;

    // Reads one layer record and keeps a copy of the loaded values for a restart of the frame.
    void load(CFile& file);

    std::u16string pName;
    int32_t x = 0, y = 0, dx = 0, dy = 0;
    // Run-time backdrops (CBkd2) and ladder zones (CRect), made by the display; null until then.
    // The run frees them at the frame's end; a layer destroyed with entries left frees them too.
    std::unique_ptr<CArrayList<void>> pBkd2;
    std::unique_ptr<CArrayList<void>> pLadders;
    int32_t nZOrderMax = 0;
    int32_t dwOptions = 0;
    double xCoef = 0, yCoef = 0;
    int32_t nBkdLOs = 0;
    int32_t nFirstLOIndex = 0;
    int32_t backUp_dwOptions = 0;
    double backUp_xCoef = 0, backUp_yCoef = 0;
    int32_t backUp_nBkdLOs = 0;
    int32_t backUp_nFirstLOIndex = 0;
};
