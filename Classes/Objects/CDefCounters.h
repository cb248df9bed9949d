// How a counter, score or lives object is shown: box, player, display type and its data (bar
// colours and fill, or the frame images of digits and image sequences, or the text font).
#pragma once

#include <cstdint>
#include <memory>

#include "CDefObject.h"
#include "CShapeFill.h"

class CDefCounters : public CDefObject, public CShapeFill {
public:
    static constexpr uint16_t CTA_HIDDEN = 0;
    static constexpr uint16_t CTA_DIGITS = 1;
    static constexpr uint16_t CTA_VBAR = 2;
    static constexpr uint16_t CTA_HBAR = 3;
    static constexpr uint16_t CTA_ANIM = 4;
    static constexpr uint16_t CTA_TEXT = 5;

    int32_t odCx = 0;
    int32_t odCy = 0;
    uint16_t odPlayer = 0;
    uint16_t odDisplayType = 0;
    uint16_t odDisplayFlags = 0;
    int16_t odFont = 0;
    uint16_t nFrames = 0;
    std::unique_ptr<int16_t[]> frames;

    bool load(CFile& file) override;
    void enumElements(IEnum* imageEnum, IEnum* fontEnum) override;
};
