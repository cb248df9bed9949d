/*
 * Reads one frame from the data file and brings the application's object infos and banks in line
 * with what that frame uses. loadFullFrame walks the chunks: plain values go into the frame, level
 * objects and events go to their own loaders, and fades are only noted by position. Once the
 * layers' ranges fit the level object list, loadElements marks the object infos in use, loads
 * them, lets them report their images and fonts to the banks, and loads the banks last. Object
 * infos and banks hang on the application and carry over between frames. The readers share one
 * file position and failure flag, and the flag is cleared before each seek.
 */
#include "CRunFrame.h"

#include "CChunk.h"
#include "CColMask.h"
#include "CEventProgram.h"
#include "CFile.h"
#include "CFontBank.h"
#include "CImageBank.h"
#include "COIList.h"
#include "CRunApp.h"
#include "CValue.h"
#include "IEnum.h"
#include "Log.h"

namespace {
// A bank as the definitions' image or font enumerator.
template <typename Bank>
class BankEnum : public IEnum {
public:
    explicit BankEnum(Bank& b) : bank(b) {}
    // Called by the object infos while they list their elements; the bank's answer goes back to
    // them unchanged.
    int16_t enumerate(int16_t handle) override { return bank.enumerate(handle); }

private:
    Bank& bank;
};

// The smallest record a layer can have: five 32-bit fields and an empty string.
constexpr int64_t MIN_LAYER_RECORD = 21;
}  // namespace

CRunFrame::CRunFrame(CRunApp* application) : app(application) {}

// Defined here because the header only declares CColMask, and destroying the colMask pointer needs
// the complete type.
CRunFrame::~CRunFrame() = default;

void CRunFrame::loadHeader(CFile& f) {
    leWidth = f.readAInt();
    leHeight = f.readAInt();
    leBackground = static_cast<int32_t>(swapRedBlue(f.readAColor()));
    leFlags = f.readAInt();
    // The size in the file is kept in headerWidth and headerHeight before the view's size replaces
    // it, since the virtual rectangle chunk compares against both. Without a host the frame
    // becomes 0 by 0.
    if ((leFlags & LEF_RESIZEATSTART) != 0) {
        headerWidth = leWidth;
        headerHeight = leHeight;
        double width = 0, height = 0;
        if (app->host != nullptr) app->host->viewSize(width, height);
        leWidth = doubleToIntSaturated(width);
        leHeight = doubleToIntSaturated(height);
        leVirtualRect = CRect{0, 0, leWidth, leHeight};
        leEditWinWidth = leWidth;
        leEditWinHeight = leHeight;
    } else {
        // The window never exceeds the frame: a 640 wide application window gives 640 for a frame
        // of 2000 and 320 for a frame of 320.
        leEditWinWidth = minInt(app->gaCxWin, leWidth);
        leEditWinHeight = minInt(app->gaCyWin, leHeight);
    }
}

bool CRunFrame::loadLayers(CFile& f) {
    int32_t n = f.readAInt();
    // Checked before reserve, so a damaged count cannot ask for a huge allocation; the product is
    // taken in 64 bits and cannot overflow. Ten layers need at least 210 bytes left. On failure
    // the previous layers stay as they were.
    if (f.failed() || n < 0 || !f.has(static_cast<int64_t>(n) * MIN_LAYER_RECORD)) {
        platform::logFormat("Layers: %i records do not fit the data", static_cast<long long>(n));
        return false;
    }
    layers.clear();
    layers.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; i++) {
        auto layer = std::make_unique<CLayer>();
        layer->load(f);
        layers.push_back(std::move(layer));
    }
    nLayers = n;
    return !f.failed();
}

bool CRunFrame::loadFullFrame(int32_t index) {
    if (app == nullptr || app->file == nullptr) return false;
    if (index < 0 || index >= app->frameMaxIndex || static_cast<size_t>(index) >= app->frameOffsets.size())
        return false;
    CFile& file = *app->file;
    file.clearFailed();
    file.seek(app->frameOffsets[static_cast<size_t>(index)]);
    LOList = std::make_unique<CLOList>(app);
    // A frame without a seed chunk keeps -1.
    m_wRandomSeed = -1;
    bool ok = walkChunks(file, [&](CChunk& chunk, CFile& f) {
        // The records of a list must end within their chunk.
        const int64_t end = static_cast<int64_t>(f.getFilePointer()) + chunk.chSize;
        auto within = [&](bool read) { return read && !f.failed() && f.getFilePointer() <= end; };
        switch (static_cast<uint16_t>(chunk.chID)) {
            case 0x3334: loadHeader(f); break;
            case 0x3335: frameName = f.readAString(); break;
            case 0x3338: return within(LOList->load(f, app->OIList.get()));
            case 0x333B: fadeIn = CChunkRef{f.getFilePointer(), chunk.chSize}; break;
            case 0x333C: fadeOut = CChunkRef{f.getFilePointer(), chunk.chSize}; break;
            case 0x333D:
                // The event program is held by the application, not by the frame; the frame copies
                // only its maxObjects.
                if (app->events == nullptr || !app->events->load(f, chunk.chSize)) return false;
                maxObjects = app->events->maxObjects;
                break;
            case 0x3341: return within(loadLayers(f));
            case 0x3342: {
                CRect r;
                r.left = f.readAInt();
                r.top = f.readAInt();
                r.right = f.readAInt();
                r.bottom = f.readAInt();
                // Relies on the header chunk having been read first. With a header width of 640
                // and a view of 1024, a rectangle 0 to 640 or 0 to 800 becomes 0 to 1024, while 0
                // to 2000 is kept.
                if ((leFlags & LEF_RESIZEATSTART) != 0) {
                    int64_t width = static_cast<int64_t>(r.right) - r.left;
                    int64_t height = static_cast<int64_t>(r.bottom) - r.top;
                    if (width == headerWidth || width < leWidth)
                        r.right = static_cast<int32_t>(static_cast<int64_t>(r.left) + leWidth);
                    if (height == headerHeight || height < leHeight)
                        r.bottom = static_cast<int32_t>(static_cast<int64_t>(r.top) + leHeight);
                }
                leVirtualRect = r;
                break;
            }
            case 0x3344: m_wRandomSeed = f.readAShort(); break;
            case 0x3347: m_dwMvtTimerBase = f.readAInt(); break;
            case 0x334A:
                joystick = f.readAShort();
                iPhoneOptions = f.readAUnichar();
                break;
            default: break;
        }
        return true;
    });
    // Each layer's backdrops are a range of the level objects.
    for (const auto& layer : layers) {
        // Done after the walk, when both lists are complete whatever the order of their chunks.
        // First 3 with count 2 needs at least 5 level objects.
        int64_t first = layer->nFirstLOIndex, count = layer->nBkdLOs;
        if (first < 0 || count < 0 || first + count > static_cast<int64_t>(LOList->list.size())) ok = false;
    }
    if (!ok) {
        platform::logFormat("Frame %i: its chunks are damaged", static_cast<long long>(index));
        return false;
    }
    return loadElements();
}

bool CRunFrame::loadFontBankIndex() {
    // Indexed at the first frame start of the application; a file without fonts has an empty bank,
    // which still gives the default font.
    if (app->fontBank) return true;
    // Not null here, because loadFullFrame returns early when there is no file.
    CFile& file = *app->file;
    auto fonts = CFontBank::initWithApp(app, &file);
    if (app->fontBankChunk.present()) {
        file.clearFailed();
        file.seek(app->fontBankChunk.offset);
        if (!fonts->preLoad(app->fontBankChunk.size)) return false;
    }
    // Stored only after preLoad succeeds, so a damaged chunk leaves the application without a bank
    // and a later call tries again.
    app->fontBank = std::move(fonts);
    return true;
}

bool CRunFrame::loadElements() {
    COIList* oiList = app->OIList.get();
    CFile& file = *app->file;
    if (oiList != nullptr) {
        oiList->resetToLoad();
        for (const CLO& lo : LOList->list) oiList->setToLoad(lo.loOiHandle);
    }
    // The image bank is indexed at the first frame start of the application.
    if (!app->imageBank && app->imageBankChunk.present()) {
        if (!app->maskHistory) app->maskHistory = std::make_unique<CMaskHistory>();
        auto bank = CImageBank::initWithApp(app->maskHistory.get(), &file);
        file.clearFailed();
        file.seek(app->imageBankChunk.offset);
        if (!bank->preLoad()) return false;
        app->imageBank = std::move(bank);
    }
    CImageBank* bank = app->imageBank.get();
    // The marks of the previous frame must go before enumElements reports this frame's handles, or
    // old images would stay wanted.
    if (bank != nullptr) bank->resetToLoad();
    if (!loadFontBankIndex()) return false;
    CFontBank& fontBank = *app->fontBank;
    fontBank.resetToLoad();
    if (oiList != nullptr) {
        file.clearFailed();
        if (!oiList->load(file)) return false;
        BankEnum<CFontBank> fonts(fontBank);
        if (bank != nullptr) {
            BankEnum<CImageBank> images(*bank);
            oiList->enumElements(&images, &fonts);
        } else {
            oiList->enumElements(nullptr, &fonts);
        }
    }
    if (bank != nullptr) bank->renderer = app->renderer;  // released images leave the renderer first
    if (bank != nullptr) bank->load();
    fontBank.load();
    if (oiList != nullptr) {
        oiList->resetOICurrent();
        // A second pass over the level objects: only infos used by an object of a type above 1
        // become current.
        for (const CLO& lo : LOList->list)
            if (lo.loType > 1) oiList->setOICurrent(lo.loOiHandle);
    }
    return true;
}
