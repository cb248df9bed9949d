// The utility extension kinds: the text measurement object measuring a 2,000-character text at a
// width of 200, beside the text drawing measuring it alone (the limit); and the high-score table
// redrawing 20 entries, beside drawing the same 40 strings into the surface (the limit).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "CExtension.h"
#include "CFont.h"
#include "CFontInfo.h"
#include "CServices.h"
#include "CTextSurface.h"
#include "StringUtilities.h"
#include "Utility/CRunCalcRect.h"
#include "Utility/CRunjxhisc.h"

namespace {

// About 2,000 characters of words and two line ends.
std::u16string longText() {
    std::u16string text;
    const std::u16string words[] = {u"measure ", u"the ", u"wrapped ", u"text ", u"of ", u"a ", u"dialogue ", u"line "};
    for (size_t i = 0; text.size() < 2000; i++) {
        text += words[i % 8];
        if (i == 100 || i == 200) text += u"\n";
    }
    return text;
}

void BM_CalcRectMeasure(benchmark::State& state) {
    CRunCalcRect calc;
    calc.setFont(u"Arial", 14, 0);
    calc.text = longText();
    calc.setMaxWidth(200);
    for (auto _ : state) {
        calc.calculate();
        benchmark::DoNotOptimize(calc.calcHeight);
    }
}
BENCHMARK(BM_CalcRectMeasure)->Unit(benchmark::kMicrosecond);

void BM_TextServiceMeasure(benchmark::State& state) {
    CFontInfo info;
    info.lfFaceName = u"Arial";
    info.lfHeight = 14;
    std::unique_ptr<CFont> font = CFont::createFromFontInfo(info);
    const std::u16string text = longText();
    for (auto _ : state) {
        int32_t bottom = CServices::drawText(nullptr, text, 0x400, CRect{0, 0, 200, 100000}, 0, font.get(), 0, 0);
        benchmark::DoNotOptimize(bottom);
    }
}
BENCHMARK(BM_TextServiceMeasure)->Unit(benchmark::kMicrosecond);

// A table of 20 entries, 400 x 400, scores at the left and names at the right.
struct Table {
    Table() {
        table = new CRunjxhisc;
        host.ext.reset(table);
        table->ho = &host;
        host.hoImgWidth = 400, host.hoImgHeight = 400;
        table->NbScores = 20;
        table->NameSize = 20;
        table->colorref = 0xFFFFFF;
        table->Logfont.lfHeight = 14;
        for (size_t i = 0; i < 20; i++) {
            table->Names[i] = u"Player number " + std::u16string(1, static_cast<char16_t>(u'A' + i));
            table->Scores[i] = 100000 - static_cast<int32_t>(i) * 1234;
        }
        table->textSurface = CTextSurface::initWidthWidth(400, 400);
    }
    CExtension host;
    CRunjxhisc* table;
};

void BM_HiScoreRedraw(benchmark::State& state) {
    Table t;
    for (auto _ : state) {
        t.table->drawTable();
        benchmark::DoNotOptimize(t.table->textSurface->textBitmap->data.data());
    }
}
BENCHMARK(BM_HiScoreRedraw)->Unit(benchmark::kMicrosecond);

// The same 40 strings in the same rectangles, laid out beforehand.
void BM_HiScoreStringsAlone(benchmark::State& state) {
    Table t;
    struct Draw {
        std::u16string text;
        CRect rect;
    };
    std::vector<Draw> draws;
    for (int32_t i = 0; i < 20; i++) {
        auto k = static_cast<size_t>(i);
        draws.push_back({asciiToText(std::to_string(t.table->Scores[k])), CRect{0, i * 20, 100, i * 20 + 20}});
        draws.push_back({t.table->Names[k], CRect{250, i * 20, 400, i * 20 + 16}});
    }
    CTextSurface& s = *t.table->textSurface;
    for (auto _ : state) {
        s.manualClear(0xFFFFFF);
        for (const Draw& d : draws) s.manualDrawText(d.text, 0, d.rect, 0xFFFFFF, &t.table->Logfont);
        s.manualUploadTexture();
        benchmark::DoNotOptimize(s.textBitmap->data.data());
    }
}
BENCHMARK(BM_HiScoreStringsAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
