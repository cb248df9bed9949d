// A game of text, counter, score and lives objects, launched headless: the tests read the objects
// and the pixels of the frames it draws.
#pragma once

#include <gtest/gtest.h>

#include "CObject.h"
#include "CRun.h"
#include "Objects/TextGameWriter.h"
#include "Player/LaunchedGame.h"

namespace textobjects_test {

struct TextGame : Launched {
    explicit TextGame(const AppDescription& d) : Launched(d) {
        if (view != nullptr) view->captureFrames = true;
        tick();
    }
    // The object of the type (its object-info handle).
    template <typename Kind>
    Kind* object(int oi) const {
        if (app == nullptr || app->run == nullptr) return nullptr;
        for (CObject* o : app->run->rhObjectList)
            if (o != nullptr && o->hoOi == oi) return dynamic_cast<Kind*>(o);
        return nullptr;
    }
    // 0x00RRGGBB of the last frame's pixel.
    uint32_t pixel(int x, int y) const {
        if (view == nullptr || x < 0 || y < 0 || x >= view->capturedWidth || y >= view->capturedHeight) return 0xDEAD;
        const uint8_t* p = &view->capturedFrame[(static_cast<size_t>(y) * static_cast<size_t>(view->capturedWidth) +
                                                 static_cast<size_t>(x)) * 4];
        return static_cast<uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]);
    }
    // Pixels of the colour within the rectangle (right and bottom exclusive).
    int count(int left, int top, int right, int bottom, uint32_t rgb) const {
        int n = 0;
        for (int y = top; y < bottom; y++)
            for (int x = left; x < right; x++)
                if (pixel(x, y) == rgb) n++;
        return n;
    }
};

}  // namespace textobjects_test
