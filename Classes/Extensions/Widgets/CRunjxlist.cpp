/*
 * Keeps lines of text, with a number beside each, in a vector and shows them through a picker
 * control. Events give line numbers in the object's own base; the line operations add indexOffset
 * to reach a zero-based index, and the expressions subtract it again. New lines, and changed lines
 * in a sorted list, go through place(), which finds their position and first restores the order
 * when a loaded file has upset it. The operations that alter the texts end with reload(), so that
 * the picker follows. A pick comes back through pickerPicked(), which moves currentLine and pushes
 * the selection event.
 */
#include "Widgets/CRunjxlist.h"

#include <algorithm>

#include "ByteBuffer.h"
#include "CActExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CFontInfo.h"
#include "CIni.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "DumpSink.h"
#include "Log.h"
#include "StringUtilities.h"
#include "Widgets/TextFileDecoding.h"

namespace {
// A strict less-than, as the standard sort and searches require. Texts that differ only in case
// are equivalent, so neither comes before the other and their existing order decides.
bool textBefore(const CListItem& a, const CListItem& b) { return compareCaseInsensitive(a.string, b.string) < 0; }
}  // namespace

CRunjxlist::~CRunjxlist() = default;

// The fields are read in the order they are stored, so a read or skip left out would shift all
// that follow. Without a file the list starts empty, in zero-based numbering.
bool CRunjxlist::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    list.clear();
    int32_t width = 0, height = 0, lineCount = 0;
    if (file != nullptr) {
        width = file->readAShort();
        height = file->readAShort();
        CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
        // The font record is read and not used.
        std::unique_ptr<CFontInfo> font = app != nullptr && app->bUnicode ? file->readLogFont() : file->readLogFont16();
        listFontFore = static_cast<int32_t>(file->readAColor());
        // The skipped field has 40 units, two bytes wide in a Unicode application: 80 bytes there,
        // 40 otherwise.
        file->skipBytes(40 * (app != nullptr && app->bUnicode ? 2 : 1));
        file->skipBytes(64);
        listFontBack = static_cast<int32_t>(file->readAColor());
        flags = file->readAInt();
        lineCount = file->readAShort();
        indexOffset = file->readAInt() == 1 ? -1 : 0;
        file->skipBytes(12);
    }
    // Must be set before the lines are read, because place() looks at it for each line that is
    // added.
    sort = (flags & FLAG_SORT) != 0;
    hideOnStart = (flags & FLAG_HIDE_ON_START) != 0;
    // A negative count adds nothing; the lines end with the block.
    for (int32_t i = 0; file != nullptr && i < lineCount && !file->IsEOF() && !file->failed(); i++)
        addLine(file->readAString());
    // Adding the stored lines has moved lastIndex. It goes back to 0, which expression 16 reports
    // as 0, or as 1 when lines count from one.
    selectionChangedEvent = -1;
    lastIndex = 0;
    currentLine = 0;
    // Made after the lines are in, so on a first creation the reload() within addLine() has no
    // picker to refresh and the one reload below shows them together.
    picker = std::make_unique<CPickerControl>(this, ho != nullptr ? ho->getApplication() : nullptr);
    picker->setBackground(listFontBack);
    if (ho != nullptr) {
        // The stored size counts only where it exceeds the control's natural size.
        ho->setWidth(std::max<int32_t>(width, CPickerControl::NATURAL_WIDTH));
        ho->setHeight(std::max<int32_t>(height, CPickerControl::NATURAL_HEIGHT));
        // The picker stands at the left edge of the frame.
        ho->setX(0);
        if (CRunApp* app = ho->getApplication()) app->positionUIElement(picker.get(), ho);
    }
    picker->setShown(!hideOnStart);
    picker->reload();
    return true;
}

// Draws nothing with the renderer. The picker is a control of its own, and this only brings it to
// where the object now stands.
void CRunjxlist::displayRunObject(CRenderer*) {
    if (picker && ho != nullptr)
        if (CRunApp* app = ho->getApplication()) app->positionUIElement(picker.get(), ho);
}

// The picker was given this object as its source of rows, so it goes before the lines do.
void CRunjxlist::destroyRunObject(bool) {
    picker.reset();
    list.clear();
}

// ---- Lines

int32_t CRunjxlist::place(CListItem item, int32_t index) {
    // An index equal to count() is valid and means the end.
    index = std::clamp(index, 0, count());
    if (!sort) {
        list.insert(list.begin() + index, std::move(item));
        return index;
    }
    // Where a stable sort of the list with the item at `index` takes it: after the lines that sort
    // before it and after the equal lines that stood before it.
    int32_t equalBefore = 0;
    // Remembered because the sort below sets inOrder, while the position is worked out differently
    // in the two cases.
    const bool wasInOrder = inOrder;
    if (!wasInOrder) {
        // Counted before the sort, which moves these lines. With b, A, c, a and an item "a" for
        // index 2, one equal line (A) stands before it; the sorted list is A, a, b, c, the lower
        // bound is 0, and the item goes to 0 + 1 = 1.
        for (int32_t i = 0; i < index; i++)
            if (compareCaseInsensitive(list[static_cast<size_t>(i)].string, item.string) == 0) equalBefore++;
        // Loaded lines are in file order, so the first placement into a sorted list sorts them
        // all; later ones only search.
        std::stable_sort(list.begin(), list.end(), textBefore);
        inOrder = true;
    }
    auto lo = std::lower_bound(list.begin(), list.end(), item, textBefore);
    int32_t at = static_cast<int32_t>(lo - list.begin());
    if (wasInOrder) {
        auto hi = std::upper_bound(lo, list.end(), item, textBefore);
        // Equal lines fill the span from lo to hi, and the index moves just far enough to fall
        // within it. For b in a, b, b, c the span is 1 to 3: index 0 becomes 1, index 2 stays,
        // index 4 becomes 3.
        at = std::clamp(index, at, static_cast<int32_t>(hi - list.begin()));
    } else {
        at += equalBefore;
    }
    list.insert(list.begin() + at, std::move(item));
    return at;
}

// There is no picker until creation has read the stored lines, nor after destroyRunObject(); the
// call then does nothing.
void CRunjxlist::reload() {
    if (picker) picker->reload();
}

// Passing count() appends. In a sorted list it puts the new line after the lines equal to it.
void CRunjxlist::addLine(std::u16string_view text) {
    lastIndex = place(CListItem(std::u16string(text), 0), count());
    reload();
}

// Numbers outside the list are clamped here, where changeLine() and deleteLine() ignore them. In a
// one-based list of three lines, 0 inserts at the front and 9 at the end. The sum is taken in 64
// bits so that the lowest int32 does not wrap.
void CRunjxlist::insertLine(std::u16string_view text, int32_t n) {
    const int64_t index = std::clamp<int64_t>(static_cast<int64_t>(n) + indexOffset, 0, count());
    lastIndex = place(CListItem(std::u16string(text), 0), static_cast<int32_t>(index));
    reload();
}

void CRunjxlist::changeLine(int32_t n, std::u16string_view text) {
    const int64_t index = static_cast<int64_t>(n) + indexOffset;
    if (index < 0 || index >= count()) return;
    // The whole item is moved out, so its datum stays with the line when the text changes.
    CListItem item = std::move(list[static_cast<size_t>(index)]);
    item.string = text;
    if (!sort) {
        list[static_cast<size_t>(index)] = std::move(item);
    } else {
        // Erased before it is placed again, or the search would meet the moved-from entry. The old
        // index goes along, so the line keeps its position among equal lines where it can.
        list.erase(list.begin() + index);
        place(std::move(item), static_cast<int32_t>(index));
    }
    reload();
}

// Taking a line out cannot upset the order of the rest, so inOrder stays as it is.
void CRunjxlist::deleteLine(int32_t n) {
    const int64_t index = static_cast<int64_t>(n) + indexOffset;
    if (index < 0 || index >= count()) return;
    list.erase(list.begin() + index);
    reload();
}

// Moves currentLine together with the picker's selection, unlike the select actions, which move
// the selection alone.
void CRunjxlist::setCurrentLine(int32_t n) {
    currentLine = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(n) + indexOffset, 0, count()));
    if (picker) picker->selectRow(currentLine);
}

// Needs neither a sort nor a reload: lines are ordered by text, and the row titles do not show the
// datum.
void CRunjxlist::setLineData(int32_t value, int32_t n) {
    const int64_t index = static_cast<int64_t>(n) + indexOffset;
    if (index >= 0 && index < count()) list[static_cast<size_t>(index)].data = value;
}

void CRunjxlist::reset() {
    list.clear();
    // An empty list is in order, so after a loaded file the next lines can be placed by search
    // alone.
    inOrder = true;
    currentLine = 0;
    reload();
}

int32_t CRunjxlist::find(std::u16string_view text, int32_t start, bool exact) const {
    int64_t from = 0;
    // A negative start, or one outside the list, searches from the first line. A valid start does
    // not wrap round to the lines before it.
    if (start >= 0) {
        from = static_cast<int64_t>(start) + indexOffset;
        if (from < 0 || from >= count()) from = 0;
    }
    for (int32_t i = static_cast<int32_t>(from); i < count(); i++) {
        std::u16string_view s = list[static_cast<size_t>(i)].string;
        // The length is tested first, since a line shorter than the text cannot begin with it. An
        // empty text is the beginning of any line, so that search stops at the first line it
        // tries.
        if (exact ? compareCaseInsensitive(s, text) == 0
                  : s.size() >= text.size() && compareCaseInsensitive(s.substr(0, text.size()), text) == 0)
            return i - indexOffset;
    }
    // Not shifted by the base: valid numbers start at 0 or 1, so -1 cannot be mistaken for a line.
    return -1;
}

// ---- Files

void CRunjxlist::loadList(std::u16string_view name) {
    CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
    if (app == nullptr) return;
    std::shared_ptr<ByteBuffer> data = app->loadResourceData(name);
    // A file that is not found or has no bytes leaves the present lines alone.
    if (!data || data->length() == 0) return;
    // From here the old lines are gone, even when the bytes turn out not to decode as text; the
    // picker then shows an empty list.
    list.clear();
    currentLine = 0;
    reload();
    std::optional<std::u16string> text = textfile::decode(*data);
    if (!text) return;
    CIniLines lines;
    lines.assignSplitting(*text);
    list.reserve(static_cast<size_t>(lines.size()));
    for (int32_t i = 0; i < lines.size(); i++) list.emplace_back(std::u16string(lines.get(i)), 0);
    // Loaded lines stay in file order, even in a list kept sorted.
    inOrder = count() < 2;
    // The last loaded line counts as the last one added; a text that yields no lines gives -1.
    lastIndex = count() - 1;
    reload();
}

// The separator stands only between lines, so a and b give "a\nb" with no newline at the end. The
// data are left out, and lines loaded back start with 0.
std::string CRunjxlist::joinedUtf8() const {
    std::string out;
    for (size_t i = 0; i < list.size(); i++) {
        if (i > 0) out.push_back('\n');
        out += textToUtf8(list[i].string);
    }
    return out;
}

void CRunjxlist::saveList(std::u16string_view name) {
    if (ho == nullptr) return;
    // Held in a local because the span passed to saveFile() only points at these bytes.
    const std::string bytes = joinedUtf8();
    std::string error;
    // Written whole: a failed write leaves the file that was there.
    if (!ho->saveFile(name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &error))
        platform::logFormat("List file write error: %@", error);
}

// ---- Picker

std::u16string CRunjxlist::pickerRowTitle(int32_t row) const {
    // line() answers null for a row outside the list, which becomes an empty title.
    const CListItem* item = line(row);
    return item != nullptr ? item->string : std::u16string();
}

void CRunjxlist::pickerPicked(int32_t row) {
    // Set before the event is pushed, so that events reacting to it read the new line.
    currentLine = row;
    if (ho != nullptr) ho->pushEvent(CND_SELECTION_CHANGED, 0);
}

// ---- Conditions, actions, expressions

bool CRunjxlist::condition(int32_t num, CCndExtension*) {
    // Number 2 has no case and answers false, although getNumberOfConditions() counts five
    // numbers, 0 to 4.
    switch (num) {
        case CND_VISIBLE: return isVisible;
        case CND_ENABLED: return isEnabled;
        case CND_SELECTION_CHANGED: return ho != nullptr && ho->eventHoldsNow(selectionChangedEvent);
        case CND_FOCUS: return hasFocus;
        default: return false;
    }
}

void CRunjxlist::action(int32_t num, CActExtension* act) {
    if (act == nullptr) return;
    auto integer = [&](int32_t n) { return act->getParamExpression(rh, n); };
    auto text = [&](int32_t n) { return std::u16string(act->getParamExpString(rh, n)); };
    switch (num) {
        case ACT_LOAD: loadList(std::u16string(act->getParamFilename(rh, 0))); break;
        case ACT_SAVE: saveList(std::u16string(act->getParamFilename(rh, 0))); break;
        case ACT_RESET: reset(); break;
        case ACT_ADD: addLine(text(0)); break;
        case ACT_INSERT: {
            // Read into a local first: C++ does not fix the order in which a call's arguments are
            // evaluated, and parameter 0 has to be evaluated before parameter 1.
            const int32_t n = integer(0);
            insertLine(text(1), n);
            break;
        }
        case ACT_DELETE: deleteLine(integer(0)); break;
        case ACT_SET_CURRENT: setCurrentLine(integer(0)); break;
        case ACT_SHOW:
            if (picker) picker->setShown(true);
            break;
        case ACT_HIDE:
            if (picker) picker->setShown(false);
            break;
        case ACT_SET_POSITION: {
            const int32_t x = integer(0), y = integer(1);
            if (ho != nullptr) ho->setPosition(x, y);
            break;
        }
        case ACT_SET_X:
            if (ho != nullptr) ho->setX(integer(0));
            break;
        case ACT_SET_Y:
            if (ho != nullptr) ho->setY(integer(0));
            break;
        case ACT_SET_SIZE: {
            // One parameter serves both sides: 120 makes the object 120 by 120.
            const int32_t v = integer(0);
            if (ho != nullptr) {
                ho->setWidth(v);
                ho->setHeight(v);
            }
            break;
        }
        case ACT_SET_WIDTH:
            if (ho != nullptr) ho->setWidth(integer(0));
            break;
        case ACT_SET_HEIGHT:
            if (ho != nullptr) ho->setHeight(integer(0));
            break;
        // The picker's selection moves; the current line does not, and nothing is raised.
        case ACT_SELECT_FIRST:
            if (picker) picker->selectRow(0);
            break;
        case ACT_SELECT_ROW:
            // The row is a zero-based index whatever the base of the line numbers.
            if (picker) picker->selectRow(integer(0));
            break;
        case ACT_SELECT_LAST:
            if (picker) picker->selectRow(count() - 1);
            break;
        case ACT_SET_DATA: {
            const int32_t n = integer(0);
            setLineData(integer(1), n);
            break;
        }
        case ACT_CHANGE: {
            const int32_t n = integer(0);
            changeLine(n, text(1));
            break;
        }
        default:
            // Unused numbers below the last action, such as 1 to 3, pass silently; only higher
            // ones are logged.
            if (num > ACT_LAST) platform::logLine("Invalid action in List object!");
            break;
    }
}

CValue* CRunjxlist::expression(int32_t num) {
    if (rh == nullptr) return nullptr;
    // Takes the expression's next parameter, so the calls must follow the order of the parameters.
    auto param = [&]() -> CValue* { return ho != nullptr ? ho->getExpParam() : nullptr; };
    // Takes a 64-bit index so that callers can add indexOffset without wrapping. An index outside
    // the list gives an empty text.
    auto lineText = [&](int64_t index) {
        const CListItem* item = index >= 0 && index < count() ? line(static_cast<int32_t>(index)) : nullptr;
        return rh->getTempString(item != nullptr ? std::u16string_view(item->string) : std::u16string_view());
    };
    switch (num) {
        case EXP_CURRENT_LINE: return rh->getTempValue(currentLine < 0 ? currentLine : currentLine - indexOffset);
        case EXP_CURRENT_TEXT: return lineText(currentLine);
        case EXP_LINE_TEXT: {
            CValue* v = param();
            return lineText(static_cast<int64_t>(v != nullptr ? v->getInt() : 0) + indexOffset);
        }
        case EXP_COUNT: return rh->getTempValue(count());
        case EXP_X: return rh->getTempValue(ho != nullptr ? ho->getX() : 0);
        case EXP_Y: return rh->getTempValue(ho != nullptr ? ho->getY() : 0);
        case EXP_WIDTH: return rh->getTempValue(ho != nullptr ? ho->getWidth() : 0);
        case EXP_HEIGHT: return rh->getTempValue(ho != nullptr ? ho->getHeight() : 0);
        case EXP_TEXT_COLOUR: return rh->getTempValue(listFontFore);
        case EXP_BACK_COLOUR: return rh->getTempValue(listFontBack);
        case EXP_FIND_BEGINNING:
        case EXP_FIND_EQUAL: {
            CValue* t = param();
            std::u16string text = t != nullptr ? t->getString() : std::u16string();
            CValue* s = param();
            return rh->getTempValue(find(text, s != nullptr ? s->getInt() : 0, num == EXP_FIND_EQUAL));
        }
        // Back to the list's base: after a load without lines, -1 is reported as 0 when lines
        // count from one.
        case EXP_LAST_ADDED: return rh->getTempValue(lastIndex - indexOffset);
        case EXP_LINE_DATA: {
            CValue* v = param();
            const CListItem* item = nullptr;
            const int64_t index = static_cast<int64_t>(v != nullptr ? v->getInt() : 0) + indexOffset;
            if (index >= 0 && index < count()) item = line(static_cast<int32_t>(index));
            return rh->getTempValue(item != nullptr ? item->data : 0);
        }
        default: return rh->getTempString(u"");
    }
}

void CRunjxlist::dumpFields(DumpSink& sink) {
    sink.openList("lines");
    for (const CListItem& item : list) sink.text("", item.string);
    sink.close();
    // Written as the zero-based index, not in the list's own base.
    sink.integer("current", currentLine);
}
