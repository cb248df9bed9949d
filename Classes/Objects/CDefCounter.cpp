/*
 * Reads a counter's initial value and limits after skipping two bytes.
 */
#include "CDefCounter.h"

#include "DefinitionReading.h"

bool CDefCounter::load(CFile& file) {
    file.skipBytes(2);
    ctInit = file.readAInt();
    ctMini = file.readAInt();
    ctMaxi = file.readAInt();
    return definition::check(file, "counter values");
}
