/*
 * Reads counted lists of values and strings into arrays sized to the entries kept; a count of zero
 * or less leaves the array null.
 */
#include "CDefValues.h"

#include "DefinitionReading.h"

bool CDefValues::load(CFile& file) {
    int16_t n = file.readAShort();
    nValues = 0;
    values.reset();
    if (n <= 0) return definition::check(file, "values");
    // With a count of 30, 26 values are read and the reader stops in front of the other four.
    if (n > VALUES_NUMBEROF_ALTERABLE) n = VALUES_NUMBEROF_ALTERABLE;
    values = std::make_unique<int32_t[]>(static_cast<size_t>(n));
    for (int16_t i = 0; i < n; i++) values[i] = file.readAInt();
    nValues = n;
    return definition::check(file, "values");
}

bool CDefStrings::load(CFile& file) {
    int16_t n = file.readAShort();
    nStrings = 0;
    strings.reset();
    if (n <= 0) return definition::check(file, "strings");
    if (n > STRINGS_NUMBEROF_ALTERABLE) n = STRINGS_NUMBEROF_ALTERABLE;
    strings = std::make_unique<std::u16string[]>(static_cast<size_t>(n));
    for (int16_t i = 0; i < n; i++) strings[i] = file.readAString();
    nStrings = n;
    return definition::check(file, "strings");
}
