/*
 * Checks the conditions, actions and expressions that work on a player's score, lives, name and
 * input. PlayersFrame links a program that runs a given list of actions on one tick and has a
 * no-lives event for each player, whose runs show when a change of lives pushed it. The tables for
 * conditions and expressions run no tick: they set fields of the run and the application, then
 * hand single records or tokens to eventdispatch. The last test takes a scripted joystick byte
 * through the game loop to the pressed and held events.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "CPlayersRoutines.h"
#include "EventRoutines.h"
#include "Events/EventLinkFixtures.h"
#include "Events/EventRunSupport.h"

using namespace eventrun;

namespace {

constexpr int PLAYERS = OBJ_PLAYER;
constexpr int KEY_MASK_PARAM = 8;  // any code: the input conditions read the data alone
// The sign tells the two ranges apart, which players() relies on: actions are 0 or above,
// conditions below 0.
enum : int { SET_SCORE = 0, SET_LIVES = 1, IGNORE_INPUT = 2, RESTORE_INPUT = 3, ADD_SCORE = 4, ADD_LIVES = 5,
             SUB_SCORE = 6, SUB_LIVES = 7, SET_NAME = 10 };
enum : int { CND_SCORE = -2, CND_LIVES = -3, CND_PRESSED = -4, CND_NO_LIVES = -5, CND_HELD = -6 };

// The player goes where other records name their object type. It is not checked against 0 to 3, so
// tests can build records for player 4 or -1.
EventRecord players(int number, int player, std::vector<EventParam> params = {}) {
    return number < 0 ? condition(PLAYERS, number, player, std::move(params)) : action(PLAYERS, number, player, std::move(params));
}
EventRecord playerAction(int number, int player, int32_t v) { return players(number, player, {value(v)}); }
EventRecord setName(int player, std::u16string_view name) { return players(SET_NAME, player, {text(name)}); }
EventParam keyMask(int mask) { return eventparam::shortValue(KEY_MASK_PARAM, mask); }

// Runs the actions once, on the first tick (global 0 counts the runs), and counts in global 1 the
// runs of the no-lives event of each player, which only its push evaluates.
struct PlayersFrame {
    std::unique_ptr<Frame> frame;
    // The list is taken by value because the counting action is appended to it. Lives and scores
    // left out start at 0.
    explicit PlayersFrame(std::vector<EventRecord> actions, const std::array<int32_t, 4>& lives = {},
                          const std::array<int32_t, 4>& scores = {}) {
        EventProgramWriter program;
        // This counter is also the guard: global 0 is 0 on the first tick and 1 afterwards, so the
        // actions run once however many ticks follow.
        actions.push_back(addGlobal(0, 1));
        program.event({everyTick(globalIs(0, 0))}, actions);
        // Each player has one byte of global 1. Player 1 adds 256 per run, so three runs read
        // 0x300 and pushed(1) gives 3; more than 255 runs would spill into the next byte.
        for (int p = 0; p < 4; p++) program.event({players(CND_NO_LIVES, p)}, {addGlobal(1, 1 << (8 * p))});
        frame = std::make_unique<Frame>(program);
        for (int p = 0; p < 4; p++) {
            frame->app->getLives()[p] = lives[static_cast<size_t>(p)];
            frame->app->getScores()[p] = scores[static_cast<size_t>(p)];
        }
    }
    int32_t lives(int p) const { return frame->app->getLives()[p]; }
    int32_t score(int p) const { return frame->app->getScores()[p]; }
    // The runs of player p's no-lives event.
    int32_t pushed(int p) const { return (frame->global(1) >> (8 * p)) & 0xFF; }
};

TEST(PlayersRoutines, LivesChangesTable) {
    struct Case {
        const char* what;
        EventRecord act;
        int32_t before, after;
        int32_t pushes;
    };
    // The event is pushed only when lives arrive at exactly 0 from another value. 3 - 5 is held at
    // 0 and pushes; 3 + -5 gives -2 and does not; 0 set to 0 is no change and does not.
    const Case cases[] = {
        {"set to the same value", playerAction(SET_LIVES, 1, 3), 3, 3, 0},
        {"set to 0", playerAction(SET_LIVES, 1, 0), 3, 0, 1},
        {"subtract 5 from 3", playerAction(SUB_LIVES, 1, 5), 3, 0, 1},
        {"subtract from 0", playerAction(SUB_LIVES, 1, 1), 0, 0, 0},
        {"add -3 to 3", playerAction(ADD_LIVES, 1, -3), 3, 0, 1},
        {"add -5 to 3: no floor", playerAction(ADD_LIVES, 1, -5), 3, -2, 0},
        {"add 2 to 0", playerAction(ADD_LIVES, 1, 2), 0, 2, 0},
        {"set 0 lives to 0", playerAction(SET_LIVES, 1, 0), 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The other players start at 7, so a change that reached the wrong one would show.
        PlayersFrame f({c.act}, {7, c.before, 7, 7});
        ASSERT_NE(f.frame->run, nullptr);
        // The actions need one tick; the other two would reveal a push that repeats.
        for (int t = 0; t < 3; t++) f.frame->tick();
        EXPECT_EQ(f.frame->global(0), 1) << c.what;
        EXPECT_EQ(f.lives(1), c.after) << c.what;
        EXPECT_EQ(f.pushed(1), c.pushes) << c.what;
        for (int p : {0, 2, 3}) {
            EXPECT_EQ(f.lives(p), 7) << c.what;
            EXPECT_EQ(f.pushed(p), 0) << c.what;
        }
    }
}

TEST(PlayersRoutines, ScoresNamesAndPlayersOutOfRange) {
    PlayersFrame f({playerAction(SET_SCORE, 0, 7), playerAction(ADD_SCORE, 1, -3), playerAction(SUB_SCORE, 2, 10),
                    playerAction(SUB_SCORE, 3, -5), setName(2, u""), setName(1, u"Ann"),
                    // Player numbers outside 0 to 3 name no player.
                    playerAction(SET_SCORE, 4, 99), playerAction(ADD_SCORE, -1, 99), playerAction(SET_LIVES, 4, 0),
                    playerAction(SUB_LIVES, -1, 99), setName(4, u"Nobody"), setName(-1, u"Nobody")},
                   {1, 1, 1, 1}, {5, 2, 4, 4});
    ASSERT_NE(f.frame->run, nullptr);
    f.frame->app->playerNames = {u"P1", u"P2", u"P3", u"P4"};
    f.frame->tick();
    EXPECT_EQ(f.score(0), 7);
    EXPECT_EQ(f.score(1), -1);  // no floor when adding
    EXPECT_EQ(f.score(2), 0);   // 4 - 10, held at 0
    EXPECT_EQ(f.score(3), 9);
    EXPECT_EQ(f.frame->app->playerNames, (std::array<std::u16string, 4>{u"P1", u"Ann", u"", u"P4"}));
    for (int p = 0; p < 4; p++) EXPECT_EQ(f.lives(p), 1);
    // All four bytes are 0: the lives actions for players 4 and -1 pushed nobody's event.
    EXPECT_EQ(f.frame->global(1), 0);
}

TEST(PlayersRoutines, ConditionsTable) {
    PlayersFrame f({});
    ASSERT_NE(f.frame->run, nullptr);
    CRun* run = f.frame->run;
    f.frame->app->getScores()[2] = 40;
    f.frame->app->getLives()[2] = 0;
    f.frame->app->getLives()[1] = 3;
    // Held input wants every bit of the mask: 17 & 17 is 17, so fire 1 with up passes, but 17 & 18
    // is 16, so fire 1 with down fails.
    run->rhPlayer = 16 | 1;   // fire 1 and up held
    run->rh2NewPlayer = 16;   // fire 1 just pressed
    CEventProgram* prog = f.frame->prog;
    // A raised input-pressed condition is judged by these two values, the player and the bits, not
    // by the run's fields: mask 20 passes for player 1 although rh2NewPlayer is only 16.
    prog->rhCurOi = 1;
    prog->rhCurParam[0] = 16 | 4;
    // TEST goes through callCondition and TRIGGER through callTriggerCondition; input pressed
    // needs them apart because its answers differ.
    enum Form { TEST, TRIGGER, BOTH };
    struct Case {
        const char* what;
        EventRecord cnd;
        Form form;
        bool answer;
    };
    EventRecord negatedHeld = players(CND_HELD, 0, {keyMask(2)});
    negatedHeld.flags2 = EVFLAG2_NOT;
    EventRecord negatedScore = players(CND_SCORE, 2, {value(40)});
    // The score is 40, so a negation that counted would turn the answer to false.
    negatedScore.flags2 = EVFLAG2_NOT;
    const Case cases[] = {
        {"score 40", players(CND_SCORE, 2, {value(40)}), BOTH, true},
        {"score > 40", players(CND_SCORE, 2, {value(40, 5)}), BOTH, false},
        {"score, negation not consulted", negatedScore, BOTH, true},
        {"lives <= 3", players(CND_LIVES, 1, {value(3, 2)}), BOTH, true},
        {"no lives left", players(CND_NO_LIVES, 2), BOTH, true},
        {"lives left", players(CND_NO_LIVES, 1), BOTH, false},
        {"not used", players(-1, 0), BOTH, false},
        {"fire 1 held", players(CND_HELD, 0, {keyMask(16)}), BOTH, true},
        {"fire 1 and up held", players(CND_HELD, 0, {keyMask(17)}), BOTH, true},
        {"fire 1 and down held", players(CND_HELD, 0, {keyMask(18)}), BOTH, false},
        {"down not held, negated", negatedHeld, BOTH, true},
        {"fire 1 pressed", players(CND_PRESSED, 0, {keyMask(16)}), TEST, true},
        {"up held, not pressed", players(CND_PRESSED, 0, {keyMask(1)}), TEST, false},
        {"raised for player 1 with fire 1 and left", players(CND_PRESSED, 1, {keyMask(20)}), TRIGGER, true},
        {"raised for player 1, not for player 0", players(CND_PRESSED, 0, {keyMask(16)}), TRIGGER, false},
        {"raised without fire 2", players(CND_PRESSED, 1, {keyMask(32)}), TRIGGER, false},
        // A fifth player: every condition is false.
        {"player 4 score", players(CND_SCORE, 4, {value(0)}), BOTH, false},
        {"player 4 no lives", players(CND_NO_LIVES, 4), BOTH, false},
        {"player 4 held", players(CND_HELD, 4, {keyMask(0)}), BOTH, false},
        {"player 4 held, negated", [] {
             // Bit 2 is not held, so a valid player would get true here, as negatedHeld does. The
             // expected false shows that a player out of range fails whatever the negation says.
             EventRecord r = players(CND_HELD, 4, {keyMask(2)});
             r.flags2 = EVFLAG2_NOT;
             return r;
         }(), BOTH, false},
        {"player 4 pressed", players(CND_PRESSED, 4, {keyMask(0)}), TEST, false},
        {"player -1 score", players(CND_SCORE, -1, {value(0)}), BOTH, false},
    };
    for (const Case& c : cases) {
        eventlink::LooseRecord r(c.cnd);
        if (c.form != TRIGGER) { EXPECT_EQ(eventdispatch::callCondition(r.evt(), run), c.answer) << c.what; }
        if (c.form != TEST) {
            EXPECT_EQ(eventdispatch::callTriggerCondition(r.evt(), run, CEventProgram::systemTrigger()), c.answer)
                << c.what;
        }
    }
}

TEST(PlayersRoutines, ExpressionsTable) {
    PlayersFrame f({}, {1, 2, 3, 4}, {10, 20, 30, -40});
    ASSERT_NE(f.frame->run, nullptr);
    CRun* run = f.frame->run;
    f.frame->app->playerNames = {u"A", u"B", u"C", u"D"};
    struct Case {
        int number, player;
        CValue expected;
    };
    const Case cases[] = {
        {0, 3, CValue(-40)}, {1, 2, CValue(3)}, {4, 1, CValue(std::u16string(u"B"))},
        {0, 4, CValue(0)},   {1, -1, CValue(0)}, {4, 4, CValue(std::u16string())},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> token = ExpressionWriter().function(PLAYERS, c.number, DataWriter().i16(c.player).bytes).bytes();
        // The token is handed over as a pointer to the vector's bytes, so the vector has to live
        // until the call returns.
        run->rh4ExpToken = tagEXP{token.data()};
        // Starting the pile at 0 puts the result into slot 0, where it is read below.
        run->rh4PosPile = 0;
        eventdispatch::callExpression(run);
        const CValue& v = *run->rh4Results[0];
        // The type matters too: a player out of range yields the number 0 for score or lives, but
        // an empty string for a name.
        EXPECT_EQ(v.getType(), c.expected.getType()) << c.number << " " << c.player;
        if (v.getType() == CValue::TYPE_STRING)
            EXPECT_EQ(v.getString(), c.expected.getString()) << c.number << " " << c.player;
        else
            EXPECT_EQ(v.getInt(), c.expected.getInt()) << c.number << " " << c.player;
    }
    // A token too short to hold a player reads player 0.
    std::vector<uint8_t> bare = ExpressionWriter().function(PLAYERS, 1).bytes();
    run->rh4ExpToken = tagEXP{bare.data()};
    eventdispatch::callExpression(run);
    // Lives were set to 1, 2, 3 and 4, so a 1 can only be player 0's.
    EXPECT_EQ(run->rh4Results[0]->getInt(), 1);
}

// The input byte of the loop: a press raises input pressed for the first player, whatever player a
// pushed event named before; held counts every tick; ignoring the input clears the byte.
struct ScriptedInput : Parts {
    // Keeps its value until the test changes it, so one assignment holds a button down over
    // several ticks.
    uint8_t stick = 0;
    bool getJoystick(CRunApp&, uint8_t& value) override {
        value = stick;
        return true;
    }
};

TEST(PlayersRoutines, InputThroughTheGameLoop) {
    EventProgramWriter program;
    program.event({players(CND_PRESSED, 0, {keyMask(16)})}, {addGlobal(0, 1)});
    // Stands before the ignoring event, so on the tick that ignores the input the held count still
    // goes up first.
    program.event({everyTick(players(CND_HELD, 0, {keyMask(16)}))}, {addGlobal(1, 1)});
    // On the first tick player 2 loses their last life: the push leaves its player behind.
    program.event({everyTick(globalIs(2, 0))}, {playerAction(SUB_LIVES, 2, 1), addGlobal(2, 1)});
    // Global 3 steps through the states: the test sets 1, this event ignores the input and leaves
    // 2, at which neither event runs; the test sets 3, and the next event restores the input and
    // leaves 4.
    program.event({everyTick(globalIs(3, 1))}, {players(IGNORE_INPUT, 0), addGlobal(3, 1)});
    program.event({everyTick(globalIs(3, 3))}, {players(RESTORE_INPUT, 0), addGlobal(3, 1)});
    Frame f(program);
    ASSERT_NE(f.run, nullptr);
    ScriptedInput input;
    input.eventsOn = true;
    f.run->setParts(&input);
    f.app->getLives()[2] = 1;
    f.tick();
    EXPECT_EQ(f.app->getLives()[2], 0);
    // The pushed event left player 2 here. The coming press must still be raised for player 0, or
    // global 0 would stay at 0.
    EXPECT_EQ(f.prog->rhCurOi, 2);
    input.stick = 16;
    f.tick();  // pressed and held
    f.tick();  // held
    EXPECT_EQ(f.global(0), 1);
    EXPECT_EQ(f.global(1), 2);
    f.setGlobal(3, 1);
    f.tick();  // held, then the input is ignored
    f.tick();  // nothing gets through
    EXPECT_EQ(f.global(1), 3);
    EXPECT_EQ(f.run->rh2InputMask, 0);
    f.setGlobal(3, 3);
    f.tick();  // restored at the end of this tick
    // The stick never left 16, yet the masked byte goes from 0 back to 16, which counts as a new
    // press.
    f.tick();  // pressed again
    EXPECT_EQ(f.run->rh2InputMask, 255);
    EXPECT_EQ(f.global(0), 2);
    EXPECT_EQ(f.global(1), 4);
    // input was declared after f and is destroyed before it, so the run must not be left pointing
    // at it.
    f.run->setParts(&f.parts);
}

}  // namespace
