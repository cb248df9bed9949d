// A game of one video object beside an active ("Board", whose alterable values receive what the
// events read), launched by the delegate with its run view on a manual run clock, and a clip
// written into the game's folder: 64 × 48, red for its first second and blue for its second, with a
// 1 kHz tone.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../../Application/AppFixtures.h"
#include "CExtension.h"
#include "CRVal.h"
#include "CValue.h"
#include "CRun.h"
#include "CRunApp.h"
#include "EventWriter.h"
#include "ExtVideoBlocks.h"
#include "ObjectWriter.h"
#include "Player/LaunchedGame.h"
#include "RunClock.h"
#include "VideoClipWriter.h"
#include "Widgets/CRuniOSVideo.h"

namespace videotest {

constexpr int BOARD = 1, VIDEO = 2;
constexpr int ACTIVE_TYPE = 2, VIDEO_TYPE = 32;
constexpr uint32_t RED = 0xFF0000, BLUE = 0x0000FF;

inline ExpressionWriter videoNumber(int32_t v) { return ExpressionWriter().integer(v); }
inline EventParam videoInt(int32_t v) { return eventparam::expression(22, 0, videoNumber(v)); }
inline EventParam videoExpr(const ExpressionWriter& e) { return eventparam::expression(22, 0, e); }
inline EventParam videoText(std::u16string_view s) {
    return eventparam::expression(45, 0, ExpressionWriter().string16(s));
}
// True the first time only, and every time.
inline EventRecord videoOnce() { return everyTick(condition(-1, -6)); }
inline EventRecord videoAlways() { return everyTick(condition(-1, -1)); }
inline EventRecord videoAction(int n, std::vector<EventParam> params = {}) {
    return action(VIDEO_TYPE, 80 + n, VIDEO, std::move(params));
}
inline EventRecord videoCondition(int n) { return condition(VIDEO_TYPE, -(81 + n), VIDEO); }
// The object's expression n.
inline ExpressionWriter videoExpression(int n) {
    ExpressionWriter e;
    e.object(VIDEO_TYPE, 80 + n, VIDEO);
    return e;
}
// The board's value n set to the expression.
inline EventRecord videoSetValue(int n, const ExpressionWriter& e) {
    return action(ACTIVE_TYPE, 31, BOARD, {eventparam::valueNumber(n), videoExpr(e)});
}

inline EventProgramWriter videoProgram() {
    EventProgramWriter w;
    const int systemConditions[] = {6, 12, 23, 5, 10, 9, 26};
    for (int k = 0; k < 7; k++) w.nConditions[static_cast<size_t>(k)] = systemConditions[k];
    return w;
}

// The game: the board and the video object at (x, y) in a frame of the given size, then an empty
// second frame.
inline AppDescription videoGame(const gvdwriter::VideoBlock& block, const EventProgramWriter& program, int32_t x = 40,
                                int32_t y = 30, bool unicode = true) {
    AppDescription d = plainApplication(2, unicode);
    std::vector<gvdwriter::ObjectInfo> infos;
    gvdwriter::ObjectDefinition board;
    board.oeFlags = 0x100;
    board.flags2 = 0x8;
    infos.push_back({BOARD, gvdwriter::objtype::active, 0, 0, 0, u"Board", board.bytes()});
    gvdwriter::ObjectDefinition def;
    def.flags2 = 0x8;
    def.extension = gvdwriter::extensionBlock(0, 0, 0, block.bytes(unicode));
    infos.push_back({VIDEO, VIDEO_TYPE, 0, 0, 0, u"Video", def.bytes()});
    DataWriter w(unicode);
    gvdwriter::writeObjectInfos(w, infos);
    d.objectInfos = w.bytes;
    d.extensions = std::vector<ExtensionRecord>{{0, u"iOSVideo", u"", std::nullopt, 0}};
    d.extensionMaxHandles = 1;
    d.frames[0].levelObjects = {{1, BOARD, 0, 0, 0, 0, 0}, {2, VIDEO, x, y, 0, 0, 0}};
    EventProgramWriter p = program;
    p.unicode = unicode;
    d.frames[0].events = p.body();
    return d;
}

inline gvdwriter::VideoClip testClip() { return gvdwriter::VideoClip{}; }

// Lengthens the player's wait for a late picture for the life of the object: the tests look at the
// picture of given times on a busy machine.
struct PatientPlayer {
    PatientPlayer() : previous(CMoviePlayer::lateFrameWait()) { CMoviePlayer::lateFrameWait() = 5000; }
    ~PatientPlayer() { CMoviePlayer::lateFrameWait() = previous; }
    int32_t previous;
};

struct VideoGame : Launched {
    PatientPlayer patient;
    ManualRunClock runClock{0};

    // The clip is written as "clip.mkv" unless `clip` is empty.
    explicit VideoGame(const gvdwriter::VideoBlock& block, const EventProgramWriter& program = videoProgram(),
                       const std::vector<uint8_t>* clipBytes = nullptr, int32_t x = 40, int32_t y = 30)
        : Launched(videoGame(block, program, x, y)) {
        if (clipBytes != nullptr) {
            tmp.write("clip.mkv", *clipBytes);
        } else {
            std::string error;
            clipWritten = testClip().write(tmp.file("clip.mkv"), &error);
            EXPECT_TRUE(clipWritten) << error;
        }
    }
    // The first tick: the frame starts and the object is made; the run then reads the manual clock.
    void start() {
        tick();
        if (app != nullptr && app->run) app->run->setClock(&runClock);
    }
    // Moves the clock and plays one tick.
    void step(double ms = 20) {
        runClock.advance(ms);
        tick();
    }
    void steps(int n, double ms = 20) {
        for (int i = 0; i < n; i++) step(ms);
    }
    CRun* run() const { return app != nullptr ? app->run.get() : nullptr; }
    CRuniOSVideo* video() const {
        if (run() == nullptr) return nullptr;
        for (CObject* o : run()->rhObjectList)
            if (auto* host = o != nullptr ? o->extensionHost() : nullptr)
                if (auto* v = dynamic_cast<CRuniOSVideo*>(host->ext.get())) return v;
        return nullptr;
    }
    int32_t value(int n) const {
        if (run() == nullptr) return INT32_MIN;
        for (CObject* o : run()->rhObjectList)
            if (o != nullptr && o->hoOi == BOARD && o->rov) return o->rov->getValue(n)->getInt();
        return INT32_MIN;
    }
    // The object's expression n.
    int32_t expression(int n) const {
        CRuniOSVideo* v = video();
        CValue* r = v != nullptr ? v->expression(n) : nullptr;
        return r != nullptr ? r->getInt() : 0;
    }
    bool clipWritten = true;
};

// Whether two 0xRRGGBB colours are within the tolerance on each channel (pictures are compressed).
inline bool nearColour(uint32_t a, uint32_t b, int tolerance = 24) {
    for (int shift : {16, 8, 0}) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}
// The colour at the middle of a picture.
inline uint32_t middleColour(const platform::VideoFrame& f) {
    if (f.rgba.empty()) return 0xFFFFFFFFu;
    const uint8_t* p = &f.rgba[(static_cast<size_t>(f.height / 2) * static_cast<size_t>(f.width) +
                                static_cast<size_t>(f.width / 2)) * 4];
    return static_cast<uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]);
}

// Zero crossings upwards per second of mono samples: the tone's frequency.
inline double toneOf(const std::vector<int16_t>& samples, int32_t rate) {
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); i++)
        if (samples[i - 1] < 0 && samples[i] >= 0) crossings++;
    return samples.empty() ? 0 : crossings * static_cast<double>(rate) / static_cast<double>(samples.size());
}

}  // namespace videotest
