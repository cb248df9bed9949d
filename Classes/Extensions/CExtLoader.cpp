/*
 * Builds slots indexed by handle from the extension list chunk, which later calls reach by object
 * type. loadList reads the records in turn through CExtLoad and keeps an entry only when its name
 * yields a maker. Entries, condition counts and argument counts are parallel arrays; a null entry
 * marks the slot as unused whatever the other two hold, so the getters ask getEntry first.
 */
#include "CExtLoader.h"

#include <cstdlib>

#include "CFile.h"
#include "CRunApp.h"
#include "Log.h"

void CExtLoader::loadList(int64_t end) {
    CFile& file = *runApp->file;
    int16_t count = file.readAShort();
    int16_t maxHandles = file.readAShort();
    extMaxHandles = maxHandles > 0 ? maxHandles : 0;
    extensions.clear();
    extensions.resize(static_cast<size_t>(extMaxHandles));
    numOfConditions.assign(static_cast<size_t>(extMaxHandles), 0);
    expressionArguments.assign(static_cast<size_t>(extMaxHandles), {});
    for (int i = 0; i < count && !file.failed(); i++) {
        // The list ends with its chunk, whatever its count says.
        const int64_t start = file.getFilePointer();
        if (start >= end) break;
        // A record smaller than its fixed fields (size, handle and 12 bytes before the names) is
        // damaged: the next record would begin inside it, or at it again. One that runs past the
        // chunk is damaged too. The list ends there.
        int16_t size = file.readAShort();
        // loadInfo reads the size again itself, so the reader goes back to the record's start.
        file.seek(start);
        const int32_t length = std::abs(static_cast<int32_t>(size));
        if (!file.failed() && length < CExtLoad::RECORD_FIELDS) {
            platform::logFormat("Damaged extension list: record %i is smaller than its fields", static_cast<long long>(i));
            break;
        }
        if (!file.failed() && start + length > end) {
            platform::logFormat("Damaged extension list: record %i runs past its chunk", static_cast<long long>(i));
            break;
        }
        auto entry = std::make_unique<CExtLoad>();
        if (!entry->loadInfo(file)) {
            platform::logFormat("Damaged extension list: the names of record %i run past it", static_cast<long long>(i));
            break;
        }
        if (file.failed()) break;
        if (entry->handle < 0 || entry->handle >= extMaxHandles) continue;
        size_t h = static_cast<size_t>(entry->handle);
        // A later record takes over a handle already in use, even when its own name makes nothing:
        // the slot is then left empty.
        extensions[h].reset();
        CExtMaker maker = entry->maker();
        if (!maker) continue;
        // Asked once here and stored, since answering can mean constructing a temporary instance.
        numOfConditions[h] = maker.numberOfConditions != nullptr ? maker.numberOfConditions() : 0;
        expressionArguments[h] = maker.expressionArguments;
        extensions[h] = std::move(entry);
    }
}

const CExtLoad* CExtLoader::getEntry(int32_t type) const {
    // Type 35 is handle 3. The subtraction is done in 64 bits so that a type near the lowest
    // int32_t cannot overflow; types below 32 come out negative and have no entry.
    int64_t h = static_cast<int64_t>(type) - 32;
    if (h < 0 || h >= extMaxHandles) return nullptr;
    return extensions[static_cast<size_t>(h)].get();
}

CRunExtension* CExtLoader::loadRunObject(int32_t type) const {
    const CExtLoad* entry = getEntry(type);
    return entry != nullptr ? entry->loadRunObject() : nullptr;
}

int16_t CExtLoader::getNumberOfConditions(int32_t type) const {
    if (getEntry(type) == nullptr) return 0;
    return numOfConditions[static_cast<size_t>(type - 32)];
}

std::string_view CExtLoader::getExpressionArguments(int32_t type) const {
    if (getEntry(type) == nullptr) return {};
    return expressionArguments[static_cast<size_t>(type - 32)];
}
