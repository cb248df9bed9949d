/*
 * Loads an application from its data file and runs its frames. load walks the chunks into header
 * fields, tables and bank positions; startApplication then makes the run objects, and each call of
 * playApplication moves a state machine through restart, frame start, fades, loop and frame end. A
 * sub-application borrows its parent's reader, folders and renderer, and may share its global
 * values, lives and scores by walking up parentApp. File lookups turn stored full paths into
 * relative ones and search Documents, Caches, the bundle and then the embedded files.
 * endApplication undoes it all in an order that keeps what the run points to until the run is
 * gone.
 */
#include "CRunApp.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "CALPlayer.h"
#include "CChunk.h"
#include "CColMask.h"
#include "CEventProgram.h"
#include "CExtLoader.h"
#include "CIni.h"
#include "CFontBank.h"
#include "CImageBank.h"
#include "CJoystick.h"
#include "CJoystickAcc.h"
#include "COIList.h"
#include "CRun.h"
#include "CRunFrame.h"
#include "CSoundBank.h"
#include "CSoundPlayer.h"
#include "CSpriteGen.h"
#include "CTrans.h"
#include "Helpers.h"
#include "Log.h"
#include "StringUtilities.h"

namespace {

// A plain pointer without ownership: whoever calls setRunApp must replace it before that
// application is destroyed.
CRunApp* gRunApp = nullptr;

const char* const kInvalidFile = "Invalid GVD file format";

// Upper case one code unit at a time, so that lengths and positions stay those of the original text.
std::u16string upperUnits(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out) c = static_cast<char16_t>(u_toupper(c));
    return out;
}

// Each backslash becomes one slash, so lengths and positions stay those of the text; the folder
// comparisons below look only for '/'.
std::u16string slashes(std::u16string_view text) {
    std::u16string out(text);
    std::replace(out.begin(), out.end(), u'\\', u'/');
    return out;
}

// True when the text starts with the folder and the folder ends there.
bool startsWithFolder(const std::u16string& text, const std::u16string& folder) {
    // An empty folder would be a prefix of every path, so it is made to match nothing.
    if (folder.empty() || text.size() < folder.size()) return false;
    if (text.compare(0, folder.size(), folder) != 0) return false;
    // The prefix must end at a part boundary: the folder "C:/GAME" takes "C:/GAME/A.INI" but not
    // "C:/GAMES/A.INI".
    return text.size() == folder.size() || text[folder.size()] == u'/' || folder.back() == u'/';
}

// Call it only after startsWithFolder has agreed, which also proves the folder is not empty, as
// back() needs. With the folder "C:/GAME" (7 units) and the text "C:/Game/a.ini", 8 units are
// skipped and "a.ini" is left; a text that is the folder itself gives an empty name.
std::u16string afterFolder(const std::u16string& text, const std::u16string& folder) {
    size_t skip = folder.back() == u'/' ? folder.size() : folder.size() + 1;
    return skip >= text.size() ? std::u16string() : text.substr(skip);
}

// Decodes the whole buffer or gives nothing. The stop callback turns an invalid byte into an error
// where ICU would otherwise put in a substitute character, and that error is what lets
// stringGuessingEncoding move on to its next guess.
std::optional<std::u16string> decodeStrict(const char* converterName, const ByteBuffer& data) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(converterName, &status);
    if (U_FAILURE(status)) return std::nullopt;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // One unit for each byte is enough for UTF-8 and the single-byte code pages used here, since
    // none of them makes more UTF-16 units than it has bytes; the extra one is for the terminator,
    // cut off again by the resize.
    std::u16string out(data.length() + 1, u'\0');
    status = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(converter, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                              reinterpret_cast<const char*>(data.bytes()), static_cast<int32_t>(data.length()),
                              &status);
    ucnv_close(converter);
    if (U_FAILURE(status) || n < 0) return std::nullopt;
    out.resize(static_cast<size_t>(n));
    return out;
}

template <typename T>
void releaseList(std::unique_ptr<CArrayList<T>>& list) {
    // The elements were made with new and added as raw pointers, so they are released through the
    // list before the list itself goes. A list that was not made is accepted, so this may be
    // called twice.
    if (list) list->clearRelease();
    list.reset();
}

}  // namespace

CRunApp::CRunApp() = default;

CRunApp::~CRunApp() {
    // An application let go of without its end still ends its running frame: its objects' kinds
    // hear that they are destroyed (an INI object saves then).
    endRunningFrame();
    // INI lines whose write failed and that no object holds any more are tried a last time.
    CIni::applicationEnds(*this);
    // The accelerometer is the machine's: it must not keep calling an application that is gone.
    joystickAcc.reset();
    killAccelerometer();
    releaseList(gValues);
    releaseList(gStrings);
}

void CRunApp::setRunApp(CRunApp* app) { gRunApp = app; }
CRunApp* CRunApp::getRunApp() { return gRunApp; }

// The path is kept beside the reader because load hands it to defaultAppFolders and
// sub-applications copy it.
std::unique_ptr<CRunApp> CRunApp::initWithPath(const std::string& path) {
    auto app = initWithFile(CFile::initWithMemoryMappedFile(path));
    app->dataFilePath = path;
    return app;
}

std::unique_ptr<CRunApp> CRunApp::initWithFile(std::unique_ptr<CFile> reader) {
    auto app = std::make_unique<CRunApp>();
    // With no reader an empty CFile takes its place, so the seek below and load have an object to
    // call.
    app->ownedFile = reader ? std::move(reader) : std::make_unique<CFile>();
    app->file = app->ownedFile.get();
    app->file->seek(0);
    return app;
}

// ownedFile stays empty here: the reader belongs to the parent, which must therefore outlive the
// sub-application's use of it. The folders are copied, so load will not replace them with
// defaults.
std::unique_ptr<CRunApp> CRunApp::initAsSubApp(CRunApp* parent) {
    auto app = std::make_unique<CRunApp>();
    app->parentApp = parent;
    app->isSubApp = true;
    app->file = parent->file;
    app->folders = parent->folders;
    app->dataFilePath = parent->dataFilePath;
    app->renderer = parent->renderer;
    for (int i = 0; i < 4; i++) app->screenRect[i] = parent->screenRect[i];
    if (app->file != nullptr) {
        // The reader is shared, so a failure left by the parent's reads must be cleared before
        // this application reads; the rewind moves the parent's position too.
        app->file->clearFailed();
        app->file->seek(0);
    }
    return app;
}

// ---------------------------------------------------------------------------------------------
// Loading

bool CRunApp::load() {
    // After endApplication the file pointer is null, so loading again then fails here.
    if (file == nullptr) return false;
    file->clearFailed();
    file->seek(0);
    uint8_t magic[4];
    file->readACharBuffer(magic, 4);
    if (file->failed() || magic[0] != 'P' || magic[1] != 'A' || magic[2] != 'M' || (magic[3] != 'E' && magic[3] != 'U')) {
        platform::logLine(kInvalidFile);
        return false;
    }
    // The fourth letter picks the text mode, 'E' for not Unicode and 'U' for Unicode. It is set
    // before the walk because the chunks hold strings, and the frames' own readers are given the
    // same flag.
    bUnicode = magic[3] == 'U';
    file->setUnicode(bUnicode);
    if (file->readAShort() != 0x0302) return false;
    file->skipBytes(2 + 4 + 4);

    // The object list and the sound bank must exist before the walk, since readChunk uses both
    // without testing them.
    OIList = std::make_unique<COIList>();
    makeSounds();
    bool ok = walkChunks(*file, [this](CChunk& chunk, CFile&) { return readChunk(chunk.chID, chunk.chSize); });
    if (!ok) {
        platform::logLine(kInvalidFile);
        return false;
    }
    // gaFlags comes from the header chunk, so this has to wait until the walk is done.
    soundPlayer->setMultipleSounds((gaFlags & 0x400) != 0);

    double width = 0, height = 0;
    screenSize(width, height);
    // Also after the walk: viewMode and the window size it works on are both read from header
    // chunks.
    adaptWindowToScreen(width, height);
    screenRect[0] = screenRect[1] = 0;
    screenRect[2] = width;
    screenRect[3] = height;
    // Folders already set, as initAsSubApp does, are kept. The defaults are built from appName,
    // which the walk has just read.
    if (folders.documents.empty()) folders = platform::defaultAppFolders(textToUtf8(appName), dataFilePath);
    return true;
}

// Takes one chunk with the reader standing at its body. False makes load refuse the whole file; an
// unknown id gives true, so it is passed over.
bool CRunApp::readChunk(int16_t id, int32_t size) {
    CFile& f = *file;
    // The position just past the chunk, kept in 64 bits so that adding a large size cannot
    // overflow. The counted lists below stop against it.
    const int64_t end = static_cast<int64_t>(f.getFilePointer()) + size;
    switch (static_cast<uint16_t>(id)) {
        case 0x2223:
            readHeader();
            resizeFrameTables();
            return true;
        case 0x2224: appName = f.readAString(); return true;
        case 0x2229:
        case 0x223F: return OIList->preLoad(f);
        case 0x222B: {
            // Each entry is a two-byte frame index, so a chunk of 10 bytes gives 5 handles. The
            // count is capped because frameMaxHandle is a 16-bit field, and it stays equal to the
            // size of the table.
            int32_t n = std::min<int32_t>(size / 2, INT16_MAX);
            frameMaxHandle = static_cast<int16_t>(n);
            frameHandleToIndex.resize(static_cast<size_t>(n));
            for (auto& entry : frameHandleToIndex) entry = f.readAShort();
            return true;
        }
        case 0x222E: appEditorPathname = folderOf(f.readAString()); return true;
        case 0x222F: appTargetPathname = folderOf(f.readAString()); return true;
        case 0x2232: {
            int16_t n = f.readAShort();
            // A negative count is taken as none.
            nGlobalValuesInit = n > 0 ? n : 0;
            // Each value costs 5 bytes, 4 for the number and 1 for its type, so 3 values need 15.
            // Checking this before the resizes keeps a wrong count from filling the tables with
            // failed reads. All the numbers come first, then all the type bytes.
            if (!f.has(static_cast<int64_t>(nGlobalValuesInit) * 5)) return false;
            globalValuesInit.resize(static_cast<size_t>(nGlobalValuesInit));
            for (auto& v : globalValuesInit) v = f.readAInt();
            globalValuesInitTypes.resize(static_cast<size_t>(nGlobalValuesInit));
            for (auto& t : globalValuesInitTypes) t = f.readAByte();
            return true;
        }
        case 0x2233: {
            int32_t n = f.readAInt();
            // Cleared first, so a second chunk of this kind replaces the strings instead of adding
            // to them.
            globalStringsInit.clear();
            for (int32_t i = 0; i < n; i++) {
                if (f.getFilePointer() >= end) return false;  // more strings counted than the chunk holds
                globalStringsInit.push_back(f.readAString());
            }
            nGlobalStringsInit = static_cast<int32_t>(globalStringsInit.size());
            return true;
        }
        case 0x2234:
            extLoader = std::make_unique<CExtLoader>(this);
            extLoader->loadList(end);
            return true;
        case 0x2238: {
            int32_t n = f.readAInt();
            for (int32_t i = 0; i < n; i++) {
                if (f.getFilePointer() >= end) return false;  // more records counted than the chunk holds
                auto embedded = std::make_unique<CEmbeddedFile>(this);
                // One record that cannot be read refuses the whole file.
                if (!embedded->preLoad()) return false;
                embeddedFiles.push_back(std::move(embedded));
            }
            return true;
        }
        case 0x2245: readHeader2(); return true;
        case 0x3333: {
            // Frames beyond the table the header made (or met before any header) are not kept.
            if (frameMaxIndex < 0 || static_cast<size_t>(frameMaxIndex) >= frameOffsets.size()) return true;
            size_t index = static_cast<size_t>(frameMaxIndex);
            // Only the position is kept. frameMaxIndex is both the number of frames met so far and
            // the index of the next one, so frames are numbered by their order in the file.
            frameOffsets[index] = f.getFilePointer();
            // The frame's own list, read within its body.
            CFile body;
            // A second reader over just this frame's bytes: the main reader does not move, and the
            // inner walk is limited to the frame's size.
            body.pData = f.pData + f.getFilePointer();
            body.maxLength = size;
            body.setUnicode(bUnicode);
            bool ok = walkChunks(body, [&](CChunk& chunk, CFile& inner) {
                // The one inner chunk wanted at this stage; the others are stepped over by
                // returning true.
                if (chunk.chID == 0x3336) framePasswords[index] = inner.readAString();
                return true;
            });
            if (!ok) return false;
            // Counted only once its inner list has been walked without error; playableFrames
            // relies on this number.
            frameMaxIndex++;
            return true;
        }
        // The image and font banks get only their position and size here, while the sound bank
        // further down also preloads at once.
        case 0x6666: imageBankChunk = {f.getFilePointer(), size}; return true;
        case 0x6667: fontBankChunk = {f.getFilePointer(), size}; return true;
        case 0x6668:
            soundBankChunk = {f.getFilePointer(), size};
            soundBank->preLoad(end);
            return true;
        default: return true;
    }
}

// Each read moves the file on, so the order of these lines is the layout of the header and none
// may be moved or dropped. resizeFrameTables has to come after it, as it needs gaNbFrames.
void CRunApp::readHeader() {
    CFile& f = *file;
    f.skipBytes(4);
    gaFlags = f.readAUnichar();
    gaNewFlags = f.readAUnichar();
    gaMode = f.readAUnichar();
    gaOtherFlags = f.readAUnichar();
    gaCxWin = f.readAShort();
    gaCyWin = f.readAShort();
    gaScoreInit = f.readAInt();
    gaLivesInit = f.readAInt();
    f.skipBytes(8 + 64);
    gaBorderColour = static_cast<int32_t>(f.readAColor());
    gaNbFrames = f.readAInt();
    gaFrameRate = f.readAInt();
}

void CRunApp::resizeFrameTables() {
    // A frame chunk takes at least its 8-byte header: no file holds more frames than that allows.
    int64_t possible = static_cast<int64_t>(file->maxLength) / 8 + 1;
    // A negative count gives empty tables, and a count too large for the file is cut: a file of
    // 800 bytes allows at most 101 entries.
    size_t n = static_cast<size_t>(std::clamp<int64_t>(gaNbFrames, 0, possible));
    frameOffsets.resize(n, 0);
    framePasswords.resize(n);
    // If a later header shrinks the tables, the count of frames met is lowered with them, so it
    // does not exceed their size.
    frameMaxIndex = std::min<int32_t>(frameMaxIndex, static_cast<int32_t>(n));
}

void CRunApp::readHeader2() {
    CFile& f = *file;
    hdr2Options = f.readAInt();
    f.skipBytes(10);
    orientation = f.readAShort();
    viewMode = f.readAShort();
    // Orientations other than 4 and 5 are taken as they stand; those two depend on the device.
    // With the device fixed at 1, orientation 4 gives 2 with interface 3, and orientation 5 gives
    // 0 with interface 1.
    actualOrientation = orientation;
    // A desktop has no device orientation: the device and the interface are both 1.
    int32_t device = 1;
    interfaceOrientation = 1;
    if (orientation == 4) {
        actualOrientation = device == 4 ? 1 : 2;
        interfaceOrientation = device == 4 ? 4 : 3;
    } else if (orientation == 5) {
        actualOrientation = device == 2 ? 6 : 0;
        interfaceOrientation = device == 2 ? 2 : 1;
    }
    bStatusBar = (hdr2Options & 0x40) != 0;
}

void CRunApp::adaptWindowToScreen(double width, double height) {
    // Mode 1 takes the size of the screen itself. Modes 3 and 4 keep one side of the window and
    // compute the other so that it gets the screen's proportions; other modes leave the window
    // alone.
    if (viewMode == 1) {
        gaCxWin = doubleToIntSaturated(width);
        gaCyWin = doubleToIntSaturated(height);
        return;
    }
    if (viewMode != 3 && viewMode != 4) return;
    // Proportions need two sizes of nonzero height and width; otherwise the window stays as it is.
    if (!(height > 0) || !(width > 0) || gaCyWin == 0) return;
    double s = width / height;
    double a = static_cast<double>(gaCxWin) / static_cast<double>(gaCyWin);
    // Mode 4 shrinks a side and mode 3 lengthens one. For a 640 by 480 window on a 1000 by 500
    // screen, a is 1.33 and s is 2: mode 4 cuts the height to 320, mode 3 widens the window to
    // 960.
    if (viewMode == 4) {
        if (a < s)
            gaCyWin = doubleToIntSaturated(gaCxWin / s);
        else
            gaCxWin = doubleToIntSaturated(gaCyWin * s);
    } else {
        if (a < s)
            gaCxWin = doubleToIntSaturated(gaCyWin * s);
        else
            gaCyWin = doubleToIntSaturated(gaCxWin / s);
    }
}

// Turns a stored file path into the form getRelativePath compares with: "C:\Games\a.ext" becomes
// "C:/GAMES". The upper case must come from upperUnits on both sides for the comparison to hold.
std::u16string CRunApp::folderOf(const std::u16string& stored) const { return getParent(upperUnits(slashes(stored))); }

void CRunApp::setParentView(IRunAppHost* view, int32_t start, int32_t options, int32_t width, int32_t height) {
    parentOptions = options;
    startFrame = start;
    setView(view);
    // A main application has no parent to be limited by and keeps the window size from its header.
    if (parentApp == nullptr) return;
    // The window is kept within the parent's: 800 asked for in a parent 640 wide gives 640. The
    // parent's own size is remembered as well, for startTheFrame to use at the first display.
    gaCxWin = std::min(width, parentApp->gaCxWin);
    gaCyWin = std::min(height, parentApp->gaCyWin);
    parentWidth = parentApp->gaCxWin;
    parentHeight = parentApp->gaCyWin;
}

// ---------------------------------------------------------------------------------------------
// Global values, strings, lives and scores

void CRunApp::initGlobal() {
    // The sharing bits of parentOptions count only with a parent: 1 shares global values and
    // strings, 2 lives, 4 scores. Anything not shared is set back to its starting state, here and
    // at each restart.
    bool sub = isSubApp && parentApp != nullptr;
    bLivesExternal = sub && (parentOptions & 0x2) != 0;
    // The header's number is taken with its bits inverted, so a stored -4 gives 3 lives; the
    // scores below work the same way.
    if (!bLivesExternal) lives.fill(~gaLivesInit);
    bScoresExternal = sub && (parentOptions & 0x4) != 0;
    if (!bScoresExternal) scores.fill(~gaScoreInit);
    for (auto& name : playerNames) name.clear();
    releaseList(gValues);
    releaseList(gStrings);
    // When the globals are shared both lists stay null, which is what sends getGlobalValues and
    // getGlobalStrings up to the parent.
    if (!(sub && (parentOptions & 0x1) != 0)) {
        gValues = std::make_unique<CArrayList<CValue>>();
        for (int32_t v : globalValuesInit) gValues->add(new CValue(v));
        gStrings = std::make_unique<CArrayList<std::u16string>>();
        for (const auto& s : globalStringsInit) gStrings->add(new std::u16string(s));
    }
    // Callers of getGlobalValueAt may have written into this value through the pointer they were
    // given.
    tempGValue = CValue(0);
}

CArrayList<CValue>* CRunApp::getGlobalValues() {
    // The nearest application in the chain that has a list of its own wins. The result is null
    // when none has one, as after endApplication, so callers must test it.
    for (CRunApp* app = this; app != nullptr; app = app->parentApp)
        if (app->gValues) return app->gValues.get();
    return nullptr;
}

CArrayList<std::u16string>* CRunApp::getGlobalStrings() {
    for (CRunApp* app = this; app != nullptr; app = app->parentApp)
        if (app->gStrings) return app->gStrings.get();
    return nullptr;
}

// Makes sure the index exists before it is used: asking for 5 in a list of 3 adds zeros at 3, 4
// and 5. The growth happens in whichever list getGlobalValues finds, so a sharing sub-application
// lengthens its parent's.
CArrayList<CValue>* CRunApp::checkGlobalValue(int32_t index) {
    // The upper limit keeps an index computed by a game from growing the list without bound.
    if (index < 0 || index > MAX_GLOBAL_INDEX) return nullptr;
    auto* list = getGlobalValues();
    if (list == nullptr) return nullptr;
    if (index >= list->size()) {
        list->ensureCapacity(index);
        while (list->size() <= index) list->add(new CValue(0));
    }
    return list;
}

// Gives a pointer in every case. For an index out of range, or with no list, it is the shared
// tempGValue, so something written through it can be read back by a later bad index until
// initGlobal clears it. Even a read can lengthen the list.
CValue* CRunApp::getGlobalValueAt(int32_t index) {
    auto* list = checkGlobalValue(index);
    return list != nullptr ? list->get(index) : &tempGValue;
}

void CRunApp::setGlobalValueAt(int32_t index, const CValue& value) {
    // A write to an index out of range is dropped.
    if (auto* list = checkGlobalValue(index)) list->get(index)->forceValue(value);
}

// The same rule as for the values, with empty strings filling the gap.
CArrayList<std::u16string>* CRunApp::checkGlobalString(int32_t index) {
    if (index < 0 || index > MAX_GLOBAL_INDEX) return nullptr;
    auto* list = getGlobalStrings();
    if (list == nullptr) return nullptr;
    if (index >= list->size()) {
        list->ensureCapacity(index);
        while (list->size() <= index) list->add(new std::u16string());
    }
    return list;
}

std::u16string CRunApp::getGlobalStringAt(int32_t index) {
    auto* list = checkGlobalString(index);
    return list != nullptr ? *list->get(index) : std::u16string();
}

void CRunApp::setGlobalStringAt(int32_t index, std::u16string_view text) {
    if (auto* list = checkGlobalString(index)) list->get(index)->assign(text);
}

int32_t* CRunApp::getLives() {
    // Each application on the way up is asked for its own flag, so a sub-application sharing with
    // a parent that shares in turn reaches the grandparent's numbers. The pointer belongs to that
    // application and lasts only as long as it does.
    CRunApp* app = this;
    while (app->bLivesExternal && app->parentApp != nullptr) app = app->parentApp;
    return app->lives.data();
}

int32_t* CRunApp::getScores() {
    CRunApp* app = this;
    while (app->bScoresExternal && app->parentApp != nullptr) app = app->parentApp;
    return app->scores.data();
}

int32_t CRunApp::HCellToNCell(int16_t handle) const {
    // An unknown handle gives -1. An entry in the table can be -1 too, so the result needs testing
    // even for a known handle.
    if (frameHandleToIndex.empty() || handle < 0 || handle >= frameMaxHandle) return -1;
    return frameHandleToIndex[static_cast<size_t>(handle)];
}

void CRunApp::setFrameRate(int32_t rate) {
    // The rate belongs to the main application; a request from a sub-application is ignored.
    if (parentApp != nullptr) return;
    gaFrameRate = rate;
    if (host != nullptr) host->resetFrameRate();
}

// ---------------------------------------------------------------------------------------------
// Files

std::u16string CRunApp::getParent(std::u16string_view path) {
    // "a/b/c.txt" gives "a/b". A path without a slash comes back whole, not empty.
    size_t slash = path.rfind(u'/');
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(0, slash));
}

std::u16string CRunApp::getRelativePath(std::u16string_view name) const {
    std::u16string result = slashes(name);
    // Fewer than two units cannot hold a drive or a network prefix, and the tests of the next line
    // need both units.
    if (result.size() < 2) return result;
    // Only a drive path ("C:/...") or a network path ("//...") is cut down; any other name keeps
    // its folders.
    if (result[1] != u':' && result.compare(0, 2, u"//") != 0) return result;
    // The upper-case copy serves only to compare. The result is cut from the original text, which
    // works because upperUnits keeps every position.
    std::u16string upper = upperUnits(result);
    // With the editor folder "C:/GAMES/DEMO", the name "C:\Games\Demo\data\a.ini" gives
    // "data/a.ini". A full path outside both folders loses all its folders and gives just "a.ini".
    if (startsWithFolder(upper, appEditorPathname)) return afterFolder(result, appEditorPathname);
    if (startsWithFolder(upper, appTargetPathname)) return afterFolder(result, appTargetPathname);
    size_t slash = result.rfind(u'/');
    return slash == std::u16string::npos ? result : result.substr(slash + 1);
}

namespace {

// Used for the wanted part and also handed to namesFoldingTo for the names on disk, so that both
// sides are folded in the same way.
std::string foldedName(std::string_view name) { return textToUtf8(foldCaseText(utf8ToText(name))); }

// The file of a cleaned relative path inside the folder, each part whose exact name is missing
// matched without regard to case: of several, the first in byte order. Nothing when a part matches
// nothing; with `orNew`, a last part that matches nothing is taken as it stands, a new file in the
// folder found. Games made where names ignore case find their files in any case. The folders'
// names are kept between lookups (platform::namesFoldingTo), so a name missing from a full folder
// costs no listing of it at every try.
std::optional<std::string> fileIgnoringCase(const std::string& folder, std::string_view relative, bool orNew = false) {
    std::string path = folder;
    // Goes down one part at a time: for "Data/a.ini", "Data" must be a folder and "a.ini" a
    // regular file. What was found for one part is the folder searched for the next.
    for (size_t start = 0; start <= relative.size();) {
        const size_t slash = std::min(relative.find('/', start), relative.size());
        const std::string part(relative.substr(start, slash - start));
        const bool last = slash == relative.size();
        auto fits = [last](const std::string& candidate) {
            std::error_code error;
            return last ? platform::regularFileExists(candidate) : std::filesystem::is_directory(candidate, error);
        };
        std::string next = path + "/" + part;
        // The exact name is tried first, so the listing is needed only when it misses.
        if (!fits(next)) {
            std::optional<std::string> best;
            for (std::string& name : platform::namesFoldingTo(path, foldedName(part), &foldedName))
                if (fits(path + "/" + name)) {
                    best = std::move(name);
                    break;
                }
            // Only the last part may be new: a missing folder on the way gives nothing even with
            // orNew, and no folder is created here.
            if (!best && !(last && orNew)) return std::nullopt;
            if (best) next = path + "/" + *best;
        }
        path = std::move(next);
        start = slash + 1;
    }
    return path;
}

}  // namespace

// Gives an empty string when there is no Documents folder or the name cannot be joined to it, so
// callers must test for that before opening a file.
std::string CRunApp::getPathForWriting(std::u16string_view name) const {
    if (folders.documents.empty()) {
        platform::logFormat("File not written, the application has no Documents folder: %@", textToUtf8(name));
        return std::string();
    }
    const std::string relative = textToUtf8(getRelativePath(name));
    auto path = platform::joinInside(folders.documents, relative);
    if (!path) return std::string();
    // A file of the name in another case is written over rather than doubled.
    if (!platform::regularFileExists(*path)) {
        // With orNew, folders are matched in any case even for a new file: "SAVE/new.ini" goes
        // into an existing "save". If a folder on the way matches nothing, the path as first
        // joined is returned.
        if (auto clean = platform::cleanRelativePath(relative))
            if (auto existing = fileIgnoringCase(folders.documents, *clean, true)) return *existing;
    }
    return *path;
}

// Finds only a file that exists; a name to be created goes through getPathForWriting.
std::optional<std::string> CRunApp::documentsFile(std::u16string_view name) const {
    if (folders.documents.empty()) return std::nullopt;
    auto clean = platform::cleanRelativePath(textToUtf8(getRelativePath(name)));
    if (!clean) return std::nullopt;
    auto path = platform::joinInside(folders.documents, *clean);
    if (path && platform::regularFileExists(*path)) return path;
    return fileIgnoringCase(folders.documents, *clean);
}

std::optional<std::string> CRunApp::documentsOrCachesFile(std::u16string_view relative, bool& refused) const {
    auto clean = platform::cleanRelativePath(textToUtf8(relative));
    // Lets the caller tell a path that could not be cleaned from one that simply was not found.
    refused = !clean;
    if (!clean) return std::nullopt;
    // The order decides which file wins: one the game wrote in Documents or Caches hides one of
    // the same name in the bundle. Pointers are kept so that the loop can recognise the two
    // written folders by address.
    std::vector<const std::string*> places = {&folders.documents, &folders.caches};
    for (const auto& b : folders.bundle) places.push_back(&b);
    for (const std::string* folder : places) {
        if (folder->empty()) continue;
        auto path = platform::joinInside(*folder, *clean);
        if (path && platform::regularFileExists(*path)) return path;
        // The files the game writes, in Documents and Caches, are found in any letter case.
        if (path && (folder == &folders.documents || folder == &folders.caches))
            if (auto found = fileIgnoringCase(*folder, *clean)) return found;
    }
    return std::nullopt;
}

CEmbeddedFile* CRunApp::findEmbedded(std::u16string_view relative) const {
    // The files by their paths and their cleaned paths, the first of each, made once for the list.
    if (embeddedIndex.files != embeddedFiles.size()) {
        embeddedIndex.byPath.clear();
        embeddedIndex.byCleanPath.clear();
        for (const auto& e : embeddedFiles) {
            embeddedIndex.byPath.try_emplace(e->path, e.get());
            if (auto clean = platform::cleanRelativePath(textToUtf8(e->path))) embeddedIndex.byCleanPath.try_emplace(*clean, e.get());
        }
        embeddedIndex.files = embeddedFiles.size();
    }
    if (auto it = embeddedIndex.byPath.find(std::u16string(relative)); it != embeddedIndex.byPath.end()) return it->second;
    // The path spelt another way ("./a.ini", "sub//a.ini", "x/../a.ini"), as Documents and Caches
    // are looked up: the same file, its letter case still counting.
    auto clean = platform::cleanRelativePath(textToUtf8(relative));
    if (!clean) return nullptr;
    auto it = embeddedIndex.byCleanPath.find(*clean);
    return it != embeddedIndex.byCleanPath.end() ? it->second : nullptr;
}

// Only files on disk have a path, so an embedded file is not reported here even though
// loadResourceData would find it.
std::optional<std::string> CRunApp::resourceFilePath(std::u16string_view name) const {
    bool refused = false;
    return documentsOrCachesFile(getRelativePath(name), refused);
}

std::optional<std::string> CRunApp::cachesFilePath(std::u16string_view relative, bool forWriting) const {
    auto clean = platform::cleanRelativePath(textToUtf8(relative));
    if (!clean || folders.caches.empty()) return std::nullopt;
    auto path = platform::joinInside(folders.caches, *clean);
    // A file with the exact name ends the search at once, for reading and writing alike.
    if (!path || platform::regularFileExists(*path)) return path;
    if (auto found = fileIgnoringCase(folders.caches, *clean, forWriting)) return found;
    // For writing, the joined path is returned although nothing is there yet; for reading, a file
    // that does not exist gives nothing.
    return forWriting ? path : std::nullopt;
}

std::shared_ptr<ByteBuffer> CRunApp::loadResourceData(std::u16string_view name) {
    std::u16string relative = getRelativePath(name);
    bool refused = false;
    // Files on disk come before embedded ones, so a written copy replaces the one shipped inside.
    // A file that is found but cannot be read falls through to the embedded one.
    if (auto path = documentsOrCachesFile(relative, refused)) {
        if (auto data = ByteBuffer::readFile(*path)) return data;
    }
    if (CEmbeddedFile* embedded = findEmbedded(relative)) {
        if (auto data = embedded->open()) return data;
    }
    platform::logFormat("Could not open the file: %@", textToUtf8(relative));
    return nullptr;
}

// Looks in the same places as loadResourceData but reads nothing, so true does not promise that a
// later load succeeds.
bool CRunApp::resourceFileExists(std::u16string_view name) {
    std::u16string relative = getRelativePath(name);
    bool refused = false;
    return documentsOrCachesFile(relative, refused).has_value() || findEmbedded(relative) != nullptr;
}

std::optional<std::u16string> CRunApp::stringGuessingEncoding(const ByteBuffer& data) {
    // The order of the guesses matters. UTF-8 comes first because its strict form refuses most
    // text in other encodings, while a single-byte code page accepts almost anything. A lone byte
    // E9 followed by a space is not valid UTF-8, so it goes on to Windows-1252 and becomes an e
    // with an acute accent.
    std::optional<std::u16string> text = decodeStrict("UTF-8", data);
    if (!text) text = decodeWindows1252Strict(data.bytes(), data.length());
    if (!text) text = decodeStrict("US-ASCII", data);
    for (const char* name : {"windows-1253", "windows-1254", "windows-1250", "windows-1251"}) {
        if (text) break;
        text = decodeStrict(name, data);
    }
    // Lines ending in a carriage return and line feed are left with the line feed alone.
    if (text) text->erase(std::remove(text->begin(), text->end(), u'\r'), text->end());
    return text;
}

// ---------------------------------------------------------------------------------------------
// State machine

bool CRunApp::startApplication() {
    // Call it after load and before playApplication. run and events must exist for startTheFrame,
    // which refuses to start a frame without them.
    run = std::make_unique<CRun>(this);
    events = std::make_unique<CEventProgram>(this);
    spriteGen = CSpriteGen::initWithBank(imageBank.get(), this);
    run->spriteGen = spriteGen.get();
    run->renderer = renderer;
    run->objectFades = getTransitionManager();
    appRunningState = SL_RESTART;
    // No frame has this index, so the first startTheFrame loads its frame from the file.
    currentFrame = -2;
    // A negative value makes startTheFrame create the display.
    displayType = -1;
    return true;
}

// The header's count and the frames really found may differ; the lower one is the limit, so a
// frame that was not found is not started.
int32_t CRunApp::playableFrames() const { return std::min(gaNbFrames, frameMaxIndex); }

bool CRunApp::playApplication(bool bOnlyRestartApp) {
    parentX = parentY = 0;
    // Adds up the offsets of this sub-application and those around it: one at (10, 20) inside
    // another at (100, 50) gives (110, 70). The main application adds nothing.
    for (CRunApp* app = this; app != nullptr && app->isSubApp; app = app->parentApp) {
        parentX += app->subAppX;
        parentY += app->subAppY;
    }
    VBLCount++;
    frameStartsThisCall = 0;
    bool going = true;
    // States follow one another within one call until one of them has used up the tick and sets
    // going to false; a frame can thus end and the next one start in the same call.
    while (going) {
        switch (appRunningState) {
            case SL_RESTART:
                initGlobal();
                nextFrame = startFrame;
                // The frame starts in this same call unless only the restart was asked for; then
                // the next call finds SL_STARTFRAME.
                appRunningState = SL_STARTFRAME;
                killGlobalData();
                if (bOnlyRestartApp) going = false;
                break;
            case SL_STARTFRAME:
                // A frame that quits in its first loop every time would otherwise keep one call busy
                // for ever: the second start of a call waits for the next call.
                if (frameStartsThisCall++ > 0) {
                    going = false;
                    break;
                }
                if (startTheFrame() != 0) {
                    appRunningState = SL_QUIT;
                    going = false;
                }
                break;
            case SL_FRAMEFADEINLOOP:
                if (loopFrameFadeIn()) {
                    going = false;
                } else {
                    // When the fade completed, loopFrameFadeIn has already ended it, so this call
                    // finds no transition and returns. The state is then changed only if it still
                    // is the fade's, which keeps one that was set meanwhile.
                    endFrameFadeIn();
                    if (appRunningState == SL_FRAMEFADEINLOOP) appRunningState = SL_FRAMELOOP;
                }
                break;
            case SL_FRAMELOOP:
                // False means the frame is to be left: through its fade-out if one can start, or
                // else straight through endFrame.
                if (loopFrame()) {
                    going = false;
                } else if (startFrameFadeOut(oldFrameImage.get())) {
                    appRunningState = SL_FRAMEFADEOUTLOOP;
                } else {
                    endFrame();
                }
                break;
            case SL_FRAMEFADEOUTLOOP:
                if (loopFrameFadeOut()) {
                    going = false;
                } else {
                    endFrameFadeOut();
                    if (appRunningState == SL_FRAMEFADEOUTLOOP) appRunningState = SL_ENDFRAME;
                }
                break;
            case SL_ENDFRAME: endFrame(); break;
            default: going = false; break;
        }
    }
    // A click lasts for one call and is gone before the next.
    mouseClick = 0;
    return appRunningState != SL_QUIT;
}

void CRunApp::createDisplay() {
    double width = gaCxWin, height = gaCyWin;
    // The host's view size replaces the window size; without a host the window size is used.
    if (host != nullptr) host->viewSize(width, height);
    sxView = doubleToIntSaturated(width);
    syView = doubleToIntSaturated(height);
    xOffset = yOffset = 0;
}

int32_t CRunApp::startTheFrame() {
    iOSObject = nullptr;
    bool loaded = run != nullptr && events != nullptr;
    // Restarting the frame that is already current skips the load and uses the same CRunFrame
    // again, so its changing fields have to be reset below.
    if (loaded && nextFrame != currentFrame) {
        frame = std::make_unique<CRunFrame>(this);
        loaded = frame->loadFullFrame(nextFrame);
        currentFrame = loaded ? nextFrame : -1;
    }
    if (!loaded || frame == nullptr) {
        platform::logFormat("Could not load frame %i", static_cast<long long>(nextFrame));
        frame.reset();
        appRunningState = SL_QUIT;
        return 1;
    }
    frame->leX = frame->leY = frame->leLastScrlX = frame->leLastScrlY = 0;
    frame->levelQuit = 0;
    // The visible part is no larger than the frame itself.
    frame->leEditWinWidth = std::min(gaCxWin, frame->leWidth);
    frame->leEditWinHeight = std::min(gaCyWin, frame->leHeight);
    int32_t maskFlags = (events != nullptr ? events->getCollisionFlags() : 0) | frame->getMaskBits();
    frame->leFlags |= 0x20;
    // A reused frame may still hold the mask of its last run; it is dropped even when no new one
    // is needed.
    frame->colMask.reset();
    if ((maskFlags & 0x3) != 0) {
        // The mask reaches 64 pixels past the sides and 16 past the top and bottom: a 640 by 480
        // frame gets -64 to 704 by -16 to 496. The sums are made in 64 bits and capped so that a
        // huge frame cannot overflow.
        auto right = static_cast<int32_t>(std::min<int64_t>(int64_t{frame->leWidth} + 64, INT32_MAX));
        auto bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{frame->leHeight} + 16, INT32_MAX));
        frame->colMask = CColMask::create(-64, -16, right, bottom, maskFlags);
    }
    // In this method only a sub-application sets displayType, so its display is created at its
    // first frame, while the main application creates its own at every frame start.
    if (displayType < 0) {
        if (isSubApp) {
            if ((parentOptions & 0x10000) != 0 || (parentWidth > 0 && parentHeight > 0)) {
                gaCxWin = parentWidth;
                gaCyWin = parentHeight;
            }
            displayType = 1;
        }
        createDisplay();
    }
    if (spriteGen != nullptr) {
        // The image bank is made when the first frame is loaded, after the sprite list.
        if (spriteGen->bank == nullptr) spriteGen->bank = imageBank.get();
        spriteGen->setFrame(frame.get());
    }
    if (host != nullptr) host->resetProjection();
    // The run is told of the fade because objects may be held back for it: every way out of a
    // fade-in, even one that could not start, calls createRemainingFrameObjects.
    bool fade = frame->hasFadeIn();
    run->initRunLoop(fade);
    if (host != nullptr) host->setIdleTimerDisabled((frame->iPhoneOptions & 0x10) != 0);
    if (!fade) {
        appRunningState = SL_FRAMELOOP;
        oldFrameImage.reset();
    } else if (!loopFrame()) {
        appRunningState = SL_ENDFRAME;
    } else {
        // The backing image is made after that first loop, and only when none is left from an
        // earlier frame.
        if (!oldFrameImage && host != nullptr) oldFrameImage = host->createBackingImage();
        if (!startFrameFadeIn(oldFrameImage.get())) appRunningState = SL_FRAMELOOP;
    }
    return 0;
}

bool CRunApp::loopFrame() {
    if (frame == nullptr || run == nullptr) return false;
    // Once the frame has a quit code the run is not called again, and the code stays for endFrame
    // to hand on until startTheFrame clears it.
    if (frame->levelQuit != 0) return false;
    frame->levelQuit = run->doRunLoop();
    return frame->levelQuit == 0;
}

void CRunApp::endFrame() {
    // The low 16 bits of the result say what comes next and the high 16 bits carry the target of a
    // jump.
    int32_t code = run != nullptr ? run->killRunLoop(frame ? frame->levelQuit : 0, false) : 0;
    uint32_t bits = static_cast<uint32_t>(code);
    // This flag ends the application after any frame, whatever the code says.
    if ((gaNewFlags & 0x4) != 0) {
        appRunningState = SL_QUIT;
    } else {
        switch (bits & 0xFFFF) {
            case 1:
                nextFrame = currentFrame + 1;
                appRunningState = SL_STARTFRAME;
                break;
            case 2:
                // Going back from the first frame starts the first frame again.
                nextFrame = std::max(0, currentFrame - 1);
                appRunningState = SL_STARTFRAME;
                break;
            case 3: {
                appRunningState = SL_STARTFRAME;
                // The top bit of the target tells an index from a handle: 0x80050003 goes to frame
                // 5 directly, while 0x00050003 looks up handle 5 in frameHandleToIndex.
                uint32_t p = bits >> 16;
                if ((p & 0x8000) != 0) {
                    int32_t n = static_cast<int32_t>(p & 0x7FFF);
                    // An index past the end is brought back to the last frame.
                    if (n >= gaNbFrames) n = gaNbFrames - 1;
                    nextFrame = std::max(0, n);
                } else if (p >= static_cast<uint32_t>(std::max<int16_t>(frameMaxHandle, 0))) {
                    // A handle outside the table, or one whose entry is -1, moves on to the next
                    // frame.
                    nextFrame = currentFrame + 1;
                } else {
                    int16_t entry = frameHandleToIndex[p];
                    nextFrame = entry == -1 ? currentFrame + 1 : entry;
                }
                break;
            }
            case 4:
                appRunningState = SL_RESTART;
                nextFrame = startFrame;
                break;
            default: appRunningState = SL_QUIT; break;
        }
    }
    // A frame index beyond the frames the file holds ends the application, as one past the last;
    // so does, for a sub-application, a frame that an application hosting it shows.
    if (appRunningState == SL_STARTFRAME &&
        (nextFrame < 0 || nextFrame >= playableFrames() || (parentApp != nullptr && parentApp->showsFrameInChain(nextFrame))))
        appRunningState = SL_QUIT;
    // The index is kept only when the same frame starts again, which spares the reload. Otherwise
    // -1 forces a load and stops showsFrameInChain from counting a frame that is no longer shown.
    if (!(appRunningState == SL_STARTFRAME && nextFrame == currentFrame)) currentFrame = -1;
}

bool CRunApp::startFrameFadeIn(ITexture* startImage) {
    if (frame != nullptr && frame->hasFadeIn() && startImage != nullptr && host != nullptr)
        frame->pTrans = host->createFade(*this, *frame, frame->fadeIn, true, *startImage);
    if (frame != nullptr && frame->pTrans) {
        appRunningState = SL_FRAMEFADEINLOOP;
        return true;
    }
    // Without a transition endFrameFadeIn returns before it creates the objects, so they have to
    // be created here or the frame would run without them.
    if (run != nullptr) run->createRemainingFrameObjects();
    endFrameFadeIn();
    return false;
}

bool CRunApp::loopFade(int flag) {
    if (frame == nullptr || !frame->pTrans) return false;
    // Tested before drawing, so a fade ends on the call after the step that completed it. Flag 1
    // is the fade-in; the other value passed is 2, the fade-out.
    if (frame->pTrans->isCompleted()) {
        if (flag == 1)
            endFrameFadeIn();
        else
            endFrameFadeOut();
        return false;
    }
    frame->pTrans->stepDraw(flag);
    return true;
}

bool CRunApp::loopFrameFadeIn() { return loopFade(1); }

bool CRunApp::endFrameFadeIn() {
    // Makes a second call harmless: the transition is gone after the first, so the objects are not
    // created twice.
    if (frame == nullptr || !frame->pTrans) return true;
    frame->pTrans->end();
    frame->pTrans.reset();
    if (appRunningState == SL_FRAMEFADEINLOOP) appRunningState = SL_FRAMELOOP;
    if (run != nullptr) run->createRemainingFrameObjects();
    return true;
}

// Needs a picture, a host and a frame with a fade-out. If any is missing it returns false and
// playApplication ends the frame at once.
bool CRunApp::startFrameFadeOut(ITexture* startImage) {
    if (frame != nullptr && frame->hasFadeOut() && startImage != nullptr && host != nullptr)
        frame->pTrans = host->createFade(*this, *frame, frame->fadeOut, false, *startImage);
    if (frame != nullptr && frame->pTrans) {
        appRunningState = SL_FRAMEFADEOUTLOOP;
        return true;
    }
    endFrameFadeOut();
    return false;
}

bool CRunApp::loopFrameFadeOut() { return loopFade(2); }

bool CRunApp::endFrameFadeOut() {
    if (frame == nullptr || !frame->pTrans) return true;
    frame->pTrans->end();
    frame->pTrans.reset();
    // Moves on to the frame's end only from the fade itself, so a state set by someone else
    // stands.
    if (appRunningState == SL_FRAMEFADEOUTLOOP) appRunningState = SL_ENDFRAME;
    return true;
}

void CRunApp::killGlobalData() { adGO.clear(); }

CTransitionManager* CRunApp::getTransitionManager() {
    // Made at the first request and then kept; the run holds a plain pointer to it, so it must
    // live until the run is gone.
    if (!transitionManager) transitionManager = CTransitionManager::initWithApp(this);
    return transitionManager.get();
}

void CRunApp::cleanMemory() {
    if (run != nullptr) run->cleanMemory();
    if (imageBank) imageBank->cleanMemory();
    if (soundBank) soundBank->cleanMemory();
    if (host != nullptr) host->cleanMemory();
}

// Includes the application it is called on, so endFrame asks the parent and not itself. A
// sub-application that showed the frame hosting it would host itself again inside, without end.
bool CRunApp::showsFrameInChain(int32_t frame) const {
    for (const CRunApp* app = this; app != nullptr; app = app->parentApp)
        if (app->currentFrame == frame) return true;
    return false;
}

void CRunApp::endRunningFrame() {
    // Both endApplication and the destructor come here; the test makes the call do nothing when
    // there is no run or no frame is running.
    if (run && run->running) run->killRunLoop(0, false);
}

void CRunApp::endApplication() {
    if (parentApp == nullptr && host != nullptr) host->endApplication();
    // Ended while the object list, the globals and the events still exist, since ending the frame
    // lets its objects act a last time.
    endRunningFrame();
    // The accelerometer, like the reader and the host's end, is left to the main application; a
    // sub-application that closes must not take it from its parent.
    if (parentApp == nullptr) killAccelerometer();
    OIList.reset();
    appEditorPathname.clear();
    appTargetPathname.clear();
    embeddedFiles.clear();
    // The index points into the files just cleared, so it has to go with them.
    embeddedIndex = EmbeddedIndex{};
    killGlobalData();
    frameOffsets.clear();
    frameHandleToIndex.clear();
    framePasswords.clear();
    frameMaxIndex = 0;
    globalValuesInit.clear();
    globalValuesInitTypes.clear();
    globalStringsInit.clear();
    releaseList(gValues);
    releaseList(gStrings);
    // The run goes first, because it holds plain pointers to the sprite generator and the
    // transition manager released below.
    run.reset();
    frame.reset();
    spriteGen.reset();
    events.reset();
    // What the extension kinds kept across frames ends with the application, after the run whose
    // objects may still have used it.
    extensionStorage.clear();
    extLoader.reset();
    joystickAcc.reset();
    createJoystick(false, 0);
    transitionManager.reset();
    oldFrameImage.reset();
    // The sub-applications have gone with the run: the device their sounds played on can go.
    releaseSounds();
    if (parentApp == nullptr) ownedFile.reset();
    // For a sub-application this only drops the borrowed pointer; the parent goes on using its
    // reader.
    file = nullptr;
}
