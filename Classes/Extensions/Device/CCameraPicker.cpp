/*
 * Keeps camera frames in two buffers, one being filled and one being shown. A frame that passes
 * the size check in pull() becomes the live picture, from which both the backdrop and the photo
 * are made.
 */
#include "Device/CCameraPicker.h"

#include "CRenderer.h"

CCameraPicker::CCameraPicker(IAlertViewDelegate* delegate) : CAlertView(u"Camera", u"", delegate) {
    // CRunCamera compares the clicked index with BUTTON_TAKE (0), so Take has to be added before
    // Cancel.
    okButtonIndex = addButtonWithTitle(u"Take");
    cancelButtonIndex = addButtonWithTitle(u"Cancel");
}

CCameraPicker::~CCameraPicker() = default;

bool CCameraPicker::pull(platform::CameraSource& source) {
    const platform::CameraRead read = source.nextFrame(incoming);
    if (read == platform::CameraRead::Stopped) return false;
    if (read == platform::CameraRead::NoNewFrame) return true;
    // A frame of 640 by 480 must bring 921600 bytes; otherwise the last good picture stays live
    // and the camera still counts as running. photo() relies on this check when it indexes rgb.
    const bool fits = incoming.width > 0 && incoming.height > 0 && incoming.width <= MAX_SIDE &&
                      incoming.height <= MAX_SIDE &&
                      incoming.rgb.size() == static_cast<size_t>(incoming.width) * static_cast<size_t>(incoming.height) * 3;
    if (fits) {
        // The two buffers trade places: the old picture's storage takes the next frame.
        std::swap(live, incoming);
        liveChanged = true;
    }
    return true;
}

platform::RgbaImage CCameraPicker::photo() const {
    platform::RgbaImage out;
    if (!hasFrame()) return out;
    out.width = live.width;
    out.height = live.height;
    const size_t count = static_cast<size_t>(live.width) * static_cast<size_t>(live.height);
    out.pixels.resize(count * 4);
    for (size_t i = 0; i < count; i++) {
        out.pixels[i * 4] = live.rgb[i * 3];
        out.pixels[i * 4 + 1] = live.rgb[i * 3 + 1];
        out.pixels[i * 4 + 2] = live.rgb[i * 3 + 2];
        out.pixels[i * 4 + 3] = 0xFF;
    }
    return out;
}

void CCameraPicker::drawBackdrop(CRenderer& renderer, int32_t viewWidth, int32_t viewHeight) {
    if (liveChanged) {
        // Converted at most once per new frame, so redraws between two frames reuse the image.
        liveImage = CImage::loadUIImage(photo());
        liveChanged = false;
    }
    if (liveImage != nullptr) renderer.renderImage(liveImage.get(), 0, 0, viewWidth, viewHeight, 0, 0);
}
