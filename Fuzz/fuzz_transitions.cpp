// Any bytes as a transition record, and as the parameter block of each of the 21 effects, each
// made on the recording renderer and stepped through its duration: no crash, no read outside the
// data, no division by zero, no hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "CFile.h"
#include "CRenderToTexture.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CTrans.h"
#include "CTransitionData.h"
#include "ObjectWriter.h"
#include "RecordingRenderer.h"
#include "RunClock.h"

namespace {
const char* const kCodes[] = {"BAND", "SE00", "SE10", "SE12", "DOOR", "SE03", "MOSA", "SE05", "SE06", "SCRL", "SE01",
                              "SE07", "SE09", "SE13", "SE08", "SE02", "ZIGZ", "SE04", "ZOOM", "SE11", "FADE"};
}

// Bytes 0 to 3: effect, width, height and duration (tens of milliseconds); then the parameters.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    {
        auto raw = CFile::initWithBytes(data, static_cast<int32_t>(size));
        CTransitionData record;
        record.load(*raw);
    }
    if (size < 4) return 0;
    const char* code = kCodes[data[0] % 21];
    int32_t w = 1 + data[1] % 96, h = 1 + data[2] % 72;
    int32_t duration = data[3] * 10 - 20;
    std::vector<uint8_t> params(data + 4, data + size);
    std::vector<uint8_t> bytes =
        gvdwriter::transitionRecord(code, duration, data[3] & 1, 0x123456, u"twtrans.dll", params, false);
    auto file = CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    ManualRunClock clock(1000);
    CRunApp app;
    app.startApplication();
    app.run->setClock(&clock);
    app.file = file.get();
    RecordingRenderer renderer(w, h);
    renderer.keep = false;
    CTransitionData record;
    if (!record.load(*file)) return 0;
    CRenderToTexture start(w, h, &renderer);
    auto trans = app.getTransitionManager()->createTransition(
        record, &renderer, &start, std::make_unique<CRenderToTexture>(w, h, &renderer), (data[3] >> 1) & 1);
    if (trans) {
        int32_t total = std::max(duration, 1);
        for (int i = 0; i <= 8; i++) {
            clock.now = 1000 + static_cast<double>(total) * i / 8;
            trans->stepDraw(1 + (i & 1));
        }
        trans->end();
    }
    app.file = nullptr;
    return 0;
}
