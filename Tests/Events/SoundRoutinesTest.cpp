/*
 * Calls the sound actions, conditions and expressions through the dispatch on a started game, then
 * looks at the sound player to see what they did. The fixture owns the application and borrows its
 * run and its player. Event parameters number the channels from 1 while the player's array starts
 * at 0, so channel 5 in a record is entry 4 in the player. The first test runs a table of action
 * sequences from a reset player; the second is one long sequence whose steps build on each other.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "Banks/SoundFixtures.h"
#include "CEventProgram.h"
#include "Events/RoutineTestSupport.h"

namespace soundroutines_test {

using namespace routinetest;

constexpr int SOUND = OBJ_SPEAKER;

// A frame with three two-second tones (handles 0 to 2, "s0" to "s2") on OpenAL Soft's null back end.
class SoundRoutines : public ::testing::Test {
public:
    void SetUp() override {
        std::vector<uint8_t> tone = toneWav(2.0, 440, 8000);
        std::vector<SoundRecord> records;
        // The 2000 + h differs from sound to sound, so the 2000 read back by the expressions later
        // identifies handle 0.
        for (int h = 0; h < 3; h++) records.push_back(soundRecord(h, tone, 2000 + h, u"s" + std::u16string(1, u'0' + h)));
        app = startedGame(soundGame(records, {{{0}, {1}, {2}}}));
        ASSERT_NE(app, nullptr);
        rh = app->run.get();
        player = app->soundPlayer.get();
    }
    // Lists the channels in use by the player's own numbering. Comparing the whole map also
    // catches a sound that plays where none should.
    std::map<int, int> occupied() const {
        std::map<int, int> out;
        for (int c = 0; c < CSoundPlayer::NCHANNELS; c++)
            if (player->channels[c] != nullptr) out[c] = player->channels[c]->handle;
        return out;
    }
    static EventParam sample(int handle, int flags = 0) { return eventparam::sound(handle, flags); }
    void act(int number, std::vector<EventParam> params = {}) { run(rh, action(SOUND, number, -1, std::move(params))); }
    bool cnd(int number, std::vector<EventParam> params = {}, bool negate = false) {
        // Negation is set as a flag on the record instead of inverting the answer here, so the
        // dispatch's own handling of it is what gets tested.
        EventRecord r = condition(SOUND, number, -1, std::move(params));
        return test(rh, negate ? negated(r) : r);
    }
    // A sound expression with a channel argument.
    int32_t ofChannel(int number, int32_t channel) {
        return evaluate(rh, ExpressionWriter().function(SOUND, number).integer(channel).close()).getInt();
    }
    // A sound expression with a sample's name.
    int32_t ofName(int number, std::u16string name) {
        // The expression token carries an index, not the text, so the name has to be in the
        // program's string table before the expression is evaluated.
        int index = app->events->allocatedStrings->add(new std::u16string(std::move(name)));
        ExpressionWriter e;
        e.function(SOUND, number).token(EXP_STRING, DataWriter().i16(index).bytes).close();
        return evaluate(rh, e).getInt();
    }

    std::unique_ptr<CRunApp> app;
    CRun* rh = nullptr;
    CSoundPlayer* player = nullptr;
};

// Each row gives a sequence of actions, the channels that must then be in use and a check for
// state the channel map can't show, such as pause or volume. In the row for loops on a channel,
// the values 3 and 7 must end on entry 2; read in the other order they would end on entry 6. In
// the row for flag 0x1, the second play asks for the same channel and is refused, so handle 1
// stays.
TEST_F(SoundRoutines, ActionsLeaveThePlayerInTheirState) {
    struct Case {
        const char* name;
        std::function<void(SoundRoutines&)> acts;
        std::map<int, int> channels;  // channel -> handle
        std::function<bool(CSoundPlayer&)> check;
    };
    // For rows where the channels in use already say enough.
    auto none = [](CSoundPlayer&) { return true; };
    const Case cases[] = {
        {"play takes the first free channel", [](SoundRoutines& t) { t.act(0, {sample(1)}); }, {{0, 1}}, none},
        {"play on channel 5 is the player's channel 4",
         [](SoundRoutines& t) { t.act(11, {sample(2), exp(5)}); }, {{4, 2}}, none},
        {"play with loops on a channel reads channel, then loops",
         [](SoundRoutines& t) { t.act(12, {sample(0), exp(3), exp(7)}); }, {{2, 0}}, none},
        {"play with loops", [](SoundRoutines& t) { t.act(4, {sample(1), exp(0)}); }, {{0, 1}},
         [](CSoundPlayer& p) { return !p.channels[0]->bUninterruptible; }},
        {"flag 0x1 makes the sound uninterruptible",
         [](SoundRoutines& t) { t.act(0, {sample(1, 1)}); t.act(11, {sample(2), exp(1)}); }, {{0, 1}},
         [](CSoundPlayer& p) { return p.channels[0]->bUninterruptible; }},
        {"stop all", [](SoundRoutines& t) { t.act(0, {sample(0)}); t.act(0, {sample(1)}); t.act(1); }, {}, none},
        {"stop a sample", [](SoundRoutines& t) { t.act(0, {sample(0)}); t.act(0, {sample(1)}); t.act(6, {sample(0)}); },
         {{1, 1}}, none},
        {"stop channel 2", [](SoundRoutines& t) { t.act(0, {sample(0)}); t.act(0, {sample(1)}); t.act(15, {exp(2)}); },
         {{0, 0}}, none},
        {"pause a sample", [](SoundRoutines& t) { t.act(0, {sample(0)}); t.act(7, {sample(0)}); }, {{0, 0}},
         [](CSoundPlayer& p) { return p.isSamplePaused(0) && p.isChannelPaused(0); }},
        {"resume a sample", [](SoundRoutines& t) { t.act(0, {sample(0)}); t.act(7, {sample(0)}); t.act(8, {sample(0)}); },
         {{0, 0}}, [](CSoundPlayer& p) { return !p.isSamplePaused(0) && p.isSamplePlaying(0); }},
        {"pause and resume channel 1",
         [](SoundRoutines& t) { t.act(0, {sample(0)}); t.act(13, {exp(1)}); }, {{0, 0}},
         [](CSoundPlayer& p) { return p.isChannelPaused(0); }},
        {"pause all, then resume all",
         [](SoundRoutines& t) { t.act(0, {sample(0)}); t.act(24); t.act(25); }, {{0, 0}},
         [](CSoundPlayer& p) { return !p.isChannelPaused(0); }},
        {"channel volume", [](SoundRoutines& t) { t.act(0, {sample(0)}); t.act(17, {exp(1), exp(40)}); }, {{0, 0}},
         [](CSoundPlayer& p) { return p.getVolumeChannel(0) == 40; }},
        {"main volume", [](SoundRoutines& t) { t.act(20, {exp(30)}); }, {}, [](CSoundPlayer& p) { return p.getMainVolume() == 30; }},
        {"lock channel 1: automatic plays pass it by",
         [](SoundRoutines& t) { t.act(30, {exp(1)}); t.act(0, {sample(2)}); }, {{1, 2}}, none},
        {"unlock it again", [](SoundRoutines& t) { t.act(30, {exp(1)}); t.act(31, {exp(1)}); t.act(0, {sample(2)}); },
         {{0, 2}}, none},
        {"a channel beyond 32 is ignored", [](SoundRoutines& t) { t.act(0, {sample(0)}); t.act(15, {exp(33)}); },
         {{0, 0}}, none},
        {"an unknown sound plays nothing", [](SoundRoutines& t) { t.act(0, {sample(9)}); }, {}, none},
        {"a play without its parameter plays handle 0", [](SoundRoutines& t) { t.act(0); }, {{0, 0}}, none},
        {"unused numbers do nothing", [](SoundRoutines& t) { t.act(0, {sample(0)}); t.act(2, {sample(0)}); t.act(26); },
         {{0, 0}}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one player, so each starts from silence, unlocked channels and full
        // volume. A lock left on the first channel, for example, would push the next automatic
        // play to the second.
        player->stopAllSounds();
        for (int ch = 0; ch < CSoundPlayer::NCHANNELS; ch++) player->unLockChannel(ch);
        player->setMainVolume(100);
        c.acts(*this);
        EXPECT_EQ(occupied(), c.channels);
        EXPECT_TRUE(c.check(*player));
    }
}

// The order matters: sample 0 starts on channel 2, gets volume 55, is paused and finally resumed,
// and each expectation depends on the steps before it.
TEST_F(SoundRoutines, ConditionsAndExpressions) {
    EXPECT_TRUE(cnd(-3));   // no sample is playing
    EXPECT_TRUE(cnd(-1, {sample(0)}));
    // Naming channel 2 leaves channel 1 empty, which the expression check further down relies on.
    act(11, {sample(0), exp(2)});
    act(17, {exp(2), exp(55)});
    EXPECT_FALSE(cnd(-3));
    EXPECT_TRUE(cnd(-3, {}, true));
    EXPECT_FALSE(cnd(-1, {sample(0)}));
    // Sample 0 is playing by now, so this shows that the condition looks at the sample it is given
    // and not at whether anything plays.
    EXPECT_TRUE(cnd(-1, {sample(1)}));
    EXPECT_FALSE(cnd(-8, {exp(2)}));  // channel 2 plays
    EXPECT_TRUE(cnd(-8, {exp(3)}));
    EXPECT_FALSE(cnd(-6, {sample(0)}));
    // Pausing the channel also makes its sample count as paused, which the next two checks ask in
    // both ways.
    act(13, {exp(2)});
    EXPECT_TRUE(cnd(-6, {sample(0)}));
    EXPECT_TRUE(cnd(-9, {exp(2)}));
    EXPECT_FALSE(cnd(-9, {exp(2)}, true));
    // Channels outside 1 to 32 are never paused.
    for (int channel : {0, 33, -1}) {
        SCOPED_TRACE(channel);
        EXPECT_FALSE(cnd(-9, {exp(channel)}));
        // The negated form must come out true, so a channel out of range is an ordinary false and
        // not a condition that fails whichever way it is asked.
        EXPECT_TRUE(cnd(-9, {exp(channel)}, true));
    }
    // Condition numbers without a routine answer false.
    for (int n : {-2, -4, -5, -7}) EXPECT_FALSE(cnd(n));

    // Reads back the channel volume set by action 17 above, before the main volume changes.
    EXPECT_EQ(ofChannel(2, 2), 55);
    act(20, {exp(70)});
    EXPECT_EQ(value(rh, SOUND, 0), 70);
    EXPECT_EQ(ofChannel(9, 2), 2000);
    // A channel with no sound on it gives 0, as does a name that no sound has.
    EXPECT_EQ(ofChannel(9, 1), 0);
    EXPECT_EQ(ofName(8, u"s0"), 2000);
    EXPECT_EQ(ofName(8, u"nothing"), 0);
    // Resumes the channel, so the condition that was true after the pause turns false again.
    act(14, {exp(2)});
    EXPECT_FALSE(cnd(-9, {exp(2)}));
}

}  // namespace soundroutines_test
