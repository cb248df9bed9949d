/*
 * Creates objects and backdrops while the frame runs, found by name instead of chosen in advance,
 * and gives back the name of an object from its fixed value. An action first reads the name and a
 * position, then hands over to one of two routes. Objects are looked up in the run header's type
 * list and made by the ordinary create action, fed with an event record built here. Backdrops are
 * looked up among the frame's level objects, and the image of the match goes into a new CBkd2. A
 * name that matches nothing creates nothing.
 */
#include "CRunCreateByName.h"

#include <algorithm>
#include <array>
#include <string>

#include "CActExtension.h"
#include "CBkd2.h"
#include "CCreateRoutines.h"
#include "CExtension.h"
#include "CLOList.h"
#include "CLayer.h"
#include "COCBackground.h"
#include "COI.h"
#include "COIList.h"
#include "CObjInfo.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CValue.h"
#include "EventRecords.h"

namespace {

constexpr int16_t OBJ_TYPE_BACKDROP = 1;
// Has to hold the action header, the parameter header, tagPPA::SIZE bytes of position and the two
// 16-bit values written after it.
constexpr int32_t RECORD_SIZE = 66;

int32_t layerCount(CRun* rh) {
    return rh->rhFrame != nullptr ? static_cast<int32_t>(rh->rhFrame->layers.size()) : 0;
}

// The position's signed halves.
int32_t lowHalf(uint32_t packed) { return static_cast<int16_t>(packed & 0xFFFF); }
// The cast to 16 bits restores the sign: 0xFFF6000A unpacks to x = 10 and y = -10.
int32_t highHalf(uint32_t packed) { return static_cast<int16_t>(packed >> 16); }

}  // namespace

void CRunCreateByName::createObject(std::u16string_view name, int32_t x, int32_t y, int32_t layer) {
    if (rh == nullptr) return;
    const CObjInfo* found = nullptr;
    // The first exact match wins, case included. Both limits are needed, as the declared count and
    // the list's length are separate values.
    for (int32_t i = 0; i < rh->rhMaxOI && i < static_cast<int32_t>(rh->rhOiList.size()); i++) {
        const CObjInfo* oil = rh->rhOiList[static_cast<size_t>(i)].get();
        if (oil != nullptr && oil->oilName != nullptr && *oil->oilName == name) {
            found = oil;
            break;
        }
    }
    if (found == nullptr || found->oilOi == -1) return;
    // With three layers, 7 becomes 2 and -5 becomes -1. With none, both bounds are -1.
    layer = std::clamp(layer, -1, std::max(layerCount(rh) - 1, -1));
    // A create action of the create-objects object, built in memory: a position in the frame without
    // direction, no level object.
    std::array<uint8_t, RECORD_SIZE> record{};
    uint8_t* p = record.data();
    evrec::writeS16(p, RECORD_SIZE);
    p[12] = 1;  // one parameter
    uint8_t* param = p + tagEVT::ACT_HEADER;
    // The parameter's size is what remains of the record after the action header.
    evrec::writeS16(param, RECORD_SIZE - tagEVT::ACT_HEADER);
    evrec::writeS16(param + 2, PARAM_CREATE);
    uint8_t* pos = param + tagEVP::HEADER;
    evrec::writeS16(pos, -1);                 // relative to the frame
    evrec::writeS16(pos + 2, 8);              // no direction
    evrec::writeS16(pos + 4, x);
    evrec::writeS16(pos + 6, y);
    evrec::writeS16(pos + 20, layer);
    evrec::writeS16(pos + tagPPA::SIZE, -1);  // no level object
    evrec::writeS16(pos + tagPPA::SIZE + 2, found->oilOi);
    // The record is a local array, so it lasts only until this call returns.
    actCreateObject(tagEVT{p}, rh);
}

void CRunCreateByName::createBackdrop(std::u16string_view name, int32_t x, int32_t y, int32_t obstacleType,
                                      int32_t layer) {
    if (rh == nullptr || rh->rhFrame == nullptr || rh->rhApp == nullptr || !rh->rhApp->OIList) return;
    CRunFrame& frame = *rh->rhFrame;
    if (frame.layers.empty() || !frame.LOList) return;
    for (const auto& l : frame.layers) {
        // A layer's backdrops are a stretch of the level object list: a first index of 12 and a
        // count of 3 cover 12, 13 and 14.
        for (int32_t j = 0; l != nullptr && j < l->nBkdLOs; j++) {
            CLO* lo = frame.LOList->getLOFromIndex(l->nFirstLOIndex + j);
            COI* oi = lo != nullptr ? rh->rhApp->OIList->getOIFromHandle(lo->loOiHandle) : nullptr;
            if (oi == nullptr || oi->oiName == nullptr || *oi->oiName != name) continue;
            // The first of the name ends the search: only a backdrop has an image to give.
            auto* backdrop = oi->oiType == OBJ_TYPE_BACKDROP ? dynamic_cast<COCBackground*>(oi->oiOC.get()) : nullptr;
            if (backdrop == nullptr) return;
            auto* made = new CBkd2(rh);
            made->img = backdrop->ocImage;
            made->loHnd = 0;
            made->oiHnd = 0;
            made->x = x;
            made->y = y;
            // Saturates, since a plain cast would turn 40000 into -25536. Unlike createObject,
            // this does not limit the layer to those of the frame.
            made->nLayer = static_cast<int16_t>(std::clamp(layer, INT16_MIN, INT16_MAX));
            made->obstacleType = static_cast<int16_t>(std::clamp(obstacleType, INT16_MIN, INT16_MAX));
            made->colMode = CBkd2::COLMODE_MASK;
            made->inkEffect = 0;
            made->inkEffectParam = 0;
            made->spriteFlag = 0x400000;
            rh->addBackdrop2(made);
            return;
        }
    }
}

// Actions 0 and 1 create objects, 2 and 3 backdrops; the even ones take a position parameter, the
// odd ones separate x and y expressions.
void CRunCreateByName::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr || num < 0 || num > 3) return;
    std::u16string name = act->getParamExpString(rh, 0);
    int32_t x = 0, y = 0;
    int next = 1;
    if (num == 0 || num == 2) {
        bool placed = false;
        uint32_t packed = act->getParamPosition(rh, 1, &placed);
        if (!placed) return;
        x = lowHalf(packed);
        y = highHalf(packed);
        // Index of the first parameter after the position. Action 2 thus reads the obstacle type
        // from 2 and the layer from 3, action 3 from 3 and 4.
        next = 2;
    } else {
        x = act->getParamExpression(rh, 1);
        y = act->getParamExpression(rh, 2);
        next = 3;
    }
    if (num <= 1) {
        createObject(name, x, y, act->getParamExpression(rh, next));
    } else {
        // Read in its own statement because C++ leaves the order of evaluating call arguments
        // open, and the parameters are to be read in sequence.
        int32_t obstacle = act->getParamExpression(rh, next);
        createBackdrop(name, x, y, obstacle, act->getParamExpression(rh, next + 1));
    }
}

CValue* CRunCreateByName::expression(int32_t num) {
    if (ho == nullptr || rh == nullptr) return nullptr;
    if (num != 0) return rh->getTempString(u"");
    CValue* v = ho->getExpParam();
    // By slot, as fixed values that events hand out are read.
    CObject* found = rh->getObjectFromFixed(v != nullptr ? v->getInt() : 0);
    // An unknown object or a type without a name gives an empty string.
    const CObjInfo* oil = found != nullptr ? found->hoOiList : nullptr;
    return rh->getTempString(oil != nullptr && oil->oilName != nullptr ? *oil->oilName : std::u16string());
}
