// Transitions on the recording renderer: an application with a manual clock and a data file holding
// one transition record, start and end images of a chosen size, and the draws of a step written as
// short texts ("T<-E 0,0 50x30 from 0,0 50x30").
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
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
#include "TransitionWriter.h"

struct TransitionRig {
    ManualRunClock clock{1000};
    std::unique_ptr<CRunApp> app = std::make_unique<CRunApp>();
    RecordingRenderer rec;
    std::vector<uint8_t> bytes;
    std::unique_ptr<CFile> file;
    std::unique_ptr<CRenderToTexture> start;
    CRenderToTexture* end = nullptr;
    uint32_t startFramebuffer = 0, endFramebuffer = 0;
    std::unique_ptr<CTrans> trans;

    explicit TransitionRig(int32_t w = 100, int32_t h = 60) : rec(w, h) {
        app->startApplication();
        app->run->setClock(&clock);
        start = std::make_unique<CRenderToTexture>(w, h, &rec);
        startFramebuffer = start->framebuffer;
    }
    ~TransitionRig() {
        trans.reset();
        app->file = nullptr;
    }
    // Writes the record into the application's data file and reads it back.
    CTransitionData record(const std::string& code, const std::vector<int32_t>& params, int32_t duration = 1000,
                           int32_t flags = 0, uint32_t colour = 0, std::u16string module = u"twtrans.dll",
                           bool unicode = false) {
        bytes = gvdwriter::transitionRecord(code, duration, flags, colour, module,
                                            gvdwriter::transitionParameters(code, params), unicode);
        file = CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
        file->setUnicode(unicode);
        app->file = file.get();
        CTransitionData data;
        EXPECT_TRUE(data.load(*file));
        return data;
    }
    // The transition of the record from the start image to a new end image.
    CTrans* make(const CTransitionData& data, int32_t type = CTrans::TYPE_FRAME) {
        auto image = std::make_unique<CRenderToTexture>(start->width, start->height, &rec);
        end = image.get();
        endFramebuffer = image->framebuffer;
        trans = app->getTransitionManager()->createTransition(data, &rec, start.get(), std::move(image), type);
        return trans.get();
    }
    CTrans* make(const std::string& code, const std::vector<int32_t>& params, int32_t duration = 1000) {
        return make(record(code, params, duration));
    }
    // One step at t milliseconds after the start; the draws of that step.
    std::vector<RecordedDraw> stepAt(double t, int32_t flag = 1) {
        clock.now = 1000 + t;
        rec.draws.clear();
        trans->stepDraw(flag);
        return rec.draws;
    }
    std::string tag(ITexture* t) const {
        return t == start.get() ? "S" : t == end ? "E" : "T";
    }
    std::string text(const RecordedDraw& d) const {
        std::string target = d.target == 0 ? "screen" : d.target == startFramebuffer ? "S" : "T";
        std::string s = target + "<-" + tag(d.texture) + " " + std::to_string(d.x) + "," + std::to_string(d.y) + " " +
                        std::to_string(d.w) + "x" + std::to_string(d.h) + " from " + std::to_string(d.xs) + "," +
                        std::to_string(d.ys) + " " + std::to_string(d.ws) + "x" + std::to_string(d.hs);
        if (d.ink != 0 || d.inkParam != 0) s += " ink " + std::to_string(d.ink) + "/" + std::to_string(d.inkParam);
        return s;
    }
    std::vector<std::string> texts(const std::vector<RecordedDraw>& draws) const {
        std::vector<std::string> out;
        for (const auto& d : draws) out.push_back(text(d));
        return out;
    }
};
