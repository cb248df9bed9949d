// The inventory object's conditions, actions and expressions, the grid tests, and the saving and
// loading of the inventory file. Most come in pairs: a named form that takes the item's name as a
// text, and a form that takes an object parameter and uses the name of its type.
#include <algorithm>
#include <string>

#include "AppFolders.h"
#include "CActExtension.h"
#include "CCndExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "FileWriting.h"
#include "Inventory/CRunInventory.h"
#include "Log.h"
#include "StringUtilities.h"
#include "Helpers.h"

namespace {

// These values are the numbers that condition() receives, so they must keep their order, and
// CONDITIONS must stay equal to their count, which is 10.
enum Condition : int32_t {
    CND_NAMEDITEMSELECTED = 0,
    CND_NAMEDCOMPARENITEMS,
    CND_ITEMSELECTED,
    CND_COMPARENITEMS,
    CND_NAMEDITEMPRESENT,
    CND_ITEMPRESENT,
    CND_NAMEDHILIGHTED,
    CND_HILIGHTED,
    CND_CANADD,
    CND_NAMEDCANADD,
};

// The order matters beyond the numbers themselves: action() takes every number up to
// ACT_NAMEDSHOWITEM (5) as a named form, and lists the later named forms one by one. A new named
// action must be added to that test, or its first parameter is read as an object.
enum Action : int32_t {
    ACT_NAMEDADDITEM = 0,
    ACT_NAMEDADDNITEMS,
    ACT_NAMEDDELITEM,
    ACT_NAMEDDELNITEMS,
    ACT_NAMEDHIDEITEM,
    ACT_NAMEDSHOWITEM,
    ACT_ADDITEM,
    ACT_ADDNITEMS,
    ACT_DELITEM,
    ACT_DELNITEMS,
    ACT_HIDEITEM,
    ACT_SHOWITEM,
    ACT_LEFT,
    ACT_RIGHT,
    ACT_UP,
    ACT_DOWN,
    ACT_SELECT,
    ACT_CURSOR,
    ACT_NAMEDSETSTRING,
    ACT_SETSTRING,
    ACT_ACTIVATE,
    ACT_NAMEDSETMAXIMUM,
    ACT_SETMAXIMUM,
    ACT_SETPOSITION,
    ACT_SETPAGE,
    ACT_ADDPROPERTY,
    ACT_NAMEDSETPROPMINMAX,
    ACT_SETPROPMINMAX,
    ACT_NAMEDADDPROPERTY,
    ACT_ADDGRIDITEM,
    ACT_ADDGRIDNITEMS,
    ACT_NAMEDADDGRIDITEM,
    ACT_NAMEDADDGRIDNITEMS,
    ACT_HILIGHTDROP,
    ACT_NAMEDHILIGHTDROP,
    ACT_SAVE,
    ACT_LOAD,
    ACT_ADDLISTITEM,
    ACT_ADDLISTNITEMS,
    ACT_NAMEDADDLISTITEM,
    ACT_NAMEDADDLISTNITEMS,
};

// An expression finds its item in one of two ways: by name in the shared list, or, for NAMEOFNUM
// and the EXP_NUMBER... forms other than the two NUMOF ones, by an index into the display list of
// this object.
enum Expression : int32_t {
    EXP_NITEM = 0,
    EXP_NAMEOFHILIGHTED,
    EXP_NAMEOFSELECTED,
    EXP_POSITION,
    EXP_PAGE,
    EXP_TOTAL,
    EXP_DISPLAYED,
    EXP_NUMOFSELECTED,
    EXP_NUMOFHILIGHTED,
    EXP_NAMEOFNUM,
    EXP_MAXITEM,
    EXP_NUMBERMAXITEM,
    EXP_NUMBERNITEM,
    EXP_GETPROPERTY,
    EXP_NUMBERGETPROPERTY,
};

// Applied after cleanName, which leaves separators only in a name that ends with one: "saves\inv\"
// comes through whole and becomes "saves/inv/" here.
std::u16string slashes(std::u16string name) {
    std::replace(name.begin(), name.end(), u'\\', u'/');
    return name;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

CObjInfo* CRunInventory::typeOfParam(CCndExtension* cnd, int32_t num) const {
    if (cnd == nullptr || rh == nullptr) return nullptr;
    // The size is tested before the object-list index is read from the parameter's data. The index
    // is signed, and a negative one must be refused before the cast to size_t, which would turn it
    // into a huge number.
    tagEVP p = cnd->getParamObject(rh, num);
    if (!p || p.dataSize() < 4) return nullptr;
    const int16_t index = p.oiList();
    if (index < 0 || static_cast<size_t>(index) >= rh->rhOiList.size()) return nullptr;
    return rh->rhOiList[static_cast<size_t>(index)].get();
}

// NO_OBJECT stands for a parameter without a type. Callers return false on it before searching, so
// that it is not compared with the types of real objects.
int16_t CRunInventory::oiOfParam(CCndExtension* cnd, int32_t num) const {
    CObjInfo* oil = typeOfParam(cnd, num);
    return oil != nullptr ? oil->oilOi : CObject::NO_OBJECT;
}

const CObject* CRunInventory::firstObjectOf(const CObjInfo* oil) const {
    // oilObject is an index into the object table, negative when the type has no object. The
    // table's entry is returned as it stands, so callers still test the result for null.
    if (oil == nullptr || rh == nullptr || oil->oilObject < 0 ||
        static_cast<size_t>(oil->oilObject) >= rh->rhObjectList.size())
        return nullptr;
    return rh->rhObjectList[static_cast<size_t>(oil->oilObject)];
}

// The pointer leads to the type's own name, not to a copy. The object, its type and the type's
// name are tested in turn, since each is needed to reach the next.
const std::u16string* CRunInventory::typeNameOfParam(CActExtension* act, int32_t num) const {
    CObject* o = act != nullptr && rh != nullptr ? act->getParamObject(rh, num) : nullptr;
    return o != nullptr && o->hoOiList != nullptr && o->hoOiList->oilName ? o->hoOiList->oilName.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The grid

namespace {

// Gives in cols and rows the number of cells the object's image covers, and tells whether that
// block, with its top left cell at (x, y), stays inside the grid. Cells already taken are not
// looked at here. itemSx and itemSy divide, so they must not be zero.
bool blockFits(const CObject* o, int32_t x, int32_t y, int32_t columns, int32_t lines, int64_t& cols, int64_t& rows,
               int32_t itemSx, int32_t itemSy) {
    // Rounds up, so that a partly covered cell counts as a whole one: with cells 32 wide, a width
    // of 33 gives (33 + 31) / 32 = 2 and a width of 64 gives 95 / 32 = 2. The sum is made in 64
    // bits so that a large image cannot overflow it.
    cols = o->hoImgWidth > 0 ? (static_cast<int64_t>(o->hoImgWidth) + itemSx - 1) / itemSx : 0;
    rows = o->hoImgHeight > 0 ? (static_cast<int64_t>(o->hoImgHeight) + itemSy - 1) / itemSy : 0;
    // The end may equal the grid's size: with 5 columns, a block 2 wide fits at x = 3 (3 + 2 = 5)
    // but not at x = 4.
    return x + cols <= columns && y + rows <= lines;
}

}  // namespace

// Several types can bear the same name. Those without an object in the frame are passed over, and
// the first that has one decides the answer, even when the answer is no.
bool CRunInventory::GridCanAdd(std::u16string_view name, int32_t x, int32_t y, bool highlight) {
    if (rh == nullptr) return false;
    for (const auto& oil : rh->rhOiList) {
        if (!oil || !oil->oilName || *oil->oilName != name) continue;
        const CObject* o = firstObjectOf(oil.get());
        if (o != nullptr) return GridCanAddBlock(o, x, y, highlight);
    }
    return false;
}

bool CRunInventory::GridCanAddBlock(const CObject* o, int32_t x, int32_t y, bool highlight) {
    // These bounds come before any use of the cell table. Together with blockFits below they keep
    // each index computed in the loop inside nColumns * nLines cells, the size pGrid must have
    // while the object is a grid.
    if (!isGrid() || rh == nullptr || ho == nullptr || o == nullptr || x < 0 || y < 0 || x >= nColumns || y >= nLines)
        return false;
    int64_t cols = 0, rows = 0;
    if (!blockFits(o, x, y, nColumns, nLines, cols, rows, itemSx, itemSy)) return false;
    // pGrid is stored line by line, with 0 for an empty cell. With 5 columns, cell (3, 1) is entry
    // 1 * 5 + 3 = 8.
    for (int64_t l = y; l < y + rows; l++)
        for (int64_t c = x; c < x + cols; c++)
            if (pGrid[static_cast<size_t>(l * nColumns + c)] != 0) return false;
    // Reached only when the whole block is free, so a refused position leaves the previous drop
    // rectangle as it was.
    if (highlight) {
        const int32_t ox = windowRelative(ho->hoX, rh->rhWindowX), oy = windowRelative(ho->hoY, rh->rhWindowY);
        // One cell is marked, whatever the size of the block; HilightDrop marks the whole block.
        // With the object at 100 in the window and cells 32 wide, x = 2 gives a left edge of 164
        // and a right edge of 196.
        rcDrop = CRect{ox + x * itemSx, oy + y * itemSy, ox + (x + 1) * itemSx, oy + (y + 1) * itemSy};
        bDropItem = true;
    }
    return true;
}

// Marks where an item would go without asking whether the cells are empty: the block only has to
// lie inside the grid, and pGrid is not read.
void CRunInventory::HilightDrop(std::u16string_view name, int32_t x, int32_t y) {
    if (!isGrid() || rh == nullptr || ho == nullptr || x < 0 || y < 0 || x >= nColumns || y >= nLines) return;
    for (const auto& oil : rh->rhOiList) {
        if (!oil || !oil->oilName || *oil->oilName != name) continue;
        const CObject* o = firstObjectOf(oil.get());
        int64_t cols = 0, rows = 0;
        // The loop goes on after a type that fits as well, so when several types of the name fit,
        // the last one sets the rectangle.
        if (o == nullptr || !blockFits(o, x, y, nColumns, nLines, cols, rows, itemSx, itemSy)) continue;
        const int32_t ox = windowRelative(ho->hoX, rh->rhWindowX), oy = windowRelative(ho->hoY, rh->rhWindowY);
        rcDrop = CRect{ox + x * itemSx, oy + y * itemSy, static_cast<int32_t>(ox + (x + cols) * itemSx),
                       static_cast<int32_t>(oy + (y + rows) * itemSy)};
        bDropItem = true;
        // The cursor goes to the top left cell of the block, so that it agrees with the rectangle
        // and a later select() refers to the same cell.
        xCursor = x;
        yCursor = y;
        ho->redraw();
    }
}

// ---------------------------------------------------------------------------------------------
// Operations

template <typename Change>
void CRunInventory::changeItems(std::initializer_list<CInventoryItem*> before, Change&& change) {
    // The other number is noted before the change, because the change may destroy the items it is
    // read from. It stays equal to this object's number unless an item of `before` has a different
    // one: with this object on 1 and a partner on 3, the objects of both 1 and 3 are settled.
    int32_t other = number;
    for (const CInventoryItem* item : before)
        if (item != nullptr && item->number != number) other = item->number;
    // The display lists hold bare pointers, so the entries must leave them while the items still
    // exist and still have the name and place by which they were put there.
    takeBefore(before);
    // `change` returns the items to put back. The vector may contain null, which callers use for
    // an item that was removed or never found.
    const std::vector<CInventoryItem*> after = change();
    settleAfter(after, number, other);
}

void CRunInventory::addItem(std::u16string_view name, int32_t quantity) {
    CInventoryList* model = list();
    if (model == nullptr) return;
    // Null when the item is new; changeItems accepts that and then has no entry of it to take out.
    CInventoryItem* before = model->GetItem(number, name);
    if (isGrid()) {
        // The first cell, line by line, where the item's block fits.
        for (int32_t y = 0; y < nLines; y++)
            for (int32_t x = 0; x < nColumns; x++) {
                // The name alone is tested, with no highlight, so the search leaves the drop
                // rectangle untouched. When no cell fits, the loops end and nothing is added to
                // the shared list.
                if (!GridCanAdd(name, x, y, false)) continue;
                changeItems({before}, [&] {
                    CInventoryItem* item = model->AddItem(number, name, quantity, maximum, pDisplayString);
                    // The cell is written inside the change, so that every object of the number
                    // already sees the new place when its display is settled.
                    if (item != nullptr) {
                        item->x = x;
                        item->y = y;
                    }
                    return std::vector<CInventoryItem*>{item};
                });
                return;
            }
        return;
    }
    // Scrolled to when it was not shown, in the list as this addition leaves it; an object drawn
    // without a sprite has laid its page out before.
    const bool shown = FindItem(name) != nullptr;
    changeItems({before}, [&] { return std::vector<CInventoryItem*>{model->AddItem(number, name, quantity, maximum, pDisplayString)}; });
    if (shown) return;
    // The index is looked up only now because the insertion may have put the item anywhere in a
    // sorted list. It is -1 when the item is not displayed, and then the page stays where it is.
    if (const int32_t at = indexOfName(name); at >= 0) CenterDisplay(at);
}

void CRunInventory::delItem(std::u16string_view name, int32_t quantity) {
    CInventoryList* model = list();
    if (model == nullptr) return;
    // The picture the list shows the item with, hidden when the item goes.
    CObject* picture = FindHO(name);
    CInventoryItem* before = model->GetItem(number, name);
    changeItems({before}, [&] {
        // True means that the item has left the list, so `before` no longer points at anything
        // usable and null is returned in its place. Otherwise the same item, with its new
        // quantity, is put back.
        const bool removed = model->SubQuantity(number, name, quantity);
        if (removed && picture != nullptr) CRun::objectHide(picture);
        return std::vector<CInventoryItem*>{removed ? nullptr : before};
    });
}

void CRunInventory::changeItem(const std::optional<std::u16string>& name, const std::function<void(CInventoryItem&)>& change) {
    CInventoryList* model = list();
    if (model == nullptr) return;
    // Never creates an item. Without a name, or with one the list does not have, `item` is null
    // and `change` is not called, but changeItems still runs and the pages are laid out again.
    CInventoryItem* item = name ? model->GetItem(number, *name) : nullptr;
    changeItems({item}, [&] {
        if (item != nullptr) change(*item);
        return std::vector<CInventoryItem*>{item};
    });
}

void CRunInventory::addGridItemAt(std::u16string_view name, int32_t quantity, int32_t x, int32_t y) {
    CInventoryList* model = list();
    // The place is tested before anything changes, so an item that does not fit is neither added
    // nor moved.
    if (model == nullptr || !GridCanAdd(name, x, y, false)) return;
    const bool shown = FindItem(name) != nullptr;
    CInventoryItem* before = model->GetItem(number, name);
    changeItems({before}, [&] {
        // An item already shown is only moved: its quantity stays as it is and the `quantity`
        // parameter has no effect. One that is not shown goes through AddItem first, then takes
        // the cell.
        if (!shown) model->AddItem(number, name, quantity, maximum, pDisplayString);
        // Fetched again rather than taken from `before`, which is null for an item that AddItem
        // has just created.
        CInventoryItem* item = model->GetItem(number, name);
        if (item != nullptr) {
            item->x = x;
            item->y = y;
        }
        return std::vector<CInventoryItem*>{item};
    });
}

void CRunInventory::addListItemAt(std::u16string_view name, int32_t index, int32_t quantity) {
    CInventoryList* model = list();
    if (model == nullptr || isGrid()) return;
    std::u16string at;
    // The index counts entries of this object's display list, which may be sorted and lacks hidden
    // items, so it says nothing about places in the shared list. It is turned into the name of the
    // item shown there, which the shared list can find. An index out of range leaves the name
    // empty.
    if (index >= 0 && static_cast<size_t>(index) < displayList.size()) at = displayList[static_cast<size_t>(index)]->pName;
    const bool shown = FindItem(name) != nullptr;
    // An item that exists exchanges its place with another, which may be of another number.
    CInventoryItem* before = model->GetItem(number, name);
    // Asked for before the change, because the partner moves too and must leave the display lists
    // with the item.
    CInventoryItem* partner = model->ExchangePartner(number, at, name);
    changeItems({before, partner}, [&] {
        CInventoryItem* item = model->AddItemToPosition(number, at, name, quantity, maximum, pDisplayString);
        // The partner is named only when it is a different item; naming one item twice would ask
        // for it to be put back twice.
        return std::vector<CInventoryItem*>{item, partner != item ? partner : nullptr};
    });
    if (shown) return;
    if (const int32_t i = indexOfName(name); i >= 0) CenterDisplay(i);
}

void CRunInventory::select() {
    // The cursor is relative to the page, so the first item of the page is added: with position 4,
    // 3 columns and the cursor at (1, 2), the index is 4 + 2 * 3 + 1 = 11. The cursor can stand on
    // a cell past the last item; nothing is raised then, but the redraw is still asked for.
    const int64_t index = static_cast<int64_t>(position) + static_cast<int64_t>(yCursor) * nColumns + xCursor;
    if (index >= 0 && index < static_cast<int64_t>(displayList.size())) {
        // A copy, so that the name stays valid while the selection is raised, whatever happens to
        // the item meanwhile. objectList runs parallel to displayList, so the same index gives the
        // item's picture.
        const std::u16string name = displayList[static_cast<size_t>(index)]->pName;
        raiseSelection(name, objectList[static_cast<size_t>(index)]);
    }
    bRedraw = true;
}

std::u16string CRunInventory::cleanName(std::u16string_view name) {
    // Both kinds of separator count: "saves/bag.dat" and "saves\bag.dat" both give "bag.dat". A
    // name such as "saves/" has nothing after its last separator and is kept whole.
    const size_t cut = name.find_last_of(u"/\\");
    if (cut == std::u16string_view::npos || cut + 1 == name.size()) return std::u16string(name);
    return std::u16string(name.substr(cut + 1));
}

bool CRunInventory::save(std::u16string_view name) {
    CInventoryList* model = list();
    CRunApp* app = rh != nullptr ? rh->rhApp : nullptr;
    if (model == nullptr || app == nullptr) return false;
    const std::u16string cleaned = slashes(cleanName(name));
    const std::string file = textToUtf8(cleaned);
    // A file of the name in another letter case is written over rather than doubled.
    std::optional<std::string> path = app->cachesFilePath(cleaned, true);
    if (!path || app->folders.caches.empty()) {
        platform::logLine("Inventory: the name \"" + file + "\" leaves the Caches folder; nothing is saved");
        return false;
    }
    const std::vector<uint8_t> bytes = model->saveBytes();
    // An empty result is not written, so it cannot replace an existing file with an empty one.
    if (bytes.empty()) return false;
    std::string error;
    if (platform::writeFileWhole(*path, bytes, &error)) return true;
    platform::logLine("Inventory: " + *path + " cannot be written (" + error + "); the file is kept as it was");
    return false;
}

// Looks for a file with content first in the Caches folder, then in each bundle folder in order.
// The displays change only once the shared list has accepted the file, so every earlier return
// leaves them as they were.
void CRunInventory::load(std::u16string_view name) {
    CInventoryList* model = list();
    CRunApp* app = rh != nullptr ? rh->rhApp : nullptr;
    if (model == nullptr || app == nullptr) return;
    const std::u16string cleaned = slashes(cleanName(name));
    const std::string file = textToUtf8(cleaned);
    std::unique_ptr<CFile> reader;
    // This path serves only to test that the name stays inside the Caches folder. The file itself
    // is found below by cachesFilePath, whose result may differ in letter case.
    std::optional<std::string> path = app->folders.caches.empty() ? std::nullopt : platform::joinInside(app->folders.caches, file);
    if (!path) {
        platform::logLine("Inventory: the name \"" + file + "\" leaves the Caches folder; nothing is loaded");
        return;
    }
    // The file of the name in any letter case, as the game's other files are found.
    if (std::optional<std::string> found = app->cachesFilePath(cleaned, false)) reader = CFile::initWithPath(*found);
    // An empty file counts as no file, so the bundle is tried for it as well.
    if (!reader || reader->maxLength <= 0) {
        // The bundle's resource of the name and type before and after the first dot ("inv" for none).
        const size_t dot = cleaned.find(u'.');
        // "bag" becomes "bag.inv". A name with a dot is put together again unchanged: "bag.v2.dat"
        // splits into "bag" and "v2.dat" and gives "bag.v2.dat".
        const std::u16string resource =
            dot == std::u16string::npos ? cleaned + u".inv" : cleaned.substr(0, dot) + u"." + cleaned.substr(dot + 1);
        reader.reset();
        for (const std::string& folder : app->folders.bundle) {
            std::optional<std::string> inBundle = platform::joinInside(folder, textToUtf8(resource));
            // A name that leads out of one folder ends the whole load; the remaining folders are
            // not tried.
            if (!inBundle) {
                platform::logLine("Inventory: the name \"" + file + "\" leaves the bundle; nothing is loaded");
                return;
            }
            if (!platform::regularFileExists(*inBundle)) continue;
            reader = CFile::initWithPath(*inBundle);
            if (reader && reader->maxLength > 0) break;
            // Drops an empty file so that the next folder gets its turn and no reader of an empty
            // file is left after the loop.
            reader.reset();
        }
    }
    if (!reader || reader->maxLength <= 0) {
        platform::logFormat("Could not open the file: %@", file);
        return;
    }
    if (!model->Load(*reader)) return;
    // Every object shows the items read, this one first.
    position = xCursor = yCursor = 0;
    UpdateDisplayList();
    // Every object is rebuilt whatever its number, because the shared list holds the items of all
    // numbers and any display list may point at items from before the load.
    for (size_t i = 0; i < storage->objects.size(); i++)
        if (storage->objects[i] != this) storage->objects[i]->UpdateDisplayList();
}

// ---------------------------------------------------------------------------------------------
// Conditions

bool CRunInventory::condition(int32_t num, CCndExtension* cnd) {
    CInventoryList* model = list();
    if (cnd == nullptr || rh == nullptr || ho == nullptr || model == nullptr) return false;
    // Each call evaluates the parameter, so the cases below call it once and keep the text.
    auto name = [&](int32_t n) { return std::u16string(cnd->getParamExpString(rh, n)); };
    // For the two comparing conditions: parameter 0 names the item, and parameter 1 holds the
    // comparison and its right-hand value.
    auto compareQuantity = [&](int32_t q) {
        tempValue.forceInt(q);
        return cnd->compareValues(rh, 1, tempValue);
    };
    // The first shown item (and the answer for it) whose frame object is of the parameter's type.
    auto shownOfType = [&](int16_t oi, bool any, auto test) {
        // With `any` false, the first shown item of the type gives the answer alone; with `any`
        // true, the search goes on until one passes the test. Entries whose frame object is gone
        // are skipped.
        for (size_t i = 0; i < displayList.size(); i++) {
            CObject* o = GetHO(objectList[i]);
            if (o == nullptr || o->hoOi != oi) continue;
            if (test(displayList[i])) return true;
            if (!any) return false;
        }
        return false;
    };
    switch (num) {
        case CND_NAMEDITEMSELECTED: {
            const std::u16string n = name(0);
            // The name is not enough: the selection must also be the event that holds now, or the
            // condition would stay true long after the touch.
            return conditionString && *conditionString == n && ho->eventHoldsNow(selectedCount);
        }
        case CND_NAMEDCOMPARENITEMS: {
            const std::u16string n = name(0);
            CInventoryItem* item = model->GetItem(number, n);
            // An item that is not in the list makes every comparison false, even one that asks for
            // a quantity of 0.
            return item != nullptr && compareQuantity(item->quantity);
        }
        case CND_ITEMSELECTED: {
            const CObjInfo* oil = typeOfParam(cnd, 0);
            return oil != nullptr && oil->oilOi == ho->getEventParam() && ho->eventHoldsNow(selectedCount);
        }
        case CND_COMPARENITEMS: {
            const int16_t oi = oiOfParam(cnd, 0);
            if (oi == CObject::NO_OBJECT) return false;
            // The object form searches the display list, so a hidden item does not count, while
            // the named form above reads the shared list and finds it.
            return shownOfType(oi, false, [&](const CInventoryItem* item) { return compareQuantity(item->quantity); });
        }
        case CND_NAMEDITEMPRESENT:
            return model->GetQuantity(number, name(0)) > 0;
        case CND_ITEMPRESENT: {
            const int16_t oi = oiOfParam(cnd, 0);
            if (oi == CObject::NO_OBJECT) return false;
            return shownOfType(oi, true, [](const CInventoryItem* item) { return item->quantity > 0; });
        }
        case CND_NAMEDHILIGHTED: {
            const std::u16string n = name(0);
            return pNameHilighted && *pNameHilighted == n;
        }
        case CND_HILIGHTED: {
            const CObjInfo* oil = typeOfParam(cnd, 0);
            return oil != nullptr && oil->oilName && pNameHilighted && *pNameHilighted == *oil->oilName;
        }
        case CND_CANADD: {
            const CObjInfo* oil = typeOfParam(cnd, 0);
            const int32_t x = cnd->getParamExpression(rh, 1), y = cnd->getParamExpression(rh, 2);
            // This test has an effect: a position that fits also becomes the drop rectangle. A
            // parameter without a type, or a type without an object, ends up as a null object and
            // gives false.
            return GridCanAddBlock(firstObjectOf(oil), x, y, true);
        }
        case CND_NAMEDCANADD: {
            const std::u16string n = name(0);
            const int32_t x = cnd->getParamExpression(rh, 1), y = cnd->getParamExpression(rh, 2);
            // Marks the drop rectangle as the object form does, but considers every type of the
            // name instead of one given type.
            return GridCanAdd(n, x, y, true);
        }
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Actions

void CRunInventory::action(int32_t num, CActExtension* act) {
    CInventoryList* model = list();
    if (act == nullptr || rh == nullptr || ho == nullptr || model == nullptr) return;
    auto text = [&](int32_t n) { return std::u16string(act->getParamExpString(rh, n)); };
    auto integer = [&](int32_t n) { return act->getParamExpression(rh, n); };
    // The name of an action's item: a text (named forms) or the type of an object parameter.
    auto itemName = [&](bool named) -> std::optional<std::u16string> {
        // A named form always yields a name, even an empty one. The object form yields none when
        // no object is selected, and most cases below then change nothing.
        if (named) return text(0);
        const std::u16string* t = typeNameOfParam(act, 0);
        return t != nullptr ? std::optional<std::u16string>(*t) : std::nullopt;
    };
    // The comparison covers actions 0 to 5, which are all named forms. Past them the named and
    // object forms are mixed, hence the list.
    const bool named = num <= ACT_NAMEDSHOWITEM || num == ACT_NAMEDSETSTRING || num == ACT_NAMEDSETMAXIMUM ||
                       num == ACT_NAMEDSETPROPMINMAX || num == ACT_NAMEDADDPROPERTY || num == ACT_NAMEDADDGRIDITEM ||
                       num == ACT_NAMEDADDGRIDNITEMS || num == ACT_NAMEDHILIGHTDROP || num == ACT_NAMEDADDLISTITEM ||
                       num == ACT_NAMEDADDLISTNITEMS;
    switch (num) {
        case ACT_NAMEDADDITEM:
        case ACT_ADDITEM:
            if (auto n = itemName(named)) addItem(*n, 1);
            break;
        case ACT_NAMEDADDNITEMS:
        case ACT_ADDNITEMS: {
            auto n = itemName(named);
            const int32_t count = integer(1);
            // A negative count is refused here, before addItem, which does not test it; a count of
            // 0 goes through.
            if (n && count >= 0) addItem(*n, count);
            break;
        }
        case ACT_NAMEDDELITEM:
        case ACT_DELITEM:
            if (auto n = itemName(named)) delItem(*n, 1);
            break;
        case ACT_NAMEDDELNITEMS:
        case ACT_DELNITEMS: {
            auto n = itemName(named);
            const int32_t count = integer(1);
            if (n && count >= 0) delItem(*n, count);
            break;
        }
        case ACT_NAMEDHIDEITEM:
        case ACT_HIDEITEM:
            // Hiding and showing differ in the lowest bit: -2 has every bit set but that one, -1
            // has them all, and only showing passes 1 as the second value.
            changeItem(itemName(named), [](CInventoryItem& item) { item.SetFlags(-2, 0); });
            break;
        case ACT_NAMEDSHOWITEM:
        case ACT_SHOWITEM:
            changeItem(itemName(named), [](CInventoryItem& item) { item.SetFlags(-1, 1); });
            break;
        case ACT_LEFT:
            if (!displayList.empty()) {
                // The cursor moves inside the page first. Only at its left edge does the list
                // scroll, by one item and not below 0: with xCursor 0, position 4 becomes 3.
                if (xCursor - 1 < 0)
                    position = std::max(position - 1, 0);
                else
                    xCursor--;
            }
            bRedraw = true;
            break;
        case ACT_RIGHT:
            if (!displayList.empty()) {
                // The mirror of ACT_LEFT: with 3 columns, xCursor 2 stays and the position goes up
                // by one, but not past the start of the last page.
                if (xCursor + 1 >= nColumns)
                    position = std::min(position + 1, lastPageStart());
                else
                    xCursor++;
            }
            bRedraw = true;
            break;
        case ACT_UP:
            if (!displayList.empty()) {
                // At the top line the list scrolls by a whole line of cells. With 3 columns,
                // position 7 becomes 4, and position 2 is held at 0 instead of going to -1.
                if (yCursor - 1 < 0)
                    position = std::max(position - nColumns, 0);
                else
                    yCursor--;
            }
            bRedraw = true;
            break;
        case ACT_DOWN:
            if (!displayList.empty()) {
                // The sum is made in 64 bits and limited by lastPageStart before it is narrowed,
                // so it cannot overflow.
                if (yCursor + 1 >= nLines)
                    position = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(position) + nColumns, lastPageStart()));
                else
                    yCursor++;
            }
            bRedraw = true;
            break;
        case ACT_SELECT:
            select();
            break;
        case ACT_CURSOR:
            // Both flags go together: 0x80 keeps hovering and activation from changing 0x40.
            // Clearing both hides the cursor and lets it follow them again.
            if (integer(0) != 0)
                flags |= IFLAG_CURSOR | IFLAG_FORCECURSOR;
            else
                flags &= ~(IFLAG_CURSOR | IFLAG_FORCECURSOR);
            bRedraw = true;
            break;
        case ACT_NAMEDSETSTRING:
        case ACT_SETSTRING: {
            auto n = itemName(named);
            const std::u16string s = text(1);
            // The text is captured by reference, which holds because changeItem runs the change
            // before it returns.
            changeItem(n, [&s](CInventoryItem& item) { item.SetDisplayString(s); });
            break;
        }
        case ACT_ACTIVATE:
            bActivated = integer(0) != 0;
            // Activation brings the cursor with it but leaves flag 0x80 alone, so a cursor forced
            // by ACT_CURSOR remains marked as forced.
            if (bActivated)
                flags |= IFLAG_ACTIVATE | IFLAG_CURSOR;
            else
                flags &= ~(IFLAG_ACTIVATE | IFLAG_CURSOR);
            bRedraw = true;
            break;
        case ACT_NAMEDSETMAXIMUM:
        case ACT_SETMAXIMUM: {
            auto n = itemName(named);
            const int32_t m = integer(1);
            if (!n || m < 0) break;
            changeItem(n, [m](CInventoryItem& item) { item.SetMaximum(m); });
            break;
        }
        case ACT_SETPOSITION:
        case ACT_SETPAGE:
            // The number is read and, as in every version of the object, not used: the last page.
            integer(1);
            if (isGrid()) break;
            position = lastPageStart();
            bRedraw = true;
            break;
        case ACT_ADDPROPERTY:
        case ACT_NAMEDADDPROPERTY: {
            auto n = itemName(num == ACT_NAMEDADDPROPERTY);
            const std::u16string p = text(1);
            const int32_t v = integer(2);
            // Properties go straight to the shared list, not through changeItems: no display list
            // is taken apart and no page is laid out.
            if (n) model->AddProperty(number, *n, p, v);
            break;
        }
        case ACT_NAMEDSETPROPMINMAX:
        case ACT_SETPROPMINMAX: {
            auto n = itemName(named);
            const std::u16string p = text(1);
            const int32_t lo = integer(2), hi = integer(3);
            if (!n) break;
            // The two limits are set by separate calls, the minimum first; `lo` and `hi` are not
            // compared here.
            model->SetPropertyMinimum(number, *n, p, lo);
            model->SetPropertyMaximum(number, *n, p, hi);
            break;
        }
        case ACT_ADDGRIDITEM:
        case ACT_NAMEDADDGRIDITEM: {
            auto n = itemName(named);
            const int32_t x = integer(1), y = integer(2);
            if (n) addGridItemAt(*n, 1, x, y);
            break;
        }
        case ACT_ADDGRIDNITEMS:
        case ACT_NAMEDADDGRIDNITEMS: {
            auto n = itemName(named);
            // The grid forms give the count before the cell, whereas the list forms further down
            // give the index before the count.
            const int32_t count = integer(1), x = integer(2), y = integer(3);
            if (n) addGridItemAt(*n, count, x, y);
            break;
        }
        case ACT_HILIGHTDROP:
        case ACT_NAMEDHILIGHTDROP: {
            auto n = itemName(named);
            const int32_t x = integer(1), y = integer(2);
            if (n) HilightDrop(*n, x, y);
            break;
        }
        case ACT_SAVE:
            save(std::u16string(act->getParamFilename(rh, 0)));
            break;
        case ACT_LOAD:
            load(text(0));
            break;
        case ACT_ADDLISTITEM:
        case ACT_NAMEDADDLISTITEM: {
            auto n = itemName(named);
            const int32_t i = integer(1);
            if (n) addListItemAt(*n, i, 1);
            break;
        }
        case ACT_ADDLISTNITEMS:
        case ACT_NAMEDADDLISTNITEMS: {
            auto n = itemName(named);
            const int32_t i = integer(1), count = integer(2);
            if (n) addListItemAt(*n, i, count);
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Expressions

CValue* CRunInventory::expression(int32_t num) {
    CInventoryList* model = list();
    if (rh == nullptr || ho == nullptr || model == nullptr) return nullptr;
    // Each call takes the next parameter of the expression, so the calls must follow the order of
    // the parameters. A missing parameter reads as 0 here and as an empty text below.
    auto integer = [&] {
        CValue* v = ho->getExpParam();
        return v != nullptr ? v->getInt() : 0;
    };
    auto text = [&] {
        CValue* v = ho->getExpParam();
        return v != nullptr ? std::u16string(v->getString()) : std::u16string();
    };
    // Turns an index from the events into a shown item. A negative index or one past the end gives
    // null, which the cases answer with 0 or an empty text.
    auto shown = [&](int32_t i) -> const CInventoryItem* {
        return i >= 0 && static_cast<size_t>(i) < displayList.size() ? displayList[static_cast<size_t>(i)] : nullptr;
    };
    const auto count = static_cast<int64_t>(displayList.size());
    switch (num) {
        case EXP_NITEM: {
            const CInventoryItem* item = model->GetItem(number, text());
            return rh->getTempValue(item != nullptr ? item->quantity : 0);
        }
        case EXP_NAMEOFHILIGHTED:
            return rh->getTempString(pNameHilighted ? std::u16string_view(*pNameHilighted) : std::u16string_view());
        case EXP_NAMEOFSELECTED:
            return rh->getTempString(pNameSelected ? std::u16string_view(*pNameSelected) : std::u16string_view());
        case EXP_POSITION:
            return rh->getTempValue(position);
        case EXP_PAGE:
            // Counts pages from 0 by whole division: with 3 columns and 2 lines, a page holds 6
            // items, so position 7 is on page 1. pageSize() must not be 0.
            return rh->getTempValue(static_cast<int32_t>(position / pageSize()));
        case EXP_TOTAL:
            return rh->getTempValue(static_cast<int32_t>(count));
        case EXP_DISPLAYED:
            // The last page may be partly filled: with 8 items, position 6 and 6 cells on a page,
            // min(2, 6) gives 2.
            return rh->getTempValue(static_cast<int32_t>(std::min<int64_t>(count - position, pageSize())));
        case EXP_NUMOFSELECTED:
            return rh->getTempValue(numSelected);
        case EXP_NUMOFHILIGHTED:
            return rh->getTempValue(numHilighted);
        case EXP_NAMEOFNUM: {
            const CInventoryItem* item = shown(integer());
            return rh->getTempString(item != nullptr ? std::u16string_view(item->pName) : std::u16string_view());
        }
        case EXP_MAXITEM: {
            const CInventoryItem* item = model->GetItem(number, text());
            return rh->getTempValue(item != nullptr ? item->maximum : 0);
        }
        case EXP_NUMBERMAXITEM: {
            const CInventoryItem* item = shown(integer());
            return rh->getTempValue(item != nullptr ? item->maximum : 0);
        }
        case EXP_NUMBERNITEM: {
            const CInventoryItem* item = shown(integer());
            return rh->getTempValue(item != nullptr ? item->quantity : 0);
        }
        case EXP_GETPROPERTY: {
            // Read in two statements because C++ does not fix the order in which the arguments of
            // one call are evaluated, and the item's name must be taken before the property's.
            const std::u16string n = text();
            const std::u16string p = text();
            return rh->getTempValue(model->GetProperty(number, n, p));
        }
        case EXP_NUMBERGETPROPERTY: {
            const int32_t i = integer();
            const std::u16string p = text();
            CInventoryItem* item = i >= 0 && i < count ? displayList[static_cast<size_t>(i)] : nullptr;
            return rh->getTempValue(item != nullptr ? item->GetProperty(p) : 0);
        }
        default:
            // An unknown number still gives a value; null is returned only when there is no run,
            // object or shared list.
            return rh->getTempValue(0);
    }
}
