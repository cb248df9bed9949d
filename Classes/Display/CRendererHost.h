// What the renderer reads of the view that owns it and of the application it clears for. The run view
// and the application object implement these narrow interfaces.
#pragma once

#include <cstdint>

namespace platform {
class GLLayer;
}

class IRendererApplication {
public:
    virtual ~IRendererApplication() = default;
    // True while a frame is loaded.
    virtual bool rendererHasFrame() = 0;
    // The current frame's background colour, stored with red and blue exchanged (0x00BBGGRR).
    virtual int32_t rendererFrameBackground() = 0;
    // The application's border colour, 0x00RRGGBB.
    virtual int32_t rendererBorderColour() = 0;
};

class IRendererView {
public:
    virtual ~IRendererView() = default;
    // The drawable the renderer's colour buffer comes from.
    virtual platform::GLLayer* rendererLayer() = 0;
    // Size of the view's application rectangle (the game window).
    virtual float applicationWidth() = 0;
    virtual float applicationHeight() = 0;
    // The application shown in the view; may be null.
    virtual IRendererApplication* rendererApplication() = 0;
};
