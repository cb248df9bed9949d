// A tick's drawing of a dialog over the game: the text-entry dialog with a typed name and a password
// laid out and drawn into a 320 x 240 headless target, after its texts were drawn once.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include "CAlertPresenter.h"
#include "ModalInput.h"
#include "Tests/Display/RendererTestSupport.h"

namespace {

void BM_AlertDrawnInATick(benchmark::State& state) {
    HeadlessRenderer h(false, 320, 240);
    if (!h.renderer) {
        state.SkipWithError("no ES 2 context");
        return;
    }
    CAlertPresenter presenter;
    presenter.setViewSize(320, 240);
    auto input = ModalInput::initNamePasswordWithTitle(u"High score", u"Your name and password", nullptr, u"Cancel",
                                                       u"OK");
    input->show(&presenter);
    presenter.insertText(u"Player one");
    presenter.draw(h.renderer.get());
    for (auto _ : state) {
        presenter.draw(h.renderer.get());
        h.renderer->flush();
        glFinish();
    }
}
BENCHMARK(BM_AlertDrawnInATick)->Unit(benchmark::kMicrosecond);

}  // namespace
