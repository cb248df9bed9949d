/*
 * Keeps the application's object infos and decides which of their definitions are in memory.
 * preLoad reads the headers and builds the tables; after that, callers mark handles with
 * setToLoad, and load brings the definitions in line with the marks. The tables oiHandleToIndex,
 * oiToLoad and oiLoaded are indexed by handle and are oiMaxHandle long, while ois is in file
 * order. Apart from loading, a flag in each info selects those that getFirstOI and getNextOI walk.
 */
#include "COIList.h"

#include <limits>

#include "CChunk.h"
#include "CFile.h"
#include "Log.h"

namespace {
constexpr int16_t CHUNK_OBJINFOHEADER = 0x4444;
constexpr int16_t CHUNK_OBJINFONAME = 0x4445;
constexpr int16_t CHUNK_OBJECTSCOMMON = 0x4446;

bool refuse(const char* what) {
    platform::logFormat("Damaged object infos: %@", what);
    return false;
}
}  // namespace

COIList::COIList() = default;
COIList::~COIList() = default;

void COIList::clear() {
    ois.clear();
    oiMaxIndex = 0;
    oiMaxHandle = 0;
    oiHandleToIndex.clear();
    oiToLoad.clear();
    oiLoaded.clear();
    currentOI = 0;
}

bool COIList::preLoad(CFile& file) {
    clear();
    int32_t count = file.readAInt();
    if (file.failed()) return refuse("no count");
    // Positions in ois are stored as 16-bit values in oiHandleToIndex, so a larger count could not
    // be indexed.
    if (count > std::numeric_limits<int16_t>::max()) return refuse("too many object infos");
    for (int32_t n = 0; n < count; n++) {
        std::unique_ptr<COI> oi;
        const char* error = nullptr;
        bool ok = walkChunks(file, [&](CChunk& chunk, CFile& f) {
            switch (chunk.chID) {
                case CHUNK_OBJINFOHEADER:
                    if (oi) {
                        error = "a second header in one object info";
                        return false;
                    }
                    oi = std::make_unique<COI>();
                    oi->oiHandle = f.readAShort();
                    oi->oiType = f.readAShort();
                    oi->oiFlags = f.readAUnichar();
                    f.skipBytes(2);
                    oi->oiInkEffect = f.readAInt();
                    oi->oiInkEffectParam = f.readAInt();
                    // Handles index the tables directly, so a negative one must not get past this
                    // point.
                    if (oi->oiHandle < 0) {
                        error = "negative handle";
                        return false;
                    }
                    return true;
                case CHUNK_OBJINFONAME:
                    if (!oi) {
                        error = "a name before its header";
                        return false;
                    }
                    oi->oiName = std::make_unique<std::u16string>(f.readAString());
                    return true;
                case CHUNK_OBJECTSCOMMON:
                    if (!oi) {
                        error = "a definition before its header";
                        return false;
                    }
                    // Only the position is kept here; COI::load seeks back to it once the
                    // definition is wanted.
                    oi->oiFileOffset = f.getFilePointer();
                    return true;
                default:
                    return true;
            }
        });
        if (!ok) {
            clear();
            // The error text is still null when the walk failed without one of the checks above,
            // and the general wording is used then.
            return refuse(error ? error : "chunk list");
        }
        if (!oi) {
            clear();
            return refuse("an object info without its header");
        }
        if (oi->oiHandle + 1 > oiMaxHandle) oiMaxHandle = oi->oiHandle + 1;
        ois.push_back(std::move(oi));
    }
    oiMaxIndex = static_cast<int16_t>(ois.size());
    oiHandleToIndex.assign(static_cast<size_t>(oiMaxHandle), -1);
    // Handles 0, 3 and 1 in file order give oiMaxHandle 4 and the table 0, 2, -1, 1. If two infos
    // share a handle, the later one wins and the earlier can be reached only by index.
    for (size_t i = 0; i < ois.size(); i++) oiHandleToIndex[ois[i]->oiHandle] = static_cast<int16_t>(i);
    oiToLoad.assign(static_cast<size_t>(oiMaxHandle), 0);
    oiLoaded.assign(static_cast<size_t>(oiMaxHandle), 0);
    return true;
}

COI* COIList::getOIFromHandle(int32_t handle) const {
    if (!validHandle(handle)) return nullptr;
    int16_t index = oiHandleToIndex[handle];
    return index < 0 ? nullptr : ois[index].get();
}

COI* COIList::getOIFromIndex(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(ois.size())) return nullptr;
    return ois[index].get();
}

void COIList::resetToLoad() { std::fill(oiToLoad.begin(), oiToLoad.end(), 0); }

void COIList::setToLoad(int32_t handle) {
    // The look-up also guards the write: a handle out of range or without an info is ignored.
    if (getOIFromHandle(handle) != nullptr) oiToLoad[handle] = 1;
}

bool COIList::load(CFile& file) {
    bool ok = true;
    for (int32_t h = 0; h < oiMaxHandle; h++) {
        COI* oi = getOIFromHandle(h);
        if (oi == nullptr) continue;
        if (oiToLoad[h] != 0 && oiLoaded[h] == 0) {
            if (!oi->load(file)) {
                platform::logFormat("Cannot load the definition of object info %i", h);
                ok = false;
                // A failure ends the pass. Handles before this one are already settled, later ones
                // keep their present state, and the marks are cleared all the same.
                break;
            }
            oiLoaded[h] = 1;
        } else if (oiToLoad[h] == 0 && oiLoaded[h] != 0) {
            oi->unLoad();
            oiLoaded[h] = 0;
        }
    }
    resetToLoad();
    return ok;
}

void COIList::enumElements(IEnum* imageEnum, IEnum* fontEnum) {
    for (int32_t h = 0; h < oiMaxHandle; h++) {
        if (oiLoaded[h] == 0) continue;
        if (COI* oi = getOIFromHandle(h)) oi->enumElements(imageEnum, fontEnum);
    }
}

void COIList::resetOICurrent() {
    for (auto& oi : ois) oi->oiFlags &= static_cast<uint16_t>(~COI::OIF_CURFRAME);
}

void COIList::setOICurrent(int32_t handle) {
    if (COI* oi = getOIFromHandle(handle)) oi->oiFlags |= COI::OIF_CURFRAME;
}

COI* COIList::getFirstOI() {
    // One before the first index, because getNextOI starts its search at the entry after
    // currentOI.
    currentOI = -1;
    return getNextOI();
}

COI* COIList::getNextOI() {
    for (int32_t i = currentOI + 1; i < static_cast<int32_t>(ois.size()); i++) {
        if (ois[i]->oiFlags & COI::OIF_CURFRAME) {
            currentOI = i;
            return ois[i].get();
        }
    }
    // Parked past the end, so that further calls keep answering null until getFirstOI restarts the
    // walk.
    currentOI = static_cast<int32_t>(ois.size());
    return nullptr;
}
