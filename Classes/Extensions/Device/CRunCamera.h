// The camera object ("Camera"): takes a photo with the machine's camera through a picker of the
// engine drawn over the whole window, pausing the run while it is up. The last photo is drawn
// stretched over the object's rectangle and can be saved to the game's album. The camera offers
// photos only, so asking for a video does nothing; a machine without a camera does nothing at all.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "CAlertView.h"
#include "CImage.h"
#include "CRunExtension.h"
#include "CTickServices.h"
#include "PngImage.h"

class CCameraPicker;

class CRunCamera : public CRunExtension, public IAlertViewDelegate {
public:
    enum : int32_t { CND_HASCAMERA = 0 };
    enum : int32_t { ACT_TAKEPHOTO = 0, ACT_TAKEVIDEO = 1, ACT_SAVE = 2 };
    // The media kinds of a take: photos and videos.
    enum : int32_t { MEDIA_IMAGE = 1, MEDIA_MOVIE = 2 };
    // The kinds the camera offers.
    static constexpr int32_t OFFERED = MEDIA_IMAGE;

    CRunCamera();
    ~CRunCamera() override;

    int32_t getNumberOfConditions() override { return 1; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    void displayRunObject(CRenderer* renderer) override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    void dumpFields(DumpSink& sink) override;

    void alertViewClickedButtonAtIndex(CAlertView* alert, int32_t index) override;

    // Opens the picker for the kinds of the mask; false when nothing was opened.
    bool take(int32_t mask);
    // Writes the kept photo to the album and lets it go; false when there was none or it failed.
    bool saveToAlbum();
    CCameraPicker* picker() const { return pickerView.get(); }

    bool bAllowsEditing = false;
    int32_t camFlags = 0;
    std::optional<platform::RgbaImage> imageToSave;
    std::unique_ptr<CImage> image;

private:
    // Closes the picker: with the photo it holds when `taken`, else as cancelled.
    void finish(bool taken);
    void pullFrame();
    std::unique_ptr<CCameraPicker> pickerView;
    CTickServices::Registration frames;
};
