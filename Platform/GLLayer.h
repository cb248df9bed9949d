// The drawable the renderer presents to and the OpenGL ES contexts made on it: an SDL2 window, or
// the same through SDL's offscreen video driver (EGL) when headless. The renderer sees only this
// interface and does not know which of the two it draws into.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace platform {

enum class GLApi { ES2, ES1 };

struct GLLayerOptions {
    std::string title = "gvdrun";
    int width = 320;
    int height = 240;
    bool headless = false;  // SDL's offscreen video driver, no window on screen
    bool forceES1 = false;  // refuse ES 2 contexts, so the ES 1.1 back end is used
    bool vsync = false;
    bool resizable = false;  // the user may resize the window
};

class GLContext {
public:
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;
    bool makeCurrent();
    bool isCurrent() const;
    GLApi api() const { return api_; }
    // No context is current afterwards.
    static void clearCurrent();

private:
    friend class GLLayer;
    GLContext(SDL_Window* window, void* context, GLApi api) : window_(window), context_(context), api_(api) {}
    SDL_Window* window_;
    void* context_;
    GLApi api_;
};

class GLLayer {
public:
    // Null (with a log line) when the video system or the window cannot be made. The environment
    // variable GVD_FORCE_GLES1=1 asks for the ES 1.1 fallback like forceES1.
    static std::unique_ptr<GLLayer> create(const GLLayerOptions& options);
    ~GLLayer();
    GLLayer(const GLLayer&) = delete;
    GLLayer& operator=(const GLLayer&) = delete;

    // A context of the given API on this drawable; null when it cannot be made (or ES 2 is refused).
    std::unique_ptr<GLContext> createContext(GLApi api);
    // Gives the drawable a new size in points.
    void setSize(int width, int height);
    // Size of the colour buffer in pixels.
    void drawableSize(int* width, int* height) const;
    // GL name of the drawable's own framebuffer.
    uint32_t framebufferName() const { return 0; }
    // Shows what was drawn into the drawable's framebuffer.
    void present();
    bool forcesES1() const { return forceES1_; }

private:
    GLLayer() = default;
    SDL_Window* window_ = nullptr;
    bool forceES1_ = false;
    bool vsync_ = false;
};

// The usable area (without panels and docks) of the display that drawables open on, in points:
// the desktop's screen; headless, the display of SDL's offscreen video driver. False when the video
// system cannot start or reports no display.
bool usableScreenSize(bool headless, int& width, int& height);

// Address of a GL entry point of the current context (extension functions of ES 1 among them).
void* glProcAddress(const char* name);

}  // namespace platform
