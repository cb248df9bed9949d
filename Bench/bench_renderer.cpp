// 10,000 textured 32 x 32 images drawn in one frame through the renderer, against a minimal ES 2
// loop that draws the same quads in one batched call: the practical limit on this machine.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <vector>

#include "Tests/Display/RendererTestSupport.h"

namespace {

// Two benchmarks draw the same 10,000 quads at 640 x 480: one makes a renderImage call per quad
// and then flushes, the other fills two client arrays and issues a single glDrawArrays. Both take
// positions from posX and posY and build the same texture, so their times can be compared. Each
// iteration ends in glFinish, which makes the time cover the finished GL work and not just the
// queued commands.
const int kImages = 10000, kW = 640, kH = 480;

// The modulus holds the left edge in 0 to 607, so a 32 pixel image stays inside the width: image
// 17 gives 629 % 608 = 21.
int posX(int i) { return (i * 37) % (kW - 32); }
int posY(int i) { return (i * 53) % (kH - 32); }

void BM_RendererImages10k(benchmark::State& state) {
    HeadlessRenderer h(false, kW, kH);
    if (!h.renderer) {
        state.SkipWithError("no ES 2 context");
        return;
    }
    CRenderer* r = h.renderer.get();
    TestTexture tex(32, 32, [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 8) | (y * 8) << 8; });
    for (auto _ : state) {
        r->clear(0, 0, 0);
        for (int i = 0; i < kImages; i++) r->renderImage(&tex, posX(i), posY(i), 32, 32, 0, 0);
        r->flush();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_RendererImages10k)->Unit(benchmark::kMillisecond);

const char* kVsh =
    "attribute vec4 position; attribute vec2 texCoord; uniform mat4 projectionMatrix; varying vec2 v;"
    "void main(){ v = texCoord; gl_Position = projectionMatrix * position; }";
const char* kFsh =
    "precision mediump float; uniform sampler2D texture; varying vec2 v;"
    "void main(){ gl_FragColor = texture2D(texture, v); }";

GLuint compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

void BM_MinimalBatchedES2Images10k(benchmark::State& state) {
    HeadlessRenderer h(false, kW, kH);
    if (!h.renderer) {
        state.SkipWithError("no ES 2 context");
        return;
    }
    TestTexture tex(32, 32, [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 8) | (y * 8) << 8; });
    tex.uploadTexture();
    GLuint prog = glCreateProgram();
    glAttachShader(prog, compile(GL_VERTEX_SHADER, kVsh));
    glAttachShader(prog, compile(GL_FRAGMENT_SHADER, kFsh));
    // Locations must be bound before glLinkProgram to take effect; the vertex pointers below rely
    // on 0 and 2.
    glBindAttribLocation(prog, 0, "position");
    glBindAttribLocation(prog, 2, "texCoord");
    glLinkProgram(prog);
    glUseProgram(prog);
    // Column-major: x becomes 2x / 640 - 1 and y becomes 1 - 2y / 480, so pixel (0, 0) lands on
    // (-1, 1), the top left.
    float ortho[16] = {2.0f / kW, 0, 0, 0, 0, -2.0f / kH, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(prog, "projectionMatrix"), 1, GL_FALSE, ortho);
    glUniform1i(glGetUniformLocation(prog, "texture"), 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(tex.textureID));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(2);
    glDisableVertexAttribArray(1);
    std::vector<float> pos, uv;
    pos.reserve(kImages * 12);
    uv.reserve(kImages * 12);
    for (auto _ : state) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // clear keeps the reserved capacity, 12 floats per quad (six vertices of two), so
        // refilling does not allocate.
        pos.clear();
        uv.clear();
        for (int i = 0; i < kImages; i++) {
            float x0 = static_cast<float>(posX(i)), y0 = static_cast<float>(posY(i)), x1 = x0 + 32, y1 = y0 + 32;
            float u = tex.coords[2], v = tex.coords[5];
            // Two triangles share the edge from bottom left to top right; uv must follow the same
            // corner order.
            pos.insert(pos.end(), {x0, y0, x1, y0, x0, y1, x0, y1, x1, y0, x1, y1});
            uv.insert(uv.end(), {0, 0, u, 0, 0, v, 0, v, u, 0, u, v});
        }
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, pos.data());
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, uv.data());
        glDrawArrays(GL_TRIANGLES, 0, kImages * 6);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kImages);
    glDeleteProgram(prog);
}
BENCHMARK(BM_MinimalBatchedES2Images10k)->Unit(benchmark::kMillisecond);

}  // namespace
