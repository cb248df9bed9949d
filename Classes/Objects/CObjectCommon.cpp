/*
 * Reads an object definition whose parts lie behind a header of offsets. load takes in the header
 * fields in file order, checks the file once, then seeks to the parts one after another, each
 * offset counted from the position where the header began. A part with offset 0 stays null, so
 * enumElements tests the pointers before using them. The first part that fails ends the load with
 * false, and the parts read before it stay in place.
 */
#include "CObjectCommon.h"

#include "CDefCounter.h"
#include "CDefGRB.h"
#include "CDefTexts.h"
#include "DefinitionReading.h"

namespace {
// Reads a block into `target` when its offset is not 0.
template <typename T>
bool readBlock(CFile& file, int32_t start, int64_t offset, std::unique_ptr<T>& target, const char* what) {
    // Offset 0 means the part is absent, which counts as success. The block is built aside and
    // moved in after its own load succeeds, so a failed read leaves the target as it was.
    if (offset == 0) return true;
    if (!definition::seekToBlock(file, start, offset, what)) return false;
    auto block = std::make_unique<T>();
    if (!block->load(file)) return false;
    target = std::move(block);
    return true;
}

template <typename T>
bool readKind(CFile& file, int32_t start, int64_t offset, std::unique_ptr<CDefObject>& target, const char* what) {
    // Read as T first, because the target has the base type and readBlock creates the type its
    // target points to. Offset 0 leaves the target alone, so a counter block already in ocObject
    // is kept.
    std::unique_ptr<T> block;
    if (!readBlock(file, start, offset, block, what)) return false;
    if (block) target = std::move(block);
    return true;
}
}  // namespace

bool CObjectCommon::load(CFile& file, int16_t type, COI* coi) {
    pCOI = coi;
    // Base for the offsets below, so it is taken before the first four bytes are skipped.
    int32_t start = file.getFilePointer();
    file.skipBytes(4);
    int16_t movementsOffset = file.readAShort();
    int16_t animationsOffset = file.readAShort();
    file.skipBytes(2);
    int16_t counterOffset = file.readAShort();
    int16_t kindOffset = file.readAShort();
    file.skipBytes(2);
    ocOEFlags = static_cast<uint32_t>(file.readAInt());
    for (int16_t& q : ocQualifiers) q = file.readAShort();
    int16_t extensionOffset = file.readAShort();
    int16_t valuesOffset = file.readAShort();
    int16_t stringsOffset = file.readAShort();
    ocFlags2 = file.readAUnichar();
    ocOEPrefs = file.readAUnichar();
    ocIdentifier = file.readAInt();
    ocBackColor = file.readAColor();
    int32_t fadeInOffset = file.readAInt();
    int32_t fadeOutOffset = file.readAInt();
    if (!definition::check(file, "object header")) return false;

    if (!readBlock(file, start, movementsOffset, ocMovements, "movements offset")) return false;
    if (!readBlock(file, start, valuesOffset, ocValues, "values offset")) return false;
    if (!readBlock(file, start, stringsOffset, ocStrings, "strings offset")) return false;
    if (!readBlock(file, start, animationsOffset, ocAnimations, "animations offset")) return false;
    if (!readKind<CDefCounter>(file, start, counterOffset, ocObject, "counter values offset")) return false;

    if (extensionOffset != 0) {
        if (!definition::seekToBlock(file, start, extensionOffset, "extension offset")) return false;
        int32_t size = file.readAInt();
        if (size >= EXTENSION_HEADER) {  // a smaller size holds no block at all
            file.skipBytes(4);
            ocVersion = file.readAInt();
            ocID = file.readAInt();
            ocPrivate = file.readAInt();
            // The size counts the 20 header bytes, its own four included: a size of 28 leaves n =
            // 8 bytes of data. The file must hold them before the buffer is allocated, so an
            // oversized number costs no memory.
            int32_t n = size - EXTENSION_HEADER;
            if (n > 0) {
                if (!file.has(n)) return definition::refuse("extension data");
                ocExtension = std::make_unique<uint8_t[]>(static_cast<size_t>(n));
                file.readACharBuffer(ocExtension.get(), n);
                ocExtLength = n;
            }
        }
        if (!definition::check(file, "extension")) return false;
    }

    if (!readBlock(file, start, fadeInOffset, ocFadeIn, "fade-in offset")) return false;
    if (!readBlock(file, start, fadeOutOffset, ocFadeOut, "fade-out offset")) return false;

    // kindOffset is read according to the type and ignored for types not listed. Types 5 to 7 fill
    // ocCounters, apart from the counter values in ocObject, so both can exist.
    switch (type) {
        case 3:  // text
        case 4:  // question
            return readKind<CDefTexts>(file, start, kindOffset, ocObject, "texts offset");
        case 5:  // score
        case 6:  // lives
        case 7:  // counter
            return readBlock(file, start, kindOffset, ocCounters, "counters offset");
        case 9:  // sub-application
            return readKind<CDefGRB>(file, start, kindOffset, ocObject, "sub-application offset");
        default:
            return true;
    }
}

void CObjectCommon::enumElements(IEnum* imageEnum, IEnum* fontEnum) {
    if (ocAnimations) ocAnimations->enumElements(imageEnum);
    if (ocObject) ocObject->enumElements(imageEnum, fontEnum);
    if (ocCounters) ocCounters->enumElements(imageEnum, fontEnum);
}
