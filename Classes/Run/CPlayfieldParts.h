// The display steps of the game loop, done by the run's playfield: the level drawing the frame start
// and restart ask for, and the screen update of every tick. The areas' combined parts derive from it.
#pragma once

#include "CRenderer.h"
#include "CRun.h"
#include "CRunLoopParts.h"

class CPlayfieldParts : public CRunLoopParts {
public:
    void redrawLevel(CRun& run, int flags) override { run.redrawLevel(flags); }
    void screen_Update(CRun& run) override { run.screen_Update(); }
    // The root application's start image of the fade-out: a new picture of the renderer's size,
    // the frame drawn into it in full.
    void captureFrameImage(CRun& run) override;
    // The renderer forgets the textures it meant to free: the frame's images go with the frame.
    void clearPruneList(CRun& run) override {
        if (run.renderer != nullptr) run.renderer->clearPruneList();
    }
};
