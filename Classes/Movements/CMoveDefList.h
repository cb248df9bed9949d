// The movement definitions of an object type, in file order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CMoveDef.h"

class CFile;

class CMoveDefList {
public:
    int32_t nMovements = 0;
    std::vector<std::unique_ptr<CMoveDef>> moveList;

    // Reads the movement-definition block at the reader's position. False (with a log line) when
    // damaged; the list is then empty.
    bool load(CFile& file);

    // The definition class of a kind; a kind without one gets the common part alone.
    static std::unique_ptr<CMoveDef> create(int16_t kind);
};
