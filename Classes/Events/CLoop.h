// One running fast loop, kept in the run header's rh4FastLoops (entries are CLoop*) while its start
// action runs.
#pragma once

#include <cstdint>
#include <string>

class CLoop {
public:
    static constexpr int16_t FLFLAG_STOP = 0x1;  // asks the loop to stop after the current turn

    int16_t flags = 0;
    std::u16string name;  // its own copy of the loop name
    int32_t index = 0;    // the current turn, from 0

    const std::u16string& description() const { return name; }
};
