// The video player object ("iOSVideo"): plays a file of the application's folders or a web address
// in a movie player whose view lies over the game, at the object's rectangle or, with flag 0x4, over
// the whole window with the game paused until playback ends. A second play keeps the player and
// only changes what it plays. The player's time follows the engine's clock, updated once a tick by
// the run view's tick services (also while the game is paused).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CRunExtension.h"
#include "CTickServices.h"
#include "Widgets/CMoviePlayer.h"
#include "Widgets/CMovieView.h"

class CRunApp;

class CRuniOSVideo : public CRunExtension {
public:
    static constexpr int32_t FLAG_AUTOPLAY = 0x1, FLAG_REPEAT = 0x2, FLAG_FULLWINDOW = 0x4;
    enum : int32_t { CND_PLAYING = 0, CND_STOPPED, CND_PAUSED, CND_WIRELESS };
    enum : int32_t {
        ACT_PLAYFILE = 0,
        ACT_SETSTART,
        ACT_SETEND,
        ACT_REPEAT,
        ACT_PLAY,
        ACT_PAUSE,
        ACT_STOP,
        ACT_SETTIME,
        ACT_SEEKFORWARD,
        ACT_SEEKBACKWARD,
        ACT_ENDSEEKING,
    };
    enum : int32_t { EXP_DURATION = 0, EXP_STATE, EXP_PLAYABLE, EXP_TIME };

    CRuniOSVideo();
    ~CRuniOSVideo() override;

    int32_t getNumberOfConditions() override { return 4; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    void displayRunObject(CRenderer* renderer) override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // What a name of the url field plays: a web address, a file path, or nothing (logged when a
    // bundle file is not found).
    struct Resolved {
        std::string name;
        bool address = false;
    };
    std::optional<Resolved> getURL(std::u16string_view text) const;
    void startVideo();
    void endVideo();
    // The player's end notice.
    void moviePlayBackDidFinish(CMoviePlayer::Finish how);

    int32_t oldX = 0, oldY = 0;
    int32_t flags = 0;
    int16_t controls = 0, scaling = 0;
    std::u16string url;
    int32_t initialPlayback = -1, endPlayback = -1;
    std::unique_ptr<CMoviePlayer> moviePlayer;
    CMovieView view;
    // The end notices so far (ended, error, exit), for the dump and the tests.
    int32_t finishedCount = 0;
    CMoviePlayer::Finish lastFinish = CMoviePlayer::Finish::None;

private:
    // One update of the player on the run's clock and of the view's place.
    void tick();
    void placeView();
    CRunApp* app() const;
    std::unique_ptr<CControlHandle> handle_;
    CTickServices::Registration perTick_;
    bool pausePending_ = false;  // a whole-window video made as its frame starts
};
