// One object info: the header of an object type, read when the application opens, and its
// definition, read from the data file while a frame that uses the type runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "COC.h"

class CFile;
class IEnum;

class COI {
public:
    static constexpr uint16_t OIF_GLOBAL = 0x4;
    static constexpr uint16_t OIF_CURFRAME = 0x10;

    int16_t oiHandle = 0;
    int16_t oiType = 0;
    uint16_t oiFlags = 0;
    int32_t oiInkEffect = 0;
    int32_t oiInkEffectParam = 0;
    std::unique_ptr<std::u16string> oiName;  // null when the type has no name
    std::unique_ptr<COC> oiOC;
    int32_t oiFileOffset = -1;  // -1 while no definition chunk was read
    uint32_t oiLoadFlags = 0;

    // Reads the definition at oiFileOffset: a backdrop (type 1), a quick backdrop (type 0) or an
    // object definition. False (with a log line, and no definition kept) when damaged.
    bool load(CFile& file);
    void unLoad() { oiOC.reset(); }
    void enumElements(IEnum* imageEnum, IEnum* fontEnum);
};
