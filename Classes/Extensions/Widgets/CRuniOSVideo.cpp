/*
 * Resolves a text to a web address or a file, plays it in a movie player made on first use, and
 * keeps the player's view in place over the game. Settings are stored in the object and handed to
 * the player when it is made, so they can be changed before there is one. After that, tick drives
 * everything: it advances the player, re-places the view and passes on the end of playback. A
 * whole-window video pauses the run when it starts, and its end removes the player and resumes the
 * run. The tick callback, the handle and the view all depend on the player, so they are released
 * before it.
 */
#include "Widgets/CRuniOSVideo.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "CALPlayer.h"
#include "CActExtension.h"
#include "CCreateObjectInfo.h"
#include "CExtension.h"
#include "CFile.h"
#include "CRenderer.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "DumpSink.h"
#include "IRunAppHost.h"
#include "Log.h"
#include "RunClock.h"
#include "StringUtilities.h"
#include "Widgets/NativeControlDrawing.h"

namespace {

// Cuts toward zero: 1.2345 seconds gives 1234. A duration that is infinite or not a number answers
// 0, and one too large for 32 bits is held at the limit.
int32_t milliseconds(double seconds) {
    return std::isfinite(seconds) ? doubleToIntSaturated(std::trunc(seconds * 1000.0)) : 0;
}

// The player's time as the expressions answer it: whole milliseconds, never below 0.
int32_t timeOf(const CMoviePlayer& p) {
    const double ms = p.currentMs();
    return std::isfinite(ms) && ms > 0 ? doubleToIntSaturated(std::trunc(ms)) : 0;
}

// 1500 gives 1.5. A negative time, such as the initial -1, becomes -1.0 whatever its size.
double seconds(int32_t ms) { return ms >= 0 ? ms / 1000.0 : -1.0; }

bool startsWithHttp(std::u16string_view s) {
    static constexpr char16_t prefix[] = u"http://";
    if (s.size() <= 7) return false;
    for (size_t i = 0; i < 7; i++) {
        char16_t c = s[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Whether the text is an address the platform takes: printable ASCII without spaces or the
// characters addresses never hold, and each "%" followed by two hexadecimal digits.
bool acceptedAddress(std::u16string_view s) {
    auto hex = [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); };
    for (size_t i = 0; i < s.size(); i++) {
        char16_t c = s[i];
        if (c <= 0x20 || c >= 0x7F) return false;
        if (c == u'"' || c == u'<' || c == u'>' || c == u'\\' || c == u'^' || c == u'`' || c == u'{' || c == u'|' ||
            c == u'}')
            return false;
        // The length test comes first and keeps both lookups inside the text: "%2" at the end is
        // refused, "%20" is accepted.
        if (c == u'%' && (i + 2 >= s.size() || !hex(s[i + 1]) || !hex(s[i + 2]))) return false;
    }
    return true;
}

}  // namespace

CRuniOSVideo::CRuniOSVideo() = default;

CRuniOSVideo::~CRuniOSVideo() {
    // The tick callback and the view's place go before the player they use.
    perTick_.reset();
    handle_.reset();
    view.player = nullptr;
}

CRunApp* CRuniOSVideo::app() const { return ho != nullptr ? ho->getApplication() : nullptr; }

bool CRuniOSVideo::createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t) {
    if (ho != nullptr) ho->placeAtCreation(cob);
    int32_t width = 0, height = 0;
    if (file != nullptr) {
        width = file->readAInt();
        height = file->readAInt();
        flags = file->readAInt();
        controls = file->readAShort();
        scaling = file->readAShort();
        url = file->readAString();
    }
    if (ho != nullptr) {
        ho->hoImgWidth = width;
        ho->hoImgHeight = height;
    }
    // Both limits go back to unset before the start below, which would otherwise hand old values
    // to the player.
    initialPlayback = -1;
    endPlayback = -1;
    startVideo();
    // Creation succeeds even when nothing can be played; a later action can still supply another
    // name.
    return true;
}

std::optional<CRuniOSVideo::Resolved> CRuniOSVideo::getURL(std::u16string_view text) const {
    // A text with the web prefix but a refused character is not given up here: it goes on to the
    // file lookup.
    if (startsWithHttp(text) && acceptedAddress(text)) return Resolved{textToUtf8(text), true};
    const size_t point = text.find(u'.');
    // A name without a point is not looked up and gives nothing, without a log line. This also
    // covers an empty url.
    if (point == std::u16string_view::npos) return std::nullopt;
    CRunApp* a = app();
    std::optional<std::string> path = a != nullptr ? a->resourceFilePath(text) : std::nullopt;
    if (!path) {
        platform::logLine("The video file " + textToUtf8(text.substr(0, point)) + "." +
                          textToUtf8(text.substr(point + 1)) + " was not found");
        return std::nullopt;
    }
    return Resolved{*path, false};
}

void CRuniOSVideo::startVideo() {
    std::optional<Resolved> target = getURL(url);
    // A name that cannot be resolved changes nothing, so a video already playing goes on.
    if (!target) return;
    // Returning here leaves the view, the handle and the tick registration alone; they are made
    // once for each player.
    if (moviePlayer) {
        moviePlayer->setContent(target->name, target->address);
        return;
    }
    CRunApp* a = app();
    CMoviePlayer::Settings s;
    // The movie uses the application's own audio device when there is one, and null otherwise.
    s.device = a != nullptr && a->ALPlayer ? a->ALPlayer->getDevice() : nullptr;
    s.maxTextureSize = nativecontrol::textureSideLimit();
    moviePlayer = std::make_unique<CMoviePlayer>(s);
    // The stored settings are given before the content, so they are already in force when the
    // player receives what to play.
    moviePlayer->setAutoplay((flags & FLAG_AUTOPLAY) != 0);
    moviePlayer->setRepeat((flags & FLAG_REPEAT) != 0);
    moviePlayer->setInitialTime(seconds(initialPlayback));
    moviePlayer->setEndTime(seconds(endPlayback));
    moviePlayer->setContent(target->name, target->address);
    view.player = moviePlayer.get();
    view.controls = controls;
    view.scaling = scaling;
    if ((flags & FLAG_FULLWINDOW) != 0) {
        view.frame[0] = 0;
        view.frame[1] = 0;
        view.frame[2] = a != nullptr ? a->gaCxWin : 0;
        view.frame[3] = a != nullptr ? a->gaCyWin : 0;
        // Made as its frame starts, the pause would be cleared by that start: it comes with the
        // first update.
        if (rh != nullptr && rh->running)
            rh->pause();
        else
            pausePending_ = rh != nullptr;
    } else {
        placeView();
    }
    IRunAppHost* host = a != nullptr ? a->host : nullptr;
    if (host != nullptr) {
        handle_ = std::make_unique<CControlHandle>(host->controlLayer(), &view);
        handle_->add();
        // The callback captures this object, so the registration must not outlive it; endVideo and
        // the destructor both reset it.
        if (CTickServices* ticks = host->tickServices()) perTick_ = ticks->add([this] { tick(); });
    }
    if (ho != nullptr) {
        // Remembers where the view was laid, so displayRunObject can tell whether the object has
        // moved since.
        oldX = ho->getX();
        oldY = ho->getY();
    }
}

void CRuniOSVideo::endVideo() {
    // Cleared even without a player, so a pause still waiting cannot outlast its video.
    pausePending_ = false;
    if (!moviePlayer) return;
    perTick_.reset();
    handle_.reset();
    view.player = nullptr;
    moviePlayer.reset();
}

void CRuniOSVideo::moviePlayBackDidFinish(CMoviePlayer::Finish how) {
    finishedCount++;
    lastFinish = how;
    // A video at the object's rectangle keeps its player after the end, so it can be played again
    // without a new start.
    if ((flags & FLAG_FULLWINDOW) == 0) return;
    // This destroys the player, so callers must not use it after this method returns.
    endVideo();
    if (rh != nullptr) rh->resume();
}

void CRuniOSVideo::placeView() {
    // A whole-window view keeps the frame it was given at the start and does not follow the
    // object.
    if ((flags & FLAG_FULLWINDOW) != 0 || ho == nullptr) return;
    if (CRunApp* a = app()) a->positionUIElement(&view, ho);
    oldX = ho->getX();
    oldY = ho->getY();
}

void CRuniOSVideo::tick() {
    if (!moviePlayer) return;
    if (pausePending_) {
        pausePending_ = false;
        // rh needs no test here: the pending mark is set only when the run exists.
        rh->pause();
    }
    RunClock* clock = rh != nullptr ? rh->getClock() : nullptr;
    // Without a clock the player is given NAN in place of a time.
    const CMoviePlayer::Finish how = moviePlayer->update(clock != nullptr ? clock->milliseconds() : NAN);
    // The view follows its object and the frame's scrolling.
    placeView();
    // Comes last, because handling the end may destroy the player used above.
    if (how != CMoviePlayer::Finish::None) moviePlayBackDidFinish(how);
}

int32_t CRuniOSVideo::handleRunObject() {
    // Without a run view's tick services the player moves with the frame's ticks.
    if (moviePlayer && !perTick_.registered()) tick();
    return 0;
}

void CRuniOSVideo::displayRunObject(CRenderer*) {
    // Catches a move made since the last placing, without placing again when the position is
    // unchanged.
    if (moviePlayer && ho != nullptr && (ho->getX() != oldX || ho->getY() != oldY)) placeView();
}

void CRuniOSVideo::destroyRunObject(bool) {
    endVideo();
    if (CRunApp* a = app()) a->resetTouches();
}

bool CRuniOSVideo::condition(int32_t num, CCndExtension*) {
    const int32_t state = moviePlayer ? moviePlayer->state() : CMoviePlayer::STOPPED;
    switch (num) {
        case CND_PLAYING: return moviePlayer && state == CMoviePlayer::PLAYING;
        // No player counts as stopped, so exactly this one of the three playback conditions holds
        // before the first start and after a whole-window video ends.
        case CND_STOPPED: return !moviePlayer || state == CMoviePlayer::STOPPED;
        case CND_PAUSED: return moviePlayer && state == CMoviePlayer::PAUSED;
        default: return false;  // no wireless output here
    }
}

void CRuniOSVideo::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    // These four actions work without a player: they store their value for startVideo and also
    // pass it to a player that exists. A start time of 5000 set beforehand reaches the new player
    // as 5.0 seconds.
    switch (num) {
        case ACT_PLAYFILE:
            url = act->getParamExpString(rh, 0);
            startVideo();
            return;
        case ACT_SETSTART:
            initialPlayback = act->getParamExpression(rh, 0);
            if (moviePlayer) moviePlayer->setInitialTime(seconds(initialPlayback));
            return;
        case ACT_SETEND:
            endPlayback = act->getParamExpression(rh, 0);
            if (moviePlayer) moviePlayer->setEndTime(seconds(endPlayback));
            return;
        case ACT_REPEAT: {
            const bool on = act->getParamExpression(rh, 0) != 0;
            // The flag is kept in step with the player, so a player made later repeats in the same
            // way.
            flags = on ? (flags | FLAG_REPEAT) : (flags & ~FLAG_REPEAT);
            if (moviePlayer) moviePlayer->setRepeat(on);
            return;
        }
        default: break;
    }
    // The remaining actions have nothing to store and are ignored without a player.
    if (!moviePlayer) return;
    switch (num) {
        case ACT_PLAY: moviePlayer->play(); break;
        case ACT_PAUSE: moviePlayer->pause(); break;
        case ACT_STOP: moviePlayer->stop(); break;
        // 2500 becomes 2.5 seconds. The value does not pass through seconds(), so -500 reaches the
        // player as -0.5 and not as -1.
        case ACT_SETTIME: moviePlayer->setCurrentTime(act->getParamExpression(rh, 0) / 1000.0); break;
        case ACT_SEEKFORWARD: moviePlayer->beginSeekingForward(); break;
        case ACT_SEEKBACKWARD: moviePlayer->beginSeekingBackward(); break;
        case ACT_ENDSEEKING: moviePlayer->endSeeking(); break;
        default: break;
    }
}

CValue* CRuniOSVideo::expression(int32_t num) {
    // Without a player each of these expressions answers null, not zero.
    if (rh == nullptr || !moviePlayer) return nullptr;
    switch (num) {
        case EXP_DURATION: return rh->getTempValue(milliseconds(moviePlayer->duration()));
        case EXP_STATE: return rh->getTempValue(moviePlayer->state());
        case EXP_PLAYABLE: return rh->getTempValue(milliseconds(moviePlayer->playableDuration()));
        case EXP_TIME: return rh->getTempValue(timeOf(*moviePlayer));
        default: return nullptr;
    }
}

void CRuniOSVideo::dumpFields(DumpSink& sink) {
    sink.openObject("video");
    sink.integer("state", moviePlayer ? moviePlayer->state() : CMoviePlayer::STOPPED);
    sink.integer("time", moviePlayer ? timeOf(*moviePlayer) : 0);
    sink.close();
}
