// The definition of a backdrop (object type 1): an image drawn as part of the frame's background.
#pragma once

#include <cstdint>

#include "COC.h"

class COCBackground : public COC {
public:
    int16_t ocImage = 0;
    COI* pCOI = nullptr;  // the object info, not owned

    bool load(CFile& file, int16_t type, COI* coi) override;
    void enumElements(IEnum* imageEnum, IEnum* fontEnum) override;
};

// Reads the head both backdrop definitions share: obstacle type, collision mode and size.
bool readBackdropHead(COC& oc, CFile& file);
