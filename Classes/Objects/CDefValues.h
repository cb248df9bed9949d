// The initial alterable values and strings of a definition. An object has 26 value slots and 10
// string slots: the entries of a block beyond them are ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CFile;

class CDefValues {
public:
    static constexpr int16_t VALUES_NUMBEROF_ALTERABLE = 26;

    int16_t nValues = 0;
    std::unique_ptr<int32_t[]> values;

    // Reads a signed 16-bit count and the values (at most 26). False when damaged.
    bool load(CFile& file);
};

class CDefStrings {
public:
    static constexpr int16_t STRINGS_NUMBEROF_ALTERABLE = 10;

    int16_t nStrings = 0;
    std::unique_ptr<std::u16string[]> strings;

    // Reads a signed 16-bit count and the strings (at most 10). False when damaged.
    bool load(CFile& file);
};
