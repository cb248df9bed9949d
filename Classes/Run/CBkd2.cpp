/*
 * Resets a pasted backdrop for a run and gives up its sprites through that run's sprite generator.
 */
#include "CBkd2.h"

#include "CRun.h"
#include "CSpriteGen.h"

void CBkd2::initWithCRun(CRun* run) {
    // Must come before rhPtr changes: the old sprites are deleted through the generator of the run
    // held until now.
    delSprites();
    rhPtr = run;
    loHnd = oiHnd = 0;
    x = y = 0;
    img = colMode = nLayer = obstacleType = 0;
    inkEffect = inkEffectParam = spriteFlag = 0;
}

CBkd2::~CBkd2() {
    CSpriteGen* sprites = rhPtr != nullptr ? rhPtr->spriteGen : nullptr;
    for (CSprite*& s : pSpr) {
        if (s != nullptr && sprites != nullptr) sprites->delSpriteFast(s);
        s = nullptr;
    }
}

void CBkd2::delSprites() {
    CSpriteGen* sprites = rhPtr != nullptr ? rhPtr->spriteGen : nullptr;
    for (CSprite*& s : pSpr) {
        if (s != nullptr && sprites != nullptr) sprites->delSprite(s);
        s = nullptr;
    }
}
