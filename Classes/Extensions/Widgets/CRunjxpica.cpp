/*
 * Shows one picture, taken from a file, a web address or the album, and draws it scaled, turned,
 * flipped and offset. The three sources each decode to pixels and end in takePicture(), which
 * makes the image, records the picture's own size and carries the hot spot over. For a web address
 * loadPicture() only starts the fetch; transferData() gathers the bytes in uData and
 * transferEnded() decodes them. Three sizes are kept apart: the editor's, read from the data
 * block, the picture's own, and the displayed size, which drawing turns into a scale.
 */
#include "Widgets/CRunjxpica.h"

#include <algorithm>
#include <cmath>

#include "ByteBuffer.h"
#include "CActExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CImage.h"
#include "CRCom.h"
#include "CRSpr.h"
#include "CRenderer.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CServices.h"
#include "CValue.h"
#include "DumpSink.h"
#include "Helpers.h"
#include "JpegImage.h"
#include "Log.h"
#include "StringUtilities.h"
#include "WebText.h"
#include "Widgets/CAlbumChooser.h"
#include "Widgets/NativeControlDrawing.h"

namespace {
// A double truncated towards 0 into an int32 (0 for not a number, clamped at the ends).
int32_t truncatedInt(double v) {
    // Only not a number differs from itself. The clamp comes before the cast because casting a
    // double outside the int32 range is undefined. -2.7 becomes -2.
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}
// a * b / c in 64 bits, 0 when c is 0, clamped to int32.
int32_t mulDiv(int64_t a, int64_t b, int64_t c) {
    if (c == 0) return 0;
    // Two int32 factors cannot overflow the 64-bit product. Multiplying first keeps the precision:
    // 50 * 640 / 100 is 320, where 50 / 100 would already be 0.
    return static_cast<int32_t>(std::clamp<int64_t>(a * b / c, INT32_MIN, INT32_MAX));
}
}  // namespace

CRunjxpica::CRunjxpica() = default;
// The web service was given this object as its receiver, so a running fetch has to be cancelled
// before the object goes. After destroyRunObject() both steps find nothing left to do.
CRunjxpica::~CRunjxpica() {
    cancelFetch();
    chooser.reset();
}

bool CRunjxpica::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    std::u16string name;
    if (file != nullptr) {
        dwEditorWidth = file->readAInt();
        dwEditorHeight = file->readAInt();
        dwImageFlags = file->readAInt();
        file->skipBytes(4);
        name = file->readAStringWithSize(260);
    }
    // The editor's size is shown until a picture arrives, and after that as well when FLAG_FIT is
    // set.
    dwScreenWidth = dwEditorWidth;
    dwScreenHeight = dwEditorHeight;
    setObjectSize(dwEditorWidth, dwEditorHeight);
    // Comes last because takePicture() depends on the flags and sizes set above. A picture file is
    // in place on return; a web picture arrives through transferEnded().
    loadPicture(name);
    return true;
}

void CRunjxpica::setObjectSize(int32_t width, int32_t height) {
    if (ho == nullptr) return;
    ho->setWidth(width);
    ho->setHeight(height);
}

// The scale is displayed pixels per picture pixel. setHotSpot() uses it to turn a step within the
// picture into a move of the object.
void CRunjxpica::setScale(float x, float y) {
    scaleX = x;
    scaleY = y;
    if (ho != nullptr && ho->roc) {
        ho->roc->rcScaleX = x;
        ho->roc->rcScaleY = y;
    }
}

void CRunjxpica::destroyRunObject(bool) {
    cancelFetch();
    // A chooser left open answers nothing: it goes with the object.
    closeChooser();
}

// A connection number of 0 stands for no fetch, so a repeated call cancels nothing and only
// empties the buffer.
void CRunjxpica::cancelFetch() {
    if (uConnection != 0 && service != nullptr) service->cancel(uConnection);
    uConnection = 0;
    uData.clear();
}

void CRunjxpica::getZoneInfos() {
    if (ho != nullptr) ho->setBoundingBoxFromWidth(dwScreenWidth, dwScreenHeight, iHotSpotX, iHotSpotY);
}

int32_t CRunjxpica::handleRunObject() {
    // At 11.25 degrees a step, 32 directions make a full turn: direction 8 gives 90 degrees, and
    // direction 3 gives 33.75, truncated to 33.
    if ((dwImageFlags & FLAG_FOLLOW_DIRECTION) != 0 && ho != nullptr && ho->roc)
        setAngle(truncatedInt(ho->roc->rcDir * 11.25));
    return 0;
}

void CRunjxpica::displayRunObject(CRenderer* renderer) {
    if (renderer == nullptr || !aImage || ho == nullptr || rh == nullptr) return;
    if (ho->getWidth() == 0 || ho->getHeight() == 0) return;
    // Set at each drawing, since actions can switch the flag and a newly taken picture brings a
    // new image.
    aImage->setResampling((dwImageFlags & FLAG_SMOOTH) != 0);
    // The image may hold fewer pixels than the picture (a picture decoded smaller): the picture's
    // size and hot spot are in its own pixels, the drawing in the image's; the offsets are in the
    // displayed size's.
    const float iw = static_cast<float>(aImage->width), ih = static_cast<float>(aImage->height);
    // For a picture 4000 wide that was decoded to 2000, kx is 0.5 and a hot spot at 1000 goes to
    // 500 in the image. Shown 1000 wide, its sx is 1000 / 2000 = 0.5. An axis without a size uses
    // 1, which avoids a division by zero.
    const float kx = dwPictureWidth != 0 ? iw / static_cast<float>(dwPictureWidth) : 1.0f;
    const float ky = dwPictureHeight != 0 ? ih / static_cast<float>(dwPictureHeight) : 1.0f;
    const float sx = dwPictureWidth != 0 && iw != 0 ? static_cast<float>(dwScreenWidth) / iw : 1.0f;
    const float sy = dwPictureHeight != 0 && ih != 0 ? static_cast<float>(dwScreenHeight) / ih : 1.0f;
    const int32_t effect = ho->ros ? ho->ros->rsEffect : 0, effectParam = ho->ros ? ho->ros->rsEffectParam : 0;
    renderer->renderScaledRotatedImage(aImage.get(), static_cast<float>(iAngle), sx, sy, static_cast<float>(iHotSpotX) * kx,
                                       static_cast<float>(iHotSpotY) * ky, static_cast<float>(windowRelative(ho->getX(), rh->rhWindowX)),
                                       static_cast<float>(windowRelative(ho->getY(), rh->rhWindowY)), iw, ih, effect, effectParam,
                                       static_cast<float>(-nOffsetX), static_cast<float>(-nOffsetY), flippedH, flippedV,
                                       (dwImageFlags & FLAG_WRAP_OFF) == 0);
}

// ---- Loading

void CRunjxpica::loadPicture(std::u16string_view name) {
    if (name.empty()) return;
    // The first four characters, in lower case, decide between a web address and a file name.
    if (name.substr(0, 4) != u"http") {
        CRunApp* app = ho != nullptr ? ho->getApplication() : nullptr;
        std::shared_ptr<ByteBuffer> data = app != nullptr ? readPictureFile(*app, name) : nullptr;
        if (!data) return;
        std::optional<platform::RgbaImage> picture =
            platform::decodePicture(std::span<const uint8_t>(data->bytes(), data->length()), pictureSideLimit());
        // The file's bytes are no longer needed once decoded, and are let go before takePicture()
        // makes another copy of the pixels.
        data.reset();
        if (!picture) return;
        // Set only after decoding, so a file that fails leaves both the name and the picture as
        // they were.
        imageNameToLoad = name;
        takePicture(std::move(*picture));
        return;
    }
    // There is one buffer and one connection number, so a new address gives up the fetch still
    // under way.
    cancelFetch();
    // Set before the fetch, because transferEnded() needs the name for its log line or for
    // takePicture(). The picture shown meanwhile keeps its own name in szImageName.
    imageNameToLoad = name;
    std::optional<std::string> url = platform::escapeAddress(name);
    if (!url || service == nullptr) {
        platform::logLine("Fetching image '" + textToUtf8(name) + "' failed with error: not a web address");
        return;
    }
    platform::WebRequest request;
    request.url = *url;
    request.stallSeconds = fetchStallSeconds;
    uData.reserve(2048);
    uConnection = service->start(request, this);
}

// Subtracting the held size from the limit, instead of adding the chunk to it, keeps the sum from
// wrapping. With a limit of 100 and 90 bytes held, a chunk of 10 still fits and one of 11 ends the
// fetch.
bool CRunjxpica::transferData(std::string_view chunk) {
    // No picture the decoder takes is larger: the fetch stops, and fails, past it.
    if (chunk.size() > fetchLimit - std::min(uData.size(), fetchLimit)) {
        uData.clear();
        // Clearing alone may keep the memory reserved.
        uData.shrink_to_fit();
        // Tells transferEnded() why the fetch stopped, so that it logs the size and not the
        // service's error.
        overflowed = true;
        return false;
    }
    uData.append(chunk);
    return true;
}

void CRunjxpica::transferEnded(bool ok, const std::string& error) {
    // Read and reset at once, so the next fetch starts without the mark however this one ends.
    const bool tooLarge = overflowed;
    overflowed = false;
    if (!ok || tooLarge) {
        platform::logLine("Fetching image '" + textToUtf8(imageNameToLoad) +
                          "' failed with error: " + (tooLarge ? std::string("the picture is too large") : error));
        uConnection = 0;
        uData.clear();
        return;
    }
    std::optional<platform::RgbaImage> picture = platform::decodePicture(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(uData.data()), uData.size()), pictureSideLimit());
    // Data that is no picture keeps the connection's record and its data until the next load.
    if (!picture) return;
    // The fetch is closed and its bytes released before the pixels are copied, so that the two are
    // not held together.
    uConnection = 0;
    uData.clear();
    uData.shrink_to_fit();
    takePicture(std::move(*picture));
}

std::shared_ptr<ByteBuffer> CRunjxpica::readPictureFile(CRunApp& app, std::u16string_view name) {
    // A file past what the decoders take is refused from its size, before a byte of it is read, and
    // one that holds more than its size says once it has given that much.
    if (std::optional<std::string> path = app.resourceFilePath(name)) {
        std::vector<uint8_t> bytes;
        switch (platform::readPictureFile(*path, bytes)) {
            case platform::PictureFileRead::Read: return ByteBuffer::withBytes(std::move(bytes));
            case platform::PictureFileRead::Refused: return nullptr;
            case platform::PictureFileRead::NotOpened: break;  // gone since it was found: as the lookup finds it
        }
    }
    // Reached when the name has no path of its own or the file could not be opened. A refused file
    // does not get here.
    return app.loadResourceData(name);
}

// The smaller of the decoder's limit and the texture's, so that a decoded picture also fits a
// texture.
int32_t CRunjxpica::pictureSideLimit() { return std::min(platform::kMaxPictureSide, nativecontrol::textureSideLimit()); }

void CRunjxpica::takePicture(platform::RgbaImage&& given) {
    // The decoded pixels go once the image holds its copy, before they are sent to a texture.
    platform::RgbaImage picture = std::move(given);
    // Only now does the name expression change, together with the picture it names.
    szImageName = imageNameToLoad;
    aImage = CImage::loadUIImage(picture);
    // Read before the next line empties the picture.
    const int32_t fileWidth = picture.fileWidth, fileHeight = picture.fileHeight;
    picture = platform::RgbaImage();
    // The hot spot is kept as a fraction of the old picture, so this must come before the sizes
    // are overwritten. At 50 in a picture 100 wide it lands at 100 in one 200 wide. With no
    // earlier size the fraction is 0 and the hot spot goes to the top left.
    const double fx = dwPictureWidth != 0 ? static_cast<double>(iHotSpotX) / dwPictureWidth : 0;
    const double fy = dwPictureHeight != 0 ? static_cast<double>(iHotSpotY) / dwPictureHeight : 0;
    // A picture decoded smaller than it is keeps its own size.
    dwPictureWidth = std::max<int32_t>(fileWidth, aImage->width);
    dwPictureHeight = std::max<int32_t>(fileHeight, aImage->height);
    iHotSpotX = truncatedInt(fx * dwPictureWidth);
    iHotSpotY = truncatedInt(fy * dwPictureHeight);
    // Without FLAG_FIT the object takes on the picture's size; with it the displayed size stays
    // and the picture is scaled to fill it.
    if ((dwImageFlags & FLAG_FIT) == 0) {
        dwScreenWidth = dwPictureWidth;
        dwScreenHeight = dwPictureHeight;
        setObjectSize(dwPictureWidth, dwPictureHeight);
    }
    // Written directly, since setHotSpot() would also move the object.
    if (ho != nullptr) {
        ho->hoImgXSpot = iHotSpotX;
        ho->hoImgYSpot = iHotSpotY;
    }
}

// ---- The album

void CRunjxpica::openAlbum() {
    // One chooser at a time: a second request while one is open is ignored.
    if (chooser || ho == nullptr) return;
    CRunApp* app = ho->getApplication();
    if (app == nullptr) return;
    std::vector<std::u16string> pictures = albumPictures(*app);
    if (pictures.empty()) return;
    // The callback may capture this object because the object owns the chooser and takes it along
    // when it goes.
    chooser = std::make_unique<CAlbumChooser>(app, std::move(pictures),
                                              [this](const std::u16string* name) { albumAnswered(name); });
    // A chooser that did not open is dropped, or the test at the top would turn down later
    // requests.
    if (!chooser->open()) chooser.reset();
}

void CRunjxpica::closeChooser() { chooser.reset(); }

void CRunjxpica::albumAnswered(const std::u16string* fileName) {
    // The chooser goes once this call returns (it may be the chooser's own callback).
    std::unique_ptr<CAlbumChooser> closing = std::move(chooser);
    // A null name means that nothing was picked; the present picture stays.
    if (fileName == nullptr || ho == nullptr) return;
    CRunApp* app = ho->getApplication();
    std::shared_ptr<ByteBuffer> data = app != nullptr ? readPictureFile(*app, albumFolderName() + u"/" + *fileName) : nullptr;
    std::optional<platform::RgbaImage> picture =
        data ? platform::decodePicture(std::span<const uint8_t>(data->bytes(), data->length()), pictureSideLimit())
             : std::nullopt;
    if (picture) {
        // One side over the limit is enough for the picture to be resized; a picture within it is
        // taken as decoded.
        if (picture->width > MAX_PICKED_SIDE || picture->height > MAX_PICKED_SIDE)
            picture = *CServices::imageWithImage(*picture, MAX_PICKED_SIDE, MAX_PICKED_SIDE);
        // The name expression reports an album picture with this prefix before its file name.
        imageNameToLoad = u"album:" + *fileName;
        takePicture(std::move(*picture));
    }
}

// ---- Hot spot, size and angle

void CRunjxpica::setHotSpot(int32_t x, int32_t y) {
    if (x == iHotSpotX && y == iHotSpotY) return;
    oldHotSpotX = iHotSpotX;
    oldHotSpotY = iHotSpotY;
    iHotSpotX = x;
    iHotSpotY = y;
    if (ho == nullptr) return;
    // The object's position is where its hot spot stands, so moving the hot spot alone would shift
    // the picture on screen. The position makes the same step, scaled and turned, and the picture
    // stays put. From 0, 0 to 10, 5 at scale 2, angle 0 adds 20 to X and 10 to Y; angle 90 adds 10
    // to X and takes 20 from Y.
    double c = 1, s = 0;
    const int32_t a = iAngle;
    // Quarter turns use exact values, which keeps the rounding noise of the cosine out of the
    // truncation below.
    if (a == 90) {
        c = 0, s = 1;
    } else if (a == 270) {
        c = 0, s = -1;
    } else if (a != 0) {
        const double r = a * 3.14159265358979323846 / 180.0;
        c = std::cos(r), s = std::sin(r);
    }
    const double dx = static_cast<double>(scaleX) * (static_cast<double>(x) - oldHotSpotX);
    const double dy = static_cast<double>(scaleY) * (static_cast<double>(y) - oldHotSpotY);
    // The step is cut to whole pixels before it is added, so less than one pixel does not move the
    // object.
    ho->setX(truncatedInt(static_cast<double>(ho->getX()) + truncatedInt(c * dx + s * dy)));
    ho->setY(truncatedInt(static_cast<double>(ho->getY()) + truncatedInt(c * dy - s * dx)));
    ho->hoImgXSpot = x;
    ho->hoImgYSpot = y;
    ho->modif();
}

void CRunjxpica::setDisplayedSize(int32_t width, int32_t height) {
    // Negative sizes count as 0. Showing a picture 200 wide at 400 sets the horizontal scale to 2.
    dwScreenWidth = std::max(0, width);
    dwScreenHeight = std::max(0, height);
    // An axis without a picture size keeps its scale rather than becoming infinite.
    setScale(dwPictureWidth != 0 ? static_cast<float>(dwScreenWidth) / static_cast<float>(dwPictureWidth) : scaleX,
             dwPictureHeight != 0 ? static_cast<float>(dwScreenHeight) / static_cast<float>(dwPictureHeight) : scaleY);
    if (ho != nullptr) ho->modif();
}

void CRunjxpica::setAngle(int32_t degrees) {
    // The remainder keeps the sign in C++, so -90 stays -90 and becomes 270 on the next line,
    // while 450 becomes 90. setHotSpot() compares with 90 and 270 and needs this range.
    int32_t a = degrees % 360;
    if (a < 0) a += 360;
    iAngle = a;
    if (ho != nullptr) {
        if (ho->roc) ho->roc->rcAngle = a;
        ho->modif();
    }
}

void CRunjxpica::lookAt(int32_t x, int32_t y) {
    if (ho == nullptr) return;
    // The middle of the object: X less the hot spot is its left edge, and half the width leads on
    // to the centre. The sum is taken in 64 bits so that it cannot wrap.
    const int64_t cx = static_cast<int64_t>(ho->getX()) + ho->getWidth() / 2 - ho->hoImgXSpot;
    const int64_t cy = static_cast<int64_t>(ho->getY()) + ho->getHeight() / 2 - ho->hoImgYSpot;
    // A point straight above gives 90 and one below 270, since Y grows downwards and angles run
    // counterclockwise. The centre itself also gives 270.
    if (x == cx) {
        iAngle = y < cy ? 90 : 270;
        return;
    }
    // The distances are taken without sign, which gives an angle of 0 to 90; the tests below turn
    // it into the right quarter. A point 100 right and 100 below has t = 45 and gives 315; 100
    // left and 100 above gives 135.
    const int32_t t = truncatedInt(std::atan2(static_cast<double>(std::llabs(y - cy)), static_cast<double>(std::llabs(x - cx))) *
                                   180.0 / 3.14159265358979323846);
    if (cx < x)
        iAngle = cy < y ? 360 - t : t;
    else
        iAngle = cy < y ? t + 180 : 180 - t;
}

void CRunjxpica::zoomInto(int32_t width, int32_t height, int32_t mode) {
    // Mode 1 fits the picture to the rectangle even if that enlarges it. Other modes only shrink a
    // picture that is too large on some side, and otherwise show it at its own size. A rectangle
    // with a zero side gives a displayed size of 0 by 0.
    int64_t w = width, h = height;
    const int64_t pw = dwPictureWidth, ph = dwPictureHeight;
    if (w == 0 || h == 0) {
        w = h = 0;
    } else if (mode == 1 || w < pw || h < ph) {
        // Fits inside keeping the proportions.
        const int64_t byHeight = ph * 65536 / h, byWidth = pw * 65536 / w;
        // The ratios of picture to rectangle are compared as whole numbers scaled by 65536. For
        // 400 by 200 in 100 by 100, byHeight is 131072 and byWidth 262144, so the width is the
        // tighter side and the height becomes 100 * 200 / 400 = 50.
        if (byHeight < byWidth)
            h = pw != 0 ? w * ph / pw : 0;
        else
            w = ph != 0 ? h * pw / ph : 0;
    } else {
        w = pw, h = ph;
    }
    setDisplayedSize(static_cast<int32_t>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX)),
                     static_cast<int32_t>(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX)));
}

// ---- Conditions, actions, expressions

bool CRunjxpica::condition(int32_t num, CCndExtension*) {
    switch (num) {
        // Stays true while another picture is being fetched, because the old image is kept until
        // the new one is taken.
        case CND_LOADED: return static_cast<bool>(aImage);
        case CND_OPTION_20: return (dwImageFlags & FLAG_OPTION_20) != 0;
        case CND_OPTION_40: return (dwImageFlags & FLAG_OPTION_40) != 0;
        case CND_WRAP_ON: return (dwImageFlags & FLAG_WRAP_OFF) == 0;
        default: return false;
    }
}

void CRunjxpica::action(int32_t num, CActExtension* act) {
    if (act == nullptr) return;
    auto integer = [&](int32_t n) { return act->getParamExpression(rh, n); };
    // The picture's own size, not the displayed one: the hot spot actions and zooms below count in
    // picture pixels.
    const int32_t w = dwPictureWidth, h = dwPictureHeight;
    switch (num) {
        case ACT_LOAD: loadPicture(std::u16string(act->getParamExpString(rh, 0))); break;
        case ACT_LOAD_ALBUM: openAlbum(); break;
        case ACT_HOT_SPOT: {
            // Read ahead of the call because the order of a call's arguments is not fixed; the
            // actions below with several parameters do the same.
            const int32_t x = integer(0);
            setHotSpot(x, integer(1));
            break;
        }
        case ACT_DISPLAYED_SIZE: {
            const int32_t x = integer(0);
            setDisplayedSize(x, integer(1));
            break;
        }
        case ACT_ANGLE: setAngle(integer(0)); break;
        case ACT_HOT_SPOT_TOP_LEFT: setHotSpot(0, 0); break;
        case ACT_HOT_SPOT_TOP_CENTRE: setHotSpot(w / 2, 0); break;
        // The last column is w - 1: for a width of 640 the right edge is 639 and the centre 320.
        case ACT_HOT_SPOT_TOP_RIGHT: setHotSpot(w - 1, 0); break;
        case ACT_HOT_SPOT_CENTRE_LEFT: setHotSpot(0, h / 2); break;
        case ACT_HOT_SPOT_CENTRE: setHotSpot(w / 2, h / 2); break;
        case ACT_HOT_SPOT_CENTRE_RIGHT: setHotSpot(w - 1, h / 2); break;
        case ACT_HOT_SPOT_BOTTOM_LEFT: setHotSpot(0, h - 1); break;
        case ACT_HOT_SPOT_BOTTOM_CENTRE: setHotSpot(w / 2, h - 1); break;
        case ACT_HOT_SPOT_BOTTOM_RIGHT: setHotSpot(w - 1, h - 1); break;
        case ACT_FLIP_H: flippedH = !flippedH; break;
        case ACT_FLIP_V: flippedV = !flippedV; break;
        case ACT_LINK_DIRECTION:
            dwImageFlags |= FLAG_FOLLOW_DIRECTION;
            // Turns the picture to the present direction at once, without waiting for the next
            // pass.
            handleRunObject();
            break;
        case ACT_UNLINK_DIRECTION: dwImageFlags &= ~FLAG_FOLLOW_DIRECTION; break;
        case ACT_LOOK_AT: {
            const int32_t x = integer(0);
            lookAt(x, integer(1));
            break;
        }
        case ACT_OFFSET_X: nOffsetX = integer(0); break;
        case ACT_OFFSET_Y: nOffsetY = integer(0); break;
        case ACT_FAST_SCALING: dwImageFlags &= ~FLAG_SMOOTH; break;
        case ACT_SMOOTH_SCALING: dwImageFlags |= FLAG_SMOOTH; break;
        case ACT_WRAP_ON: dwImageFlags &= ~FLAG_WRAP_OFF; break;
        case ACT_WRAP_OFF: dwImageFlags |= FLAG_WRAP_OFF; break;
        case ACT_ADD_BACKDROP:
            // Reads its parameters and adds nothing.
            for (int32_t i = 0; i < 7; i++) integer(i);
            break;
        case ACT_FIT_ON:
            dwImageFlags |= FLAG_FIT;
            dwScreenWidth = dwEditorWidth;
            dwScreenHeight = dwEditorHeight;
            setObjectSize(dwEditorWidth, dwEditorHeight);
            break;
        case ACT_FIT_OFF:
            dwImageFlags &= ~FLAG_FIT;
            // With no image there is no picture size to return to, so the editor's size serves.
            dwScreenWidth = aImage ? dwPictureWidth : dwEditorWidth;
            dwScreenHeight = aImage ? dwPictureHeight : dwEditorHeight;
            setObjectSize(dwScreenWidth, dwScreenHeight);
            break;
        case ACT_ZOOM_PERCENT: {
            const int32_t p = integer(0);
            // 50 percent of a 640 by 480 picture gives 320 by 240.
            setDisplayedSize(mulDiv(p, w, 100), mulDiv(p, h, 100));
            break;
        }
        case ACT_ZOOM_WIDTH: {
            const int32_t v = integer(0);
            // The height follows in proportion: a width of 320 for a 640 by 480 picture gives 320
            // * 480 / 640 = 240. A picture width of 0 gives a height of 0.
            setDisplayedSize(v, mulDiv(v, h, w));
            break;
        }
        case ACT_ZOOM_HEIGHT: {
            const int32_t v = integer(0);
            setDisplayedSize(mulDiv(v, w, h), v);
            break;
        }
        case ACT_ZOOM_RECTANGLE: {
            const int32_t a = integer(0), b = integer(1);
            zoomInto(a, b, integer(2));
            break;
        }
        default: break;
    }
}

CValue* CRunjxpica::expression(int32_t num) {
    if (rh == nullptr) return nullptr;
    switch (num) {
        case EXP_NAME: return rh->getTempString(szImageName);
        case EXP_PICTURE_WIDTH: return rh->getTempValue(dwPictureWidth);
        case EXP_PICTURE_HEIGHT: return rh->getTempValue(dwPictureHeight);
        case EXP_DISPLAYED_WIDTH: return rh->getTempValue(dwScreenWidth);
        case EXP_DISPLAYED_HEIGHT: return rh->getTempValue(dwScreenHeight);
        // The picture's own size, also when its image holds it decoded smaller.
        case EXP_IMAGE_WIDTH: return rh->getTempValue(aImage ? dwPictureWidth : dwScreenWidth);
        case EXP_IMAGE_HEIGHT: return rh->getTempValue(aImage ? dwPictureHeight : dwScreenHeight);
        case EXP_HOT_SPOT_X: return rh->getTempValue(iHotSpotX);
        case EXP_HOT_SPOT_Y: return rh->getTempValue(iHotSpotY);
        case EXP_ANGLE: return rh->getTempValue(iAngle);
        case EXP_NOTHING: return rh->getTempValue(0);
        case EXP_OFFSET_X: return rh->getTempValue(nOffsetX);
        case EXP_OFFSET_Y: return rh->getTempValue(nOffsetY);
        // Displayed size as a percentage of the picture's own, cut to a whole number: 320 of 640
        // is 50, and 100 of 300 is 33.
        case EXP_ZOOM_X: return rh->getTempValue(aImage ? mulDiv(dwScreenWidth, 100, dwPictureWidth) : 0);
        case EXP_ZOOM_Y: return rh->getTempValue(aImage ? mulDiv(dwScreenHeight, 100, dwPictureHeight) : 0);
        // Unknown numbers answer a double, where the number expressions above answer integers.
        default: return rh->getTempDouble(0.0);
    }
}

void CRunjxpica::dumpFields(DumpSink& sink) {
    sink.openObject("picture");
    sink.text("name", szImageName);
    // These are the picture's own sides, not the displayed ones.
    sink.integer("width", dwPictureWidth);
    sink.integer("height", dwPictureHeight);
    sink.close();
}
