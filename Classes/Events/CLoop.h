// One running fast loop: its name, its current turn and its stop request. A loop lives while its
// start action runs; a start of a loop of the same name within its turns shares the record.
#pragma once

#include <cstdint>
#include <string>

class CLoop {
public:
    static constexpr int16_t FLFLAG_STOP = 0x1;

    std::u16string description() const { return name; }

    int16_t flags = 0;
    std::u16string name;
    int32_t index = 0;
    int32_t users = 0;  // the start actions running this record
};
