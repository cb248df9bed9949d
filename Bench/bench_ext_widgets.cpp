// The widget family: twenty native controls on screen (ten buttons of every kind with titles,
// five text fields and five text views holding text) drawn by their layer in a
// tick, into a 640 x 360 headless target, after their texts were drawn once.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <memory>
#include <vector>

#include "CControlLayer.h"
#include "CFontInfo.h"
#include "Tests/Display/RendererTestSupport.h"
#include "Widgets/CButtonControl.h"
#include "Widgets/CTextEditControl.h"

namespace {

void BM_TwentyControlsDrawnInATick(benchmark::State& state) {
    HeadlessRenderer h(false, 640, 360);
    if (!h.renderer) {
        state.SkipWithError("no ES 2 context");
        return;
    }
    CControlLayer layer;
    CFontInfo font;
    font.lfHeight = 14;
    std::vector<std::unique_ptr<CButtonControl>> buttons;
    std::vector<std::unique_ptr<CTextEditControl>> edits;
    std::vector<std::unique_ptr<CControlHandle>> handles;
    for (int i = 0; i < 10; i++) {
        auto b = std::make_unique<CButtonControl>();
        b->kind = i % 5;
        b->title = u"Button " + std::u16string(1, static_cast<char16_t>(u'0' + i));
        b->titleColour = 0x2040C0;
        b->frame[0] = 10 + (i % 5) * 125;
        b->frame[1] = 10 + (i / 5) * 50;
        b->frame[2] = 115;
        b->frame[3] = 40;
        handles.push_back(std::make_unique<CControlHandle>(&layer, b.get()));
        buttons.push_back(std::move(b));
    }
    for (int i = 0; i < 10; i++) {
        auto e = std::make_unique<CTextEditControl>();
        e->model.multiline = i >= 5;
        e->model.setText(i >= 5 ? u"A text view\nwith two lines" : u"A text field");
        e->font = &font;
        e->border = CTextEditControl::ROUNDED;
        e->frame[0] = 10 + (i % 5) * 125;
        e->frame[1] = 120 + (i / 5) * 110;
        e->frame[2] = 115;
        e->frame[3] = i >= 5 ? 100 : 30;
        handles.push_back(std::make_unique<CControlHandle>(&layer, e.get()));
        edits.push_back(std::move(e));
    }
    for (auto& handle : handles) handle->add();
    layer.draw(*h.renderer);
    for (auto _ : state) {
        layer.draw(*h.renderer);
        h.renderer->flush();
        glFinish();
    }
    state.counters["controls"] = static_cast<double>(layer.controls().size());
}
BENCHMARK(BM_TwentyControlsDrawnInATick)->Unit(benchmark::kMicrosecond);

}  // namespace
