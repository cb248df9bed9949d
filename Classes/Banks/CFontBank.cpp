/*
 * Keeps fonts behind two tables: offsetsToFonts leads from a handle to its record in the file, and
 * handleToIndex leads from a handle to an entry of fonts. preLoad builds the first and must come
 * before the rest; setToLoad then counts uses, and load turns the counts into loaded fonts and
 * rebuilds the second table. Handles below maxHandlesReel belong to the data file, and those from
 * there up to maxHandlesTotal are given out by addFont until the next load.
 */
#include "CFontBank.h"

#include <algorithm>

#include "CFile.h"
#include "CFontInfo.h"
#include "Log.h"
#include "StringUtilities.h"

namespace {
constexpr int32_t MAX_HANDLES = 32767;  // handles are 16-bit
}

std::unique_ptr<CFontBank> CFontBank::initWithApp(CRunApp* app, CFile* dataFile) {
    auto bank = std::make_unique<CFontBank>();
    bank->runApp = app;
    bank->file = dataFile;
    return bank;
}

bool CFontBank::preLoad(int32_t size) {
    if (file == nullptr) return false;
    const int64_t start = file->getFilePointer();
    const int64_t end = start + std::max(size, 0);
    const int32_t record = CFont::recordSize(*file);
    int32_t count = file->readAInt();
    // The count is checked before anything is sized by it, in 64 bits so the product cannot
    // overflow. A 220-byte chunk with 108-byte records has 216 bytes after the count: 2 records
    // pass, 3 are refused.
    if (file->failed() || count < 0 || static_cast<int64_t>(count) * record > end - file->getFilePointer()) {
        platform::logLine("The font bank is damaged");
        return false;
    }
    const int32_t first = file->getFilePointer();
    // The highest handle first; records of a negative handle have no place in the table.
    CFont scratch;
    int32_t highest = -1;
    for (int32_t i = 0; i < count; i++) {
        scratch.loadHandle(*file);
        highest = std::max<int32_t>(highest, scratch.handle);
    }
    // Handles 0, 2 and 5 give a table of 6 entries, with -1 at 1, 3 and 4.
    maxHandlesReel = highest + 1;
    offsetsToFonts.assign(static_cast<size_t>(maxHandlesReel), -1);
    // The second pass notes the positions, now that the table has its size. If two records share a
    // handle, the later one wins.
    file->seek(first);
    for (int32_t i = 0; i < count; i++) {
        int32_t position = file->getFilePointer();
        scratch.loadHandle(*file);
        if (scratch.handle >= 0) offsetsToFonts[static_cast<size_t>(scratch.handle)] = position;
    }
    if (file->failed()) {
        platform::logLine("The font bank is damaged");
        offsetsToFonts.clear();
        maxHandlesReel = 0;
        return false;
    }
    useCount.assign(static_cast<size_t>(maxHandlesReel), 0);
    fonts.clear();
    handleToIndex.clear();
    nFonts = 0;
    maxHandlesTotal = maxHandlesReel;
    return true;
}

void CFontBank::resetToLoad() { std::fill(useCount.begin(), useCount.end(), 0); }

void CFontBank::setToLoad(int16_t handle) {
    if (handle == -1) {
        if (!nullFont) nullFont = CFont::createDefaultFont();
        return;
    }
    // Handles added at run time lie above this range and are not counted.
    if (handle < 0 || handle >= maxHandlesReel || static_cast<size_t>(handle) >= useCount.size()) return;
    // The count stops at its maximum instead of wrapping round to a negative value or to 0, which
    // load takes for unused.
    if (useCount[static_cast<size_t>(handle)] < INT16_MAX) useCount[static_cast<size_t>(handle)]++;
}

int16_t CFontBank::enumerate(int16_t handle) {
    setToLoad(handle);
    return -1;
}

std::unique_ptr<CFont> CFontBank::readFont(int32_t handle) {
    int32_t position = offsetsToFonts[static_cast<size_t>(handle)];
    // A handle counted without a record gets no font: its users fall back to the default font.
    if (file == nullptr || position < 0) return nullptr;
    // An earlier failed read would otherwise make this one look failed too.
    file->clearFailed();
    file->seek(position);
    auto font = std::make_unique<CFont>();
    font->load(*file);
    // The record must carry the handle it was indexed under; otherwise the position does not lead
    // to the right font.
    if (file->failed() || font->handle != handle) {
        platform::logFormat("The font bank is damaged at font %i", static_cast<long long>(handle));
        file->clearFailed();
        return nullptr;
    }
    return font;
}

void CFontBank::load() {
    // The fonts read before, by data-file handle; fonts added at run time are no longer reachable
    // once the handle table is rebuilt, and are released with the rest.
    std::vector<std::unique_ptr<CFont>> kept(static_cast<size_t>(maxHandlesReel));
    // Moving the owner keeps the CFont at its address, together with any platform font it has
    // made. Pointers to fonts that are not kept become invalid when this method ends.
    for (auto& font : fonts) {
        if (!font) continue;
        int32_t h = font->handle;
        if (h >= 0 && h < maxHandlesReel && !kept[static_cast<size_t>(h)]) kept[static_cast<size_t>(h)] = std::move(font);
    }
    std::vector<std::unique_ptr<CFont>> loaded;
    for (int32_t h = 0; h < maxHandlesReel; h++) {
        int16_t count = useCount[static_cast<size_t>(h)];
        if (count == 0) continue;
        std::unique_ptr<CFont> font = kept[static_cast<size_t>(h)] ? std::move(kept[static_cast<size_t>(h)]) : readFont(h);
        if (!font) continue;
        font->useCount = count;
        loaded.push_back(std::move(font));
    }
    fonts = std::move(loaded);
    nFonts = static_cast<int32_t>(fonts.size());
    handleToIndex.assign(static_cast<size_t>(maxHandlesReel), -1);
    // Entries are packed in handle order: if only handles 1 and 4 are used, they get indexes 0 and
    // 1.
    for (size_t i = 0; i < fonts.size(); i++) handleToIndex[static_cast<size_t>(fonts[i]->handle)] = static_cast<int16_t>(i);
    maxHandlesTotal = maxHandlesReel;
    // Counting for the next load starts from zero.
    resetToLoad();
}

CFont* CFontBank::getFontFromHandle(int16_t handle) {
    // Null until setToLoad or getFontOrDefault has made the default font.
    if (handle == -1) return nullFont.get();
    if (handle < 0 || handle >= maxHandlesTotal || static_cast<size_t>(handle) >= handleToIndex.size()) return nullptr;
    int16_t index = handleToIndex[static_cast<size_t>(handle)];
    return index < 0 ? nullptr : getFontFromIndex(index);
}

CFont* CFontBank::getFontFromIndex(int16_t index) {
    if (index < 0 || index >= nFonts || static_cast<size_t>(index) >= fonts.size()) return nullptr;
    return fonts[static_cast<size_t>(index)].get();
}

std::unique_ptr<CFontInfo> CFontBank::getFontInfoFromHandle(int16_t handle) {
    CFont* font = getFontFromHandle(handle);
    return font != nullptr ? font->getFontInfo() : nullptr;
}

CFont* CFontBank::getFontOrDefault(int16_t handle) {
    if (CFont* font = getFontFromHandle(handle)) return font;
    if (!nullFont) nullFont = CFont::createDefaultFont();
    return nullFont.get();
}

// Returns the handle of an equal font when there is one, ignoring case in the face name, so
// repeated changes do not fill the table. When the handles or entries run out it returns -1, which
// is also the default font's handle.
int16_t CFontBank::addFont(const CFontInfo& info) {
    for (const auto& f : fonts) {
        if (f && f->lfHeight == info.lfHeight && f->lfWeight == info.lfWeight && f->lfItalic == info.lfItalic &&
            f->lfUnderline == info.lfUnderline && f->lfStrikeOut == info.lfStrikeOut &&
            equalsCaseInsensitive(f->lfFaceName, info.lfFaceName))
            return f->handle;
    }
    if (handleToIndex.size() < static_cast<size_t>(maxHandlesTotal))
        handleToIndex.resize(static_cast<size_t>(maxHandlesTotal), -1);
    // The search starts above the data file's handles, so an added font never takes one of theirs.
    // With 6 file handles and none added, the table grows to 16 and the font gets 6; the next new
    // font gets 7.
    int32_t h = maxHandlesReel;
    while (h < maxHandlesTotal && handleToIndex[static_cast<size_t>(h)] != -1) h++;
    if (h >= maxHandlesTotal) {
        if (maxHandlesTotal + 10 > MAX_HANDLES) return -1;
        h = maxHandlesTotal;
        maxHandlesTotal += 10;
        handleToIndex.resize(static_cast<size_t>(maxHandlesTotal), -1);
    }
    size_t entry = 0;
    while (entry < fonts.size() && fonts[entry]) entry++;
    if (entry == fonts.size()) {
        if (fonts.size() + 10 > static_cast<size_t>(MAX_HANDLES)) return -1;
        // Growth leaves empty entries, and nFonts counts them too, so a lookup by index can give
        // null.
        fonts.resize(fonts.size() + 10);
        nFonts = static_cast<int32_t>(fonts.size());
    }
    auto font = CFont::createFromFontInfo(info);
    font->handle = static_cast<int16_t>(h);
    fonts[entry] = std::move(font);
    handleToIndex[static_cast<size_t>(h)] = static_cast<int16_t>(entry);
    return static_cast<int16_t>(h);
}
