// Text: a new 20-character string drawn into a 256 x 64 text surface and sent to its texture (and
// drawn; argument 0, with 1 waiting for the GPU, 2 the bitmap's redraw alone), beside
// FreeType rendering the same glyphs into a buffer alone (the limit); and 1,000 counters changing
// every tick of a headless game, shown as digit images and as text; and a text of many short lines
// (a file loaded into a text box) laid out.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "CCounter.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunView.h"
#include "LaunchedBench.h"
#include "RuntimeIPhoneAppDelegate.h"
#include "CFontInfo.h"
#include "CServices.h"
#include "CTextSurface.h"
#include "EventWriter.h"
#include "PlatformFont.h"
#include "Tests/Display/RendererTestSupport.h"
#include "Tests/Objects/TextGameWriter.h"

namespace bench_text {

// Twenty characters, a different string each call.
std::u16string nextString(int i) {
    std::u16string s = u"Score 0000 of 999999";
    for (int k = 9; k >= 6; k--, i /= 10) s[static_cast<size_t>(k)] = static_cast<char16_t>(u'0' + i % 10);
    return s;
}

void BM_TextSurfaceRedrawAndUpload(benchmark::State& state) {
    HeadlessRenderer h(false, 256, 64);
    if (!h.renderer) {
        state.SkipWithError("no OpenGL ES 2 context");
        return;
    }
    CFontInfo font;
    font.lfHeight = 20;
    auto surface = CTextSurface::initWidthWidth(256, 64);
    int i = 0;
    for (auto _ : state) {
        surface->setText(nextString(i++), 0, 0xFFFFFF, &font);
        if (state.range(0) == 2) continue;  // the bitmap's redraw alone
        surface->draw(h.renderer.get(), 0, 0, 0, 0);
        h.renderer->flush();
        if (state.range(0) == 1) glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextSurfaceRedrawAndUpload)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// FreeType alone: each glyph loaded, rendered and copied into a 256 x 64 buffer.
void BM_FreeTypeGlyphsIntoABuffer(benchmark::State& state) {
    auto font = platform::systemFont(20, false, false);
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (!font || FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, font->face().file.c_str(), font->face().index, &face) != 0) {
        state.SkipWithError("no system font");
        return;
    }
    FT_Set_Char_Size(face, 0, 20 * 64, 72, 72);
    std::vector<uint8_t> buffer(256 * 64);
    int i = 0;
    for (auto _ : state) {
        std::u16string s = nextString(i++);
        std::memset(buffer.data(), 0, buffer.size());
        int pen = 0;
        for (char16_t c : s) {
            if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) continue;
            const FT_Bitmap& b = face->glyph->bitmap;
            int x0 = pen + face->glyph->bitmap_left, y0 = 18 - face->glyph->bitmap_top;
            for (unsigned y = 0; y < b.rows; y++)
                for (unsigned x = 0; x < b.width; x++) {
                    int px = x0 + static_cast<int>(x), py = y0 + static_cast<int>(y);
                    if (px >= 0 && px < 256 && py >= 0 && py < 64)
                        buffer[static_cast<size_t>(py) * 256 + static_cast<size_t>(px)] = b.buffer[y * static_cast<unsigned>(b.pitch) + x];
                }
            pen += static_cast<int>(face->glyph->advance.x >> 6);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FreeTypeGlyphsIntoABuffer)->Unit(benchmark::kMicrosecond);

// 1,000 counters of one type (argument: 1 digit images, 5 text), each changed every tick.
void BM_CountersChangingEveryTick(benchmark::State& state) {
    using namespace textobjects_test;
    const int n = 1000;
    CounterDisplay d = display(static_cast<int>(state.range(0)), 48, 20);
    d.frames = digitFrames();
    d.color1 = 0xFFFFFF;
    AppDescription game = textGame({{objtype::counter, d.bytes(), counterValuesBlock(0, 0, 1000000), 0, 0}}, {});
    std::vector<LevelObjectRecord> placed;
    for (int i = 0; i < n; i++) placed.push_back({i, 0, 40 + (i % 25) * 11, 20 + (i / 25) * 5, 0, 0, 0});
    game.frames[0].levelObjects = placed;
    EventProgramWriter program(true);
    program.maxObjects = n + 100;
    game.frames[0].events = program.body();
    platform::ManualClock clock;
    RuntimeIPhoneAppDelegate delegate;
    if (!launchHeadless(delegate, clock, game, "gvd-bench-counters.gvd")) {
        state.SkipWithError("no headless view");
        return;
    }
    CRunView* view = delegate.runView();
    view->timerEntry();
    CRunApp* app = delegate.runApp.get();
    if (app == nullptr || app->run == nullptr) {
        state.SkipWithError("the game did not start");
        return;
    }
    std::vector<CCounter*> counters;
    for (CObject* o : app->run->rhObjectList)
        if (auto* c = dynamic_cast<CCounter*>(o)) counters.push_back(c);
    CValue one(1);
    for (auto _ : state) {
        for (CCounter* c : counters) c->cpt_Add(one);
        view->timerEntry();
    }
    state.counters["counters"] = static_cast<double>(counters.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(counters.size()));
}
BENCHMARK(BM_CountersChangingEveryTick)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// A text of `range(0)` lines of "line 12345" laid out 200 pixels wide, measured whole; the time
// should grow with the text, not with the square of its lines.
void BM_LayOutManyLines(benchmark::State& state) {
    CFontInfo font;
    font.lfFaceName = u"Liberation Sans";
    font.lfHeight = 16;
    platform::Font* f = font.createFont();
    std::u16string text;
    for (int64_t i = 0; i < state.range(0); i++) text += u"line 12345\n";
    TextLayout laid;
    for (auto _ : state) {
        CServices::layoutText(text, *f, 200, std::numeric_limits<float>::infinity(), laid);
        benchmark::DoNotOptimize(laid.lines.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayOutManyLines)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace bench_text
