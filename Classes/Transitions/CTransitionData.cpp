/*
 * Decodes one transition record, following two offsets counted from the record's first byte to its
 * name and parameters.
 */
#include "CTransitionData.h"

#include "CFile.h"
#include "Log.h"

namespace {
bool refuse() {
    platform::logLine("Damaged transition record");
    return false;
}
}  // namespace

// On false the numeric fields may already be overwritten, while dllName keeps its old value.
bool CTransitionData::load(CFile& file) {
    int32_t start = file.getFilePointer();
    file.skipBytes(4);
    transID = file.readAInt();
    transDuration = file.readAInt();
    transFlags = file.readAInt();
    transColor = file.readAColor();
    int32_t namePosition = file.readAInt();
    int32_t dataPosition = file.readAInt();
    if (file.failed() || namePosition < 0 || dataPosition < 0) return refuse();
    // Summed in 64 bits because start 100 plus offset 2147483647 would overflow int32_t.
    int64_t absoluteData = static_cast<int64_t>(start) + dataPosition;
    if (absoluteData > file.maxLength) return refuse();
    dataOffset = static_cast<int32_t>(absoluteData);
    // The reader's position is not restored after this jump.
    file.seek(static_cast<int64_t>(start) + namePosition);
    std::u16string name = file.readAString();
    if (file.failed()) return refuse();
    size_t dot = name.find(u'.');
    if (dot != std::u16string::npos) name.resize(dot);
    dllName = std::move(name);
    return true;
}
