/*
 * Reads an extension-list record into a handle and two names, then finds by name the functions
 * that make that extension's object. The name leads to a row of a fixed table, and the row to a
 * maker in a second table shared by all entries. That maker table is filled from the registry the
 * first time a row is asked for, and setMaker can change it later, so an entry looks its maker up
 * on each call and does not keep it.
 */
#include "CExtLoad.h"

#include <algorithm>
#include <cstdlib>

#include "CFile.h"
#include "StringUtilities.h"

const char16_t* const CExtLoad::names[CExtLoad::NAME_COUNT] = {
    u"Capture", u"iOSGetDevice", u"RateMe", u"jxarray", u"ActiveBackdrop", u"AdvGameBoard", u"AdvPathMov",
    u"CalcRect", u"IIF", u"InAndOutController", u"jxdirect", u"Layer", u"MoveSafely2", u"Platform",
    u"quandrel-movement-controller", u"JxBoxA", u"JxBoxB", u"Accelerometer", u"Location", u"jxini",
    u"MultipleTouch", u"iOSButton", u"iOSSingleEdit", u"iOSMultipleEdit", u"AdvDir", u"JoystickControl",
    u"jxclock", u"jxhisc", u"jxrandom", u"ObjectMover", u"WargameMap", u"parse", u"MTRandom", u"parser",
    u"get", u"jxlist", u"jxinput", u"StringTokenizer", u"MoveIt", u"Easing", u"jxedit", u"iOS", u"jxbutton",
    u"Camera", u"GameCenterConnect", u"GameCenterLeaderboard", u"GameCenterAchievements",
    u"GameCenterAchievement", u"GameCenterMultiplayer", u"jxpica", u"jxwctrl", u"iOSVideo", u"ForEach",
    u"CreateByName", u"Inventory", u"DeadReckoning", u"Flocking",
};

namespace {
struct MakerTable {
    CExtMaker makers[CExtLoad::NAME_COUNT];
    // A registry name must match the table's spelling exactly, case included. A row that no
    // registration matches keeps an empty maker.
    MakerTable() {
        for (const CExtRegistration& r : extensionRegistry())
            for (int i = 0; i < CExtLoad::NAME_COUNT; i++)
                if (r.name != nullptr && std::u16string_view(r.name) == CExtLoad::names[i]) makers[i] = r.maker;
    }
};

// Callers pass a row from 0 to NAME_COUNT - 1; the index is not checked here.
CExtMaker& makerAt(int row) {
    static MakerTable table;
    return table.makers[row];
}

int rowOf(std::u16string_view name) {
    for (int i = 0; i < CExtLoad::NAME_COUNT; i++)
        if (equalsCaseInsensitive(name, CExtLoad::names[i])) return i;
    return -1;
}
}  // namespace

// The match is exact, unlike the lookup in maker(). An empty maker in the answer means the row had
// none; no value means the name is unknown.
std::optional<CExtMaker> CExtLoad::setMaker(std::u16string_view tableName, CExtMaker maker) {
    std::optional<CExtMaker> replaced;
    for (int i = 0; i < NAME_COUNT; i++) {
        if (tableName == names[i]) {
            if (!replaced) replaced = makerAt(i);
            makerAt(i) = maker;
        }
    }
    return replaced;
}

bool CExtLoad::loadInfo(CFile& file) {
    const int64_t start = file.getFilePointer();
    const int16_t size = file.readAShort();
    handle = file.readAShort();
    const int64_t length = std::abs(static_cast<int32_t>(size));
    // The names lie between the fixed fields and the record's end (or the reader's, when sooner).
    CFile record;
    // A size of -40 gives a 40-byte record, but with 30 bytes left in the file the view covers
    // only those 30.
    const int64_t available = file.failed() ? 0 : std::min<int64_t>(length, int64_t{file.maxLength} - start);
    record.pData = available > 0 ? file.pData + start : file.pData;
    record.maxLength = static_cast<int32_t>(std::max<int64_t>(available, 0));
    record.setUnicode(file.bUnicode);
    record.seek(RECORD_FIELDS);
    name = record.readAString();
    size_t dot = name.find(u'.');
    if (dot != std::u16string::npos) name.resize(dot);
    subType = record.readAString();
    file.seek(start + length);
    if (!record.failed()) return true;
    name.clear();
    subType.clear();
    return false;
}

CExtMaker CExtLoad::maker() const {
    int row = rowOf(name);
    return row < 0 ? CExtMaker{} : makerAt(row);
}

CRunExtension* CExtLoad::loadRunObject() const {
    CExtMaker m = maker();
    return m ? m.create() : nullptr;
}
