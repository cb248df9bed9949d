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
constexpr int32_t MAX_CELLS_ALONG = 0x7FFF;  // columns or lines, so that a page stays inside 32 bits

const std::u16string* typeName(const CObject* ho) {
    return ho != nullptr && ho->hoOiList != nullptr && ho->hoOiList->oilName ? ho->hoOiList->oilName.get() : nullptr;
}

int32_t wrapped(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// ceil(a / b) for b >= 1.
int32_t cellsFor(int32_t size, int32_t cell) {
    if (size <= 0) return 0;
    return static_cast<int32_t>((static_cast<int64_t>(size) + cell - 1) / cell);
}

bool hiddenSprite(const CObject* ho) { return ho != nullptr && ho->ros && (ho->ros->rsFlags & CRSpr::RSFLAG_HIDDEN) != 0; }

}  // namespace

CRunInventory::CRunInventory() = default;
CRunInventory::~CRunInventory() { detach(); }

// ---------------------------------------------------------------------------------------------
// The shared list

void CRunInventory::attach() {
    if (storage != nullptr || rh == nullptr) return;
    CRun* root = rh->rootStorage();
    if (root == nullptr) return;
    storage = root->getStorage<CInventoryStorage>(CInventoryStorage::ID);
    if (storage == nullptr)
        storage = static_cast<CInventoryStorage*>(
            root->addStorage(std::make_unique<CInventoryStorage>(), CInventoryStorage::ID));
    if (storage != nullptr) storage->objects.push_back(this);
}

void CRunInventory::detach() {
    if (storage == nullptr) return;
    auto& objects = storage->objects;
    objects.erase(std::remove(objects.begin(), objects.end(), this), objects.end());
    storage = nullptr;
}

void CInventoryStorage::afterEvents(CRun& run) {
    for (size_t i = 0; i < objects.size(); i++)
        if (objects[i]->rh == &run) objects[i]->refresh();
}

bool CInventoryStorage::beforeRead(CRun& run, int16_t type, int16_t oi) {
    // An inventory's own conditions, actions and expressions read, and bring up to date, only what
    // they need: the list's other objects wait, and a fill by actions rebuilds nothing until
    // something else runs. The raised events of a selection run through here again.
    bool own = false, waiting = false;
    for (const CRunInventory* o : objects)
        if (o->rh == &run && o->ho != nullptr && o->ho->hoType == type && o->ho->hoOi == oi) own = true;
    // By index: a rebuild registers nothing, but hides and shows objects.
    for (size_t i = 0; i < objects.size(); i++) {
        CRunInventory* o = objects[i];
        if (o->rh != &run || !o->isStale()) continue;
        if (own)
            waiting = true;
        else
            o->refresh();
    }
    return waiting;
}

void CRunInventory::afterModelChange(bool everyNumber) {
    if (storage == nullptr) return;
    for (CRunInventory* other : storage->objects)
        if (other != this && (everyNumber || other->number == number)) other->markStale();
}

void CRunInventory::markStale() {
    // No redraw is asked here: an object drawn without a sprite would draw, and so rebuild, at
    // once. The handling and the drawing that come next rebuild it, and the rebuild asks.
    stale = true;
    // The events bring it up to date before anything else reads the pictures.
    if (rh != nullptr) rh->rh4RefreshBeforeRead = true;
}

void CRunInventory::modelChanged() {
    markStale();
    afterModelChange();
}

const std::vector<const CObjInfo*>* CRunInventory::typesNamed(std::u16string_view name) {
    if (rh == nullptr) return nullptr;
    if (typesOf != rh || typesCount != rh->rhOiList.size()) {
        typesByName.clear();
        for (const auto& oil : rh->rhOiList)
            if (oil && oil->oilType == OBJ_ACTIVE && oil->oilName) typesByName[std::u16string_view(*oil->oilName)].push_back(oil.get());
        typesOf = rh;
        typesCount = rh->rhOiList.size();
    }
    auto it = typesByName.find(name);
    return it != typesByName.end() ? &it->second : nullptr;
}

bool CRunInventory::wouldShow(std::u16string_view name) {
    CInventoryList* model = list();
    const CInventoryItem* item = model != nullptr ? model->GetItem(number, name) : nullptr;
    if (item == nullptr || (item->flags & CInventoryItem::FLAG_VISIBLE) == 0 || item->quantity < showQuantity) return false;
    const std::vector<const CObjInfo*>* types = typesNamed(name);
    return types != nullptr && std::any_of(types->begin(), types->end(), [](const CObjInfo* t) { return t->oilObject >= 0; });
}

void CRunInventory::eachActiveNamed(std::u16string_view name, const std::function<void(CObject*)>& visit) {
    const std::vector<const CObjInfo*>* types = typesNamed(name);
    if (types == nullptr) return;
    const size_t size = rh->rhObjectList.size();
    for (const CObjInfo* t : *types) {
        int32_t n = t->oilObject;
        for (size_t steps = 0; n >= 0 && static_cast<size_t>(n) < size && steps < size; steps++) {
            CObject* o = rh->rhObjectList[static_cast<size_t>(n)];
            if (o == nullptr) break;
            if (o->hoType == OBJ_ACTIVE) visit(o);
            n = o->hoNumNext;
        }
    }
}

CObject* CRunInventory::pictureOf(const CInventoryItem& item) {
    // Shown by the last rebuild: the picture it gave, as the display list gives it.
    if (shownByLastRebuild(item)) return GetHO(item.shownPicture);
    if (!stale) return nullptr;
    // Added or changed since: the first active of the name's types in the object table, as a
    // rebuild takes it.
    CObject* first = nullptr;
    eachActiveNamed(item.pName, [&first](CObject* o) {
        if (first == nullptr || o->hoNumber < first->hoNumber) first = o;
    });
    return first;
}

void CRunInventory::hideAsARebuildWould(std::u16string_view name) {
    CInventoryList* model = list();
    const CInventoryItem* item = model != nullptr ? model->GetItem(number, name) : nullptr;
    if (item == nullptr || rh == nullptr) return;
    if (item->quantity < showQuantity)
        eachActiveNamed(name, [](CObject* o) { CRun::objectHide(o); });
    else if ((item->flags & CInventoryItem::FLAG_VISIBLE) == 0)
        if (CObject* o = pictureOf(*item)) CRun::objectHide(o);
}

// ---------------------------------------------------------------------------------------------
// Creation

bool CRunInventory::createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t) {
    if (ho != nullptr) ho->placeAtCreation(cob);
    int32_t width = 0, height = 0;
    if (file != nullptr) {
        width = file->readAInt();
        height = file->readAInt();
        number = file->readAShort();
        itemSx = file->readAShort();
        itemSy = file->readAShort();
        flags = file->readAInt();
        textAlignment = file->readAInt();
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
    itemSx = std::max(itemSx, 1);
    itemSy = std::max(itemSy, 1);
    if (ho != nullptr) {
        ho->hoImgWidth = width;
        ho->hoImgHeight = height;
    }
    nColumns = std::clamp(width / itemSx, 1, MAX_CELLS_ALONG);
    nLines = std::clamp(height / itemSy, 1, MAX_CELLS_ALONG);
    if (type != TYPE_LIST && type != TYPE_GRID) {
        platform::logLine("Inventory: the display type " + std::to_string(type) + " is not supported; the object shows a list");
        type = TYPE_LIST;
    }
    if (type == TYPE_GRID && static_cast<int64_t>(nColumns) * nLines > MAX_GRID_CELLS) {
        platform::logLine("Inventory: a grid of " + std::to_string(nColumns) + " by " + std::to_string(nLines) +
                          " cells is too large; the object shows a list");
        type = TYPE_LIST;
    }
    selectedCount = numSelected = numHilighted = -1;
    position = 0;
    bDropItem = false;
    attach();
    if (type == TYPE_LIST) {
        slider = std::make_unique<CScrollBar>();
        SetSlider();
    }
    UpdateDisplayList();
    oldBHidden = false;
    bUpdateList = true;
    textSurface = CTextSurface::initWidthWidth(width, height);
    tempValue.forceInt(0);
    return true;
}

void CRunInventory::destroyRunObject(bool) {
    detach();
    stale = false;
    toCenter.clear();
    typesByName.clear();
    typesOf = nullptr;
    textSurface.reset();
    slider.reset();
    displayList.clear();
    objectList.clear();
}

void CRunInventory::setRunObjectFont(const CFontInfo* font, const CRect* rect) {
    if (font != nullptr) logFont = *font;
    if (rect != nullptr && ho != nullptr) {
        // The cells and the text surface keep their sizes.
        ho->hoImgWidth = rect->right - rect->left;
        ho->hoImgHeight = rect->bottom - rect->top;
    }
    bUpdateList = true;
    if (ho != nullptr) ho->redraw();
}

void CRunInventory::setRunObjectTextColor(int32_t color) {
    fontColor = color;
    bUpdateList = true;
    if (ho != nullptr) ho->redraw();
}

// ---------------------------------------------------------------------------------------------
// Frame objects

int32_t CRunInventory::GetFixedValue(const CObject* o) { return o != nullptr ? o->fixedValue() : 0; }

CObject* CRunInventory::GetHO(int32_t fixedValue) const {
    return rh != nullptr && fixedValue != 0 ? rh->getLiveObjectFromFixed(fixedValue) : nullptr;
}

void CRunInventory::showHide(bool hide) {
    for (int32_t fv : objectList) {
        CObject* o = GetHO(fv);
        if (o == nullptr) continue;
        if (hide)
            CRun::objectHide(o);
        else
            CRun::objectShow(o);
    }
}

void CRunInventory::SetPosition(CObject* o, int32_t x, int32_t y) {
    if (o == nullptr) return;
    o->hoX = wrapped(static_cast<int64_t>(x) + o->hoImgXSpot);
    o->hoY = wrapped(static_cast<int64_t>(y) + o->hoImgYSpot);
    if (o->rom) o->rom->rmMoveFlag = true;
    if (o->roc) o->roc->rcChanged = o->roc->rcCheckCollides = 1;
}

int32_t CRunInventory::blockColumns(const CObject* o) const { return cellsFor(o->hoImgWidth, itemSx); }
int32_t CRunInventory::blockLines(const CObject* o) const { return cellsFor(o->hoImgHeight, itemSy); }

// ---------------------------------------------------------------------------------------------
// The display list

void CRunInventory::UpdateDisplayList() {
    stale = false;
    rebuilds++;
    displayList.clear();
    objectList.clear();
    if (isGrid()) pGrid.assign(static_cast<size_t>(nColumns) * static_cast<size_t>(nLines), 0);
    CInventoryList* model = list();
    if (model == nullptr || rh == nullptr) return;
    // One pass over the frame's objects finds, for every item of the number, its first active in
    // table order, and hides the actives of the items below the quantity shown.
    const int32_t n = number;
    byName.clear();
    firstObject.clear();
    for (size_t i = 0; i < model->list.size(); i++) {
        const CInventoryItem* item = model->list[i].get();
        if (item->number != n) continue;
        byName.emplace(std::u16string_view(item->pName), i);
    }
    if (!byName.empty()) {
        firstObject.assign(model->list.size(), nullptr);
        const CObjInfo* lastType = nullptr;
        size_t lastItem = SIZE_MAX;
        for (CObject* o : rh->rhObjectList) {
            if (o == nullptr || o->hoType != OBJ_ACTIVE) continue;
            // Objects of one type come in runs: the type's answer is kept.
            if (o->hoOiList != lastType || lastType == nullptr) {
                lastType = o->hoOiList;
                const std::u16string* name = typeName(o);
                auto it = name != nullptr ? byName.find(std::u16string_view(*name)) : byName.end();
                lastItem = it != byName.end() ? it->second : SIZE_MAX;
            }
            if (lastItem == SIZE_MAX) continue;
            const CInventoryItem* item = model->list[lastItem].get();
            if (item->quantity < showQuantity)
                CRun::objectHide(o);
            else if (firstObject[lastItem] == nullptr)
                firstObject[lastItem] = o;
        }
        for (size_t i = 0; i < model->list.size(); i++) {
            CObject* o = firstObject[i];
            if (o == nullptr) continue;
            CInventoryItem* item = model->list[i].get();
            if ((item->flags & CInventoryItem::FLAG_VISIBLE) == 0) {
                CRun::objectHide(o);
                continue;
            }
            displayList.push_back(item);
            const int32_t fv = GetFixedValue(o);
            objectList.push_back(fv);
            item->shownBy = this;
            item->shownStamp = rebuilds;
            item->shownPicture = fv;
            if (!isGrid()) continue;
            const int64_t right = static_cast<int64_t>(item->x) + blockColumns(o);
            const int64_t bottom = static_cast<int64_t>(item->y) + blockLines(o);
            for (int64_t y = std::max<int64_t>(item->y, 0); y < std::min<int64_t>(bottom, nLines); y++)
                for (int64_t x = std::max<int64_t>(item->x, 0); x < std::min<int64_t>(right, nColumns); x++)
                    pGrid[static_cast<size_t>(y * nColumns + x)] = fv;
            if (rh->spriteGen != nullptr && o->roc && o->roc->rcSprite != nullptr)
                rh->spriteGen->moveSpriteToFront(o->roc->rcSprite);
        }
    }
    if (!isGrid() && (flags & IFLAG_SORT) != 0 && displayList.size() >= 3) {
        // By name, items of equal names kept in their order.
        sorted_.clear();
        for (size_t i = 0; i < displayList.size(); i++) sorted_.emplace_back(displayList[i], objectList[i]);
        std::stable_sort(sorted_.begin(), sorted_.end(),
                         [](const auto& a, const auto& b) { return a.first->pName.compare(b.first->pName) < 0; });
        for (size_t i = 0; i < sorted_.size(); i++) {
            displayList[i] = sorted_[i].first;
            objectList[i] = sorted_[i].second;
        }
    }
    // The items added unshown since the last rebuild, scrolled to in their order.
    if (!toCenter.empty()) {
        std::unordered_map<std::u16string_view, int32_t> at;
        for (size_t i = displayList.size(); i-- > 0;) at[std::u16string_view(displayList[i]->pName)] = static_cast<int32_t>(i);
        for (const std::u16string& name : toCenter)
            if (auto it = at.find(std::u16string_view(name)); it != at.end()) CenterDisplay(it->second);
        toCenter.clear();
    }
    bUpdateList = true;
    if (ho != nullptr) ho->redraw();
}

bool CRunInventory::CheckDisplayList() {
    refresh();
    bool removed = false;
    for (size_t i = displayList.size(); i-- > 0;) {
        if (GetHO(objectList[i]) != nullptr) continue;
        displayList.erase(displayList.begin() + static_cast<std::ptrdiff_t>(i));
        objectList.erase(objectList.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
    }
    return removed;
}

void CRunInventory::cleanList() {
    CInventoryList* model = list();
    if (model == nullptr) return;
    refresh();
    bool dropped = false;
    // The entries go from the display list with their items: none points at a destroyed item.
    for (size_t i = displayList.size(); i-- > 0;) {
        if (GetHO(objectList[i]) != nullptr) continue;
        CInventoryItem* gone = displayList[i];
        displayList.erase(displayList.begin() + static_cast<std::ptrdiff_t>(i));
        objectList.erase(objectList.begin() + static_cast<std::ptrdiff_t>(i));
        for (size_t k = 0; k < model->list.size(); k++)
            if (model->list[k].get() == gone) {
                model->RemoveAt(k);
                break;
            }
        dropped = droppedByClean = true;
    }
    if (dropped) afterModelChange();
}

int32_t CRunInventory::lastPageStart() const {
    return static_cast<int32_t>(std::max<int64_t>(0, static_cast<int64_t>(displayList.size()) - pageSize()));
}

void CRunInventory::CenterDisplay(int32_t index) {
    if (index < position)
        position = index;
    else if (static_cast<int64_t>(index) >= static_cast<int64_t>(position) + pageSize())
        position = static_cast<int32_t>(std::max<int64_t>(0, static_cast<int64_t>(index) - pageSize() + 1));
}

void CRunInventory::SetSlider() {
    if (!slider || ho == nullptr || rh == nullptr) return;
    const int32_t x = windowRelative(ho->hoX, rh->rhWindowX), y = windowRelative(ho->hoY, rh->rhWindowY);
    const int32_t w = ho->hoImgWidth, h = ho->hoImgHeight;
    if ((flags & IFLAG_HSCROLL) != 0)
        slider->Initialise(rh, x, y + h - 8, w, 8, scrollColor, scrollColor2);
    else if ((flags & IFLAG_VSCROLL) != 0)
        slider->Initialise(rh, x + w - 8, y, 8, h, scrollColor, scrollColor2);
}

int32_t CRunInventory::GetGridRect(int32_t x, int32_t y, CRect& out) const {
    const int32_t ox = ho != nullptr && rh != nullptr ? windowRelative(ho->hoX, rh->rhWindowX) : 0;
    const int32_t oy = ho != nullptr && rh != nullptr ? windowRelative(ho->hoY, rh->rhWindowY) : 0;
    auto cell = [&](int32_t c, int32_t l) { return pGrid[static_cast<size_t>(l) * static_cast<size_t>(nColumns) + static_cast<size_t>(c)]; };
    int32_t left = x, right = x + 1, top = y, bottom = y + 1;
    int32_t value = 0;
    const bool inside = x >= 0 && y >= 0 && x < nColumns && y < nLines &&
                        pGrid.size() == static_cast<size_t>(nColumns) * static_cast<size_t>(nLines);
    if (inside) value = cell(x, y);
    if (value != 0) {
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

CInventoryItem* CRunInventory::FindItem(std::u16string_view name) const {
    for (size_t i = 0; i < displayList.size(); i++) {
        const std::u16string* t = typeName(GetHO(objectList[i]));
        if (t != nullptr && *t == name) return displayList[i];
    }
    return nullptr;
}

CObject* CRunInventory::FindHO(std::u16string_view name) const {
    for (int32_t fv : objectList) {
        CObject* o = GetHO(fv);
        const std::u16string* t = typeName(o);
        if (t != nullptr && *t == name) return o;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Drawing

int32_t CRunInventory::textHeight(std::u16string_view text) {
    // The height of the lines laid in 1000 by 1000 pixels, rounded up: a rectangle of the height
    // truncated would be a fraction of a pixel short of a line, which then would not be drawn.
    platform::Font* font = logFont.createFont();
    if (font == nullptr || text.empty()) return 0;
    CServices::layoutText(text, *font, 1000.0f, 1000.0f, measure_);
    return static_cast<int32_t>(std::ceil(std::min(measure_.height(), 1000.0f)));
}

std::optional<std::u16string> CRunInventory::itemText(const CInventoryItem& item) {
    std::u16string s = item.pDisplayString;
    const size_t q = s.find(u"%q");
    const bool hasM = s.find(u"%m") != std::u16string::npos;
    if (q == std::u16string::npos && !hasM) return std::nullopt;
    if (q != std::u16string::npos) s.replace(q, 2, CServices::intToString(item.quantity, 0));
    const size_t m = s.find(u"%m");
    if (m != std::u16string::npos) s.replace(m, 2, CServices::intToString(item.maximum, 0));
    return s;
}

void CRunInventory::displayRunObject(CRenderer* renderer) {
    if (ho == nullptr || rh == nullptr) return;
    refresh();
    if (isGrid())
        displayGrid(renderer);
    else
        displayList_(renderer);
}

void CRunInventory::displayList_(CRenderer* renderer) {
    // An empty list draws nothing and keeps bUpdateList: it is rebuilt at every handling.
    if (displayList.empty()) return;
    const int32_t sx = windowRelative(ho->hoX, rh->rhWindowX), sy = windowRelative(ho->hoY, rh->rhWindowY);
    // A cleared surface is uploaded even when no text is drawn into it any more.
    const bool cleared = bUpdateList && textSurface;
    if (cleared) textSurface->manualClear(fontColor);
    pNameHilighted.reset();
    numHilighted = -1;
    const int64_t cursorIndex = static_cast<int64_t>(position) + static_cast<int64_t>(yCursor) * nColumns + xCursor;
    for (size_t k = 0; k < displayList.size(); k++) {
        const auto i = static_cast<int64_t>(k);
        CObject* o = GetHO(objectList[k]);
        if (o == nullptr || i < position || i >= static_cast<int64_t>(position) + pageSize()) {
            if (o != nullptr) CRun::objectHide(o);
            continue;
        }
        CRun::objectShow(o);
        const CInventoryItem* item = displayList[k];
        const int32_t c = static_cast<int32_t>((i - position) % nColumns), l = static_cast<int32_t>((i - position) / nColumns);
        const int32_t cx = c * itemSx, cy = l * itemSy;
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
        int32_t ox = cx + itemSx / 2 - w / 2, oy = cy + itemSy / 2 - h / 2;
        if (maximum >= 2 && bUpdateList) {
            if (std::optional<std::u16string> text = itemText(*item)) {
                const int32_t e = textHeight(*text);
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
                    tr.top = cy + itemSy / 2 - (h + e + 8) / 2;
                    tr.bottom = tr.top + e;
                    oy = tr.bottom + 8;
                } else if ((textAlignment & ALIGN_VCENTER) != 0) {
                    oy = cy + itemSy / 2 - h / 2;
                    tr.top = cy + itemSy / 2 - e / 2;
                    tr.bottom = tr.top + e;
                } else {
                    oy = cy + itemSy / 2 - (e + h + 8) / 2;
                    tr.top = oy + h + 8;
                    tr.bottom = tr.top + e;
                }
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
    bUpdateList = false;
    bDropItem = false;
}

void CRunInventory::displayGrid(CRenderer* renderer) {
    if ((flags & IFLAG_DISPLAYGRID) != 0 && renderer != nullptr) {
        CRect r;
        for (int32_t y = 0; y < nLines; y++)
            for (int32_t x = 0; x < nColumns; x++) {
                GetGridRect(x, y, r);
                inventorydraw::outline(renderer, gridColor, r);
            }
        if (bDropItem) {
            inventorydraw::fill(renderer, cursorColor, rcDrop.left, rcDrop.top, rcDrop.right - rcDrop.left,
                                rcDrop.bottom - rcDrop.top);
        } else if ((flags & IFLAG_CURSOR) != 0 && cursorType >= 1) {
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
            const int64_t left = (static_cast<int64_t>(r.left) + r.right) / 2 - cellsFor(w, itemSx) - w / 2;
            const int64_t top = (static_cast<int64_t>(r.top) + r.bottom) / 2 - cellsFor(h, itemSy) - h / 2;
            SetPosition(o, wrapped(left + rh->rhWindowX), wrapped(top + rh->rhWindowY));
        }
    }
    bUpdateList = false;
    bDropItem = false;
}

// ---------------------------------------------------------------------------------------------
// Touches

void CRunInventory::raiseSelection(const std::u16string& name, int32_t fixedValue) {
    selectedCount = ho->getEventCount();
    conditionString = name;
    ho->generateEvent(0, 0);
    // The first event may have destroyed the picture: it is looked up again.
    if (CObject* o = GetHO(fixedValue)) ho->generateEvent(2, o->hoOi);
}

int32_t CRunInventory::handleRunObject() {
    if (ho == nullptr || rh == nullptr) return 0;
    int32_t answer = 0;
    droppedByClean = false;
    refresh();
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
    if (hidden != oldBHidden) {
        oldBHidden = hidden;
        showHide(hidden);
    }
    if (hidden) return answer;
    bool changed = false;
    if (isGrid())
        handleGrid(changed);
    else
        handleList(changed);
    return changed ? REFLAG_DISPLAY : answer;
}

void CRunInventory::handleGrid(bool& changed) {
    const int32_t mx = wrapped(static_cast<int64_t>(rh->rh2MouseX) - ho->hoX);
    const int32_t my = wrapped(static_cast<int64_t>(rh->rh2MouseY) - ho->hoY);
    const bool inBox = mx >= 0 && mx < ho->hoImgWidth && my >= 0 && my < ho->hoImgHeight;
    const bool inside = (flags & IFLAG_MOUSE) != 0 && inBox;
    const int32_t tx = mx / itemSx, ty = my / itemSy;
    auto cell = [&](int32_t x, int32_t y) { return pGrid[static_cast<size_t>(y) * static_cast<size_t>(nColumns) + static_cast<size_t>(x)]; };
    bool hovered = false;
    if (inside && tx < nColumns && ty < nLines) {
        hovered = true;
        if (tx != xCursor || ty != yCursor) {
            xCursor = tx;
            yCursor = ty;
            changed = true;
        }
        if (const int32_t v = cell(tx, ty); v != 0) {
            auto it = std::find(objectList.begin(), objectList.end(), v);
            if (it != objectList.end() && GetHO(v) != nullptr) {
                pNameHilighted = displayList[static_cast<size_t>(it - objectList.begin())]->pName;
                numHilighted = tx + ty * nColumns;
            }
        }
    }
    const bool down = rh->rhApp != nullptr && rh->rhApp->bMouseDown;
    if (down != oldBMouse) {
        oldBMouse = down;
        const bool cursorInside = xCursor >= 0 && yCursor >= 0 && xCursor < nColumns && yCursor < nLines;
        if (down && (flags & IFLAG_MOUSE) != 0 && cursorInside) {
            const int32_t v = cell(xCursor, yCursor);
            const std::u16string* name = typeName(GetHO(v));
            if (v != 0 && name != nullptr) {
                pNameSelected = pNameHilighted;
                numSelected = xCursor + yCursor * nColumns;
                raiseSelection(std::u16string(*name), v);
            }
        }
        activateAt(inBox, mx, my);
        changed = true;
    }
    if (cursorFollows(hovered)) changed = true;
}

void CRunInventory::activateAt(bool inBox, int32_t mx, int32_t my) {
    // The touched cell, whether touch selection makes the list's tc and tl cells or pixel offsets.
    bActivated = (flags & IFLAG_ACTIVATE) != 0 && inBox;
    if (bActivated && mx / itemSx < nColumns && my / itemSy < nLines) {
        xCursor = mx / itemSx;
        yCursor = my / itemSy;
    }
}

bool CRunInventory::cursorFollows(bool hovered) {
    if ((flags & IFLAG_FORCECURSOR) != 0) return false;
    const int32_t want = hovered || bActivated ? flags | IFLAG_CURSOR : flags & ~IFLAG_CURSOR;
    if (want == flags) return false;
    flags = want;
    return true;
}

void CRunInventory::handleList(bool& changed) {
    const auto count = static_cast<int64_t>(displayList.size());
    bool any = false;
    const int32_t last = lastPageStart();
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
            scrollPosition = position;
            const int64_t index = static_cast<int64_t>(position) + static_cast<int64_t>(yCursor) * nColumns + xCursor;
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
            if (my < scrollY) k -= itemSy;
            p = static_cast<int64_t>(scrollPosition) - static_cast<int64_t>(nColumns) * (k / itemSy);
        } else {
            int64_t k = static_cast<int64_t>(mx) - scrollX;
            if (mx < scrollX) k -= itemSx;
            p = static_cast<int64_t>(scrollPosition) - static_cast<int64_t>(nLines) * (k / itemSx);
        }
        position = static_cast<int32_t>(std::clamp<int64_t>(p, 0, lastPageStart()));
        any = true;
    }
    if (cursorFollows(hovered)) any = true;
    if (!any) return;
    const auto now = static_cast<int64_t>(displayList.size());
    if (slider && slider->bInitialised)
        slider->SetPosition(position, static_cast<int32_t>(std::min<int64_t>(now - position, pageSize())),
                            static_cast<int32_t>(now));
    bUpdateList = true;
    changed = true;
}

// ---------------------------------------------------------------------------------------------
// Dump

void CRunInventory::dumpFields(DumpSink& sink) {
    refresh();
    sink.integer("inventoryNumber", number);
    sink.integer("position", position);
    sink.text("selected", pNameSelected.value_or(u""));
    sink.text("hilighted", pNameHilighted.value_or(u""));
    sink.openList("inventory");
    if (CInventoryList* model = list()) {
        for (const auto& item : model->list) {
            sink.openObject("");
            sink.integer("number", item->number);
            sink.text("name", item->pName);
            sink.integer("quantity", item->quantity);
            sink.integer("maximum", item->maximum);
            sink.integer("flags", item->flags);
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
    sink.close();
}
