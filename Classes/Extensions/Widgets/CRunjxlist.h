// The list object ("jxlist"): lines of text, each with a 32-bit datum, shown in a picker over the
// game. Events add, insert, change, delete, find and sort lines and load and save them as text
// files; line numbers are zero- or one-based by the data block. A row the user picks becomes the
// current line and raises condition 3. A list kept sorted sorts by text without case, stably; the
// line just added or inserted is followed through the sort, so expression 16 names it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CListItem.h"
#include "CRunExtension.h"
#include "Widgets/CPickerControl.h"

class CRunjxlist : public CRunExtension, public IPickerSource {
public:
    static constexpr int32_t FLAG_SORT = 0x04, FLAG_HIDE_ON_START = 0x10;
    enum : int32_t { CND_VISIBLE = 0, CND_ENABLED = 1, CND_SELECTION_CHANGED = 3, CND_FOCUS = 4 };
    enum : int32_t {
        ACT_LOAD = 0, ACT_SAVE = 4, ACT_RESET = 5, ACT_ADD = 6, ACT_INSERT = 7, ACT_DELETE = 8, ACT_SET_CURRENT = 9,
        ACT_SHOW = 10, ACT_HIDE = 11, ACT_SET_POSITION = 15, ACT_SET_X = 16, ACT_SET_Y = 17, ACT_SET_SIZE = 18,
        ACT_SET_WIDTH = 19, ACT_SET_HEIGHT = 20, ACT_SELECT_FIRST = 22, ACT_SELECT_ROW = 23, ACT_SELECT_LAST = 24,
        ACT_SET_DATA = 29, ACT_CHANGE = 30, ACT_LAST = 30
    };
    enum : int32_t {
        EXP_CURRENT_LINE = 0, EXP_CURRENT_TEXT = 1, EXP_LINE_TEXT = 4, EXP_COUNT = 7, EXP_X = 8, EXP_Y = 9,
        EXP_WIDTH = 10, EXP_HEIGHT = 11, EXP_TEXT_COLOUR = 12, EXP_BACK_COLOUR = 13, EXP_FIND_BEGINNING = 14,
        EXP_FIND_EQUAL = 15, EXP_LAST_ADDED = 16, EXP_LINE_DATA = 17
    };

    ~CRunjxlist() override;

    int32_t getNumberOfConditions() override { return 5; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override { return REFLAG_ONESHOT; }
    void displayRunObject(CRenderer* renderer) override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // The line operations, with line numbers in the list's base.
    void addLine(std::u16string_view text);
    void insertLine(std::u16string_view text, int32_t n);
    void changeLine(int32_t n, std::u16string_view text);
    void deleteLine(int32_t n);
    void setCurrentLine(int32_t n);
    void setLineData(int32_t value, int32_t n);
    void reset();
    // Expressions 14 and 15: the line number of the first line from `start` on that begins with the
    // text (or equals it), without case; -1 when none.
    int32_t find(std::u16string_view text, int32_t start, bool exact) const;
    // Action 0 and 4.
    void loadList(std::u16string_view name);
    void saveList(std::u16string_view name);
    // The texts joined with "\n", as UTF-8.
    std::string joinedUtf8() const;

    int32_t count() const { return static_cast<int32_t>(list.size()); }
    const CListItem* line(int32_t index) const {
        return index >= 0 && index < count() ? &list[static_cast<size_t>(index)] : nullptr;
    }

    // The picker's source.
    int32_t pickerRowCount() const override { return count(); }
    std::u16string pickerRowTitle(int32_t row) const override;
    void pickerPicked(int32_t row) override;

    std::vector<CListItem> list;
    int32_t listFontFore = 0, listFontBack = 0xFFFFFF;
    int32_t flags = 0;
    int32_t indexOffset = 0;
    bool sort = false, hideOnStart = false;
    int32_t currentLine = 0, lastIndex = 0;
    int32_t selectionChangedEvent = -1;
    bool isVisible = false, isEnabled = false, hasFocus = false;
    std::unique_ptr<CPickerControl> picker;

private:
    // Puts the item at the index (0..count) and, when the list is kept sorted, where a stable sort
    // takes it; answers where it went.
    int32_t place(CListItem item, int32_t index);
    void reload();
    // Whether the lines are known to be in order (a loaded file is not sorted).
    bool inOrder = true;
};
