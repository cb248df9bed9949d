/*
 * Crops pictures out of the image the run view last presented and writes them as PNG files.
 * Creation asks the view to hold that image and destruction releases it. In between, capture()
 * asks regionOf() for the rectangle, copies its rows and passes them to save(), which picks the
 * album or Documents. Actions change the name, the number and the area, and these stay in force
 * for later captures.
 */
#include "Device/CRunCapture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Album.h"
#include "CActExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunView.h"
#include "CValue.h"
#include "DumpSink.h"
#include "GLLayer.h"
#include "Log.h"
#include "PixelReadback.h"
#include "StringUtilities.h"

namespace {

// The intersection of two rectangles, in 64 bits: empty (width or height 0) when they do not meet.
CRunCapture::Region intersect(int64_t x, int64_t y, int64_t w, int64_t h, int64_t boundW, int64_t boundH) {
    // An area starting at 600 and 200 wide, on an image 640 wide, gives left 600 and right 640, so
    // a width of 40. The sums are made in 64 bits because two large 32-bit values could overflow;
    // the result lies within the bounds and fits 32 bits again.
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(x + w, boundW), bottom = std::min<int64_t>(y + h, boundH);
    if (right <= left || bottom <= top) return {};
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
            static_cast<int32_t>(bottom - top)};
}

}  // namespace

CRunView* CRunCapture::runView() const {
    CRunApp* app = ho != nullptr ? ho->getRootApplication() : nullptr;
    // Null when the host is not a run view. Nothing is held then, and every capture ends with an
    // empty region.
    return app != nullptr ? dynamic_cast<CRunView*>(app->host) : nullptr;
}

bool CRunCapture::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    // A block too short for its unused part has no path: pictures go to the album.
    if (file != nullptr && file->has(BLOCK_UNUSED)) {
        file->skipBytes(BLOCK_UNUSED);
        filePath = file->readAString();
    }
    platform::logFormat("Path=%@", textToUtf8(filePath));
    // The view is remembered so that destroyRunObject() releases the same one that was asked to
    // hold its image here.
    holding = runView();
    if (holding != nullptr) {
        holding->holdPresentedImage();
        // Until an action sets another size, the area is as large as the drawable.
        if (holding->layer) holding->layer->drawableSize(&captureWidth, &captureHeight);
    }
    return true;
}

void CRunCapture::destroyRunObject(bool) {
    if (holding != nullptr) holding->releasePresentedImage();
    holding = nullptr;
}

void CRunCapture::setFilename(std::u16string_view name) {
    split = splitCaptureName(name);
    myFilename = buildCaptureName(split);
}

void CRunCapture::nextNumber() {
    platform::logFormat("Old filename=%@", textToUtf8(myFilename));
    // Added as unsigned, so the largest number, 2147483647, wraps to the lowest negative one
    // instead of overflowing a signed value. A capture does not advance the number itself: two
    // captures into Documents without this action between them use the same name.
    split.number = static_cast<int32_t>(static_cast<uint32_t>(split.number) + 1u);
    myFilename = buildCaptureName(split);
    platform::logFormat("New filename=%@", textToUtf8(myFilename));
}

void CRunCapture::action(int32_t num, CActExtension* act) {
    if (act == nullptr) return;
    switch (num) {
        case ACT_SETFILENAME:
            setFilename(act->getParamExpString(rh, 0));
            platform::logFormat("SetFilename:%@", textToUtf8(myFilename));
            break;
        case ACT_NEXTNUMBER: nextNumber(); break;
        case ACT_SCREEN:
            capture(Kind::screen);
            platform::logLine("actCapture_Screen");
            break;
        case ACT_WINDOW:
            capture(Kind::window);
            platform::logLine("actCapture_ActiveWindow");
            break;
        case ACT_AREA:
            capture(Kind::area);
            platform::logLine("actCapture_Frame");
            break;
        case ACT_AREAORIGIN: {
            const int32_t x = act->getParamExpression(rh, 0);
            const int32_t y = act->getParamExpression(rh, 1);
            // Each coordinate is taken only when above 0, else the former one stays: after 30,20 a
            // call with 0,50 leaves the origin at 30,50. The log line shows the values asked for,
            // not those kept.
            if (x > 0) captureOriginX = x;
            if (y > 0) captureOriginY = y;
            platform::logLine("Capture_SetAreaOrigin " + std::to_string(x) + "," + std::to_string(y));
            break;
        }
        case ACT_AREASIZE: {
            const int32_t w = act->getParamExpression(rh, 0);
            const int32_t h = act->getParamExpression(rh, 1);
            // The same rule as for the origin, so an action cannot make the area's size zero or
            // negative.
            if (w > 0) captureWidth = w;
            if (h > 0) captureHeight = h;
            platform::logLine("Capture_SetAreaDimensions " + std::to_string(w) + "," + std::to_string(h));
            break;
        }
        case ACT_TOCLIPBOARD:
            captureToClipboard = true;
            platform::logLine("SetOutputToClipboard");
            break;
        default: break;
    }
}

CValue* CRunCapture::expression(int32_t num) {
    if (rh == nullptr || num != EXP_FILENAME) return nullptr;
    return rh->getTempString(myFilename);
}

CRunCapture::Region CRunCapture::regionOf(Kind kind) {
    CRunView* view = holding;
    int32_t w = 0, h = 0;
    // This call also fills w and h, which bound every region below.
    if (view == nullptr || view->presentedImage(w, h) == nullptr) return {};
    switch (kind) {
        case Kind::screen: return intersect(0, 0, w, h, w, h);
        case Kind::window: {
            int32_t x = 0, y = 0, gw = 0, gh = 0;
            view->gameRectInDrawable(x, y, gw, gh);
            return intersect(x, y, gw, gh, w, h);
        }
        case Kind::area:
            // Only the part of the area inside the image is read: there is nothing defined beyond it.
            return intersect(captureOriginX, captureOriginY, captureWidth, captureHeight, w, h);
    }
    return {};
}

bool CRunCapture::capture(Kind kind) {
    // Cleared first, so that each failing way out leaves it empty.
    lastSaved.clear();
    const Region r = regionOf(kind);
    // An empty region also covers the case of no view, which is why holding can be used below
    // without another test.
    if (r.width <= 0 || r.height <= 0) {
        platform::logLine("Capture: no picture to take");
        return false;
    }
    int32_t w = 0, h = 0;
    const std::vector<uint8_t>* image = holding->presentedImage(w, h);
    if (image == nullptr) return false;
    // Four bytes per pixel. For a region 100 wide at 10,20 in an image 640 wide, a row is 400
    // bytes, the stride 2560, and the first copy starts at byte 20 * 2560 + 40 = 51240.
    const size_t row = static_cast<size_t>(r.width) * 4, stride = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> rgba(row * static_cast<size_t>(r.height));
    for (int32_t i = 0; i < r.height; i++)
        std::memcpy(&rgba[static_cast<size_t>(i) * row],
                    &(*image)[static_cast<size_t>(r.y + i) * stride + static_cast<size_t>(r.x) * 4], row);
    return save(r.width, r.height, rgba);
}

bool CRunCapture::save(int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
    CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
    if (app == nullptr) return false;
    // The path only decides where the picture goes; its text is not used in the file's name, which
    // comes from myFilename.
    const bool toAlbum = filePath.empty();
    platform::logLine(toAlbum ? "saveToPhotoAlbum" : "saveToDocuments");
    // The clipboard holds text only: no picture goes there.
    if (captureToClipboard) platform::logLine("Capture: the clipboard takes no pictures");
    if (toAlbum) {
        lastSaved = platform::saveToAlbum(app->folders.documents, width, height, rgba);
        return !lastSaved.empty();
    }
    // The name is kept inside Documents, as every file the game writes; an empty one names no file.
    const std::string path = app->getPathForWriting(myFilename);
    if (path.empty()) {
        platform::logFormat("Capture not saved, the name cannot be a file of Documents: %@", textToUtf8(myFilename));
        return false;
    }
    std::error_code ec;
    // The error code is not looked at: writePNG() alone decides whether the capture succeeded.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!platform::writePNG(path, width, height, rgba, true)) return false;
    // Set only after the write, so it names a file that was written.
    lastSaved = path;
    return true;
}

void CRunCapture::dumpFields(DumpSink& sink) {
    sink.text("filename", myFilename);
    sink.text("path", filePath);
    sink.integer("fileNumber", split.number);
    sink.integer("digits", split.digits);
    sink.integer("originX", captureOriginX);
    sink.integer("originY", captureOriginY);
    sink.integer("width", captureWidth);
    sink.integer("height", captureHeight);
    sink.boolean("clipboard", captureToClipboard);
}
