// A running frame made in memory for the playfield tests and benchmark: layers, backdrop definitions,
// level objects, an image bank, a sprite list and the background collision mask.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "CBkd2.h"
#include "CColMask.h"
#include "CImageBank.h"
#include "CMask.h"
#include "COCBackground.h"
#include "COCQBackdrop.h"
#include "COIList.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CSpriteGen.h"

struct PlayfieldFixture {
    CMaskHistory history;
    CRunApp app;
    std::unique_ptr<CSpriteGen> sprites;
    CRunFrame* frame = nullptr;
    CRun* run = nullptr;

    // A frame of fw x fh seen through a ww x wh window, with the given number of visible layers of
    // coefficients 1; the collision mask covers the frame.
    PlayfieldFixture(int fw, int fh, int ww, int wh, int layers = 1, bool withMask = true) {
        app.OIList = std::make_unique<COIList>();
        app.imageBank = CImageBank::initWithApp(&history, nullptr);
        sprites = CSpriteGen::initWithBank(app.imageBank.get(), &app);
        app.frame = std::make_unique<CRunFrame>(&app);
        frame = app.frame.get();
        frame->leWidth = fw, frame->leHeight = fh;
        frame->leEditWinWidth = ww, frame->leEditWinHeight = wh;
        frame->leVirtualRect = CRect{0, 0, fw, fh};
        frame->leFlags = CRunFrame::LEF_TOTALCOLMASK;
        frame->maxObjects = 500;
        frame->LOList = std::make_unique<CLOList>(&app);
        for (int i = 0; i < layers; i++) {
            auto l = std::make_unique<CLayer>();
            l->dwOptions = 0x10;
            l->xCoef = l->yCoef = 1;
            frame->layers.push_back(std::move(l));
        }
        frame->nLayers = layers;
        if (withMask) frame->colMask = CColMask::create(0, 0, fw, fh, 3);
        app.run = std::make_unique<CRun>(&app);
        run = app.run.get();
        run->rhFrame = frame;
        run->spriteGen = sprites.get();
        run->rhLevelSx = fw, run->rhLevelSy = fh;
        run->rh3WindowSx = ww, run->rh3WindowSy = wh;
    }
    ~PlayfieldFixture() {
        if (app.run) run->freeLayerLists();
        sprites.reset();
    }
    CLayer& layer(int i) { return *frame->layers[static_cast<size_t>(i)]; }

    // A w x h image with its hot spot; colourAt answers 0xAABBGGRR (alpha 0: transparent).
    int16_t image(int w, int h, int xSpot, int ySpot, const std::function<uint32_t(int, int)>& colourAt) {
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + x] = colourAt(x, y);
        auto made = CImage::initWithBitmap(w, h, pixels.data());
        return app.imageBank->addImage(made.get(), static_cast<int16_t>(xSpot), static_cast<int16_t>(ySpot), 0, 0, 1);
    }
    int16_t solid(int w, int h, uint32_t colour = 0xFF0000FFu, int xSpot = 0, int ySpot = 0) {
        return image(w, h, xSpot, ySpot, [colour](int, int) { return colour; });
    }

    int16_t addOI(int16_t type, std::unique_ptr<COC> oc) {
        auto& list = *app.OIList;
        auto oi = std::make_unique<COI>();
        auto handle = static_cast<int16_t>(list.ois.size());
        oi->oiHandle = handle;
        oi->oiType = type;
        oi->oiOC = std::move(oc);
        if (auto* b = dynamic_cast<COCBackground*>(oi->oiOC.get())) b->pCOI = oi.get();
        if (auto* q = dynamic_cast<COCQBackdrop*>(oi->oiOC.get())) q->pCOI = oi.get();
        list.ois.push_back(std::move(oi));
        list.oiMaxHandle = handle + 1;
        list.oiHandleToIndex.push_back(handle);
        list.oiMaxIndex = static_cast<int16_t>(handle + 1);
        return handle;
    }
    // A backdrop definition; colMode 0 collides by the image's mask.
    int16_t backdrop(int16_t image, int obstacle = 0, int colMode = 1) {
        auto oc = std::make_unique<COCBackground>();
        CImage* img = app.imageBank->getImageFromHandle(image);
        oc->ocImage = image;
        oc->ocObstacleType = static_cast<int16_t>(obstacle);
        oc->ocColMode = static_cast<int16_t>(colMode);
        oc->ocCx = img != nullptr ? img->width : 0;
        oc->ocCy = img != nullptr ? img->height : 0;
        return addOI(1, std::move(oc));
    }
    int16_t quickBackdrop(int cx, int cy, uint32_t colour1, uint32_t colour2, int obstacle = 0) {
        auto oc = std::make_unique<COCQBackdrop>();
        oc->ocCx = cx, oc->ocCy = cy;
        oc->ocObstacleType = static_cast<int16_t>(obstacle);
        oc->ocShape = CShapeFill::SHAPE_RECTANGLE;
        oc->ocFillType = CShapeFill::FILLTYPE_GRADIENT;
        oc->ocColor1 = colour1, oc->ocColor2 = colour2;
        return addOI(0, std::move(oc));
    }
    // Places a level object of the object info on a layer; the layers' ranges follow the list.
    CLO& place(int16_t oi, int x, int y, int layerIndex = 0) {
        auto& los = frame->LOList->list;
        CLO lo;
        lo.loHandle = static_cast<int16_t>(los.size());
        lo.loOiHandle = oi;
        lo.loX = x, lo.loY = y;
        lo.loLayer = static_cast<int16_t>(layerIndex);
        lo.loType = app.OIList->getOIFromHandle(oi)->oiType;
        auto at = std::find_if(los.begin(), los.end(), [&](const CLO& o) { return o.loLayer > layerIndex; });
        size_t index = static_cast<size_t>(at - los.begin());
        los.insert(at, lo);
        frame->LOList->nIndex = static_cast<int32_t>(los.size());
        // The handles index the list as a loaded one does.
        auto& byHandle = frame->LOList->handleToIndex;
        byHandle.assign(los.size(), -1);
        for (size_t i = 0; i < los.size(); i++)
            if (los[i].loHandle >= 0 && static_cast<size_t>(los[i].loHandle) < byHandle.size())
                byHandle[static_cast<size_t>(los[i].loHandle)] = static_cast<int16_t>(i);
        frame->LOList->lHandleToIndex = static_cast<int16_t>(byHandle.size());
        for (size_t i = 0; i < frame->layers.size(); i++) {
            CLayer& l = *frame->layers[i];
            if (static_cast<int>(i) == layerIndex) l.nBkdLOs++;
            if (static_cast<int>(i) > layerIndex) l.nFirstLOIndex++;
        }
        return los[index];
    }
    CLO& lo(size_t index) { return frame->LOList->list[index]; }

    // Pastes an image as a run-time backdrop: its hot spot at (x, y) of the frame.
    void paste(int16_t image, int x, int y, int obstacle, int layerIndex = 0, int16_t colMode = CBkd2::COLMODE_MASK) {
        auto* b = new CBkd2(run);
        b->img = image, b->x = x, b->y = y;
        b->obstacleType = static_cast<int16_t>(obstacle);
        b->nLayer = static_cast<int16_t>(layerIndex);
        b->colMode = colMode;
        run->addBackdrop2(b);
    }
    int32_t backdrops(int layerIndex) {
        auto& l = layer(layerIndex);
        return l.pBkd2 ? l.pBkd2->size() : 0;
    }
    CBkd2* backdrop2(int layerIndex, int i) { return static_cast<CBkd2*>(layer(layerIndex).pBkd2->get(i)); }

    void tick() {
        sprites->spriteClear();
        sprites->spriteUpdate();
    }
    // Scrolls the window to (x, y) through the screen update's scroll request.
    void scrollTo(int x, int y) {
        run->rh3DisplayX = x, run->rh3DisplayY = y;
        run->rh3Scrolling |= 1;
        run->screen_Update();
    }
    int liveSprites() {
        int n = 0;
        for (CSprite* s = sprites->firstSprite; s != nullptr; s = s->objNext)
            if ((s->sprFlags & SF_TOKILL) == 0) n++;
        return n;
    }
};
