// A named fast loop of the event engine while its start action runs, kept in the run header's
// rh4FastLoops (entries are CLoop*).
#pragma once

#include <cstdint>
#include <string>

class CLoop {
public:
    static constexpr int16_t FLFLAG_STOP = 0x1;  // asks the running loop to stop

    // "Loop['<name>':<index>]".
    std::u16string description() const;

    int16_t flags = 0;
    std::u16string name;
    int32_t index = 0;  // the current iteration
    int32_t users = 0;  // the start actions running this record: a loop started again by name
                        // within its own turns shares it
};
