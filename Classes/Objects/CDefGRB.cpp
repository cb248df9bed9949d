/*
 * Reads the sub-application's box, version, start frame and options in stored order, after
 * skipping four bytes.
 */
#include "CDefGRB.h"

#include "DefinitionReading.h"

bool CDefGRB::load(CFile& file) {
    file.skipBytes(4);
    odCx = file.readAInt();
    odCy = file.readAInt();
    odVersion = file.readAShort();
    odNStartFrame = file.readAShort();
    odOptions = file.readAInt();
    return definition::check(file, "sub-application");
}
