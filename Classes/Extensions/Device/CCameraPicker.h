// The camera object's picker: an alert of the engine that fills the window with the camera's live
// picture behind two buttons, Take and Cancel (Enter takes, Escape cancels). The camera object pulls
// the frames into it once per tick while it is up.
#pragma once

#include <cstdint>
#include <memory>

#include "CAlertView.h"
#include "CImage.h"
#include "CameraSource.h"
#include "PngImage.h"

class CCameraPicker : public CAlertView {
public:
    enum : int32_t { BUTTON_TAKE = 0, BUTTON_CANCEL = 1 };
    // The largest side of a frame the picker takes.
    static constexpr int MAX_SIDE = 8192;

    explicit CCameraPicker(IAlertViewDelegate* delegate);
    ~CCameraPicker() override;

    // The camera's newest frame, read into a buffer kept from one pull to the next and taken as the
    // live picture only when it is new; false once the camera has stopped delivering. A frame of
    // the wrong size for its bytes, or too large, is left out.
    bool pull(platform::CameraSource& source);
    // The newest frame as opaque RGBA pixels; empty before the first.
    platform::RgbaImage photo() const;
    bool hasFrame() const { return live.width > 0; }

    void drawBackdrop(CRenderer& renderer, int32_t viewWidth, int32_t viewHeight) override;

    platform::CameraFrame live;

private:
    platform::CameraFrame incoming;  // the buffer the camera reads into
    std::unique_ptr<CImage> liveImage;
    bool liveChanged = false;
};
