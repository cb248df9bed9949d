// The picture object ("jxpica"): one picture loaded at run time from a file, from an http or https
// address or from the album, drawn scaled to its displayed size, rotated about its hot spot, flipped,
// offset and tiled. A fetch runs on the platform's network service and fails after 10 seconds
// without data; one runs at a time. The album chooser, while open, keeps the game running; the
// object's destruction closes it unanswered and cancels a running fetch, so nothing outlives it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "CRunExtension.h"
#include "NetworkService.h"
#include "PngImage.h"

class ByteBuffer;
class CRunApp;
class CAlbumChooser;
class CImage;

class CRunjxpica : public CRunExtension, public platform::WebTransferListener {
public:
    static constexpr int32_t FLAG_FIT = 0x1, FLAG_OPTION_20 = 0x20, FLAG_OPTION_40 = 0x40, FLAG_SMOOTH = 0x80,
                             FLAG_WRAP_OFF = 0x100, FLAG_FOLLOW_DIRECTION = 0x10000;
    // A picked album picture wider or taller than this is redrawn at this size on both sides.
    static constexpr int32_t MAX_PICKED_SIDE = 2048;
    static constexpr long FETCH_STALL_SECONDS = 10;
    enum : int32_t { CND_LOADED = 0, CND_OPTION_20 = 1, CND_OPTION_40 = 2, CND_WRAP_ON = 3, CONDITIONS = 4 };
    enum : int32_t {
        ACT_LOAD = 0, ACT_LOAD_ALBUM = 1, ACT_HOT_SPOT = 2, ACT_DISPLAYED_SIZE = 3, ACT_ANGLE = 4,
        ACT_HOT_SPOT_TOP_LEFT = 6, ACT_HOT_SPOT_TOP_CENTRE = 7, ACT_HOT_SPOT_TOP_RIGHT = 8,
        ACT_HOT_SPOT_CENTRE_LEFT = 9, ACT_HOT_SPOT_CENTRE = 10, ACT_HOT_SPOT_CENTRE_RIGHT = 11,
        ACT_HOT_SPOT_BOTTOM_LEFT = 12, ACT_HOT_SPOT_BOTTOM_CENTRE = 13, ACT_HOT_SPOT_BOTTOM_RIGHT = 14,
        ACT_FLIP_H = 15, ACT_FLIP_V = 16, ACT_LINK_DIRECTION = 17, ACT_UNLINK_DIRECTION = 18, ACT_LOOK_AT = 19,
        ACT_OFFSET_X = 20, ACT_OFFSET_Y = 21, ACT_FAST_SCALING = 22, ACT_SMOOTH_SCALING = 23, ACT_WRAP_ON = 24,
        ACT_WRAP_OFF = 25, ACT_ADD_BACKDROP = 26, ACT_FIT_ON = 27, ACT_FIT_OFF = 28, ACT_ZOOM_PERCENT = 29,
        ACT_ZOOM_WIDTH = 30, ACT_ZOOM_HEIGHT = 31, ACT_ZOOM_RECTANGLE = 32
    };
    enum : int32_t {
        EXP_NAME = 0, EXP_PICTURE_WIDTH = 1, EXP_PICTURE_HEIGHT = 2, EXP_DISPLAYED_WIDTH = 3,
        EXP_DISPLAYED_HEIGHT = 4, EXP_IMAGE_WIDTH = 5, EXP_IMAGE_HEIGHT = 6, EXP_HOT_SPOT_X = 7, EXP_HOT_SPOT_Y = 8,
        EXP_ANGLE = 9, EXP_NOTHING = 10, EXP_OFFSET_X = 11, EXP_OFFSET_Y = 12, EXP_ZOOM_X = 13, EXP_ZOOM_Y = 14
    };

    CRunjxpica();
    ~CRunjxpica() override;

    int32_t getNumberOfConditions() override { return CONDITIONS; }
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
    // Makes the decoded picture the one shown, named imageNameToLoad; its pixels go once shown.
    void takePicture(platform::RgbaImage&& picture);
    // The largest side of a picture's image: what the renderer takes, at most the decoders' limit.
    // A larger picture is decoded smaller to fit and keeps its own size.
    static int32_t pictureSideLimit();
    // The named file's bytes, through the application's lookup; nothing (and a line) for a file
    // past what the decoders take, told by its size before it is read.
    static std::shared_ptr<ByteBuffer> readPictureFile(CRunApp& app, std::u16string_view name);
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
    bool overflowed = false;   // the fetch sent more than any picture the decoder takes
    std::unique_ptr<CAlbumChooser> chooser;
    platform::NetworkService* service = &platform::NetworkService::shared();
    long fetchStallSeconds = FETCH_STALL_SECONDS;
    size_t fetchLimit = platform::kMaxPictureBytes;  // the most bytes a fetch collects

private:
    void cancelFetch();
    void setScale(float x, float y);
    void setObjectSize(int32_t width, int32_t height);
    void closeChooser();
};
