/*
 * Shows one achievement as an image and answers expressions about it. Creation reads two image
 * numbers and an identifier, then handleRunObject looks for the service on each call until it has
 * one, and asks for a redraw at that point. The object keeps no percent or text of its own:
 * drawing and expressions ask the service by identifier each time. Before the service is found
 * nothing is drawn, and the expressions give empty texts and zeros.
 */
#include "GameService/CRunGameCenterAchievement.h"

#include "CCreateObjectInfo.h"
#include "CExtension.h"
#include "CFile.h"
#include "CImage.h"
#include "CRun.h"
#include "CSpriteGen.h"
#include "CValue.h"
#include "GameService/GameServiceClient.h"
#include "Helpers.h"

namespace {
enum GameCenterAchievementExpression : int32_t { EXP_ACHIEVEMENT_TITLE = 0, EXP_ACHIEVEMENT_TEXT1, EXP_ACHIEVEMENT_TEXT2, EXP_ACHIEVEMENT_POINTS, EXP_ACHIEVEMENT_PERCENT };
}  // namespace

bool CRunGameCenterAchievement::createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t) {
    if (ho != nullptr) ho->placeAtCreation(cob);
    if (file != nullptr) {
        // These four bytes are not used, but they must be passed over or the image numbers would
        // be read from the wrong place.
        file->skipBytes(4);
        images[0] = file->readAShort();
        images[1] = file->readAShort();
        identifier = file->readAString();
    }
    if (ho == nullptr) return true;
    ho->loadImageList(images.data(), static_cast<int32_t>(images.size()));
    // The object's size comes from the first image alone, and stays so when the second one is
    // shown.
    if (images[0] >= 0) {
        if (CImage* image = ho->getImage(images[0])) {
            ho->hoImgWidth = image->width;
            ho->hoImgHeight = image->height;
        }
    }
    return true;
}

int32_t CRunGameCenterAchievement::handleRunObject() {
    if (action_ == 0) {
        gameCenter = gameservice::findService(rh);
        if (gameCenter != nullptr) {
            action_ = 1;
            if (ho != nullptr) ho->redraw();
        }
    }
    return 0;
}

int16_t CRunGameCenterAchievement::shownImage() const {
    if (gameCenter == nullptr) return -1;
    // The percent decides: 99 still gives images[0], 100 gives images[1]. An image left at -1 is
    // passed on as it is, and displayRunObject then draws nothing.
    return gameCenter->getAPercent(identifier) > 99 ? images[1] : images[0];
}

void CRunGameCenterAchievement::displayRunObject(CRenderer* renderer) {
    int16_t image = shownImage();
    if (renderer == nullptr || image < 0 || ho == nullptr || rh == nullptr || rh->spriteGen == nullptr) return;
    rh->spriteGen->pasteSpriteEffect(renderer, image, windowRelative(ho->hoX, rh->rhWindowX), windowRelative(ho->hoY, rh->rhWindowY), 0, 0, 0);
}

CValue* CRunGameCenterAchievement::expression(int32_t num) {
    if (rh == nullptr) return nullptr;
    CESGameCenter* gc = gameCenter;
    switch (num) {
        case EXP_ACHIEVEMENT_TITLE: return rh->getTempString(gc != nullptr ? gc->getATitle(identifier) : u"");
        case EXP_ACHIEVEMENT_TEXT1: return rh->getTempString(gc != nullptr ? gc->getADescription1(identifier) : u"");
        case EXP_ACHIEVEMENT_TEXT2: return rh->getTempString(gc != nullptr ? gc->getADescription2(identifier) : u"");
        case EXP_ACHIEVEMENT_POINTS: return rh->getTempValue(gc != nullptr ? gc->getAMaximumPoints(identifier) : 0);
        case EXP_ACHIEVEMENT_PERCENT: return rh->getTempValue(gc != nullptr ? gc->getAPercent(identifier) : 0);
        default: return rh->getTempValue(0);
    }
}
