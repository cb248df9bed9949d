/*
 * Runs one photo session at a time: take() starts the camera, registers a tick callback, pauses
 * the run and shows the picker. Each tick then pulls a frame, until a button is clicked, the
 * camera stops or the object is destroyed. All three ways end in finish(), which stops the camera
 * and drops the picker, while resuming the run is left to the caller. A taken photo is kept twice,
 * as pixels to save and as an image to draw.
 */
#include "Device/CRunCamera.h"

#include <algorithm>

#include "Album.h"
#include "CExtension.h"
#include "CFile.h"
#include "CRenderer.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CameraSource.h"
#include "Device/CCameraPicker.h"
#include "DumpSink.h"
#include "IRunAppHost.h"

namespace {

// A field of the block; 0 when the block ends before it.
int32_t cameraBlockInt(CFile* file) {
    // The check comes before each read, so a block of 8 bytes still gives width and height, with
    // the flags as 0.
    if (file == nullptr || !file->has(4)) return 0;
    return file->readAInt();
}

}  // namespace

CRunCamera::CRunCamera() = default;

CRunCamera::~CRunCamera() { finish(false); }

bool CRunCamera::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    // The reads must stay in this order, since each one moves on through the block.
    const int32_t width = cameraBlockInt(file);
    const int32_t height = cameraBlockInt(file);
    camFlags = cameraBlockInt(file);
    bAllowsEditing = (camFlags & 1) != 0;
    if (ho != nullptr) {
        ho->hoImgWidth = width;
        ho->hoImgHeight = height;
    }
    return true;
}

void CRunCamera::destroyRunObject(bool fast) {
    // The picker goes with the object, unanswered: its answer would reach no one.
    if (pickerView != nullptr) {
        // Detached before dismiss(), so that closing the picker cannot call back into an object
        // being destroyed.
        pickerView->delegate = nullptr;
        pickerView->dismiss();
        if (!fast && ho != nullptr) ho->resume();
    }
    finish(false);
    imageToSave.reset();
    image.reset();
}

bool CRunCamera::condition(int32_t num, CCndExtension*) {
    return num == CND_HASCAMERA && platform::cameraSource().available();
}

void CRunCamera::action(int32_t num, CActExtension*) {
    switch (num) {
        case ACT_TAKEPHOTO: take(MEDIA_IMAGE); break;
        case ACT_TAKEVIDEO: take(MEDIA_MOVIE); break;
        case ACT_SAVE: saveToAlbum(); break;
        default: break;
    }
}

bool CRunCamera::take(int32_t mask) {
    platform::CameraSource& source = platform::cameraSource();
    if (pickerView != nullptr || ho == nullptr || !source.available()) return false;
    // The picker takes photos only.
    if ((mask & OFFERED) == 0) return false;
    CRunApp* app = ho->getApplication();
    IRunAppHost* host = app != nullptr ? app->host : nullptr;
    IAlertHost* alerts = host != nullptr ? host->alertHost() : nullptr;
    CTickServices* ticks = host != nullptr ? host->tickServices() : nullptr;
    // start() is tested last, so the camera is not left running when there is no alert host or
    // tick service.
    if (alerts == nullptr || ticks == nullptr || !source.start()) return false;
    pickerView = std::make_unique<CCameraPicker>(this);
    // The callback captures this object, so the registration must not outlive it; finish() resets
    // it, also from the destructor.
    frames = ticks->add([this] { pullFrame(); });
    ho->pause();
    pickerView->show(alerts);
    return true;
}

void CRunCamera::pullFrame() {
    // A camera that stops delivering closes its picker as cancelled.
    if (pickerView != nullptr && !pickerView->pull(platform::cameraSource())) {
        pickerView->delegate = nullptr;
        pickerView->dismiss();
        if (ho != nullptr) ho->resume();
        finish(false);
    }
}

void CRunCamera::alertViewClickedButtonAtIndex(CAlertView* alert, int32_t index) {
    // An answer from any alert other than the open picker is ignored.
    if (alert == nullptr || alert != pickerView.get()) return;
    if (ho != nullptr) ho->resume();
    finish(index == CCameraPicker::BUTTON_TAKE);
}

void CRunCamera::finish(bool taken) {
    // With no picker open there is nothing to undo, so the destructor can call this again after
    // destroyRunObject().
    if (pickerView == nullptr) return;
    frames.reset();
    platform::cameraSource().stop();
    // No crop step: the photo is the frame as the camera gave it.
    if (taken && pickerView->hasFrame()) {
        imageToSave = pickerView->photo();
        image = CImage::loadUIImage(*imageToSave);
        if (ho != nullptr) ho->redraw();
    }
    pickerView->delegate = nullptr;
    pickerView.reset();
}

bool CRunCamera::saveToAlbum() {
    if (!imageToSave) return false;
    CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
    const std::vector<uint8_t> rgba(imageToSave->pixels.begin(), imageToSave->pixels.end());
    bool saved = app != nullptr && !platform::saveToAlbum(app->folders.documents, imageToSave->width,
                                                          imageToSave->height, rgba)
                                       .empty();
    // The pixels are let go even when saving failed, so a second save does nothing until a new
    // photo is taken. The image on screen stays.
    imageToSave.reset();
    return saved;
}

void CRunCamera::displayRunObject(CRenderer* renderer) {
    if (renderer == nullptr || image == nullptr || ho == nullptr || rh == nullptr) return;
    // Subtracted in 64 bits and then clamped, so extreme positions cannot overflow. An object at
    // 100 with the window at 40 is drawn at 60.
    const int64_t x = int64_t{ho->hoX} - rh->rhWindowX, y = int64_t{ho->hoY} - rh->rhWindowY;
    renderer->renderImage(image.get(), static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                          static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)), ho->hoImgWidth,
                          ho->hoImgHeight, 0, 0);
}

void CRunCamera::dumpFields(DumpSink& sink) {
    sink.boolean("picker", pickerView != nullptr);
    sink.boolean("photo", image != nullptr);
    sink.boolean("toSave", imageToSave.has_value());
    sink.integer("photoWidth", image != nullptr ? image->width : 0);
    sink.integer("photoHeight", image != nullptr ? image->height : 0);
    sink.boolean("allowsEditing", bAllowsEditing);
}
