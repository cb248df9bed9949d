// The inventory object: its data block, the shared list it registers with, the display list, the
// drawing of both modes and the touch handling. The conditions, actions and expressions are in
// CRunInventoryEvents.cpp.
#include "Inventory/CRunInventory.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "CCreateObjectInfo.h"
#include "CExtension.h"
#include "CFile.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CRCom.h"
#include "CRMvt.h"
#include "CRSpr.h"
#include "CRenderer.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CServices.h"
#include "CSpriteGen.h"
#include "CTextSurface.h"
#include "DumpSink.h"
#include "Log.h"
#include "StringUtilities.h"
#include "Helpers.h"

namespace {

constexpr int32_t OBJ_ACTIVE = 2;
// 32767 by 32767 cells make 1,073,676,289, which an int32_t still holds.
constexpr int32_t MAX_CELLS_ALONG = 0x7FFF;  // columns or lines, so that a page stays inside 32 bits

// The name is borrowed from the type's own string, so it must not be kept past the type. Null
// stands for a missing object, a missing type or a type without a name.
const std::u16string* typeName(const CObject* ho) {
    return ho != nullptr && ho->hoOiList != nullptr && ho->hoOiList->oilName ? ho->hoOiList->oilName.get() : nullptr;
}

// Keeps the low 32 bits, so that coordinates computed in 64 bits wrap around instead of
// overflowing: 2147483647 + 1 gives -2147483648.
int32_t wrapped(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// ceil(a / b) for b >= 1.
int32_t cellsFor(int32_t size, int32_t cell) {
    if (size <= 0) return 0;
    // The sum is made in 64 bits, since a size near the int32_t limit plus a cell would overflow.
    // With cells of 32, a size of 32 gives 63 / 32 = 1 and a size of 33 gives 64 / 32 = 2.
    return static_cast<int32_t>((static_cast<int64_t>(size) + cell - 1) / cell);
}

// An object without sprite values counts as shown.
bool hiddenSprite(const CObject* ho) { return ho != nullptr && ho->ros && (ho->ros->rsFlags & CRSpr::RSFLAG_HIDDEN) != 0; }

}  // namespace

CRunInventory::CRunInventory() = default;
// The shared storage holds plain pointers to the inventory objects, so this one has to leave
// before it goes. After destroyRunObject the second detach finds no storage and does nothing.
CRunInventory::~CRunInventory() { detach(); }

// ---------------------------------------------------------------------------------------------
// The shared list

void CRunInventory::attach() {
    // An object that already has its storage is not registered again; a second entry would make it
    // settle twice for one change.
    if (storage != nullptr || rh == nullptr) return;
    CRun* root = rh->rootStorage();
    if (root == nullptr) return;
    storage = root->getStorage<CInventoryStorage>(CInventoryStorage::ID);
    // The first inventory object to attach creates the storage; those that come later find it
    // under the same ID and share its list.
    if (storage == nullptr)
        storage = static_cast<CInventoryStorage*>(
            root->addStorage(std::make_unique<CInventoryStorage>(), CInventoryStorage::ID));
    // The storage does not own the objects it lists; detach takes the pointer out again.
    if (storage != nullptr) storage->objects.push_back(this);
}

// May be called more than once: the cleared pointer makes a later call return at once.
void CRunInventory::detach() {
    if (storage == nullptr) return;
    auto& objects = storage->objects;
    objects.erase(std::remove(objects.begin(), objects.end(), this), objects.end());
    storage = nullptr;
}

// Looks the name up in a map from names to active types that is made on demand. Null when no type
// has the name; the vector pointed to holds good until the map is made again.
const std::vector<const CObjInfo*>* CRunInventory::typesNamed(std::u16string_view name) {
    if (rh == nullptr) return nullptr;
    // The map belongs to one run and one count of types; a change of either makes it stale.
    if (typesOf != rh || typesCount != rh->rhOiList.size()) {
        typesByName.clear();
        // The keys are views of the types' own names, not copies, so the map must be emptied
        // before those types go.
        for (const auto& oil : rh->rhOiList)
            if (oil && oil->oilType == OBJ_ACTIVE && oil->oilName) typesByName[std::u16string_view(*oil->oilName)].push_back(oil.get());
        typesOf = rh;
        typesCount = rh->rhOiList.size();
    }
    auto it = typesByName.find(name);
    return it != typesByName.end() ? &it->second : nullptr;
}

// Follows, for each type of that name, the chain of its objects: oilObject is the table index of
// the first, hoNumNext that of the next, and a negative index ends the chain.
void CRunInventory::eachActiveNamed(std::u16string_view name, const std::function<void(CObject*)>& visit) {
    const std::vector<const CObjInfo*>* types = typesNamed(name);
    if (types == nullptr) return;
    const size_t size = rh->rhObjectList.size();
    for (const CObjInfo* t : *types) {
        int32_t n = t->oilObject;
        // The step count ends the walk even if the links form a loop: a chain cannot be longer
        // than the table.
        for (size_t steps = 0; n >= 0 && static_cast<size_t>(n) < size && steps < size; steps++) {
            CObject* o = rh->rhObjectList[static_cast<size_t>(n)];
            if (o == nullptr) break;
            if (o->hoType == OBJ_ACTIVE) visit(o);
            // The link is read after the visit, so a visitor must leave the object in existence.
            n = o->hoNumNext;
        }
    }
}

// The chain need not follow the order of the table, so the lowest object number decides. That
// keeps placeItem in step with a rebuild, which takes the first object in table order.
CObject* CRunInventory::firstActive(std::u16string_view name) {
    CObject* first = nullptr;
    eachActiveNamed(name, [&first](CObject* o) {
        if (first == nullptr || o->hoNumber < first->hoNumber) first = o;
    });
    return first;
}

// ---------------------------------------------------------------------------------------------
// Changes of the shared list

bool CRunInventory::tableChanged() const {
    // Compares with what the last rebuild recorded. While both agree, the pictures in the display
    // list can be relied on and single entries may be changed without a rebuild.
    return rh == nullptr || seenRun != rh || seenTableChanges != rh->rhObjectTableChanges;
}

// To be called before the shared list changes. It takes the items' entries out of the displays
// concerned, this object's included, while the items and their order keys are still as the
// displays were sorted by; afterwards a search could miss them or meet a destroyed item.
void CRunInventory::takeBefore(std::initializer_list<CInventoryItem*> items) {
    if (storage == nullptr) return;
    // An exchange can involve an item of another inventory. With number 1 here and items of
    // numbers 1 and 3, other becomes 3 and the displays of both numbers give up their entries;
    // otherwise other stays equal to number.
    int32_t other = number;
    for (const CInventoryItem* item : items)
        if (item != nullptr && item->number != number) other = item->number;
    for (CRunInventory* o : storage->objects)
        if (o->showsNumber(number) || o->showsNumber(other))
            for (const CInventoryItem* item : items)
                if (item != nullptr) o->takeItem(item);
}

// The second half of a change begun with takeBefore: puts the items back where they now belong,
// first in this object, then in the others showing either number. Destroyed items must not be
// among those passed.
void CRunInventory::settleAfter(const std::vector<CInventoryItem*>& items, int32_t number1, int32_t number2) {
    settle(items);
    if (storage == nullptr) return;
    // By index: a layout registers nothing, but shows and hides objects.
    for (size_t i = 0; i < storage->objects.size(); i++) {
        CRunInventory* o = storage->objects[i];
        if (o != this && (o->showsNumber(number1) || o->showsNumber(number2))) o->settle(items);
    }
}

// Brings this object's display up to date after a change. An empty vector is allowed and asks just
// for a new layout.
void CRunInventory::settle(const std::vector<CInventoryItem*>& items) {
    CInventoryList* model = list();
    if (model == nullptr || rh == nullptr) return;
    // The cell table is filled by a rebuild alone, and after a change in the object table an
    // item's first active may be another one; both cases need the whole list made again.
    if (isGrid() || tableChanged()) {
        UpdateDisplayList();
        return;
    }
    for (CInventoryItem* item : items)
        if (item != nullptr) placeItem(item);
    // Even when no entry changed, text and positions may have, and they are redone only while this
    // flag is set.
    bUpdateList = true;
    if (ho != nullptr) ho->redraw();
}

// Finds the entry by binary search, then checks that it is this very item, since the search also
// gives a place for items not listed. The order keys must be up to date.
int32_t CRunInventory::entryOf(const CInventoryItem* item) const {
    if (item == nullptr) return -1;
    const size_t at = placeFor(item);
    return at < displayList.size() && displayList[at] == item ? static_cast<int32_t>(at) : -1;
}

// Gives the item's index when it is listed, else the index at which it would go in. With order
// keys 10, 20 and 30 shown, an item of key 25 gets place 2.
size_t CRunInventory::placeFor(const CInventoryItem* item) const {
    // The display list follows the list's order, or the names' with the list's order among equal
    // names: an item's keys compared, no two items have the same place.
    if (sortedNow())
        return static_cast<size_t>(std::lower_bound(displayList.begin(), displayList.end(), item,
                                                    [](const CInventoryItem* a, const CInventoryItem* b) {
                                                        // Must agree with the sort in reorder, or the binary
                                                        // search would look in the wrong half.
                                                        const int c = a->pName.compare(b->pName);
                                                        return c != 0 ? c < 0 : a->order < b->order;
                                                    }) -
                                   displayList.begin());
    return static_cast<size_t>(std::lower_bound(displayList.begin(), displayList.end(), item,
                                                [](const CInventoryItem* a, const CInventoryItem* b) { return a->order < b->order; }) -
                               displayList.begin());
}

// displayList and objectList run in parallel: index i is one item and the fixed value of its
// picture. Both change together here and in eraseEntry, and pictures counts the entries for each
// fixed value.
void CRunInventory::insertEntry(size_t at, CInventoryItem* item, int32_t fv) {
    displayList.insert(displayList.begin() + static_cast<std::ptrdiff_t>(at), item);
    objectList.insert(objectList.begin() + static_cast<std::ptrdiff_t>(at), fv);
    pictures[fv]++;
}

void CRunInventory::eraseEntry(size_t at) {
    // Read first, as the erase below removes it and the count still has to be lowered.
    const int32_t fv = objectList[at];
    displayList.erase(displayList.begin() + static_cast<std::ptrdiff_t>(at));
    objectList.erase(objectList.begin() + static_cast<std::ptrdiff_t>(at));
    // A count that reaches 0 is removed, so that the layout can ask by mere presence whether a
    // picture still belongs to the display.
    if (auto it = pictures.find(fv); it != pictures.end() && --it->second == 0) pictures.erase(it);
}

// Sorts pairs, so that an item and its picture move together, and writes them back into the two
// parallel lists. Callers compare sortedNow before and after a change of entries, since the change
// can alter its answer.
void CRunInventory::reorder() {
    sorted_.clear();
    for (size_t i = 0; i < displayList.size(); i++) sorted_.emplace_back(displayList[i], objectList[i]);
    // The stable sort leaves equal names in the order they stand in. Coming from list order, names
    // b, a, b with keys 1, 2, 3 become a (2), b (1), b (3), the order placeFor expects.
    if (sortedNow())
        std::stable_sort(sorted_.begin(), sorted_.end(),
                         [](const auto& a, const auto& b) { return a.first->pName.compare(b.first->pName) < 0; });
    else
        std::sort(sorted_.begin(), sorted_.end(), [](const auto& a, const auto& b) { return a.first->order < b.first->order; });
    for (size_t i = 0; i < sorted_.size(); i++) {
        displayList[i] = sorted_[i].first;
        objectList[i] = sorted_[i].second;
    }
}

void CRunInventory::takeItem(const CInventoryItem* item) {
    // entryOf compares keys, so they are renewed if the list was changed directly.
    if (list() != nullptr) list()->ensureOrder();
    const int32_t at = entryOf(item);
    if (at < 0) return;
    // Taken before the erase, because the list's order still is the one this answer describes.
    const bool wasSorted = sortedNow();
    eraseEntry(static_cast<size_t>(at));
    if (wasSorted != sortedNow()) reorder();
}

// Does for a single item what UpdateDisplayList does for the whole list, without passing over the
// object table. Items of other numbers are ignored.
void CRunInventory::placeItem(CInventoryItem* item) {
    // As a rebuild takes the item: its actives are all hidden while its quantity is below the one
    // shown; else its first active pictures it, hidden when the item is.
    if (item->number != number || rh == nullptr) return;
    // A quantity equal to showQuantity is enough: with showQuantity 1, one piece is shown and none
    // hides the actives.
    if (item->quantity < showQuantity) {
        eachActiveNamed(item->pName, [](CObject* o) { CRun::objectHide(o); });
        return;
    }
    CObject* o = firstActive(item->pName);
    // An item without an active in the frame stays in the shared list but gets no entry.
    if (o == nullptr) return;
    if ((item->flags & CInventoryItem::FLAG_VISIBLE) == 0) {
        CRun::objectHide(o);
        return;
    }
    if (list() != nullptr) list()->ensureOrder();
    // An item already displayed is left as it is; a second entry would show it in two cells.
    if (entryOf(item) >= 0) return;
    const bool wasSorted = sortedNow();
    const int32_t fv = GetFixedValue(o);
    // The place is found under the order the list has now; if the added entry changes which order
    // applies, the whole list is sorted again below.
    insertEntry(placeFor(item), item, fv);
    if (wasSorted != sortedNow()) reorder();
    // Remembered for the next layout, which hides the picture if it falls outside the page.
    entered.push_back(fv);
}

int32_t CRunInventory::indexOfName(std::u16string_view name) const {
    CInventoryList* model = list();
    // Without duplicates, number and name identify one item and the binary search finds its entry;
    // an absent item comes back as null and gives -1. With duplicates the scan takes the first
    // displayed entry of that name.
    if (model != nullptr && !model->hasDuplicates()) return entryOf(model->GetItem(number, name));
    for (size_t i = 0; i < displayList.size(); i++)
        if (displayList[i]->pName == name) return static_cast<int32_t>(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Creation

bool CRunInventory::createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t) {
    if (ho != nullptr) ho->placeAtCreation(cob);
    int32_t width = 0, height = 0;
    // The reads follow the layout of the data block, and each moves the file on, so neither their
    // order nor their widths may change. Without a file the members keep their values and the size
    // is 0 by 0.
    if (file != nullptr) {
        width = file->readAInt();
        height = file->readAInt();
        number = file->readAShort();
        itemSx = file->readAShort();
        itemSy = file->readAShort();
        flags = file->readAInt();
        textAlignment = file->readAInt();
        // A block that yields no font leaves logFont as it was.
        if (std::unique_ptr<CFontInfo> font = file->readLogFont()) logFont = *font;
        fontColor = static_cast<int32_t>(file->readAColor());
        scrollColor = static_cast<int32_t>(file->readAColor());
        displayQuantity = file->readAInt();
        showQuantity = file->readAInt();
        scrollColor2 = static_cast<int32_t>(file->readAColor());
        maximum = file->readAInt();
        cursorColor = static_cast<int32_t>(file->readAColor());
        cursorType = file->readAInt();
        type = file->readAShort();
        gridColor = static_cast<int32_t>(file->readAColor());
        // A block that ends before the display string gives none.
        pDisplayString = file->failed() ? std::u16string() : file->readAString();
    }
    // The cell sizes are divisors here, in the layouts and in the touch handling, so they must be
    // at least 1.
    itemSx = std::max(itemSx, 1);
    itemSy = std::max(itemSy, 1);
    if (ho != nullptr) {
        ho->hoImgWidth = width;
        ho->hoImgHeight = height;
    }
    // Only whole cells count: a width of 100 with cells of 32 gives 3 columns. The lower bound
    // keeps one cell for a box smaller than a cell, and keeps later divisions by nColumns from
    // meeting 0.
    nColumns = std::clamp(width / itemSx, 1, MAX_CELLS_ALONG);
    nLines = std::clamp(height / itemSy, 1, MAX_CELLS_ALONG);
    if (type != TYPE_LIST && type != TYPE_GRID) {
        platform::logLine("Inventory: the display type " + std::to_string(type) + " is not supported; the object shows a list");
        type = TYPE_LIST;
    }
    // The cell table has one entry for each cell, so the number of cells is limited before
    // UpdateDisplayList allocates it.
    if (type == TYPE_GRID && static_cast<int64_t>(nColumns) * nLines > MAX_GRID_CELLS) {
        platform::logLine("Inventory: a grid of " + std::to_string(nColumns) + " by " + std::to_string(nLines) +
                          " cells is too large; the object shows a list");
        type = TYPE_LIST;
    }
    // -1 stands for no selection and no highlighted entry.
    selectedCount = numSelected = numHilighted = -1;
    position = 0;
    bDropItem = false;
    // From here on, changes that other inventory objects make to the shared list also reach this
    // one.
    attach();
    // Tested after the fallbacks above, so an object that was turned into a list gets its scroll
    // bar too.
    if (type == TYPE_LIST) {
        slider = std::make_unique<CScrollBar>();
        SetSlider();
    }
    UpdateDisplayList();
    oldBHidden = false;
    bUpdateList = true;
    // Texts are laid out relative to the object's top left corner, and the surface has the size
    // read from the block.
    textSurface = CTextSurface::initWidthWidth(width, height);
    tempValue.forceInt(0);
    return true;
}

// Leaves the shared storage first, so that a change made by another inventory object no longer
// reaches this one while it is emptied.
void CRunInventory::destroyRunObject(bool) {
    detach();
    // The keys are views of names owned by the run's types and must not outlive them. Clearing
    // typesOf as well makes a later lookup build the map anew.
    typesByName.clear();
    typesOf = nullptr;
    textSurface.reset();
    slider.reset();
    displayList.clear();
    objectList.clear();
}

// Either argument may be null and then changes nothing. Only the size is taken from the rectangle,
// not its position.
void CRunInventory::setRunObjectFont(const CFontInfo* font, const CRect* rect) {
    if (font != nullptr) logFont = *font;
    if (rect != nullptr && ho != nullptr) {
        // The cells and the text surface keep their sizes.
        ho->hoImgWidth = rect->right - rect->left;
        ho->hoImgHeight = rect->bottom - rect->top;
    }
    // The text surface is redrawn only in a layout, so a new font would not appear without this.
    bUpdateList = true;
    if (ho != nullptr) ho->redraw();
}

void CRunInventory::setRunObjectTextColor(int32_t color) {
    fontColor = color;
    // The colour is baked into the text surface, which a layout alone redraws.
    bUpdateList = true;
    if (ho != nullptr) ho->redraw();
}

// ---------------------------------------------------------------------------------------------
// Frame objects

int32_t CRunInventory::GetFixedValue(const CObject* o) { return o != nullptr ? o->fixedValue() : 0; }

// Objects are kept as fixed values and looked up at each use, because one may be destroyed in
// between; the answer is then null. 0 means no object, as in GetFixedValue and in the empty cells
// of the grid.
CObject* CRunInventory::GetHO(int32_t fixedValue) const {
    return rh != nullptr && fixedValue != 0 ? rh->getLiveObjectFromFixed(fixedValue) : nullptr;
}

// Applies the inventory object's own visibility to its pictures; handleRunObject calls it when
// that visibility changes.
void CRunInventory::showHide(bool hide) {
    // Shown again, the pictures off the page are hidden by the next layout.
    if (!hide) hideEveryPicture = true;
    for (int32_t fv : objectList) {
        CObject* o = GetHO(fv);
        if (o == nullptr) continue;
        if (hide)
            CRun::objectHide(o);
        else
            CRun::objectShow(o);
    }
}

// x and y are the wanted top left corner, while hoX and hoY are where the hot spot lies: x 100
// with a hot spot at 16 sets hoX to 116.
void CRunInventory::SetPosition(CObject* o, int32_t x, int32_t y) {
    if (o == nullptr) return;
    o->hoX = wrapped(static_cast<int64_t>(x) + o->hoImgXSpot);
    o->hoY = wrapped(static_cast<int64_t>(y) + o->hoImgYSpot);
    // The position is written directly, so the object's movement and collision parts, where it has
    // them, are told of the change.
    if (o->rom) o->rom->rmMoveFlag = true;
    if (o->roc) o->roc->rcChanged = o->roc->rcCheckCollides = 1;
}

// Columns covered by the picture, a partly covered one counted whole: 40 pixels in cells of 32
// take 2. The object must not be null.
int32_t CRunInventory::blockColumns(const CObject* o) const { return cellsFor(o->hoImgWidth, itemSx); }
int32_t CRunInventory::blockLines(const CObject* o) const { return cellsFor(o->hoImgHeight, itemSy); }

// ---------------------------------------------------------------------------------------------
// The display list

void CRunInventory::UpdateDisplayList() {
    // The display lists, the counts and the record of entered pictures describe the same entries
    // and are emptied together before the rebuild.
    displayList.clear();
    objectList.clear();
    pictures.clear();
    entered.clear();
    hideEveryPicture = true;
    // Done before the early return, so that the table has its full size even without a list:
    // handleGrid indexes it by column and line without checking the size.
    if (isGrid()) pGrid.assign(static_cast<size_t>(nColumns) * static_cast<size_t>(nLines), 0);
    CInventoryList* model = list();
    if (model == nullptr || rh == nullptr) return;
    // Recorded for tableChanged, so that later changes can be settled item by item until the
    // object table changes again.
    seenRun = rh;
    seenTableChanges = rh->rhObjectTableChanges;
    model->ensureOrder();
    // One pass over the frame's objects finds, for every item of the number, its first active in
    // table order, and hides the actives of the items below the quantity shown.
    const int32_t n = number;
    byName.clear();
    firstObject.clear();
    for (size_t i = 0; i < model->list.size(); i++) {
        const CInventoryItem* item = model->list[i].get();
        if (item->number != n) continue;
        // emplace keeps the first index for a name, so the first of two items of equal name and
        // number gets the picture. The views point into the items, which stay in place during this
        // pass.
        byName.emplace(std::u16string_view(item->pName), i);
    }
    if (!byName.empty()) {
        // Parallel to the shared list: entry i is the picture of item i, null if none was found.
        firstObject.assign(model->list.size(), nullptr);
        const CObjInfo* lastType = nullptr;
        size_t lastItem = SIZE_MAX;
        for (CObject* o : rh->rhObjectList) {
            if (o == nullptr || o->hoType != OBJ_ACTIVE) continue;
            // Objects of one type come in runs: the type's answer is kept.
            if (o->hoOiList != lastType || lastType == nullptr) {
                lastType = o->hoOiList;
                const std::u16string* name = typeName(o);
                // Objects without a type name match no item, which SIZE_MAX records.
                auto it = name != nullptr ? byName.find(std::u16string_view(*name)) : byName.end();
                lastItem = it != byName.end() ? it->second : SIZE_MAX;
            }
            if (lastItem == SIZE_MAX) continue;
            const CInventoryItem* item = model->list[lastItem].get();
            // All actives of such an item are hidden, not just the first; they get no firstObject
            // and so no entry below.
            if (item->quantity < showQuantity)
                CRun::objectHide(o);
            else if (firstObject[lastItem] == nullptr)
                firstObject[lastItem] = o;
        }
        // A second pass in list order, because the first one met the objects in the order of the
        // frame's table and the display follows the list.
        for (size_t i = 0; i < model->list.size(); i++) {
            CObject* o = firstObject[i];
            if (o == nullptr) continue;
            CInventoryItem* item = model->list[i].get();
            // Only the first active is hidden here, and the item gets no entry.
            if ((item->flags & CInventoryItem::FLAG_VISIBLE) == 0) {
                CRun::objectHide(o);
                continue;
            }
            displayList.push_back(item);
            const int32_t fv = GetFixedValue(o);
            objectList.push_back(fv);
            pictures[fv]++;
            if (!isGrid()) continue;
            // The block is computed in 64 bits, as item->x comes from saved data or actions and
            // may be near the limits.
            const int64_t right = static_cast<int64_t>(item->x) + blockColumns(o);
            const int64_t bottom = static_cast<int64_t>(item->y) + blockLines(o);
            // Only the part of the block inside the grid is filled: an item at x -1 that is 3
            // columns wide marks columns 0 and 1. Where blocks overlap, the item later in the list
            // takes the cell.
            for (int64_t y = std::max<int64_t>(item->y, 0); y < std::min<int64_t>(bottom, nLines); y++)
                for (int64_t x = std::max<int64_t>(item->x, 0); x < std::min<int64_t>(right, nColumns); x++)
                    pGrid[static_cast<size_t>(y * nColumns + x)] = fv;
            // Done in list order, so the later item also lies in front, in agreement with the cell
            // it took.
            if (rh->spriteGen != nullptr && o->roc && o->roc->rcSprite != nullptr)
                rh->spriteGen->moveSpriteToFront(o->roc->rcSprite);
        }
    }
    // By name, items of equal names kept in their order.
    if (sortedNow()) reorder();
    bUpdateList = true;
    if (ho != nullptr) ho->redraw();
}

// Drops the entries whose pictures are gone and answers whether there were any. The items stay in
// the shared list, unlike in cleanList.
bool CRunInventory::CheckDisplayList() {
    bool removed = false;
    const bool wasSorted = sortedNow();
    // Backwards, so that an erase does not shift entries still to be visited. The test before the
    // decrement also ends the loop at once for an empty list.
    for (size_t i = displayList.size(); i-- > 0;) {
        if (GetHO(objectList[i]) != nullptr) continue;
        eraseEntry(i);
        removed = true;
    }
    if (wasSorted != sortedNow()) reorder();
    return removed;
}

// Removes from the shared list, and so for every inventory object, the displayed items whose
// picture no longer exists. The displays give up their entries before the item is destroyed.
void CRunInventory::cleanList() {
    CInventoryList* model = list();
    if (model == nullptr) return;
    bool dropped = false;
    // The entries go from the display lists with their items: none points at a destroyed item.
    const bool wasSorted = sortedNow();
    for (size_t i = displayList.size(); i-- > 0;) {
        if (GetHO(objectList[i]) != nullptr) continue;
        // Kept before the erase, since the entry holding the pointer disappears.
        CInventoryItem* gone = displayList[i];
        eraseEntry(i);
        // Takes the item out of the other displays of its number; in this one the entry is already
        // gone, so the loop's indexes are not disturbed.
        takeBefore({gone});
        // Looked up for each item, as earlier removals have moved the places in the list.
        const int32_t at = model->indexOf(gone);
        if (at >= 0) model->RemoveAt(static_cast<size_t>(at));
        // The local flag has the other objects settled below; the member tells handleRunObject
        // that a redraw is due.
        dropped = droppedByClean = true;
    }
    if (wasSorted != sortedNow()) reorder();
    if (!dropped || storage == nullptr) return;
    // The others of the number lay out their pages (or rebuild, the frame's objects having gone).
    for (size_t i = 0; i < storage->objects.size(); i++) {
        CRunInventory* o = storage->objects[i];
        // No items to put back: this asks for a new page layout, or for a rebuild where settle
        // finds one necessary.
        if (o != this && o->showsNumber(number)) o->settle({});
    }
}

// The highest position that still fills the page: 10 entries with a page of 4 give 6. Fewer
// entries than a page give 0.
int32_t CRunInventory::lastPageStart() const {
    return static_cast<int32_t>(std::max<int64_t>(0, static_cast<int64_t>(displayList.size()) - pageSize()));
}

// Scrolls no further than needed to bring the entry onto the page. From position 0 with a page of
// 4, index 6 gives position 3, so entries 3 to 6 show; an entry already on the page changes
// nothing.
void CRunInventory::CenterDisplay(int32_t index) {
    if (index < position)
        position = index;
    else if (static_cast<int64_t>(index) >= static_cast<int64_t>(position) + pageSize())
        position = static_cast<int32_t>(std::max<int64_t>(0, static_cast<int64_t>(index) - pageSize() + 1));
}

// Places the bar, 8 pixels thick, along the bottom edge or the right one; the horizontal flag goes
// first when both are set. A layout calls this again, so the bar follows the object when it moves.
void CRunInventory::SetSlider() {
    if (!slider || ho == nullptr || rh == nullptr) return;
    const int32_t x = windowRelative(ho->hoX, rh->rhWindowX), y = windowRelative(ho->hoY, rh->rhWindowY);
    const int32_t w = ho->hoImgWidth, h = ho->hoImgHeight;
    if ((flags & IFLAG_HSCROLL) != 0)
        slider->Initialise(rh, x, y + h - 8, w, 8, scrollColor, scrollColor2);
    else if ((flags & IFLAG_VSCROLL) != 0)
        slider->Initialise(rh, x + w - 8, y, 8, h, scrollColor, scrollColor2);
}

// Gives the fixed value held by a cell and, in out, the rectangle of the whole block around it; an
// empty cell or one outside the grid gives 0 and its own rectangle. If columns 2 to 4 hold the
// same picture, any of them gives left 2 and right 5, which is 64 to 160 past the origin in cells
// of 32.
int32_t CRunInventory::GetGridRect(int32_t x, int32_t y, CRect& out) const {
    const int32_t ox = ho != nullptr && rh != nullptr ? windowRelative(ho->hoX, rh->rhWindowX) : 0;
    const int32_t oy = ho != nullptr && rh != nullptr ? windowRelative(ho->hoY, rh->rhWindowY) : 0;
    auto cell = [&](int32_t c, int32_t l) { return pGrid[static_cast<size_t>(l) * static_cast<size_t>(nColumns) + static_cast<size_t>(c)]; };
    // right and bottom are exclusive, so a single cell spans one column and one line.
    int32_t left = x, right = x + 1, top = y, bottom = y + 1;
    int32_t value = 0;
    // The size test covers a table that has not been filled for this grid, which must not be
    // indexed.
    const bool inside = x >= 0 && y >= 0 && x < nColumns && y < nLines &&
                        pGrid.size() == static_cast<size_t>(nColumns) * static_cast<size_t>(nLines);
    if (inside) value = cell(x, y);
    if (value != 0) {
        // Searches from the edge of the grid for the first cell with the value, while the right
        // side grows cell by cell from the one asked for.
        for (int32_t c = 0; c <= x; c++)
            if (cell(c, y) == value) {
                left = c;
                break;
            }
        while (right < nColumns && cell(right, y) == value) right++;
        for (int32_t l = 0; l <= y; l++)
            if (cell(x, l) == value) {
                top = l;
                break;
            }
        while (bottom < nLines && cell(x, bottom) == value) bottom++;
    }
    auto at = [](int32_t origin, int64_t k, int32_t size) { return wrapped(origin + k * size); };
    out = CRect{at(ox, left, itemSx), at(oy, top, itemSy), at(ox, right, itemSx), at(oy, bottom, itemSy)};
    return value;
}

// Finds the displayed entry whose picture exists and whose type still bears the name; -1
// otherwise.
int32_t CRunInventory::shownEntry(std::u16string_view name) const {
    // A picture's type has its item's name: without two items of a name, the one item of the name
    // is the only candidate.
    CInventoryList* model = list();
    if (model != nullptr && !model->hasDuplicates()) {
        // entryOf searches by order keys, so they have to match the list first.
        model->ensureOrder();
        const int32_t at = entryOf(model->GetItem(number, name));
        if (at < 0) return -1;
        const std::u16string* t = typeName(GetHO(objectList[static_cast<size_t>(at)]));
        // The entry can outlast its picture until the next handling, so the live object is checked
        // as well.
        return t != nullptr && *t == name ? at : -1;
    }
    for (size_t i = 0; i < displayList.size(); i++) {
        const std::u16string* t = typeName(GetHO(objectList[i]));
        if (t != nullptr && *t == name) return static_cast<int32_t>(i);
    }
    return -1;
}

// The pointer belongs to the shared list and is good only until the item is removed.
CInventoryItem* CRunInventory::FindItem(std::u16string_view name) const {
    const int32_t at = shownEntry(name);
    return at >= 0 ? displayList[static_cast<size_t>(at)] : nullptr;
}

CObject* CRunInventory::FindHO(std::u16string_view name) const {
    const int32_t at = shownEntry(name);
    return at >= 0 ? GetHO(objectList[static_cast<size_t>(at)]) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Drawing

int32_t CRunInventory::textHeight(std::u16string_view text) {
    // The height of the lines laid in 1000 by 1000 pixels, rounded up: a rectangle of the height
    // truncated would be a fraction of a pixel short of a line, which then would not be drawn.
    platform::Font* font = logFont.createFont();
    // No font or no text takes no height, so the callers' sums stay valid.
    if (font == nullptr || text.empty()) return 0;
    CServices::layoutText(text, *font, 1000.0f, 1000.0f, measure_);
    return static_cast<int32_t>(std::ceil(std::min(measure_.height(), 1000.0f)));
}

// Fills in the quantity for %q and the maximum for %m, the first of each, in a copy of the display
// string. A string with neither gives nullopt, and the caller then draws no text. "Coins %q/%m"
// with 3 of 10 gives "Coins 3/10".
std::optional<std::u16string> CRunInventory::itemText(const CInventoryItem& item) {
    std::u16string s = item.pDisplayString;
    const size_t q = s.find(u"%q");
    const bool hasM = s.find(u"%m") != std::u16string::npos;
    if (q == std::u16string::npos && !hasM) return std::nullopt;
    if (q != std::u16string::npos) s.replace(q, 2, CServices::intToString(item.quantity, 0));
    // Searched again, because a quantity longer or shorter than the two characters of %q has moved
    // what follows.
    const size_t m = s.find(u"%m");
    if (m != std::u16string::npos) s.replace(m, 2, CServices::intToString(item.maximum, 0));
    return s;
}

void CRunInventory::displayRunObject(CRenderer* renderer) {
    if (ho == nullptr || rh == nullptr) return;
    if (isGrid())
        displayGrid(renderer);
    else
        displayList_(renderer);
}

// Shows, hides and positions the pictures of the current page, and renews the texts when a layout
// is due. The renderer may be null: the surface and the scroll bar are then not drawn, but the
// layout is still made.
void CRunInventory::displayList_(CRenderer* renderer) {
    // An empty list draws nothing and keeps bUpdateList: it is rebuilt at every handling.
    if (displayList.empty()) return;
    const int32_t sx = windowRelative(ho->hoX, rh->rhWindowX), sy = windowRelative(ho->hoY, rh->rhWindowY);
    // A cleared surface is uploaded even when no text is drawn into it any more.
    const bool cleared = bUpdateList && textSurface;
    if (cleared) textSurface->manualClear(fontColor);
    // The highlighted entry is worked out anew from the cursor, so a cursor over no entry leaves
    // none.
    pNameHilighted.reset();
    numHilighted = -1;
    const auto count = static_cast<int64_t>(displayList.size());
    const int64_t first = std::max<int64_t>(position, 0);
    // One past the last entry of the page, which may be partly filled.
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(position) + pageSize(), count);
    // The pictures off the page are hidden: after a rebuild and in a frame's drawing every one of
    // them (something else may have shown one), else those the last layout showed and those that
    // entered the display list since, the only ones that can stand shown off the page.
    onPage.clear();
    // Still in display order here; the sort below serves the binary search alone.
    for (int64_t i = first; i < end; i++) onPage.push_back(objectList[static_cast<size_t>(i)]);
    if (renderer != nullptr || hideEveryPicture) {
        for (int64_t i = 0; i < count; i++)
            if (i < first || i >= end)
                if (CObject* o = GetHO(objectList[static_cast<size_t>(i)])) CRun::objectHide(o);
        hideEveryPicture = false;
    } else {
        std::sort(onPage.begin(), onPage.end());
        // A picture that has since left the display is no longer in pictures and is not touched,
        // as it is not this object's to hide any more.
        for (const std::vector<int32_t>* left : {&laidOut, &entered})
            for (int32_t fv : *left)
                if (pictures.count(fv) != 0 && !std::binary_search(onPage.begin(), onPage.end(), fv))
                    if (CObject* o = GetHO(fv)) CRun::objectHide(o);
    }
    entered.clear();
    // Starts the record of what this layout shows, which the next one compares with its own page.
    laidOut.clear();
    const int64_t cursorIndex = static_cast<int64_t>(position) + static_cast<int64_t>(yCursor) * nColumns + xCursor;
    for (int64_t i = first; i < end; i++) {
        const auto k = static_cast<size_t>(i);
        CObject* o = GetHO(objectList[k]);
        // A picture destroyed since the last check leaves its cell empty in this layout.
        if (o == nullptr) continue;
        laidOut.push_back(objectList[k]);
        CRun::objectShow(o);
        const CInventoryItem* item = displayList[k];
        const int32_t c = static_cast<int32_t>((i - position) % nColumns), l = static_cast<int32_t>((i - position) / nColumns);
        const int32_t cx = c * itemSx, cy = l * itemSy;
        // The highlight is noted even when the cursor itself is not drawn.
        if (i == cursorIndex) {
            pNameHilighted = item->pName;
            numHilighted = static_cast<int32_t>(i);
            if ((flags & IFLAG_CURSOR) != 0 && cursorType >= 1) {
                CRect r{sx + cx, sy + cy, sx + cx + itemSx - 1, sy + cy + itemSy - 1};
                if (cursorType == 1)
                    inventorydraw::outline(renderer, cursorColor, r);
                else
                    inventorydraw::fill(renderer, cursorColor, r.left, r.top, r.right - r.left, r.bottom - r.top);
            }
        }
        const int32_t w = o->hoImgWidth, h = o->hoImgHeight;
        // Centred in the cell unless a text moves it: a picture of 20 in a cell of 64 starts at 32
        // - 10 = 22.
        int32_t ox = cx + itemSx / 2 - w / 2, oy = cy + itemSy / 2 - h / 2;
        // Texts and the positions that depend on them change only in a layout; in between, the
        // surface keeps what was drawn.
        if (maximum >= 2 && bUpdateList) {
            if (std::optional<std::u16string> text = itemText(*item)) {
                const int32_t e = textHeight(*text);
                // The text starts 8 pixels right of the picture unless an alignment below widens
                // it; top and bottom are set further down. The coordinates are relative to the
                // object, like the surface.
                CRect tr{cx + w + 8, 0, cx + itemSx, 0};
                if ((textAlignment & ALIGN_RIGHT) != 0) {
                    ox = cx + itemSx - w;
                    tr.left = cx;
                } else if ((textAlignment & ALIGN_HCENTER) != 0) {
                    tr.left = cx;
                } else {
                    ox = cx;
                }
                if ((textAlignment & ALIGN_TOP) != 0) {
                    // Text above picture, the two and the gap of 8 centred as one block. In a cell
                    // of 100 with a picture of 40 and a text of 12, the block is 60 high: text
                    // from 20 to 32, picture from 40 to 80.
                    tr.top = cy + itemSy / 2 - (h + e + 8) / 2;
                    tr.bottom = tr.top + e;
                    oy = tr.bottom + 8;
                } else if ((textAlignment & ALIGN_VCENTER) != 0) {
                    // Both are centred on the middle of the cell, each by its own height.
                    oy = cy + itemSy / 2 - h / 2;
                    tr.top = cy + itemSy / 2 - e / 2;
                    tr.bottom = tr.top + e;
                } else {
                    // The picture goes above the text: with the same sizes it spans 20 to 60 and
                    // the text 68 to 80.
                    oy = cy + itemSy / 2 - (e + h + 8) / 2;
                    tr.top = oy + h + 8;
                    tr.bottom = tr.top + e;
                }
                // Below displayQuantity the text is left out, but the picture keeps the place
                // computed for the two.
                if (item->quantity >= displayQuantity && textSurface) {
                    textSurface->manualDrawText(*text, 0, tr, fontColor, &logFont);
                }
            }
        }
        if (bUpdateList) SetPosition(o, wrapped(static_cast<int64_t>(ho->hoX) + ox), wrapped(static_cast<int64_t>(ho->hoY) + oy));
    }
    if (textSurface) {
        if (cleared) textSurface->manualUploadTexture();
        if (renderer != nullptr) textSurface->draw(renderer, sx, sy, 0, 0);
    }
    SetSlider();
    if (slider && renderer != nullptr) slider->DrawBar(renderer);
    // The layout is done; the flag stays down until a change of items, cursor, scroll position or
    // font asks for another.
    bUpdateList = false;
    bDropItem = false;
}

// Draws the grid with its cursor, and places the pictures when a layout is due. Page and scrolling
// play no part: an item's own x and y decide where it stands.
void CRunInventory::displayGrid(CRenderer* renderer) {
    if ((flags & IFLAG_DISPLAYGRID) != 0 && renderer != nullptr) {
        CRect r;
        for (int32_t y = 0; y < nLines; y++)
            for (int32_t x = 0; x < nColumns; x++) {
                // Cells of one block give the same rectangle, so an item spanning several cells
                // gets one frame with no lines across it.
                GetGridRect(x, y, r);
                inventorydraw::outline(renderer, gridColor, r);
            }
        // The drop target takes the place of the cursor. It lasts for one drawing, since bDropItem
        // is cleared below.
        if (bDropItem) {
            inventorydraw::fill(renderer, cursorColor, rcDrop.left, rcDrop.top, rcDrop.right - rcDrop.left,
                                rcDrop.bottom - rcDrop.top);
        } else if ((flags & IFLAG_CURSOR) != 0 && cursorType >= 1) {
            // Covers the whole block under the cursor, not just the one cell.
            GetGridRect(xCursor, yCursor, r);
            inventorydraw::fill(renderer, cursorColor, r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
    }
    if (bUpdateList) {
        for (size_t k = 0; k < displayList.size(); k++) {
            CObject* o = GetHO(objectList[k]);
            if (o == nullptr) continue;
            CRun::objectShow(o);
            CRect r;
            GetGridRect(displayList[k]->x, displayList[k]->y, r);
            const int32_t w = o->hoImgWidth, h = o->hoImgHeight;
            // The middle of the block less half the picture, and less one pixel for each column it
            // covers: a block from 64 to 128 and a picture of 40 in cells of 32 give 96 - 2 - 20 =
            // 74.
            const int64_t left = (static_cast<int64_t>(r.left) + r.right) / 2 - cellsFor(w, itemSx) - w / 2;
            const int64_t top = (static_cast<int64_t>(r.top) + r.bottom) / 2 - cellsFor(h, itemSy) - h / 2;
            // GetGridRect answers relative to the window and SetPosition expects frame
            // coordinates, so the window's offset is added back.
            SetPosition(o, wrapped(left + rh->rhWindowX), wrapped(top + rh->rhWindowY));
        }
    }
    bUpdateList = false;
    bDropItem = false;
}

// ---------------------------------------------------------------------------------------------
// Touches

void CRunInventory::raiseSelection(const std::u16string& name, int32_t fixedValue) {
    // The count and the name are stored before the events are raised, so that what runs in answer
    // to them already finds this selection.
    selectedCount = ho->getEventCount();
    conditionString = name;
    ho->generateEvent(0, 0);
    // The first event may have destroyed the picture: it is looked up again.
    if (CObject* o = GetHO(fixedValue)) ho->generateEvent(2, o->hoOi);
}

// Runs in a fixed order: items with vanished pictures go first, then the display is rebuilt or
// checked, then visibility is passed on, and touches come last, when they can be matched with
// current entries. The answer says whether the object must be drawn again.
int32_t CRunInventory::handleRunObject() {
    if (ho == nullptr || rh == nullptr) return 0;
    int32_t answer = 0;
    // cleanList only sets this flag, so it is lowered before the call.
    droppedByClean = false;
    cleanList();
    if (bUpdateList) {
        UpdateDisplayList();
        answer = REFLAG_DISPLAY;
    } else if (CheckDisplayList() || droppedByClean) {
        answer = REFLAG_DISPLAY;
    }
    if (bRedraw) {
        bRedraw = false;
        answer = REFLAG_DISPLAY;
    }
    const bool hidden = hiddenSprite(ho);
    // Acts on a change alone, so pictures shown or hidden by other means meanwhile are not
    // overridden at every handling.
    if (hidden != oldBHidden) {
        oldBHidden = hidden;
        showHide(hidden);
    }
    // A hidden inventory takes no touches and leaves its cursor where it was.
    if (hidden) return answer;
    bool changed = false;
    if (isGrid())
        handleGrid(changed);
    else
        handleList(changed);
    return changed ? REFLAG_DISPLAY : answer;
}

// Moves the cursor to the touched cell, notes the item there and raises the selection on a press.
// The changed flag is only ever set here, not cleared.
void CRunInventory::handleGrid(bool& changed) {
    const int32_t mx = wrapped(static_cast<int64_t>(rh->rh2MouseX) - ho->hoX);
    const int32_t my = wrapped(static_cast<int64_t>(rh->rh2MouseY) - ho->hoY);
    const bool inBox = mx >= 0 && mx < ho->hoImgWidth && my >= 0 && my < ho->hoImgHeight;
    const bool inside = (flags & IFLAG_MOUSE) != 0 && inBox;
    // Division truncates towards zero, so -5 / 32 is 0 and would pass for the first cell; the
    // results count only together with inside.
    const int32_t tx = mx / itemSx, ty = my / itemSy;
    auto cell = [&](int32_t x, int32_t y) { return pGrid[static_cast<size_t>(y) * static_cast<size_t>(nColumns) + static_cast<size_t>(x)]; };
    bool hovered = false;
    // The box may be wider than its whole cells: at width 100 with cells of 32, pixel 97 gives
    // column 3, which does not exist.
    if (inside && tx < nColumns && ty < nLines) {
        hovered = true;
        if (tx != xCursor || ty != yCursor) {
            xCursor = tx;
            yCursor = ty;
            changed = true;
        }
        if (const int32_t v = cell(tx, ty); v != 0) {
            // The cell table can still hold a picture whose entry has been dropped since the last
            // rebuild, so both the entry and the object are checked.
            auto it = std::find(objectList.begin(), objectList.end(), v);
            if (it != objectList.end() && GetHO(v) != nullptr) {
                pNameHilighted = displayList[static_cast<size_t>(it - objectList.begin())]->pName;
                // In a grid this is the number of the cell, line by line, and not an index in the
                // display list.
                numHilighted = tx + ty * nColumns;
            }
        }
    }
    const bool down = rh->rhApp != nullptr && rh->rhApp->bMouseDown;
    // Reacts to the moment of pressing or releasing, not to a button held down.
    if (down != oldBMouse) {
        oldBMouse = down;
        // The cursor may have been set from elsewhere, and cell does not check its bounds.
        const bool cursorInside = xCursor >= 0 && yCursor >= 0 && xCursor < nColumns && yCursor < nLines;
        if (down && (flags & IFLAG_MOUSE) != 0 && cursorInside) {
            const int32_t v = cell(xCursor, yCursor);
            const std::u16string* name = typeName(GetHO(v));
            if (v != 0 && name != nullptr) {
                pNameSelected = pNameHilighted;
                numSelected = xCursor + yCursor * nColumns;
                // Passes a copy of the name, since the events may destroy the object and the
                // type's string is only borrowed.
                raiseSelection(std::u16string(*name), v);
            }
        }
        activateAt(inBox, mx, my);
        changed = true;
    }
    if (cursorFollows(hovered)) changed = true;
}

// Works without IFLAG_MOUSE, on the box alone. It is called on press and on release, so activation
// reflects where the latest of these took place.
void CRunInventory::activateAt(bool inBox, int32_t mx, int32_t my) {
    // The touched cell, whether touch selection makes the list's tc and tl cells or pixel offsets.
    bActivated = (flags & IFLAG_ACTIVATE) != 0 && inBox;
    // Inside the box the offsets are not negative, but they may lie in the strip beyond the last
    // whole cell, where the cursor stays put.
    if (bActivated && mx / itemSx < nColumns && my / itemSy < nLines) {
        xCursor = mx / itemSx;
        yCursor = my / itemSy;
    }
}

// Sets or clears the cursor flag according to hover and activation, and answers true only if that
// altered it, so that a still pointer causes no redraw. A forced cursor is left alone.
bool CRunInventory::cursorFollows(bool hovered) {
    if ((flags & IFLAG_FORCECURSOR) != 0) return false;
    const int32_t want = hovered || bActivated ? flags | IFLAG_CURSOR : flags & ~IFLAG_CURSOR;
    if (want == flags) return false;
    flags = want;
    return true;
}

// First brings the position and the cursor back within the entries, then handles hover, selection
// and drag scrolling. Whatever changes asks for a layout and updates the scroll bar.
void CRunInventory::handleList(bool& changed) {
    const auto count = static_cast<int64_t>(displayList.size());
    bool any = false;
    const int32_t last = lastPageStart();
    // Entries may have gone since the last handling; the page moves back so that it stays as full
    // as possible.
    if (position >= 1 && position > last) {
        position = last;
        any = true;
    }
    if (static_cast<int64_t>(position) + static_cast<int64_t>(yCursor) * nColumns + xCursor >= count) {
        xCursor = yCursor = 0;
        any = true;
    }
    const int32_t mx = wrapped(static_cast<int64_t>(rh->rh2MouseX) - ho->hoX);
    const int32_t my = wrapped(static_cast<int64_t>(rh->rh2MouseY) - ho->hoY);
    const bool inBox = mx >= 0 && mx < ho->hoImgWidth && my >= 0 && my < ho->hoImgHeight;
    const bool inside = (flags & IFLAG_MOUSE) != 0 && inBox;
    const int32_t tc = inside ? mx / itemSx : mx, tl = inside ? my / itemSy : my;
    bool hovered = false;
    if (count > 0 && inside && tc < nColumns && tl < nLines) {
        const int64_t index = static_cast<int64_t>(position) + static_cast<int64_t>(tl) * nColumns + tc;
        // The last line may be partly filled; its empty cells do not take the cursor.
        if (index < count) {
            if (tc != xCursor || tl != yCursor) {
                xCursor = tc;
                yCursor = tl;
                any = true;
            }
            pNameHilighted = displayList[static_cast<size_t>(index)]->pName;
            numHilighted = static_cast<int32_t>(index);
            hovered = true;
        }
    }
    const bool down = rh->rhApp != nullptr && rh->rhApp->bMouseDown;
    if (down != oldBMouse) {
        oldBMouse = down;
        if (down && (flags & IFLAG_MOUSE) != 0) {
            scrollX = wrapped(static_cast<int64_t>(tc) * itemSx);
            scrollY = wrapped(static_cast<int64_t>(tl) * itemSy);
            // The page at the moment of the press. A drag computes its position from here each
            // time, so handlings do not add up their movements.
            scrollPosition = position;
            const int64_t index = static_cast<int64_t>(position) + static_cast<int64_t>(yCursor) * nColumns + xCursor;
            // The cursor can stand outside the entries, so the index is checked before the two
            // lists are read.
            if (index >= 0 && index < static_cast<int64_t>(displayList.size())) {
                pNameSelected = pNameHilighted;
                numSelected = static_cast<int32_t>(index);
                // Copies: the events raised may change the lists.
                const std::u16string name = displayList[static_cast<size_t>(index)]->pName;
                const int32_t fv = objectList[static_cast<size_t>(index)];
                raiseSelection(name, fv);
            }
        }
        activateAt(inBox, mx, my);
        any = true;
    }
    if (down && (flags & (IFLAG_VSCROLL | IFLAG_HSCROLL)) != 0) {
        int64_t p = position;
        if ((flags & IFLAG_VSCROLL) != 0) {
            int64_t k = static_cast<int64_t>(my) - scrollY;
            // Division truncates towards zero, so without this the first cell of movement upwards
            // would not count. With lines of 32, 1 pixel above the start gives -33 / 32 = -1, one
            // line of entries forward; 40 pixels below gives 1, one line back.
            if (my < scrollY) k -= itemSy;
            p = static_cast<int64_t>(scrollPosition) - static_cast<int64_t>(nColumns) * (k / itemSy);
        } else {
            int64_t k = static_cast<int64_t>(mx) - scrollX;
            if (mx < scrollX) k -= itemSx;
            // Sideways, a cell of movement shifts the position by nLines entries.
            p = static_cast<int64_t>(scrollPosition) - static_cast<int64_t>(nLines) * (k / itemSx);
        }
        // lastPageStart is asked again, since the selection events may have shortened the list. It
        // is at least 0, so the bounds of the clamp stay in order.
        position = static_cast<int32_t>(std::clamp<int64_t>(p, 0, lastPageStart()));
        any = true;
    }
    if (cursorFollows(hovered)) any = true;
    if (!any) return;
    // The count from the top may be out of date after the selection events.
    const auto now = static_cast<int64_t>(displayList.size());
    if (slider && slider->bInitialised)
        slider->SetPosition(position, static_cast<int32_t>(std::min<int64_t>(now - position, pageSize())),
                            static_cast<int32_t>(now));
    // The positions, the texts and the hidden pictures all depend on the page, so it is laid out
    // again.
    bUpdateList = true;
    changed = true;
}

// ---------------------------------------------------------------------------------------------
// Dump

void CRunInventory::dumpFields(DumpSink& sink) {
    sink.integer("inventoryNumber", number);
    sink.integer("position", position);
    sink.text("selected", pNameSelected.value_or(u""));
    sink.text("hilighted", pNameHilighted.value_or(u""));
    sink.openList("inventory");
    // The whole shared list is written, items of other inventory numbers included, so two
    // inventory objects dump the same items.
    if (CInventoryList* model = list()) {
        for (const auto& item : model->list) {
            sink.openObject("");
            sink.integer("number", item->number);
            sink.text("name", item->pName);
            sink.integer("quantity", item->quantity);
            sink.integer("maximum", item->maximum);
            sink.integer("flags", item->flags);
            // Every object or list opened here needs its own close, in reverse order; a missing
            // one would nest the following items inside this one.
            sink.openObject("cell");
            sink.integer("x", item->x);
            sink.integer("y", item->y);
            sink.close();
            sink.openList("properties");
            for (const CInventoryProperty& p : item->properties) {
                sink.openObject("");
                sink.text("name", p.pName);
                sink.integer("value", p.value);
                sink.integer("minimum", p.minimum);
                sink.integer("maximum", p.maximum);
                sink.close();
            }
            sink.close();
            sink.close();
        }
    }
    // Closes the inventory list, which is opened and stays empty when there is no shared list.
    sink.close();
}
