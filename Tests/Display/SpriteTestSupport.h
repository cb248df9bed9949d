// A sprite list on an image bank made in memory, and a recording owner for owner-drawn sprites.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "CImageBank.h"
#include "CMask.h"
#include "CRenderer.h"
#include "CSpriteGen.h"
#include "IDrawable.h"

struct SpriteFixture {
    CMaskHistory history;
    std::unique_ptr<CImageBank> bank = CImageBank::initWithApp(&history, nullptr);
    std::unique_ptr<CSpriteGen> list = CSpriteGen::initWithBank(bank.get(), nullptr);

    // A w x h image with its hot spot; colourAt answers 0xAABBGGRR (alpha 0: transparent).
    int16_t image(int w, int h, int xSpot, int ySpot, const std::function<uint32_t(int, int)>& colourAt) {
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) pixels[static_cast<size_t>(y) * w + x] = colourAt(x, y);
        auto made = CImage::initWithBitmap(w, h, pixels.data());
        return bank->addImage(made.get(), static_cast<int16_t>(xSpot), static_cast<int16_t>(ySpot), 0, 0, 1);
    }
    int16_t solid(int w, int h, int xSpot, int ySpot, uint32_t colour = 0xFF0000FFu) {
        return image(w, h, xSpot, ySpot, [colour](int, int) { return colour; });
    }
    void tick() {
        list->spriteClear();
        list->spriteUpdate();
    }
};

// Records what the list asks of it; onKill runs inside the kill notice.
class RecordingOwner : public IDrawable {
public:
    std::vector<CSprite*>* killed = nullptr;
    int draws = 0, kills = 0;
    int32_t drawnX = 0, drawnY = 0;
    CMask* mask = nullptr;
    int32_t colour = -1;  // solid fill of the box when drawn (renderer's word, red in bits 0-7)
    std::function<void(CSprite*)> onKill;

    void spriteDraw(CRenderer* renderer, CSprite* sprite, CImageBank*, int32_t x, int32_t y) override {
        draws++;
        drawnX = x, drawnY = y;
        if (colour >= 0 && renderer != nullptr)
            renderer->renderSolidColor(colour, x, y, sprite->sprX2 - sprite->sprX1, sprite->sprY2 - sprite->sprY1, 0, 0);
    }
    void spriteKill(CSprite* sprite) override {
        kills++;
        if (killed != nullptr) killed->push_back(sprite);
        if (onKill) onKill(sprite);
    }
    CMask* spriteGetMask() override { return mask; }
};
