// The inventory object ("Inventory"): shows the items of one inventory number of the shared
// inventory list, as a scrolling list of cells or as a grid in which an item covers a block of
// cells. Each item is pictured by the frame's active objects whose type has the item's name: the
// object places the first of them in its cell, hides those of items it does not show, and draws
// the grid, the cursor, a text per item and a scroll bar around them. Touches move the cursor,
// select items (raising events 0 and 2) and drag the list.
//
// The list belongs to the root application, so sub-applications share it; every inventory object
// registers with it. The display list points at items of the shared list, so every change of the
// list marks the objects of its number (every object after a load) to be rebuilt, each once, when
// it is next read or drawn or at the latest when the tick's events are done: they show the same
// inventory and never read a destroyed item, and filling an inventory costs one rebuild, not one
// for each item.
#pragma once

#include <cstdint>
#include <functional>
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
    // The objects of the run that wait for a rebuild make it before the tick's drawing and
    // destructions: pictures are hidden in the tick their items are, and the pictures about to be
    // destroyed still stand, so the next handling forgets their items.
    void afterEvents(CRun& run) override;
    // Before anything but an inventory's own routines runs in the events, the objects of the run
    // that wait rebuild: every event reads the pictures as the inventory lays them out after each
    // action.
    bool beforeRead(CRun& run, int16_t type, int16_t oi) override;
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

    // The display list and its frame objects from the shared list and the frame; the list then
    // scrolls to the items added since the last rebuild that were not shown, in their order.
    void UpdateDisplayList();
    // The display list brought up to date when a change of the shared list left it to be rebuilt.
    // Everything that reads the display list, the objects' list, the grid or the position calls it
    // first: until then they may point at items that left the list.
    void refresh() {
        if (stale) UpdateDisplayList();
    }
    bool isStale() const { return stale; }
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
    bool GridCanAdd(std::u16string_view name, int32_t x, int32_t y, bool highlight);
    // Whether the object's block of cells fits the grid at (x, y) over empty cells only; with
    // `highlight`, the cell at (x, y) becomes the drop rectangle.
    bool GridCanAddBlock(const CObject* o, int32_t x, int32_t y, bool highlight);
    void HilightDrop(std::u16string_view name, int32_t x, int32_t y);
    bool isGrid() const { return type == TYPE_GRID; }

    // The operations of the actions, their parameters read.
    void addItem(std::u16string_view name, int32_t quantity);
    void delItem(std::u16string_view name, int32_t quantity);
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
    std::vector<CInventoryItem*> displayList;  // items of the shared list, not owned
    std::vector<int32_t> objectList;           // the fixed values of their frame objects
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
    // After a change of the shared list: the other objects of the number (all objects when
    // `everyNumber`) are marked to be rebuilt, so that every object of a number shows the same
    // inventory and none reads an item that left the list.
    void afterModelChange(bool everyNumber = false);
    // After this object changed the shared list: it and the others of its number are marked.
    void modelChanged();
    void markStale();
    // Whether the item of the name would be shown by a rebuild now: the item of the number, visible,
    // with the quantity shown, and an active object of its type in the frame.
    bool wouldShow(std::u16string_view name);
    // The frame's active types of that name (null when none).
    const std::vector<const CObjInfo*>* typesNamed(std::u16string_view name);
    void eachActiveNamed(std::u16string_view name, const std::function<void(CObject*)>& visit);
    // The item's picture as the display list up to date gives it: the one the last rebuild gave
    // when it showed the item; else, while a rebuild waits, the first active of its types in the
    // object table (null when the list is up to date and does not show the item).
    CObject* pictureOf(const CInventoryItem& item);
    bool shownByLastRebuild(const CInventoryItem& item) const { return item.shownBy == this && item.shownStamp == rebuilds; }
    // While the rebuild waits, an item's pictures are hidden at once when it is hidden or falls
    // below the quantity shown, as a rebuild then would: a picture hidden so stays hidden when the
    // item leaves the list before the rebuild.
    void hideAsARebuildWould(std::u16string_view name);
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
    bool stale = false;                        // the display list waits for a rebuild
    uint64_t rebuilds = 0;                     // the display list's rebuilds, counted
    std::vector<std::u16string> toCenter;      // names of items added unshown while stale
    // The frame's object types by name, made on first use (a frame's types do not change).
    std::unordered_map<std::u16string_view, std::vector<const CObjInfo*>> typesByName;
    const CRun* typesOf = nullptr;
    size_t typesCount = 0;
    bool droppedByClean = false;  // cleanList dropped entries in this handling
    // The rebuild's buffers, kept so that a rebuild allocates nothing once they have grown.
    std::unordered_map<std::u16string_view, size_t> byName;
    std::vector<CObject*> firstObject;
    std::vector<std::pair<CInventoryItem*, int32_t>> sorted_;
    TextLayout measure_;
};
