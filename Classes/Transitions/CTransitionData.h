// A transition record: the effect module and code, duration, colour flag and colour, and where the
// effect's own parameters lie in the data file.
#pragma once

#include <cstdint>
#include <string>

class CFile;

class CTransitionData {
public:
    std::u16string dllName;    // the module name, cut before its first "."
    int32_t transID = 0;       // the four code characters, first one in the low byte
    int32_t transDuration = 0;
    int32_t transFlags = 0;
    uint32_t transColor = 0;   // 0x00RRGGBB
    int32_t dataOffset = 0;    // absolute position of the effect's parameters

    // Reads the record at the reader's position. False (with a log line) when damaged.
    bool load(CFile& file);
};
