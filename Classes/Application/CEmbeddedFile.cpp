/*
 * Records where a block of bytes lies in the application's data file while loading, then fetches
 * those bytes from there on demand.
 */
#include "CEmbeddedFile.h"

#include "CFile.h"
#include "CRunApp.h"

bool CEmbeddedFile::preLoad() {
    CFile& file = *runApp->file;
    int16_t nameLength = file.readAShort();
    if (nameLength < 0) return false;
    std::u16string name = file.readAStringWithSize(nameLength);
    length = file.readAInt();
    offset = file.getFilePointer();
    if (length < 0 || !file.has(length) || file.failed()) return false;
    path = runApp->getRelativePath(name);
    file.skipBytes(length);
    return true;
}

std::shared_ptr<ByteBuffer> CEmbeddedFile::open() {
    CFile& file = *runApp->file;
    // A failure left by an earlier read would otherwise make the check below reject this record.
    file.clearFailed();
    file.seek(offset);
    if (file.failed() || !file.has(length)) return nullptr;
    auto bytes = file.getSubData(length);
    if (bytes) {
        file.skipBytes(length);
        return bytes;
    }
    return file.readNSData(length);
}
