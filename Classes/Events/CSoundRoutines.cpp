// The sound object's conditions, actions and expressions (object type -2). They drive the
// application's sample player; channels are given from 1 in the events and passed from 0 to the
// player, which ignores a channel outside its 32. A sound parameter holds the sound's handle and
// flags whose bit 0x1 asks for an uninterruptible sound. Without a player a condition is false
// (true when negated), an action does nothing and an expression gives 0.
#include <limits>

#include "CRunApp.h"
#include "CSoundPlayer.h"
#include "SystemTypeRoutines.h"

using namespace sysroutines;

namespace {

constexpr uint16_t SNDF_UNINTERRUPTIBLE = 0x1;

// The pointer is borrowed from the application, which owns the player. Null covers both a run
// without an application and an application without a player.
CSoundPlayer* player(CRun* rh) { return rh->rhApp != nullptr ? rh->rhApp->soundPlayer.get() : nullptr; }

int16_t soundHandle(tagEVT evt, int n) { return shortData(evt.param(n)); }
// The flags are the second 16-bit field, at byte 2, so the parameter must hold at least 4 bytes; a
// shorter or absent one means an interruptible sound.
bool uninterruptible(tagEVT evt, int n) {
    tagEVP p = evt.param(n);
    return p && p.dataSize() >= 4 && (p.readUShort(2) & SNDF_UNINTERRUPTIBLE) != 0;
}
// A channel number from 1, as the player counts it (from 0).
int32_t channelParam(CRun* rh, tagEVT evt, int n) {
    int32_t c = intParam(rh, evt, n);
    // The smallest integer is handled apart because subtracting 1 from it would overflow. Channel
    // 1 gives 0, 32 gives 31, and 0 gives -1.
    return c == std::numeric_limits<int32_t>::min() ? -1 : c - 1;
}

// ---- conditions

bool cndSampleNotPlaying(tagEVT cnd, CRun* rh, CObject*) {
    CSoundPlayer* p = player(rh);
    // Without a player the sample counts as not playing, so the value given to negated is true.
    // The paused tests below give it false in the same situation.
    return negated(cnd, p == nullptr || !p->isSamplePlaying(soundHandle(cnd, 0)));
}
bool cndNoSamplePlaying(tagEVT cnd, CRun* rh, CObject*) {
    CSoundPlayer* p = player(rh);
    return negated(cnd, p == nullptr || !p->isSoundPlaying());
}
bool cndSamplePaused(tagEVT cnd, CRun* rh, CObject*) {
    CSoundPlayer* p = player(rh);
    return negated(cnd, p != nullptr && p->isSamplePaused(soundHandle(cnd, 0)));
}
bool cndChannelNotPlaying(tagEVT cnd, CRun* rh, CObject*) {
    CSoundPlayer* p = player(rh);
    // The channel expression is evaluated only when there is a player, because the null test comes
    // first.
    return negated(cnd, p == nullptr || !p->isChannelPlaying(channelParam(rh, cnd, 0)));
}
bool cndChannelPaused(tagEVT cnd, CRun* rh, CObject*) {
    CSoundPlayer* p = player(rh);
    // Here the parameter is evaluated before the player is tested, so its expression runs in
    // either case.
    int32_t channel = channelParam(rh, cnd, 0);
    // The range is tested before the call, so isChannelPaused is asked only about channels from 0
    // to NCHANNELS - 1; any other channel counts as not paused.
    bool paused = p != nullptr && channel >= 0 && channel < CSoundPlayer::NCHANNELS && p->isChannelPaused(channel);
    return negated(cnd, paused);
}

// ---- actions

// The action's player, or null; `act` is run only with one.
template <typename F>
void withPlayer(CRun* rh, F&& act) {
    // The function is called at once and never stored, which is why the callers' lambdas can
    // capture their arguments by reference. Parameters read inside the lambda are not evaluated
    // when there is no player.
    if (CSoundPlayer* p = player(rh)) act(*p);
}

void actPlaySample(tagEVT a, CRun* rh) {
    // The event names neither a count nor a channel, so the sound is played once and -1 is passed
    // for the channel.
    withPlayer(rh, [&](CSoundPlayer& p) { p.play(soundHandle(a, 0), 1, -1, uninterruptible(a, 0)); });
}
void actStopAllSounds(tagEVT, CRun* rh) {
    withPlayer(rh, [](CSoundPlayer& p) { p.stopAllSounds(); });
}
void actPlaySampleLoops(tagEVT a, CRun* rh) {
    // The loop count goes to the player as the expression gives it; 0 and negative counts are not
    // filtered here.
    withPlayer(rh, [&](CSoundPlayer& p) { p.play(soundHandle(a, 0), intParam(rh, a, 1), -1, uninterruptible(a, 0)); });
}
void actStopSample(tagEVT a, CRun* rh) {
    withPlayer(rh, [&](CSoundPlayer& p) { p.stopSample(soundHandle(a, 0)); });
}
void actPauseSample(tagEVT a, CRun* rh) {
    withPlayer(rh, [&](CSoundPlayer& p) { p.pauseSample(soundHandle(a, 0)); });
}
void actResumeSample(tagEVT a, CRun* rh) {
    withPlayer(rh, [&](CSoundPlayer& p) { p.resumeSample(soundHandle(a, 0)); });
}
void actPlayOnChannel(tagEVT a, CRun* rh) {
    withPlayer(rh, [&](CSoundPlayer& p) {
        int32_t channel = channelParam(rh, a, 1);
        p.play(soundHandle(a, 0), 1, channel, uninterruptible(a, 0));
    });
}
void actPlayOnChannelLoops(tagEVT a, CRun* rh) {
    withPlayer(rh, [&](CSoundPlayer& p) {
        // Channel and loop count are read into locals one after the other because C++ leaves the
        // evaluation order of call arguments open. This way the expressions run in the order of
        // the parameters.
        int32_t channel = channelParam(rh, a, 1);
        int32_t loops = intParam(rh, a, 2);
        p.play(soundHandle(a, 0), loops, channel, uninterruptible(a, 0));
    });
}
// The player's method is a template argument, so each instantiation is an ordinary function that
// fits the action table, with no object to carry the method. The channel is lowered by 1 on the
// way.
template <void (CSoundPlayer::*F)(int32_t)>
void actOnChannel(tagEVT a, CRun* rh) {
    withPlayer(rh, [&](CSoundPlayer& p) { (p.*F)(channelParam(rh, a, 0)); });
}
template <void (CSoundPlayer::*F)(int32_t, int32_t)>
void actOnChannelWithValue(tagEVT a, CRun* rh) {
    withPlayer(rh, [&](CSoundPlayer& p) {
        // Read first, so that the channel's expression runs before the value's.
        int32_t channel = channelParam(rh, a, 0);
        (p.*F)(channel, intParam(rh, a, 1));
    });
}
// Same pattern for methods that take a sample: parameter 0 is read directly as a handle, and only
// parameter 1 is an evaluated expression.
template <void (CSoundPlayer::*F)(int16_t, int32_t)>
void actOnSampleWithValue(tagEVT a, CRun* rh) {
    withPlayer(rh, [&](CSoundPlayer& p) { (p.*F)(soundHandle(a, 0), intParam(rh, a, 1)); });
}
void actSetMainVolume(tagEVT a, CRun* rh) {
    withPlayer(rh, [&](CSoundPlayer& p) { p.setMainVolume(intParam(rh, a, 0)); });
}
void actPauseAll(tagEVT, CRun* rh) {
    withPlayer(rh, [](CSoundPlayer& p) { p.pause(false); });
}
void actResumeAll(tagEVT, CRun* rh) {
    withPlayer(rh, [](CSoundPlayer& p) { p.resume(false); });
}

// ---- expressions: each function steps past its own token to its argument

void expMainVolume(CRun* rh) {
    // This expression has no argument, so it leaves the token position alone, unlike the two
    // templates below.
    CSoundPlayer* p = player(rh);
    result(rh).forceInt(p != nullptr ? p->getMainVolume() : 0);
}
template <int32_t (CSoundPlayer::*F)(std::u16string_view) const>
void expOfSampleName(CRun* rh) {
    // The function's own token must be passed before its argument can be evaluated. The argument
    // is evaluated even without a player, so the token position ends in the same place in both
    // cases.
    rh->skipExpToken();
    std::u16string name = rh->get_ExpressionString();
    CSoundPlayer* p = player(rh);
    result(rh).forceInt(p != nullptr ? (p->*F)(name) : 0);
}
template <int32_t (CSoundPlayer::*F)(int32_t) const>
void expOfChannel(CRun* rh) {
    rh->skipExpToken();
    int32_t c = rh->get_ExpressionInt();
    // The same conversion as channelParam, repeated because the number comes from the expression's
    // tokens and not from an event parameter.
    int32_t channel = c == std::numeric_limits<int32_t>::min() ? -1 : c - 1;
    CSoundPlayer* p = player(rh);
    result(rh).forceInt(p != nullptr ? (p->*F)(channel) : 0);
}

constexpr std::array<ActRoutine, 34> makeActions() {
    std::array<ActRoutine, 34> t{};
    // The array starts with null pointers. Filling it first means a slot that is not assigned
    // below, such as 2 or 3, can still be called and does nothing.
    for (ActRoutine& r : t) r = actNothing;
    t[0] = actPlaySample;
    t[1] = actStopAllSounds;
    t[4] = actPlaySampleLoops;
    t[6] = actStopSample;
    t[7] = actPauseSample;
    t[8] = actResumeSample;
    t[11] = actPlayOnChannel;
    t[12] = actPlayOnChannelLoops;
    t[13] = actOnChannel<&CSoundPlayer::pauseChannel>;
    t[14] = actOnChannel<&CSoundPlayer::resumeChannel>;
    t[15] = actOnChannel<&CSoundPlayer::stopChannel>;
    t[16] = actOnChannelWithValue<&CSoundPlayer::setPositionChannel>;
    t[17] = actOnChannelWithValue<&CSoundPlayer::setVolumeChannel>;
    t[19] = actOnSampleWithValue<&CSoundPlayer::setPositionSample>;
    t[20] = actSetMainVolume;
    t[21] = actOnSampleWithValue<&CSoundPlayer::setVolumeSample>;
    t[24] = actPauseAll;
    t[25] = actResumeAll;
    t[30] = actOnChannel<&CSoundPlayer::lockChannel>;
    t[31] = actOnChannel<&CSoundPlayer::unLockChannel>;
    t[32] = actOnChannelWithValue<&CSoundPlayer::setFreqChannel>;
    t[33] = actOnSampleWithValue<&CSoundPlayer::setFreqSample>;
    return t;
}

}  // namespace

// constinit requires the table to be built at compile time, so it can be used while other static
// objects are being constructed.
constinit const std::array<CndRoutine, 9> soundConditionRoutines = {
    cndSampleNotPlaying, cndFalse, cndNoSamplePlaying, cndFalse, cndFalse,
    cndSamplePaused,     cndFalse, cndChannelNotPlaying, cndChannelPaused,
};
constinit const std::array<ActRoutine, 34> soundActionRoutines = makeActions();
// Unlike the action table, this one keeps null in its unused slots, so an entry must be tested
// before it is called.
constinit const std::array<ExpRoutine, 12> soundExpressionRoutines = {
    expMainVolume,
    expOfSampleName<&CSoundPlayer::getSampleVolume>,
    expOfChannel<&CSoundPlayer::getVolumeChannel>,
    nullptr,
    nullptr,
    nullptr,
    expOfSampleName<&CSoundPlayer::getSamplePosition>,
    expOfChannel<&CSoundPlayer::getPositionChannel>,
    expOfSampleName<&CSoundPlayer::getSampleDuration>,
    expOfChannel<&CSoundPlayer::getDurationChannel>,
    nullptr,
    nullptr,
};
