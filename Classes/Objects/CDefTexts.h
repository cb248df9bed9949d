// The paragraphs of a text or question object: the box size and, for each paragraph, its font,
// drawing flags, colour and text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CDefObject.h"

class CDefText {
public:
    int16_t tsFont = 0;
    uint16_t tsFlags = 0;
    uint32_t tsColor = 0;
    std::u16string tsText;

    bool load(CFile& file);
    void enumElements(IEnum* imageEnum, IEnum* fontEnum);
};

class CDefTexts : public CDefObject {
public:
    int32_t otCx = 0;
    int32_t otCy = 0;
    int32_t otNumberOfText = 0;
    std::vector<std::unique_ptr<CDefText>> otTexts;

    bool load(CFile& file) override;
    void enumElements(IEnum* imageEnum, IEnum* fontEnum) override;
};
