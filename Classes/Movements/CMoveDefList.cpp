/*
 * Turns a block of movement definitions into a list of typed objects. The block starts with a
 * count and a table of 16-byte entries, each pointing to a movement's data and name. For each
 * entry, readAll reads the common header, lets create pick the class by kind, and has that object
 * load the rest. One damaged movement fails the whole list.
 */
#include "CMoveDefList.h"

#include "CFile.h"
#include "DefinitionReading.h"

std::unique_ptr<CMoveDef> CMoveDefList::create(int16_t kind) {
    switch (kind) {
        case CMoveDef::MVTYPE_STATIC: return std::make_unique<CMoveDefStatic>();
        case CMoveDef::MVTYPE_MOUSE: return std::make_unique<CMoveDefMouse>();
        case CMoveDef::MVTYPE_RACE: return std::make_unique<CMoveDefRace>();
        case CMoveDef::MVTYPE_GENERIC: return std::make_unique<CMoveDefGeneric>();
        case CMoveDef::MVTYPE_BALL: return std::make_unique<CMoveDefBall>();
        case CMoveDef::MVTYPE_TAPED: return std::make_unique<CMoveDefPath>();
        case CMoveDef::MVTYPE_PLATFORM: return std::make_unique<CMoveDefPlatform>();
        case CMoveDef::MVTYPE_EXT: return std::make_unique<CMoveDefExtension>();
        // Kinds such as MVTYPE_BULLET land here; the base load reads nothing and succeeds, so
        // their data is ignored.
        default: return std::make_unique<CMoveDef>();
    }
}

namespace {
bool readAll(CFile& file, CMoveDefList& list) {
    constexpr int32_t kCommon = 12;
    int32_t start = file.getFilePointer();
    int32_t n = file.readAInt();
    if (!definition::check(file, "movements")) return false;
    if (n <= 0) return true;
    // Refuses a count whose table could not fit in the file before the loop starts.
    if (!file.has(static_cast<int64_t>(n) * 16)) return definition::refuse("movements");
    for (int32_t i = 0; i < n; i++) {
        // Reading the previous movement moved the reader away, so each entry is sought afresh:
        // entry 2 lies at start + 4 + 32.
        file.seek(static_cast<int64_t>(start) + 4 + 16 * static_cast<int64_t>(i));
        int32_t nameOffset = file.readAInt();
        int32_t id = file.readAInt();
        int32_t dataOffset = file.readAInt();
        int32_t length = file.readAInt();
        if (!definition::seekToBlock(file, start, dataOffset, "movement data offset")) return false;
        if (length < kCommon) return definition::refuse("movement data shorter than its header");
        int16_t control = file.readAShort();
        int16_t kind = file.readAShort();
        uint8_t moveAtStart = file.readAByte();
        uint8_t options = file.readAByte();
        file.skipBytes(2);
        int32_t dirAtStart = file.readAInt();
        if (!definition::check(file, "movement")) return false;
        auto def = CMoveDefList::create(kind);
        def->setData(kind, control, moveAtStart, dirAtStart, options);
        // The 12 header bytes are already consumed, so the kind gets only what is left.
        if (!def->load(file, length - kCommon)) return false;
        if (kind == CMoveDef::MVTYPE_EXT) {
            if (!definition::seekToBlock(file, start, nameOffset, "movement name offset")) return false;
            std::u16string name = file.readAString();
            if (!definition::check(file, "movement name")) return false;
            // Drops the last four characters, so "abcdef" becomes "ab"; a name of four or fewer
            // becomes empty.
            name.resize(name.size() > 4 ? name.size() - 4 : 0);
            static_cast<CMoveDefExtension*>(def.get())->setModuleName(name, id);
        }
        list.moveList.push_back(std::move(def));
    }
    return true;
}
}  // namespace

bool CMoveDefList::load(CFile& file) {
    moveList.clear();
    nMovements = 0;
    if (!readAll(file, *this)) {
        // Movements read before the damaged one are already in the list and have to go too.
        moveList.clear();
        return false;
    }
    nMovements = static_cast<int32_t>(moveList.size());
    return true;
}
