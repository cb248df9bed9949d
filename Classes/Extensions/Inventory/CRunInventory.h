// The inventory object ("Inventory"): shows the items of one inventory number of the shared
// inventory list, as a scrolling list of cells or as a grid in which an item covers a block of
// cells. Each item is pictured by the frame's active objects whose type has the item's name: the
// object places the first of them in its cell, hides those of items it does not show, and draws
// the grid, the cursor, a text per item and a scroll bar around them. Touches move the cursor,
// select items (raising events 0 and 2) and drag the list.
//
// The list belongs to the root application, so sub-applications share it; every inventory object
// registers with it. The display list points at items of the shared list, so every change of an
// item reaches, at once, every list object of its number (every object after a load): each takes
// the item out of its display list before the change and puts it back where it then belongs (a
// sorted insert), as a rebuild would, and lays out its page again. The work of a change is bounded
// by the page, not by the list. A grid, and an object whose frame made or destroyed objects since
// its last rebuild, is rebuilt whole instead.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CExtStorage.h"
#include "CFontInfo.h"
#include "CRunExtension.h"
#include "CServices.h"
#include "CValue.h"
#include "Helpers.h"
#include "Inventory/CInventoryList.h"
#include "Inventory/CScrollBar.h"

class CObjInfo;
class CObject;
class CRunInventory;
class CTextSurface;

// The shared inventory list and the inventory objects that show it, kept in the root
// application's storage.
class CInventoryStorage : public CExtStorage {
public:
    static constexpr int32_t ID = 0x494E5654;  // "INVT"
    CInventoryList model;
    std::vector<CRunInventory*> objects;  // not owned; each leaves at its destruction
};

class CRunInventory : public CRunExtension {
public:
    static constexpr int32_t CONDITIONS = 10;
    // Flags of the data block.
    static constexpr int32_t IFLAG_ACTIVATE = 0x1, IFLAG_HSCROLL = 0x2, IFLAG_VSCROLL = 0x4, IFLAG_SORT = 0x10,
                             IFLAG_MOUSE = 0x20, IFLAG_CURSOR = 0x40, IFLAG_FORCECURSOR = 0x80,
                             IFLAG_DISPLAYGRID = 0x100;
    // Alignment of the text and the picture in a list cell.
    static constexpr int32_t ALIGN_RIGHT = 0x1, ALIGN_HCENTER = 0x2, ALIGN_TOP = 0x8, ALIGN_VCENTER = 0x10;
    static constexpr int32_t TYPE_LIST = 0, TYPE_GRID = 1;
    // The most cells a grid is made with; a larger one is shown as a list.
    static constexpr int64_t MAX_GRID_CELLS = 65536;

    CRunInventory();
    ~CRunInventory() override;

    int32_t getNumberOfConditions() override { return CONDITIONS; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    void displayRunObject(CRenderer* renderer) override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    CFontInfo* getRunObjectFont() override { return &logFont; }
    void setRunObjectFont(const CFontInfo* font, const CRect* rect) override;
    int32_t getRunObjectTextColor() override { return fontColor; }
    void setRunObjectTextColor(int32_t color) override;
    void dumpFields(DumpSink& sink) override;

    // The shared list (null before the object is created in a run).
    CInventoryList* list() const { return storage != nullptr ? &storage->model : nullptr; }

    // The display list and its frame objects from the shared list and the frame, whole.
    void UpdateDisplayList();
    bool CheckDisplayList();
    // Forgets, in the shared list too, the items whose frame object is gone.
    void cleanList();
    int32_t GetGridRect(int32_t x, int32_t y, CRect& out) const;
    void SetSlider();
    void CenterDisplay(int32_t index);
    static int32_t GetFixedValue(const CObject* ho);
    CObject* GetHO(int32_t fixedValue) const;
    void showHide(bool hide);
    void SetPosition(CObject* ho, int32_t x, int32_t y);
    // The shown item whose frame object's type has the name, and that object; null when none.
    CInventoryItem* FindItem(std::u16string_view name) const;
    CObject* FindHO(std::u16string_view name) const;
    // The display index of that item; -1 when none.
    int32_t shownEntry(std::u16string_view name) const;
    bool GridCanAdd(std::u16string_view name, int32_t x, int32_t y, bool highlight);
    // Whether the object's block of cells fits the grid at (x, y) over empty cells only; with
    // `highlight`, the cell at (x, y) becomes the drop rectangle.
    bool GridCanAddBlock(const CObject* o, int32_t x, int32_t y, bool highlight);
    void HilightDrop(std::u16string_view name, int32_t x, int32_t y);
    bool isGrid() const { return type == TYPE_GRID; }

    // The operations of the actions, their parameters read.
    void addItem(std::u16string_view name, int32_t quantity);
    void delItem(std::u16string_view name, int32_t quantity);
    // The item of the name (none without a name) changed in place, then every object of the number
    // lays out its page (the change of actions 4, 5, 18 and 21).
    void changeItem(const std::optional<std::u16string>& name, const std::function<void(CInventoryItem&)>& change);
    void addGridItemAt(std::u16string_view name, int32_t quantity, int32_t x, int32_t y);
    void addListItemAt(std::u16string_view name, int32_t index, int32_t quantity);
    void select();
    // False when nothing was written: the file is kept as it was.
    bool save(std::u16string_view name);
    void load(std::u16string_view name);
    // The part of a name after its last "/" or "\" (the whole name when that ends it).
    static std::u16string cleanName(std::u16string_view name);
    // The text of an item's display string: "%q" then "%m" replaced; none without either.
    static std::optional<std::u16string> itemText(const CInventoryItem& item);
    int32_t lastPageStart() const;
    // The height of an item's text in the object's font.
    int32_t textHeight(std::u16string_view text);
    int32_t pageSize() const { return nColumns * nLines; }

    // Data block.
    int32_t number = 0, itemSx = 1, itemSy = 1;
    int32_t flags = 0, textAlignment = 0;
    CFontInfo logFont;
    int32_t fontColor = 0, scrollColor = 0, scrollColor2 = 0, gridColor = 0, cursorColor = 0;
    int32_t displayQuantity = 0, showQuantity = 0, maximum = 1, cursorType = 0;
    int32_t type = TYPE_LIST;
    std::u16string pDisplayString;

    // Run-time state.
    // Double-ended, so that an entry leaves or enters either end at no cost and the middle at the
    // cost of moving the shorter side's pointers.
    std::deque<CInventoryItem*> displayList;  // items of the shared list, not owned
    std::deque<int32_t> objectList;           // the fixed values of their frame objects
    std::unique_ptr<CScrollBar> slider;
    int32_t nColumns = 1, nLines = 1;
    int32_t position = 0, xCursor = 0, yCursor = 0;
    bool bUpdateList = false, bRedraw = false, bActivated = false, bDropItem = false;
    bool oldBMouse = false, oldBHidden = false;
    CRect rcDrop{};
    int32_t selectedCount = -1, numSelected = -1, numHilighted = -1;
    std::optional<std::u16string> pNameSelected, pNameHilighted, conditionString;
    std::vector<int32_t> pGrid;
    int32_t scrollX = 0, scrollY = 0, scrollPosition = 0;
    std::unique_ptr<CTextSurface> textSurface;
    CValue tempValue;

private:
    // Registers with the root application's list, made on first use.
    void attach();
    void detach();
    // A change of the shared list's items, made by `change` between the two halves: every object
    // showing the items' numbers (or every object, for `everyNumber`) takes `before` out of its
    // display list, then, this object first, puts back those of `after` it shows, as a rebuild of
    // it would give them, and lays out its page. Items named in `before` may be destroyed by the
    // change; `after` names those left, and the new ones.
    template <typename Change>
    void changeItems(std::initializer_list<CInventoryItem*> before, Change&& change);
    void takeBefore(std::initializer_list<CInventoryItem*> items);
    void settleAfter(const std::vector<CInventoryItem*>& items, int32_t number1, int32_t number2);
    // Whether this object shows items of the number (an item's number, or that of another change).
    bool showsNumber(int32_t n) const { return n == number; }
    // This object's display list after the change: the items put back where a rebuild puts them,
    // the page laid out; a grid, or an object whose frame's objects changed, rebuilt whole.
    void settle(const std::vector<CInventoryItem*>& items);
    // The frame made or destroyed objects since the last rebuild: an item's picture may be another.
    bool tableChanged() const;
    // The display index of the item (-1 when it is not shown), and where it would go.
    int32_t entryOf(const CInventoryItem* item) const;
    size_t placeFor(const CInventoryItem* item) const;
    // Whether the display list is in the order of the names (else in the list's order).
    bool sortedNow() const { return !isGrid() && (flags & IFLAG_SORT) != 0 && displayList.size() >= 3; }
    // Out of the display list, or into it as a rebuild gives it: shown with its first active when
    // visible and with the quantity shown, its pictures hidden otherwise.
    void takeItem(const CInventoryItem* item);
    void placeItem(CInventoryItem* item);
    void insertEntry(size_t at, CInventoryItem* item, int32_t fv);
    void eraseEntry(size_t at);
    // The display list put back in its order when its size crossed the sorting threshold.
    void reorder();
    // The first display index of an item of the name (-1 when none).
    int32_t indexOfName(std::u16string_view name) const;
    // The frame's active types of that name (null when none).
    const std::vector<const CObjInfo*>* typesNamed(std::u16string_view name);
    void eachActiveNamed(std::u16string_view name, const std::function<void(CObject*)>& visit);
    // The first active of the name's types in the object table, the one a rebuild pictures the
    // item with.
    CObject* firstActive(std::u16string_view name);
    // The block of cells the object covers.
    int32_t blockColumns(const CObject* ho) const;
    int32_t blockLines(const CObject* ho) const;
    // The object type of a condition's object parameter, by its object-list index; null for a
    // qualifier or an index outside the run's types.
    CObjInfo* typeOfParam(CCndExtension* cnd, int32_t num) const;
    int16_t oiOfParam(CCndExtension* cnd, int32_t num) const;
    const CObject* firstObjectOf(const CObjInfo* oil) const;
    // The name of the type of an action's object parameter (null when none is selected).
    const std::u16string* typeNameOfParam(CActExtension* act, int32_t num) const;
    void handleGrid(bool& changed);
    void handleList(bool& changed);
    // On a change of the touch state: activated by a touch in the box with flag 0x1, the cursor then
    // at the touched cell.
    void activateAt(bool inBox, int32_t mx, int32_t my);
    // Flag 0x40 follows hovering and activation unless flag 0x80 holds it; whether it changed.
    bool cursorFollows(bool hovered);
    void displayList_(CRenderer* renderer);
    void displayGrid(CRenderer* renderer);
    void raiseSelection(const std::u16string& name, int32_t fixedValue);

    CInventoryStorage* storage = nullptr;
    // The frame's object table as the last rebuild saw it: the count of its changes, which, unlike
    // the 16-bit count of creations, never comes back to a value it had.
    uint64_t seenTableChanges = 0;
    const CRun* seenRun = nullptr;
    // The display list's pictures (fixed value, entries), the pictures the last layout showed on
    // the page and those that entered the display list since: the layout hides those of them off
    // the page, and every picture off the page after a rebuild or a frame's drawing.
    std::unordered_map<int32_t, uint32_t> pictures;
    std::vector<int32_t> laidOut, entered;
    bool hideEveryPicture = true;
    // The frame's object types by name, made on first use (a frame's types do not change).
    std::unordered_map<std::u16string_view, std::vector<const CObjInfo*>> typesByName;
    const CRun* typesOf = nullptr;
    size_t typesCount = 0;
    bool droppedByClean = false;  // cleanList dropped entries in this handling
    // The rebuild's and the layout's buffers, kept so that they allocate nothing once grown.
    std::vector<int32_t> onPage;
    std::unordered_map<std::u16string_view, size_t> byName;
    std::vector<CObject*> firstObject;
    std::vector<std::pair<CInventoryItem*, int32_t>> sorted_;
    TextLayout measure_;
};
