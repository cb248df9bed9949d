// Texture uploads on a headless OpenGL ES 2 context (EGL on Mesa), read back through a framebuffer.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "CFile.h"
#include "CImage.h"
#include "ImageWriter.h"
#include "Support/DrawingContext.h"

namespace {

// Owns an OpenGL ES 2 context that needs no window. The constructor returns at the first step that
// fails and leaves ready_ false, so callers must ask ready() before any GL call; the destructor
// releases whatever was reached.
class HeadlessContext {
public:
    HeadlessContext() {
        // This is an extension function, so it is looked up at run time. If it is not there,
        // display_ stays EGL_NO_DISPLAY and the next check gives up.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) return;
        // Pbuffer support is asked for explicitly because EGL otherwise looks for configurations
        // that can draw to windows, which this platform does not offer.
        const EGLint config[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
        EGLConfig chosen;
        EGLint count = 0;
        if (!eglChooseConfig(display_, config, &chosen, 1, &count) || count == 0) return;
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        context_ = eglCreateContext(display_, chosen, EGL_NO_CONTEXT, attributes);
        if (context_ == EGL_NO_CONTEXT) return;
        // The context is made current with no surface at all, so there is no default framebuffer
        // to draw to or read from; readTexture attaches one of its own.
        ready_ = eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
    }
    ~HeadlessContext() {
        if (display_ == EGL_NO_DISPLAY) return;
        // The context is let go first, because EGL puts off destroying one that is still current.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        eglTerminate(display_);
    }
    bool ready() const { return ready_; }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    bool ready_ = false;
};

// The texture's pixels as RGBA bytes, through a framebuffer it is attached to.
std::vector<uint8_t> readTexture(int name, int w, int h) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(name), 0);
    // Filled with 0xEE so that an incomplete framebuffer, which skips the read, fails the colour
    // checks instead of passing as black.
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4, 0xEE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Deleting the framebuffer leaves the attached texture alone.
    glDeleteFramebuffers(1, &fbo);
    return out;
}

TEST(CImageTexture, UploadsEveryFormatAndFreesThePixels) {
    // Declared before the images, so the context is still current when they are destroyed.
    HeadlessContext context;
    if (!context.ready()) GVD_NO_DRAWING_CONTEXT("no headless OpenGL ES 2 context on this machine");
    // GL widens the reduced channels with rounding where getPixel cuts: 16 of 31 gives 132 and 32
    // of 63 gives 130. The check below allows a difference of 2.
    struct Case {
        int format;
        uint8_t expected[4];  // the orange pixel read back
    } cases[] = {{0, {255, 128, 0, 255}}, {1, {255, 136, 0, 255}}, {2, {255, 132, 0, 255}},
                 {3, {255, 128, 0, 255}}, {4, {255, 130, 0, 255}}};
    for (const auto& c : cases) {
        ImageRecord r;
        r.format = c.format, r.width = 3, r.height = 2;
        r.argb = {0xFFFF8000, 0xFF0000FF, 0x00000000, 0xFF00FF00, 0xFFFFFFFF, 0xFF000000};
        DataWriter bytes;
        bytes.zeros(4);
        writeImageRecord(bytes, r);
        auto file = CFile::initWithBytes(bytes.bytes.data(), static_cast<int32_t>(bytes.size()));
        file->seek(4);
        CImage image;
        ASSERT_TRUE(image.load(*file));
        int bytesUsed = image.uploadTexture();
        // The 3 x 2 image takes an 8 x 8 texture, and the answer counts the whole texture, padding
        // included: 192 bytes at 3 bytes per pixel.
        EXPECT_EQ(bytesUsed, 8 * 8 * image.bytesPrPixel);
        ASSERT_NE(image.getTextureID(), -1);
        EXPECT_FALSE(image.hasData) << "pixels freed after the upload";
        EXPECT_EQ(image.uploadTexture(), 0) << "never uploaded twice";
        // The coordinates stop at the image and not at the texture's edge: 3 / 8 = 0.375 across
        // and 2 / 8 = 0.25 down.
        EXPECT_FLOAT_EQ(image.getTextureCoordinates()[2], 3.0f / 8);
        EXPECT_FLOAT_EQ(image.getTextureCoordinates()[5], 2.0f / 8);
        auto pixels = readTexture(image.getTextureID(), 8, 8);
        for (int i = 0; i < 4; i++) EXPECT_NEAR(pixels[i], c.expected[i], 2) << "format " << c.format << " channel " << i;
        // Padding is black, transparent where the format has alpha.
        EXPECT_EQ(pixels[3 * 4 + 0] + pixels[3 * 4 + 1] + pixels[3 * 4 + 2], 0) << c.format;
        // Pixel (3, 0), at byte 12, is the first one right of the image.
        EXPECT_EQ(pixels[3 * 4 + 3], c.format < 3 ? 0 : 255) << c.format;
        // A colour replacement re-inflates the pixels and re-uploads into the same texture.
        int name = image.getTextureID();
        // Turns white into blue. The pixels were freed by the upload, so they have to be inflated
        // before they can be changed.
        image.replacedColors->push_back({255, 255, 255, 0, 0, 255, 0});
        image.replaceColors();
        EXPECT_EQ(image.getTextureID(), name);
        pixels = readTexture(name, 8, 8);
        // The white pixel is at (1, 1); rows are 8 pixels long in the texture, so it starts at
        // byte 36.
        size_t white = (1 * 8 + 1) * 4;
        EXPECT_NEAR(pixels[white + 0], 0, 2) << c.format;
        EXPECT_NEAR(pixels[white + 2], 255, 2) << c.format;
        // A delete counts 4 bytes per pixel in every format, so for format 1 it answers 256 where
        // the upload answered 128.
        EXPECT_EQ(image.deleteTexture(), 8 * 8 * 4);
        EXPECT_EQ(image.getTextureID(), -1);
        EXPECT_GT(image.uploadTexture(), 0) << "uploads again after a delete, inflating first";
    }
}

}  // namespace
