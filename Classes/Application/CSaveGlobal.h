// The data of global objects kept between frames: for each global type (keyed "name::type") one
// record per object, in the order of the type's chain.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CValue.h"

class CSaveGlobalRecord {
public:
    virtual ~CSaveGlobalRecord() = default;
};

// A counter's value and limits.
class CSaveGlobalCounter : public CSaveGlobalRecord {
public:
    std::unique_ptr<CValue> pValue;
    int32_t rsMini = 0, rsMaxi = 0;
    double rsMiniDouble = 0, rsMaxiDouble = 0;
};

// A text's displayed text and paragraph.
class CSaveGlobalText : public CSaveGlobalRecord {
public:
    std::unique_ptr<std::u16string> pString;
    int32_t rsMini = 0;
};

// Alterable values, strings and flags; null where the object had none.
class CSaveGlobalValues : public CSaveGlobalRecord {
public:
    static constexpr int VALUES = 26, STRINGS = 10;
    std::unique_ptr<CValue> pValues[VALUES];
    std::unique_ptr<std::u16string> pStrings[STRINGS];
    uint32_t flags = 0;
};

class CSaveGlobal {
public:
    std::u16string name;
    std::vector<std::unique_ptr<CSaveGlobalRecord>> objects;
};
