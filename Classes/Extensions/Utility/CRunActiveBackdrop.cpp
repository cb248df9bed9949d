/*
 * Shows one image out of a list loaded with the object, at the object's position, and lets actions
 * change the image, the position and the visibility. createRunObject() reads the list and starts
 * with the first image. The setters for position and visibility, and an accepted image change, end
 * in changed(), which fits the object's size to the current image and asks for a redraw;
 * displayRunObject() then draws from the same state. The list index, the visible bit in flags and
 * the host's position are all that the drawing depends on.
 */
#include "CRunActiveBackdrop.h"

#include <algorithm>
#include <cstdint>

#include "CActExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CImage.h"
#include "CRenderer.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"

namespace {

// The values are the numbers action() receives, counted up from 0, so inserting or reordering
// names would change what existing events do.
enum ActiveBackdropAction : int32_t { ACT_SETIMAGE = 0, ACT_BACKDROP_SETX, ACT_BACKDROP_SETY, ACT_BACKDROP_SHOW, ACT_BACKDROP_HIDE };
enum ActiveBackdropExpression : int32_t { EXP_IMAGE = 0, EXP_BACKDROP_X, EXP_BACKDROP_Y };
constexpr int32_t CND_BACKDROP_VISIBLE = 0;

}  // namespace

bool CRunActiveBackdrop::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    if (file == nullptr) return true;
    // The fields must be read in exactly this order, as each read moves the file on: width,
    // height, count, flags, then the image handles.
    int32_t width = file->readAInt();
    int32_t height = file->readAInt();
    int32_t count = file->readAShort();
    flags = file->readAInt();
    // A count below 0 is none; one beyond the block takes the handles that are there.
    count = std::clamp(count, 0, file->remaining() / 2);
    // Each handle takes two bytes, so a count of 10 with 8 bytes left has been cut to 4 by now,
    // and the reservation cannot grow beyond what the block holds.
    imageList.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; i++) imageList.push_back(file->readAShort());
    nImages = count;
    // The stored size matters only for an empty list; otherwise getZoneInfos() below replaces it
    // with the first image's size.
    if (ho != nullptr) {
        ho->hoImgWidth = width;
        ho->hoImgHeight = height;
    }
    if (nImages > 0) {
        if (ho != nullptr) ho->loadImageList(imageList.data(), nImages);
        currentImage = 0;
        getZoneInfos();
    }
    return true;
}

// Gives null for an index outside the list, so callers need only one test for an empty list and an
// image that cannot be found.
CImage* CRunActiveBackdrop::currentImageOf() const {
    if (ho == nullptr || currentImage < 0 || currentImage >= nImages) return nullptr;
    return ho->getImage(imageList[static_cast<size_t>(currentImage)]);
}

void CRunActiveBackdrop::getZoneInfos() {
    if (ho == nullptr) return;
    // Without an image (an empty list, or one the bank does not hold) the object is 1 x 1.
    CImage* image = currentImageOf();
    ho->hoImgWidth = image != nullptr ? image->width : 1;
    ho->hoImgHeight = image != nullptr ? image->height : 1;
}

void CRunActiveBackdrop::displayRunObject(CRenderer* renderer) {
    if (renderer == nullptr || ho == nullptr || rh == nullptr || (flags & FLAG_VISIBLE) == 0) return;
    CImage* image = currentImageOf();
    if (image == nullptr) return;
    // The frame position becomes a window position in 64 bits and is then held to the 32-bit
    // range: 2147483647 with the window at -10 gives 2147483657, which is drawn at 2147483647
    // instead of wrapping to the far left.
    int64_t x = int64_t{ho->hoX} - rh->rhWindowX, y = int64_t{ho->hoY} - rh->rhWindowY;
    renderer->renderImage(image, static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                          static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)), image->width,
                          image->height, 0, 0);
}

void CRunActiveBackdrop::changed() {
    // The size is refreshed before the redraw is requested, so the host already has the new
    // image's dimensions at that point.
    getZoneInfos();
    if (ho != nullptr) ho->redisplay();
}

void CRunActiveBackdrop::setImage(int32_t index) {
    // An index outside the list leaves the current image and the size as they were and asks for no
    // redraw.
    if (index < 0 || index >= nImages) return;
    currentImage = index;
    changed();
}

void CRunActiveBackdrop::setVisible(bool visible) {
    // Only the visible bit changes; the other bits read from the data block are kept.
    flags = visible ? (flags | FLAG_VISIBLE) : (flags & ~FLAG_VISIBLE);
    changed();
}

void CRunActiveBackdrop::setX(int32_t x) {
    if (ho != nullptr) ho->hoX = x;
    changed();
}

void CRunActiveBackdrop::setY(int32_t y) {
    if (ho != nullptr) ho->hoY = y;
    changed();
}

bool CRunActiveBackdrop::condition(int32_t num, CCndExtension*) {
    return num == CND_BACKDROP_VISIBLE && (flags & FLAG_VISIBLE) != 0;
}

void CRunActiveBackdrop::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr || ho == nullptr) return;
    switch (num) {
        case ACT_SETIMAGE:
            setImage(act->getParamExpression(rh, 0));
            break;
        case ACT_BACKDROP_SETX:
            setX(act->getParamExpression(rh, 0));
            break;
        case ACT_BACKDROP_SETY:
            setY(act->getParamExpression(rh, 0));
            break;
        case ACT_BACKDROP_SHOW:
            setVisible(true);
            break;
        case ACT_BACKDROP_HIDE:
            setVisible(false);
            break;
        default:
            break;
    }
}

CValue* CRunActiveBackdrop::expression(int32_t num) {
    if (rh == nullptr || ho == nullptr) return nullptr;
    switch (num) {
        case EXP_IMAGE:
            // This is the position in the list, the same number ACT_SETIMAGE takes, not the image
            // handle.
            return rh->getTempValue(currentImage);
        case EXP_BACKDROP_X:
            return rh->getTempValue(ho->hoX);
        case EXP_BACKDROP_Y:
            return rh->getTempValue(ho->hoY);
        default:
            return nullptr;
    }
}

void CRunActiveBackdrop::dumpFields(DumpSink& sink) { sink.integer("image", currentImage); }
