// The picture object ("jxpica"): one picture loaded at run time from a file, from an http or https
// address or from the album, drawn scaled to its displayed size, rotated about its hot spot, flipped,
// offset and tiled. A fetch runs on the platform's network service and fails after 10 seconds
// without data; one runs at a time. The album chooser, while open, keeps the game running; the
// object's destruction closes it unanswered and cancels a running fetch, so nothing outlives it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CRunExtension.h"
#include "NetworkService.h"
#include "PngImage.h"

class CAlbumChooser;
class CImage;

class CRunjxpica : public CRunExtension, public platform::WebTransferListener {
public:
    static constexpr int32_t FLAG_FIT = 0x1, FLAG_OPTION_20 = 0x20, FLAG_OPTION_40 = 0x40, FLAG_SMOOTH = 0x80,
                             FLAG_WRAP_OFF = 0x100, FLAG_FOLLOW_DIRECTION = 0x10000;
    // A picked album picture wider or taller than this is redrawn at this size on both sides.
    static constexpr int32_t MAX_PICKED_SIDE = 2048;
    static constexpr long FETCH_STALL_SECONDS = 10;

    CRunjxpica();
    ~CRunjxpica() override;

    int32_t getNumberOfConditions() override { return 4; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    void displayRunObject(CRenderer* renderer) override;
    void destroyRunObject(bool fast) override;
    void getZoneInfos() override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // Action 0: a file name, or an address beginning with "http" (case sensitive).
    void loadPicture(std::u16string_view name);
    // Makes the decoded picture the one shown, named imageNameToLoad.
    void takePicture(const platform::RgbaImage& picture);
    // Action 1: opens the album chooser; nothing when the album holds no picture.
    void openAlbum();
    // The chooser's answer: the picked picture's file name, or nothing when cancelled.
    void albumAnswered(const std::u16string* fileName);
    void setHotSpot(int32_t x, int32_t y);
    void setDisplayedSize(int32_t width, int32_t height);
    void setAngle(int32_t degrees);
    void lookAt(int32_t x, int32_t y);
    void zoomInto(int32_t width, int32_t height, int32_t mode);
    bool fetching() const { return uConnection != 0; }
    bool chooserOpen() const { return static_cast<bool>(chooser); }

    // The network service's callbacks.
    void transferHeader(std::string_view line) override {}
    bool transferData(std::string_view chunk) override;
    void transferEnded(bool ok, const std::string& error) override;

    std::u16string szImageName, imageNameToLoad;
    int32_t dwImageFlags = 0;
    int32_t dwPictureWidth = 0, dwPictureHeight = 0;
    int32_t dwScreenWidth = 0, dwScreenHeight = 0;
    int32_t dwEditorWidth = 0, dwEditorHeight = 0;
    int32_t iHotSpotX = 0, iHotSpotY = 0, oldHotSpotX = 0, oldHotSpotY = 0;
    int32_t iAngle = 0;
    int32_t nOffsetX = 0, nOffsetY = 0;
    std::unique_ptr<CImage> aImage;
    bool flippedH = false, flippedV = false;
    // The object's scale; also the common run data's when the object has it.
    float scaleX = 1.0f, scaleY = 1.0f;
    uint64_t uConnection = 0;  // the running fetch of the service, 0 for none
    std::string uData;         // what the fetch received
    std::unique_ptr<CAlbumChooser> chooser;
    platform::NetworkService* service = &platform::NetworkService::shared();
    long fetchStallSeconds = FETCH_STALL_SECONDS;

private:
    void cancelFetch();
    void setScale(float x, float y);
    void setObjectSize(int32_t width, int32_t height);
    void closeChooser();
};
