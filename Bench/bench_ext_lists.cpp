// The list object's sorted add into 10,000 lines, against a binary-search insertion into a vector
// of the same strings (the limit); and the picture object's scaled, rotated and tiled draw of a
// 1024 x 1024 picture, against renderImage of the same texture. Beside them, the same texture turned
// and scaled alike as one plain quad (no offset, flip or tiling): what a software rasteriser pays
// for the turned, shrunk reads of the whole texture, which renderImage's unscaled window does not.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "CImage.h"
#include "PngImage.h"
#include "StringUtilities.h"
#include "Tests/Display/RendererTestSupport.h"
#include "Widgets/CRunjxlist.h"

namespace {

constexpr int kLines = 10000;

std::vector<std::u16string> listWords(int n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::u16string> out;
    for (int i = 0; i < n; i++) {
        std::u16string w;
        for (int k = 0; k < 8; k++) w.push_back(static_cast<char16_t>((k % 2 ? u'a' : u'A') + random() % 26));
        out.push_back(std::move(w));
    }
    return out;
}

// Each add is followed by the delete of the line it made, so the list keeps its 10,000 lines.
void BM_ListSortedAdd10k(benchmark::State& state) {
    CRunjxlist list;
    list.sort = true;
    for (const std::u16string& w : listWords(kLines, 1)) list.addLine(w);
    const std::vector<std::u16string> adds = listWords(1024, 2);
    size_t i = 0;
    for (auto _ : state) {
        list.addLine(adds[i++ & 1023]);
        list.deleteLine(list.lastIndex);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListSortedAdd10k)->Unit(benchmark::kMicrosecond);

void BM_VectorBinaryInsert10k(benchmark::State& state) {
    auto before = [](const std::u16string& a, const std::u16string& b) { return compareCaseInsensitive(a, b) < 0; };
    std::vector<std::u16string> lines = listWords(kLines, 1);
    std::stable_sort(lines.begin(), lines.end(), before);
    const std::vector<std::u16string> adds = listWords(1024, 2);
    size_t i = 0;
    for (auto _ : state) {
        const std::u16string& w = adds[i++ & 1023];
        auto at = lines.insert(std::upper_bound(lines.begin(), lines.end(), w, before), w);
        lines.erase(at);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VectorBinaryInsert10k)->Unit(benchmark::kMicrosecond);

std::unique_ptr<CImage> bigPicture() {
    platform::RgbaImage p;
    p.width = p.height = 1024;
    p.pixels.resize(1024u * 1024u * 4u);
    for (size_t k = 0; k < p.pixels.size(); k++) p.pixels[k] = static_cast<uint8_t>(k * 7);
    return CImage::loadUIImage(p);
}

// Each tick: the target cleared, the picture drawn by `draw`, the drawing finished.
template <typename Draw>
void picturePerTick(benchmark::State& state, Draw draw) {
    HeadlessRenderer h(false, 640, 480);
    if (!h.renderer) {
        state.SkipWithError("no ES 2 context");
        return;
    }
    std::unique_ptr<CImage> image = bigPicture();
    CRenderer* r = h.renderer.get();
    int tick = 0;
    for (auto _ : state) {
        r->clear(0, 0, 0);
        draw(*r, image.get(), tick++);
        r->flush();
        glFinish();
    }
}

// Scaled to 800 x 600, turned 30 degrees, offset and tiled.
void BM_PictureScaledRotatedTiled(benchmark::State& state) {
    picturePerTick(state, [](CRenderer& r, CImage* image, int tick) {
        r.renderScaledRotatedImage(image, 30.0f, 800.0f / 1024, 600.0f / 1024, 512, 512, 320, 240, 1024, 1024, 0, 0,
                                   static_cast<float>(-(tick % 64)), -17.0f, false, true, true);
    });
}
BENCHMARK(BM_PictureScaledRotatedTiled)->Unit(benchmark::kMicrosecond);

void BM_PictureRenderImage(benchmark::State& state) {
    picturePerTick(state, [](CRenderer& r, CImage* image, int) { r.renderImage(image, -192, -272, 1024, 1024, 0, 0); });
}
BENCHMARK(BM_PictureRenderImage)->Unit(benchmark::kMicrosecond);

void BM_PictureScaledRotatedPlain(benchmark::State& state) {
    picturePerTick(state, [](CRenderer& r, CImage* image, int) {
        r.renderScaledRotatedImage(image, 30, 800.0f / 1024, 600.0f / 1024, 512, 512, 320, 240, 1024, 1024, 0, 0);
    });
}
BENCHMARK(BM_PictureScaledRotatedPlain)->Unit(benchmark::kMicrosecond);

}  // namespace
