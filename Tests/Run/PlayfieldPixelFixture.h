// The playfield drawn by a headless renderer of either back end (the test's parameter: true for
// ES 1), its pixels read back; a test is skipped where no context of the kind can be made.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Display/RendererTestSupport.h"
#include "Run/PlayfieldFixture.h"
#include "Support/DrawingContext.h"

class PlayfieldPixelTest : public ::testing::TestWithParam<bool> {
protected:
    // A frame of the given width and layers, 48 pixels tall, seen through a 64 x 48 window.
    PlayfieldPixelTest(int frameWidth, int layers) : frameWidth(frameWidth), layers(layers) {}
    void SetUp() override {
        h = std::make_unique<HeadlessRenderer>(GetParam(), 64, 48);
        if (!h->renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context of this kind can be created here");
        f = std::make_unique<PlayfieldFixture>(frameWidth, 48, 64, 48, layers);
        f->run->renderer = h->renderer.get();
    }
    void TearDown() override {
        f.reset();
        h.reset();
    }
    void expectColour(int x, int y, uint32_t abgr) { expectPixelColour(*h, x, y, abgr); }
    std::unique_ptr<HeadlessRenderer> h;
    std::unique_ptr<PlayfieldFixture> f;

private:
    int frameWidth, layers;
};

inline std::string backEndName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES1" : "ES2"; }
