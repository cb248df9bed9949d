/*
 * Gives a running object its common operations: moving, sizing, redrawing and telling its type. A
 * move goes through rom when there is one and otherwise straight into hoX and hoY. The image size
 * and spot come either from the image bank or from given measures, in both cases with the scale
 * and angle held in roc. Requests that concern the whole run are passed to hoAdRunHeader. Since
 * these parts may be absent, the methods test for them before use.
 */
#include "CObject.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "CCollisionGrid.h"
#include "CEventProgram.h"
#include "CImageBank.h"
#include "CObjInfo.h"
#include "CRunApp.h"
#include "CRun.h"
#include "CValue.h"
#include "StringUtilities.h"

// Left to the members' own destructors, the parts would go in reverse order of declaration; the
// resets fix the order here, whatever the header declares.
CObject::~CObject() {
    hoPrevNoRepeat.reset();
    hoBaseNoRepeat.reset();
    roc.reset();
    rom.reset();
    rov.reset();
    ros.reset();
    roa.reset();
}

void CObject::noticeBox() {
    // Set even when there is no grid to tell; the call below does not create one.
    hoBoxNoticed = true;
    if (hoAdRunHeader != nullptr)
        if (CCollisionGrid* grid = hoAdRunHeader->collisionGridIfMade()) grid->notice(hoNumber);
}

namespace {

int32_t truncated(double v) { return doubleToIntSaturated(std::trunc(v)); }

// To the nearest integer, halves away from zero.
int32_t rounded(double v, double signOf) { return truncated(v + (signOf < 0 ? -0.5 : 0.5)); }

}  // namespace

void CObject::setScale(float scaleX, float scaleY, bool flag) {
    constexpr uint16_t RSFLAG_SCALE_RESAMPLE = 0x8;
    if (!roc || !ros) return;
    bool oldFlag = (ros->rsFlags & RSFLAG_SCALE_RESAMPLE) != 0;
    // Unchanged values end here, so repeated calls neither mark the object as changed nor measure
    // the image again.
    if (roc->rcScaleX == scaleX && roc->rcScaleY == scaleY && oldFlag == flag) return;
    roc->rcScaleX = scaleX;
    roc->rcScaleY = scaleY;
    ros->rsFlags &= static_cast<uint16_t>(~RSFLAG_SCALE_RESAMPLE);
    if (flag) ros->rsFlags |= RSFLAG_SCALE_RESAMPLE;
    roc->rcChanged = 1;
    // Must come after the new scale is stored, since the measuring reads it from roc.
    setBoxFromImage(roc->rcImage);
}

void CObject::setBoxFromImage(int16_t image) {
    CRunApp* app = hoAdRunHeader != nullptr ? hoAdRunHeader->rhApp : nullptr;
    CImageBank* bank = app != nullptr ? app->imageBank.get() : nullptr;
    if (bank == nullptr || !roc) {
        hoImgWidth = hoImgHeight = hoImgXSpot = hoImgYSpot = 0;
        return;
    }
    ImageInfo info = bank->getImageInfoEx(image, roc->rcAngle, roc->rcScaleX, roc->rcScaleY);
    hoImgWidth = info.width;
    hoImgHeight = info.height;
    hoImgXSpot = info.xSpot;
    hoImgYSpot = info.ySpot;
}

void CObject::setBoundingBoxFromWidth(int32_t w, int32_t h, int32_t xs, int32_t ys) {
    float sx = roc ? roc->rcScaleX : 1.0f;
    float sy = roc ? roc->rcScaleY : 1.0f;
    int32_t angle = roc ? roc->rcAngle : 0;
    int32_t width = w, xSpot = xs, height = h, ySpot = ys;
    // At scale 1 the integers are left alone, as a float holds whole numbers exactly only up to
    // 2^24. Otherwise fractions are dropped: a width of 33 at 0.5 becomes 16.
    if (sx != 1.0f) {
        width = truncated(static_cast<float>(w) * sx);
        xSpot = truncated(static_cast<float>(xs) * sx);
    }
    if (sy != 1.0f) {
        height = truncated(static_cast<float>(h) * sy);
        ySpot = truncated(static_cast<float>(ys) * sy);
    }
    if (angle == 0) {
        hoImgWidth = width;
        hoImgHeight = height;
        hoImgXSpot = xSpot;
        hoImgYSpot = ySpot;
        return;
    }
    double sa, ca;
    int32_t turn = static_cast<int32_t>(((static_cast<int64_t>(angle) % 360) + 360) % 360);
    // Quarter turns get exact values, because the cosine computed from M_PI is tiny but not zero
    // and would miss the tests for 0 below. The remainder is made positive first, so -90 counts as
    // 270.
    if (turn == 90) {
        sa = 1;
        ca = 0;
    } else if (turn == 270) {
        sa = -1;
        ca = 0;
    } else {
        double radians = static_cast<double>(angle) * M_PI / 180.0;
        sa = std::sin(radians);
        ca = std::cos(radians);
    }
    int32_t wc = ca == 0 ? 0 : rounded(width * ca, ca);
    int32_t hc = ca == 0 ? 0 : rounded(height * ca, ca);
    int32_t hs = rounded(height * sa, sa);
    int32_t ws = rounded(width * sa, sa);
    // The corners of the box turned about its top left corner, summed in 64 bits so that two large
    // values cannot overflow. The middle entries of the two arrays belong to different corners,
    // which does no harm as only the extremes are used. A 100 x 40 box at 90 degrees gives x from
    // 0 to 40 and y from -100 to 0, hence 40 x 100.
    int64_t xs4[4] = {0, wc, hs, static_cast<int64_t>(wc) + hs};
    int64_t ys4[4] = {0, hc, -static_cast<int64_t>(ws), static_cast<int64_t>(hc) - ws};
    auto [xMin, xMax] = std::minmax_element(std::begin(xs4), std::end(xs4));
    auto [yMin, yMax] = std::minmax_element(std::begin(ys4), std::end(ys4));
    hoImgWidth = static_cast<int32_t>(*xMax - *xMin);
    hoImgHeight = static_cast<int32_t>(*yMax - *yMin);
    // The spot is turned like the corners, then measured from the new box's top left. In the
    // example above, spot (10, 5) turns to (5, -10) and ends at (5, 90).
    hoImgXSpot = static_cast<int32_t>(truncated(ca * xSpot + sa * ySpot) - *xMin);
    hoImgYSpot = static_cast<int32_t>(truncated(ca * ySpot - sa * xSpot) - *yMin);
}

namespace {

void storePosition(CObject& ho, BoxCoordinate& coordinate, int32_t value) {
    coordinate = value;
    if (ho.roc) {
        // Without rom nothing else in this path reports the move, so the object is marked here for
        // redrawing and for a new collision check.
        ho.roc->rcChanged = 1;
        ho.roc->rcCheckCollides = 1;
    }
}

}  // namespace

void CObject::setX(int32_t x) {
    if (rom)
        rom->setXPosition(x);
    else
        storePosition(*this, hoX, x);
}

void CObject::setY(int32_t y) {
    if (rom)
        rom->setYPosition(y);
    else
        storePosition(*this, hoY, y);
}

void CObject::setPosition(int32_t x, int32_t y) {
    if (rom) {
        rom->setXPosition(x);
        rom->setYPosition(y);
        return;
    }
    storePosition(*this, hoX, x);
    storePosition(*this, hoY, y);
}

void CObject::setWidth(int32_t width) {
    hoImgWidth = width;
    // Keeps the left edge and moves the right one. The sum is unsigned because signed overflow
    // would be undefined, while this wraps.
    hoRect.right = static_cast<int32_t>(static_cast<uint32_t>(hoRect.left) + static_cast<uint32_t>(width));
}

void CObject::setHeight(int32_t height) {
    hoImgHeight = height;
    hoRect.bottom = static_cast<int32_t>(static_cast<uint32_t>(hoRect.top) + static_cast<uint32_t>(height));
}

void CObject::pause() {
    if (hoAdRunHeader != nullptr) hoAdRunHeader->pause();
}

void CObject::resume() {
    if (hoAdRunHeader != nullptr) hoAdRunHeader->resume();
}

void CObject::redisplay() {
    if (hoAdRunHeader != nullptr) hoAdRunHeader->ohRedrawLevel(true);
}

void CObject::redraw() {
    modif();
    if ((hoOEFlags & (OEFLAG_MOVEMENTS | OEFLAG_ANIMATIONS | OEFLAG_SPRITES)) != 0 && roc) roc->rcChanged = 1;
}

void CObject::destroy() {
    if (hoAdRunHeader != nullptr) hoAdRunHeader->destroy_Add(hoNumber);
}

std::u16string CObject::description() const {
    std::u16string name = hoOiList != nullptr && hoOiList->oilName ? *hoOiList->oilName : std::u16string();
    return name + utf8ToText(" [" + std::to_string(hoX) + "," + std::to_string(hoY) + "]");
}

CObject* CObject::getObjectFromFixed(int32_t fixed) const {
    return hoAdRunHeader != nullptr ? hoAdRunHeader->getObjectFromFixed(fixed) : nullptr;
}

bool CObject::isOfType(int16_t type) const {
    // A type without the top bit is a plain object type. With it, the low 15 bits are a
    // qualifier's index: 0x8003 asks for entry 3 of qualToOiList.
    if ((type & 0x8000) == 0) return type == hoOi;
    const CEventProgram* program = hoAdRunHeader != nullptr ? hoAdRunHeader->rhEvtProg : nullptr;
    int32_t qualifier = type & 0x7FFF;
    if (program == nullptr || !program->qualToOiList || qualifier >= program->nQualifiers) return false;
    const CQualToOiList& list = program->qualToOiList[static_cast<size_t>(qualifier)];
    if (!list.qoiList) return false;
    // Handles stand at the even places of the list, so the step is 2, and a handle of -1 ends it
    // early.
    for (int32_t i = 0; i < list.nQoi; i += 2) {
        int16_t handle = list.qoiList[static_cast<size_t>(i)];
        if (handle == -1) break;
        if (handle == hoOi) return true;
    }
    return false;
}
