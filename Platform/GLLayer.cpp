/*
 * Opens an SDL2 window, hidden when headless, and makes OpenGL ES contexts that draw into it. A
 * layer comes first: its creation starts the video system, sets the GL attributes and opens the
 * window; contexts are then made on that window, and presenting swaps its buffers. A context
 * borrows the window without owning it, so it must not be made current once its layer is gone. The
 * GL attributes and the current context are state held by SDL, not by these objects.
 */
#include "GLLayer.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "Log.h"

namespace platform {

namespace {

// SDL keeps these values until they are set again and reads them when it makes a window or
// context, so they go first: ES2 asks for version 2.0, ES1 for 1.1.
void setContextAttributes(GLApi api) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, api == GLApi::ES2 ? 2 : 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, api == GLApi::ES2 ? 0 : 1);
}

// Starts the video system (it stays up for the process: shutting it down unloads the GL driver);
// headless, on SDL's offscreen driver unless a driver already runs.
bool startVideo(bool headless) {
    if (headless && SDL_WasInit(SDL_INIT_VIDEO) == 0) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace

// On failure width and height keep the caller's values.
bool usableScreenSize(bool headless, int& width, int& height) {
    if (!startVideo(headless)) return false;
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) return false;
    width = area.w;
    height = area.h;
    return true;
}

GLContext::~GLContext() {
    if (context_ != nullptr) {
        if (isCurrent()) clearCurrent();
        SDL_GL_DeleteContext(context_);
    }
}

bool GLContext::makeCurrent() {
    if (isCurrent()) return true;
    return SDL_GL_MakeCurrent(window_, context_) == 0;
}

bool GLContext::isCurrent() const { return SDL_GL_GetCurrentContext() == context_; }

void GLContext::clearCurrent() {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    SDL_GL_MakeCurrent(w, nullptr);
}

std::unique_ptr<GLLayer> GLLayer::create(const GLLayerOptions& options) {
    if (!startVideo(options.headless)) {
        logFormat("Cannot start the video system: %@", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<GLLayer> layer(new GLLayer());
    // Only the exact value "1" counts: "0", "true" or an empty value leaves the choice to the
    // options.
    const char* force = std::getenv("GVD_FORCE_GLES1");
    layer->forceES1_ = options.forceES1 || (force != nullptr && std::strcmp(force, "1") == 0);
    layer->vsync_ = options.vsync;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    setContextAttributes(layer->forceES1_ ? GLApi::ES1 : GLApi::ES2);
    Uint32 flags = SDL_WINDOW_OPENGL | (options.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    layer->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options.width > 0 ? options.width : 1, options.height > 0 ? options.height : 1,
                                      flags);
    if (layer->window_ == nullptr) {
        logFormat("Cannot create the window: %@", SDL_GetError());
        // Gives back the reference startVideo took; the video system stops here only if nothing
        // else holds one.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return layer;
}

GLLayer::~GLLayer() {
    // The video system stays up for the process: shutting it down unloads the GL driver, and a
    // later drawable would load it again.
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

std::unique_ptr<GLContext> GLLayer::createContext(GLApi api) {
    if (api == GLApi::ES2 && forceES1_) return nullptr;
    // Set again for each context, as the last values may be for the other API.
    setContextAttributes(api);
    SDL_GLContext context = SDL_GL_CreateContext(window_);
    if (context == nullptr) return nullptr;
    // The swap interval applies to the current context, which SDL has just made the new one.
    SDL_GL_SetSwapInterval(vsync_ ? 1 : 0);
    return std::unique_ptr<GLContext>(new GLContext(window_, context, api));
}

// Sides below 1 become 1, as at creation: 0 x 240 gives 1 x 240.
void GLLayer::setSize(int width, int height) {
    SDL_SetWindowSize(window_, width > 0 ? width : 1, height > 0 ? height : 1);
}

void GLLayer::drawableSize(int* width, int* height) const { SDL_GL_GetDrawableSize(window_, width, height); }

// With vsync on, the swap may wait for the display's refresh.
void GLLayer::present() { SDL_GL_SwapWindow(window_); }

void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace platform
