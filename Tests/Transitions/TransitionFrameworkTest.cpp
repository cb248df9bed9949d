// The transition records, the choice of the effect, the timing and who releases the images.
#include <gtest/gtest.h>

#include <algorithm>

#include "CTransBlocks.h"
#include "Support/LogCapture.h"
#include "Transitions/TransitionSupport.h"

namespace {

// Searches the framebuffers the recording renderer was asked to delete. It works from the number
// alone, so it can be asked after the image object itself is gone.
bool released(const TransitionRig& rig, uint32_t framebuffer) {
    const auto& d = rig.rec.deletedFramebuffers;
    return std::find(d.begin(), d.end(), framebuffer) != d.end();
}

// The name counts up to its first dot: "twtrans.other.x" is accepted, while cutting at the last
// dot would leave "twtrans.other". What remains must match whole, so "twtrans2" and "twtran" are
// both refused.
TEST(TransitionManager, AcceptsTheModuleByNameWithoutCaseOrExtension) {
    struct Case {
        std::u16string module;
        bool unicode, accepted;
    };
    const Case cases[] = {
        {u"twtrans", false, true},     {u"TWTRANS.DLL", false, true}, {u"TwTrans.dll", true, true},
        {u"twtrans.other.x", true, true}, {u"other.dll", false, false}, {u"twtrans2", false, false},
        {u"", true, false},            {u"twtran", false, false},
    };
    for (const Case& c : cases) {
        TransitionRig rig;
        CTransitionData data = rig.record("FADE", {}, 1000, 0, 0, c.module, c.unicode);
        EXPECT_EQ(rig.make(data) != nullptr, c.accepted) << std::string(c.module.begin(), c.module.end());
        // The end image is handed over with the call, so a refusal has to release it; the caller
        // no longer holds it.
        if (!c.accepted) { EXPECT_TRUE(released(rig, rig.endFramebuffer)) << "the end image belongs to nobody"; }
    }
}

// Unlike the module name, the code is matched with its case, and on all of its letters: "FADF"
// differs from "FADE" in the last one, "XADE" in the first.
TEST(TransitionManager, EachCodeGivesItsEffectAndAnyOtherNone) {
    const std::pair<const char*, const char16_t*> effects[] = {
        {"BAND", u"Band"},     {"SE00", u"AdvancedScrolling"}, {"SE10", u"Back"},   {"SE12", u"Cell"},
        {"DOOR", u"Door"},     {"SE03", u"Line"},   {"MOSA", u"Mosaic"}, {"SE05", u"Open"},
        {"SE06", u"Push"},     {"SCRL", u"Scroll"}, {"SE01", u"Square"}, {"SE07", u"Stretch"},
        {"SE09", u"Stretch2"}, {"SE13", u"Trame"},  {"SE08", u"Turn"},   {"SE02", u"Turn2"},
        {"ZIGZ", u"ZigZag"},   {"SE04", u"ZigZag2"}, {"ZOOM", u"Zoom"},  {"SE11", u"Zoom2"},
        {"FADE", u"Fade"},
    };
    for (const auto& [code, name] : effects) {
        TransitionRig rig;
        CTrans* t = rig.make(code, {});
        ASSERT_NE(t, nullptr) << code;
        EXPECT_EQ(t->description(), name) << code;
        EXPECT_EQ(t->tType, CTrans::TYPE_FRAME);
    }
    for (const char* code : {"FADF", "fade", "FAD", "SE14", "XADE", "    "}) {
        TransitionRig rig;
        EXPECT_EQ(rig.make(code, {}), nullptr) << code;
        EXPECT_TRUE(released(rig, rig.endFramebuffer)) << code;
    }
}

// A duration of 0 or -5 is raised to 1, which keeps a division by the duration defined. The clock
// stands at 1000 when the transition is made, so 1000.5 is still inside it and 1001 is its end.
TEST(TransitionTiming, DurationsBelowOneLastOneMillisecond) {
    for (int32_t duration : {0, -5, 1}) {
        TransitionRig rig;
        CTrans* t = rig.make("FADE", {}, duration);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->m_duration, 1);
        rig.clock.now = 1000.5;
        EXPECT_FALSE(t->isCompleted());
        rig.clock.now = 1001;
        EXPECT_TRUE(t->isCompleted());
    }
}

// Elapsed time is cut to whole milliseconds, 150.75 giving 150, and held at the duration, so
// effects are not asked for a position past their end.
TEST(TransitionTiming, ElapsedTimeStopsAtTheDurationAndFollowsTheClock) {
    TransitionRig rig;
    CTrans* t = rig.make("FADE", {}, 400);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getDeltaTime(), 0);
    rig.clock.now = 1000 + 150.75;
    EXPECT_EQ(t->getDeltaTime(), 150);
    EXPECT_EQ(t->getTimePos(), 150);
    EXPECT_FALSE(t->isCompleted());
    // A stalled tick jumps to the end, no further.
    rig.clock.now = 1000 + 5000;
    EXPECT_EQ(t->getDeltaTime(), 400);
    EXPECT_TRUE(t->isCompleted());
    t->setTimePos(100);
    EXPECT_EQ(t->getTimePos(), 100);
    // Setting the position must keep start and end one duration apart, or the transition would end
    // early or late.
    EXPECT_DOUBLE_EQ(t->m_endTime, t->m_initTime + 400);
    // A transition that no longer runs is complete whatever the clock says, even at a time before
    // its start.
    t->m_running = false;
    rig.clock.now = 0;
    EXPECT_TRUE(t->isCompleted());
}

// The end image belongs to the transition in both cases. The start image does so only after
// takeStartImage; otherwise it stays with the rig, which here plays the caller.
TEST(TransitionOwnership, AFrameFadeKeepsItsStartImageAndAnObjectFadeReleasesBoth) {
    {
        TransitionRig rig;
        ASSERT_NE(rig.make(rig.record("FADE", {}), CTrans::TYPE_FRAME), nullptr);
        rig.trans->end();
        rig.trans.reset();
        EXPECT_TRUE(released(rig, rig.endFramebuffer));
        EXPECT_FALSE(released(rig, rig.startFramebuffer));
        // The start image outlives the transition and can still be drawn.
        rig.rec.draws.clear();
        rig.rec.renderBlitFull(rig.start.get());
        EXPECT_EQ(rig.rec.draws.size(), 1u);
    }
    {
        TransitionRig rig;
        ASSERT_NE(rig.make(rig.record("SE13", {0}), CTrans::TYPE_OBJECT), nullptr);
        rig.trans->takeStartImage(std::move(rig.start));
        // Counted before the step, so the one extra deletion after end() is the working texture;
        // the two images must wait until the transition is destroyed.
        uint32_t before = static_cast<uint32_t>(rig.rec.deletedFramebuffers.size());
        rig.stepAt(100);
        rig.trans->end();  // the working texture goes here
        EXPECT_EQ(rig.rec.deletedFramebuffers.size(), before + 1u);
        rig.trans.reset();
        EXPECT_TRUE(released(rig, rig.endFramebuffer));
        EXPECT_TRUE(released(rig, rig.startFramebuffer));
    }
}

TEST(TransitionRecords, DamagedParameterBlocksGiveNoneAndLeaveTheReaderWhereItWas) {
    TransitionRig rig;
    CTransitionData data = rig.record("SE03", {3, 1, 0});
    // The parameters cut short: the record's data lies at the file's end.
    data.dataOffset = static_cast<int32_t>(rig.bytes.size()) - 4;
    // Any place away from the record would do; position 6 shows below that the reader was put
    // back.
    rig.file->seek(6);
    LogCapture log;
    EXPECT_EQ(rig.make(data), nullptr);
    EXPECT_TRUE(log.contains("Damaged transition record"));
    EXPECT_TRUE(released(rig, rig.endFramebuffer));
    EXPECT_EQ(rig.file->getFilePointer(), 6);
    // The failed read must not stay marked on the file, since later reads share it.
    EXPECT_FALSE(rig.file->failed());
}

// Puts the same value in all three parameters, so counts, percentages and styles become extreme
// together.
TEST(TransitionRecords, CountsAndSizesOfZeroOrBelowStepWithoutFault) {
    // Each effect with parameters of 0, -1 and extremes, on images of 1 x 1 and 3 x 2, stepped
    // through its duration: no division by zero, no overflow, a bounded count of draws.
    for (const char* code : {"BAND", "SE00", "SE10", "SE12", "DOOR", "SE03", "MOSA", "SE05", "SE06", "SCRL", "SE01",
                             "SE07", "SE09", "SE13", "SE08", "SE02", "ZIGZ", "SE04", "ZOOM", "SE11", "FADE"})
        for (int32_t v : {0, -1, 0x7FFFFFFF, static_cast<int32_t>(0x80000000)})
            for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}}) {
                TransitionRig rig(w, h);
                ASSERT_NE(rig.make(code, {v, v, v}), nullptr) << code;
                // The end is stepped twice, as a repeated tick with no progress left must be
                // harmless too.
                for (double t : {0.0, 1.0, 499.0, 500.0, 999.0, 1000.0, 1000.0}) {
                    rig.stepAt(t, 1);
                    EXPECT_LE(rig.rec.draws.size(), 64u) << code << " " << v;
                }
                rig.trans->end();
            }
}

}  // namespace
