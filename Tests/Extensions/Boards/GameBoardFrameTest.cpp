// The match board in a running frame: its data block, events raised inside its own events (capped
// by the host), an event resizing the board during a search, expressions read by the event
// program, and actives bound to cells and placed on the grid, also once some are destroyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "Boards/CRunAdvGameBoard.h"
#include "CFile.h"
#include "ExtBoardsMatchBlocks.h"
#include "Extensions/Motion/MotionFixture.h"

namespace gameboardframetest {
namespace {

using namespace motiontest;

// Handles of the two object kinds in the frame. Global value 1 carries the step number, so the
// counter sits in global value 2.
constexpr int BOARD = 1, PIECE = 2;
constexpr int G_COUNT = 2;

// An extension's own numbers are shifted in the event records: its action n is stored as 80 + n
// and its condition n as -(81 + n). Action 12 becomes 92 and condition 8 becomes -89, both on
// object type 32.
EventRecord boardAction(int n, std::vector<EventParam> params = {}) { return action(32, 80 + n, BOARD, std::move(params)); }
EventRecord boardEvent(int n) { return condition(32, -(81 + n), BOARD); }

// Plays a frame with one board and, on request, some pieces; the events in w drive it through its
// steps.
struct BoardFrame : MotionFrame {
    BoardFrame(const EventProgramWriter& w, const gvdwriter::GameBoardBlock& block, int pieces = 0)
        // The pieces stand still on a static movement, which gives them common run data.
        : MotionFrame({{BOARD, u"AdvGameBoard", block.bytes()}}, {{PIECE, {MovementDefinition{}}}}, objectsOf(pieces), w) {}
    // The board gets handle 10 and the pieces follow from 11. Three pieces stand at x 0, 5 and 10,
    // all at y 300, away from the grid positions the tests expect, so a piece that is found on the
    // grid must have been moved there.
    static std::vector<LevelObjectRecord> objectsOf(int pieces) {
        std::vector<LevelObjectRecord> out = {{10, BOARD, 0, 0, 0, 0, 0}};
        for (int i = 0; i < pieces; i++) out.push_back({11 + i, PIECE, 5 * i, 300, 0, 0, 0});
        return out;
    }
    CRunAdvGameBoard* board() const { return ext<CRunAdvGameBoard>(BOARD); }
    // A global value that does not exist gives -999, which no case expects, so it cannot pass for
    // the -1 that many expressions answer.
    int32_t g(int n) { return global(n) != nullptr ? global(n)->getInt() : -999; }
};

// Only the sides are set; the block's other fields keep their defaults, which the cases below see
// as a MinConnected of 3 and a CellHeight of 32.
gvdwriter::GameBoardBlock sized(int32_t w, int32_t h) {
    gvdwriter::GameBoardBlock b;
    b.width = w;
    b.height = h;
    return b;
}

TEST(GameBoardBlock, FieldsShortBlocksAndRefusedSizes) {
    gvdwriter::GameBoardBlock full = sized(6, 8);
    // The values checked below differ from the block's defaults (4 against 3, 20 against 32, true
    // against false), so a field that is not read from the block shows up.
    full.minConnected = 4;
    full.originX = -5;
    full.originY = 7;
    full.cellWidth = 30;
    full.cellHeight = 20;
    full.moveFixed = full.triggerDeleted = true;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t width, height, minConnected, cellHeight;
        bool moveFixed, triggerDeleted;
    };
    // A negative side becomes 0 by itself, so -3 x 5 gives 0 x 5, while an oversized board loses
    // both sides. The last case has 0 cells as a product, so it is refused only if the length of a
    // side is checked as well as the number of cells.
    const Case cases[] = {
        {"whole", full.bytes(), 6, 8, 4, 20, true, true},
        {"short: the rest reads 0", full.bytes(16), 6, 8, 0, 0, false, false},
        {"no block", {}, 0, 0, 0, 0, false, false},
        {"a negative side: empty", sized(-3, 5).bytes(), 0, 5, 3, 32, false, false},
        {"too many cells: 0 x 0", sized(2000, 2000).bytes(), 0, 0, 3, 32, false, false},
        {"a side too long: 0 x 0", sized(0, 1000000000).bytes(), 0, 0, 3, 32, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CRunAdvGameBoard b;
        // An empty byte list stands for no data at all: createRunObject gets a null file, must
        // still return true and leaves a 0 x 0 board.
        std::unique_ptr<CFile> file =
            k.bytes.empty() ? nullptr : CFile::initWithBytes(k.bytes.data(), static_cast<int32_t>(k.bytes.size()));
        EXPECT_TRUE(b.createRunObject(file.get(), nullptr, 0));
        EXPECT_EQ((std::vector<int32_t>{b.board.BSizeX, b.board.BSizeY, b.board.MinConnected, b.board.CellHeight}),
                  (std::vector<int32_t>{k.width, k.height, k.minConnected, k.cellHeight}));
        EXPECT_EQ(b.board.MoveFixed, k.moveFixed);
        EXPECT_EQ(b.board.TriggerDeleted, k.triggerDeleted);
        // Whatever size was accepted or refused, the cell storage must match the sides, since
        // cells are reached by positions worked out from them.
        EXPECT_EQ(static_cast<int64_t>(b.board.Board.size()), b.board.cellCount());
        EXPECT_EQ((std::vector<int32_t>{b.board.MovedFixed, b.board.DeletedX, b.board.SwapBrick1, b.board.LoopIndex}),
                  (std::vector<int32_t>{-1, -1, 0, 0}));
    }
    // Action 2 beyond the largest board leaves the board as it was.
    CRunAdvGameBoard b;
    b.board.resize(2, 3);
    // The brick lies in the last cell of the 2 x 3 board, so a refused resize that cleared or
    // shrank the storage would lose it.
    b.board.setBrick(1, 2, 9);
    // Unlike the data block, where an oversized board becomes 0 x 0, the action ignores such a
    // size. The product of these two sides does not fit in 32 bits, so the check has to hold for
    // that too.
    b.setBoardSize(INT32_MAX, INT32_MAX);
    b.setBoardSize(1048577, 1);
    EXPECT_EQ(b.board.getBrick(1, 2), 9);
    // A negative side is not a refusal: it counts as 0 and the other side is taken, as with the
    // block.
    b.setBoardSize(-1, 4);
    EXPECT_EQ(b.board.BSizeY, 4);
    EXPECT_EQ(b.board.BSizeX, 0);
}

// Each case repeats, inside the event, the action that raised it, so nothing but the host's depth
// limit ends the recursion.
TEST(GameBoardEvents, EventsRaisedInsideTheirOwnEventsStopAtTheHostsDepth) {
    struct Case {
        const char* what;
        int event;
        EventRecord again;
    };
    const Case cases[] = {
        // On a 1 x 2 board each fall moves one (empty) cell and raises one event.
        {"a brick moved: fall once", 8, boardAction(12)},
        {"a cell loop step: loop over the surrounding cells", 2, boardAction(24, {intParam(0), intParam(0)})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EventProgramWriter w = programWriter();
        w.event({atStep(1)}, {k.again});
        // The counter goes up before the action is repeated, so each entry into the event counts
        // once, however deep it lies.
        w.event({boardEvent(k.event)}, {addGlobal(G_COUNT, ExpressionWriter().integer(1)), k.again});
        gvdwriter::GameBoardBlock block = sized(1, 2);
        block.triggerMoved = true;
        BoardFrame f(w, block);
        ASSERT_NE(f.board(), nullptr);
        f.step(1);
        EXPECT_EQ(f.g(G_COUNT), CRun::MAX_FASTLOOP_DEPTH);
        f.step(1);  // and again in a later loop
        // A second full count shows that the depth was unwound after the first run; a level left
        // behind would make this one stop earlier.
        EXPECT_EQ(f.g(G_COUNT), 2 * CRun::MAX_FASTLOOP_DEPTH);
    }
}

// The handler shrinks the board from 16 cells to 1 while the search that raised it is still
// running, so positions taken from the old size no longer exist when the search resumes. A count
// of 1 shows that no further match is reported after that.
TEST(GameBoardEvents, AMatchEventResizingTheBoardEndsTheSearchOnTheNewBoard) {
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {boardAction(27, {intParam(1)}), boardAction(4, {intParam(1)})});
    w.event({boardEvent(0)},
            {addGlobal(G_COUNT, ExpressionWriter().integer(1)), boardAction(2, {intParam(1), intParam(1)}),
             boardAction(20), boardAction(21), boardAction(14)});
    gvdwriter::GameBoardBlock block = sized(4, 4);
    // With a minimum of 1 a single brick is already a match.
    block.minConnected = 1;
    BoardFrame f(w, block);
    f.step(1);
    EXPECT_EQ(f.g(G_COUNT), 1);
    EXPECT_EQ(f.board()->board.cellCount(), 1);
    EXPECT_TRUE(f.board()->board.Bricks.empty());
}

TEST(GameBoardExpressions, AnswersReadByTheEventProgram) {
    struct Case {
        const char* what;
        int n;
        std::vector<Arg> args;
        int32_t expected;
        bool afterLoops = false;  // read after the loops below
    };
    // Most answers follow from an origin of 10 and cells 32 wide: pixel 75 lies 65 from the
    // origin, which is column 2 with remainder 1, so it snaps to 74. For pixel -50 the distance is
    // -60, and -60 / 32 cuts to -1. At corner (0, 0) five of the eight neighbours are outside the
    // board and read -1.
    const Case cases[] = {
        {"snap 75 to the grid from 10 by 32", 28, {I(75)}, 74},
        {"snap 5: the remainder -5 is subtracted", 28, {I(5)}, 10},
        {"column of pixel 75", 26, {I(75)}, 2},
        {"column of pixel -50: towards 0", 26, {I(-50)}, -1},
        {"row of a pixel with a cell height of 0: counted as 1", 27, {I(-7)}, -7},
        {"snap y with a cell height of 0", 29, {I(13)}, 13},
        {"neighbours holding -1 at a corner", 9, {I(0), I(0), I(-1)}, 5},
        {"neighbours holding 2", 9, {I(1), I(1), I(2)}, 2},
        {"brick", 0, {I(1), I(0)}, 2},
        {"brick outside", 0, {I(3), I(0)}, -1},
        {"bricks in a row outside: W", 7, {I(-1)}, 3},
        {"bricks in column 1", 8, {I(1)}, 1},
        {"x of a found brick past the list", 4, {I(0)}, -1},
        {"x of the current found brick past the list: position 0", 12, {}, 0},
        {"pixel x of column 2", 35, {I(2)}, 74},
        {"total bricks", 10, {}, 2},
        {"fixed value of the current looped cell with no loop", 24, {}, -1},
        {"number past the last", 45, {}, 0},
        // After a whole-board loop and a found-brick loop over the one brick at (1, 0).
        {"expression 11 reads the found-brick loop index as a position", 11, {I(0)}, 44, true},
        {"expression 11 with an index past the cell loop's list", 11, {I(9)}, -1, true},
        {"expression 11 with a negative index: below the list's size", 11, {I(-4)}, 44, true},
        {"fixed value of the current found brick", 15, {}, 55, true},
        {"found-brick loop index", 17, {}, 0, true},
        {"x of the current looped cell: the last of the board", 21, {}, 2, true},
        {"y of the current looped cell", 22, {}, 2, true},
    };
    // Two bricks of value 2, at (1, 0) and (2, 1), are what the brick and neighbour cases count.
    EventProgramWriter w = programWriter();
    std::vector<EventRecord> actions = {boardAction(0, {intParam(1), intParam(0), intParam(2)}),
                                        boardAction(0, {intParam(2), intParam(1), intParam(2)})};
    // The order of the actions matters: the first pass reads while no loop has run, then the
    // second binds 44 to cell (0, 0) and 55 to (1, 0), runs the loops and reads what they left
    // behind.
    for (bool after : {false, true}) {
        if (after)
            for (EventRecord r : {boardAction(18, {intParam(0), intParam(0), intParam(44)}),
                                  boardAction(18, {intParam(1), intParam(0), intParam(55)}), boardAction(22),
                                  boardAction(7, {intParam(1), intParam(0)}), boardAction(17)})
                actions.push_back(r);
        // Case i is written to global value 10 + i, clear of the step number, and is read back
        // from there after the single step.
        for (size_t i = 0; i < std::size(cases); i++)
            if (cases[i].afterLoops == after)
                actions.push_back(setGlobal(10 + static_cast<int>(i), extExpression(32, BOARD, cases[i].n, cases[i].args)));
    }
    w.event({atStep(1)}, actions);
    gvdwriter::GameBoardBlock block = sized(3, 3);
    block.originX = 10;
    block.cellHeight = 0;
    BoardFrame f(w, block);
    f.step(1);
    for (size_t i = 0; i < std::size(cases); i++) EXPECT_EQ(f.g(10 + static_cast<int>(i)), cases[i].expected) << cases[i].what;
}

// Step 1 binds the pieces to cells, step 2 puts bound objects on their cells and step 3 destroys
// the pieces.
TEST(GameBoardObjects, ImportedActivesArePlacedOnTheGridWhileTheyLive) {
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {boardAction(19, {objectParam(PIECE)})});
    w.event({atStep(2)}, {boardAction(44)});
    w.event({atStep(3)}, {action(ACTIVE, 24, PIECE)});
    gvdwriter::GameBoardBlock block = sized(3, 3);
    block.originX = 100;
    block.originY = 50;
    block.cellWidth = 20;
    block.cellHeight = 10;
    BoardFrame f(w, block, 3);
    f.step(1);
    std::vector<int32_t> fixeds;
    for (CObject* o : f.objects(PIECE)) fixeds.push_back(o->fixedValue());
    // Cells are stored row by row, so positions 6 to 8 of the 3 x 3 board are its bottom row.
    std::vector<int32_t> bound(f.board()->board.FixedBoard.begin() + 6, f.board()->board.FixedBoard.end());
    // Both lists are sorted because only the set of bound objects matters here, not which piece
    // got which cell.
    std::sort(bound.begin(), bound.end());
    std::sort(fixeds.begin(), fixeds.end());
    EXPECT_EQ(bound, fixeds);  // the last three cells, filled backwards in one tick
    f.step(2);
    std::vector<std::pair<int32_t, int32_t>> at;
    for (CObject* o : f.objects(PIECE)) at.emplace_back(o->hoX, o->hoY);
    std::sort(at.begin(), at.end());
    // The bottom row is row 2: y is 50 + 2 * 10 = 70, and x is 100 plus 0, 20 and 40.
    EXPECT_EQ(at, (std::vector<std::pair<int32_t, int32_t>>{{100, 70}, {120, 70}, {140, 70}}));
    // The slot number has to be kept now, since no piece is left to ask after step 3.
    const int16_t slot = f.objects(PIECE)[0]->hoNumber;
    f.step(3);
    ASSERT_TRUE(f.objects(PIECE).empty());
    // A newcomer in a freed slot is not taken for the object bound before.
    const int32_t n = f.run->f_CreateObject(-1, PIECE, 5, 5, 0, 0, -1, slot);
    // Without the same slot the rest would prove nothing. The board holds fixed values, and the
    // newcomer's must differ from the old one although the slot is equal.
    ASSERT_EQ(n, slot);
    // Placing runs again with the old bindings still made in step 1; a match by slot alone would
    // pull the newcomer from (5, 5) onto the bottom row.
    f.step(2);
    CObject* newcomer = f.run->rhObjectList[static_cast<size_t>(n)];
    EXPECT_EQ((std::pair<int32_t, int32_t>{newcomer->hoX, newcomer->hoY}), (std::pair<int32_t, int32_t>{5, 5}));
}

}  // namespace
}  // namespace gameboardframetest
