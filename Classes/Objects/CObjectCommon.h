// The definition of an object type 2 and up: flags, qualifiers, movements, animations, initial
// alterable values and strings, extension data, fade transitions and the data of its kind.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CAnimHeader.h"
#include "CDefCounters.h"
#include "CDefObject.h"
#include "CDefValues.h"
#include "CMoveDefList.h"
#include "COC.h"
#include "CTransitionData.h"

class CObjectCommon : public COC {
public:
    // Bits of ocOEFlags that choose the parts of an object.
    static constexpr uint32_t OEFLAG_MOVEMENTS = 0x10;
    static constexpr uint32_t OEFLAG_ANIMATIONS = 0x20;
    static constexpr uint32_t OEFLAG_VALUES = 0x100;
    static constexpr uint32_t OEFLAG_SPRITES = 0x200;
    // Bits of ocFlags2.
    static constexpr uint16_t OCFLAGS2_VISIBLEATSTART = 0x8;

    static constexpr int QUALIFIER_COUNT = 8;
    static constexpr int32_t EXTENSION_HEADER = 20;

    uint32_t ocOEFlags = 0;
    int16_t ocQualifiers[QUALIFIER_COUNT] = {};
    uint16_t ocFlags2 = 0;
    uint16_t ocOEPrefs = 0;
    int32_t ocIdentifier = 0;
    uint32_t ocBackColor = 0;
    std::unique_ptr<CTransitionData> ocFadeIn;
    std::unique_ptr<CTransitionData> ocFadeOut;
    std::unique_ptr<CMoveDefList> ocMovements;
    std::unique_ptr<CDefValues> ocValues;
    std::unique_ptr<CDefStrings> ocStrings;
    std::unique_ptr<CAnimHeader> ocAnimations;
    std::unique_ptr<CDefCounters> ocCounters;
    std::unique_ptr<CDefObject> ocObject;
    std::unique_ptr<uint8_t[]> ocExtension;
    int32_t ocExtLength = 0;
    int32_t ocVersion = 0;
    int32_t ocID = 0;
    int32_t ocPrivate = 0;
    COI* pCOI = nullptr;  // the object info, not owned

    bool load(CFile& file, int16_t type, COI* coi) override;
    void enumElements(IEnum* imageEnum, IEnum* fontEnum) override;
};
