// The match board's model: line searches with marks and run ends, diagonals on thin and wide
// boards, connected groups, falls, swap and undo, insertion, shifts, deletions with their modes,
// loops, sizes, and events that change the board under the operation raising them. Boards are
// written as text: rows separated by '/', cells by spaces.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Boards/CRunAdvGameBoardModel.h"

namespace gameboardtest {
namespace {

// A raised event and the found bricks at that moment.
struct Raised {
    // Numbers the cases below rely on: 0 is a run or group found, 3 a search without one, 1 a step
    // over found bricks, 2 a step over looped cells, 8 a brick moved, 9 a brick deleted.
    int32_t event;
    // A copy, because row searches empty the board's own list afterwards and a callback may change
    // it.
    std::vector<int32_t> bricks;
    bool operator==(const Raised&) const = default;
};

// Couples a board with a log of its events. The board's raise callback holds this object's
// address, so a copied or moved instance would go on logging into the old one; construct it in
// place and leave it there.
struct RecordingBoard {
    AdvGameBoardModel b;
    std::vector<Raised> events;
    // Called inside each event after it is noted.
    std::function<void(int32_t)> during;

    // The first row sets the width, and the other rows are indexed up to it without a check, so
    // each row of the text needs at least as many cells as the first.
    explicit RecordingBoard(const std::string& text, int32_t minConnected = 3) {
        std::vector<std::vector<int32_t>> rows(1);
        size_t start = 0;
        // The bound includes text.size() so that an empty text still passes once; the last pass
        // sets start to size + 1, which ends the loop.
        while (start <= text.size()) {
            size_t end = text.find('/', start);
            if (end == std::string::npos) end = text.size();
            std::istringstream row(text.substr(start, end - start));
            int32_t v;
            while (row >> v) rows.back().push_back(v);
            start = end + 1;
            // A further row is opened just when a separator was found; otherwise the last row
            // would be followed by an empty one, and the height would be one too large.
            if (end < text.size()) rows.emplace_back();
        }
        const auto h = static_cast<int32_t>(rows.size()), w = static_cast<int32_t>(rows[0].size());
        b.resize(w, h);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++) b.setBrick(x, y, rows[static_cast<size_t>(y)][static_cast<size_t>(x)]);
        b.MinConnected = minConnected;
        // Installed after the cells are filled, so the log starts empty whatever the setup does.
        b.raise = [this](int32_t e) {
            events.push_back({e, b.Bricks});
            // Runs after the entry is stored, so changes made by the callback cannot alter the
            // entry of the event that called it. An empty std::function would throw when called,
            // hence the check.
            if (during) during(e);
        };
    }
    // Writes the board in the notation the constructor reads, so expected boards can be compared
    // as strings.
    std::string text() const {
        std::string out;
        for (int32_t y = 0; y < b.BSizeY; y++) {
            if (y > 0) out += "/";
            for (int32_t x = 0; x < b.BSizeX; x++) out += (x > 0 ? " " : "") + std::to_string(b.getBrick(x, y));
        }
        return out;
    }
    std::vector<int32_t> eventNumbers() const {
        std::vector<int32_t> out;
        for (const Raised& r : events) out.push_back(r.event);
        return out;
    }
};

enum class Search { Rows, Columns, DownRight, DownLeft };

// Lets one table drive the four line searches; t is the brick type to look for.
void runSearch(AdvGameBoardModel& b, Search s, int32_t t) {
    switch (s) {
        case Search::Rows: b.searchHorizontal(t); break;
        case Search::Columns: b.searchVertical(t); break;
        case Search::DownRight: b.searchDiagonalsLR(t); break;
        case Search::DownLeft: b.searchDiagonalsRL(t); break;
    }
}

// Positions count row by row as y * width + x: in the 3-wide board "2 2 1/1 2 2" the second run is
// at 1 * 3 + 1 = 4 and 5. In the 5-wide diagonal, (0,0), (1,1) and (2,2) become 0, 6 and 12.
TEST(GameBoardSearch, LineSearchesRaiseEachRunWithItsUnmarkedBricks) {
    struct Case {
        const char* what;
        const char* board;
        int32_t minConnected;
        Search search;
        int32_t t;
        std::vector<int32_t> marked;  // positions
        std::vector<Raised> expected;
    };
    // The order of the expected events matters too: on the 1 x 3 board the down-right diagonals
    // start from the bottom cell, giving 2, 1, 0. With minimum 0 a run of no bricks is long
    // enough, so the 1 x 1 board gives five events: four for the diagonal ends and one for its
    // cell, which does not hold the searched 5.
    const Case cases[] = {
        {"a run inside a row", "0 0 2 2 2 1", 3, Search::Rows, 2, {}, {{0, {2, 3, 4}}}},
        {"a marked cell counts but is not listed", "0 0 2 2 2 1", 3, Search::Rows, 2, {3}, {{0, {2, 4}}}},
        {"a run at the row end", "1 2 2 2", 3, Search::Rows, 2, {}, {{0, {1, 2, 3}}}},
        {"too short a run: event 3", "2 2 1 2 2", 3, Search::Rows, 2, {}, {{3, {}}}},
        {"two rows, two runs", "2 2 1/1 2 2", 2, Search::Rows, 2, {}, {{0, {0, 1}}, {0, {4, 5}}}},
        {"minimum 0: every other cell and each line end", "1 2", 0, Search::Rows, 2, {}, {{0, {}}, {0, {1}}}},
        {"columns", "2 1/2 1/2 2", 3, Search::Columns, 2, {}, {{0, {0, 2, 4}}}},
        {"down-right on a 5 x 3 board", "7 0 0 0 0/0 7 0 0 7/0 0 7 7 0", 3, Search::DownRight, 7, {}, {{0, {0, 6, 12}}}},
        {"down-left on a 5 x 3 board", "0 0 0 0 7/0 0 0 7 0/0 0 7 0 0", 3, Search::DownLeft, 7, {}, {{0, {4, 8, 12}}}},
        {"down-right on 1 x 3: one cell a diagonal", "7/7/7", 1, Search::DownRight, 7, {}, {{0, {2}}, {0, {1}}, {0, {0}}}},
        {"down-left on 3 x 1", "7 7 7", 1, Search::DownLeft, 7, {}, {{0, {2}}, {0, {1}}, {0, {0}}}},
        {"minimum 0: W + H + 2 diagonals, each ending with an event", "1", 0, Search::DownRight, 5, {},
         {{0, {}}, {0, {}}, {0, {}}, {0, {}}, {0, {}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RecordingBoard r(k.board, k.minConnected);
        // Marks have to be in place before the search. In the marked case cell 3 still counts, so
        // the run reaches the minimum of 3 while listing just 2 and 4.
        for (int32_t p : k.marked) r.b.setMarkAtPos(p, 1);
        runSearch(r.b, k.search, k.t);
        EXPECT_EQ(r.events, k.expected);
    }
}

TEST(GameBoardSearch, FoundBricksAreClearedAfterRowAndColumnSearchesOnly) {
    RecordingBoard rows("0 0 2 2 2 1");
    rows.b.searchHorizontal(2);
    EXPECT_TRUE(rows.b.Bricks.empty());
    EXPECT_EQ(rows.b.SearchBrickType, 2);
    RecordingBoard diagonal("7 0/0 7", 2);
    // A value different from the searched 7, so that a write by the diagonal search would show.
    diagonal.b.SearchBrickType = 4;
    diagonal.b.searchDiagonalsLR(7);
    EXPECT_EQ(diagonal.b.SearchBrickType, 4);  // diagonals leave it
    EXPECT_EQ(diagonal.events, (std::vector<Raised>{{0, {0, 3}}}));
    // Longer than the two cells of the longest diagonal, so no run can qualify and the search has
    // to close with event 3.
    diagonal.b.MinConnected = 5;
    diagonal.b.searchDiagonalsRL(7);
    EXPECT_EQ(diagonal.events.back().event, 3);
}

// The order is breadth first from the start cell. In the first board position 4 is followed by its
// neighbours 1 (above) and 7 (below), and then by 0, which is reached through 1.
TEST(GameBoardSearch, ConnectedGroupsInFloodOrder) {
    struct Case {
        const char* what;
        const char* board;
        int32_t x, y, minConnected;
        Raised expected;
    };
    const Case cases[] = {
        {"a group of four", "1 1 0/0 1 0/0 1 2", 1, 1, 3, {0, {4, 1, 7, 0}}},
        {"too small: event 3 with the group", "1 1 0/0 2 0", 0, 0, 3, {3, {0, 1}}},
        {"an empty start finds the empty cells", "1 0/0 0", 1, 1, 1, {0, {3, 1, 2}}},
        {"a start outside lists -1 alone", "1 1/1 1", 5, 0, 1, {0, {-1}}},
        {"a start outside finds cells holding -1 right of it", "-1 1/1 1", -1, 0, 1, {0, {-1, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RecordingBoard r(k.board, k.minConnected);
        r.b.searchConnected(k.x, k.y);
        // An assertion that stops here, since the next line would index an empty list if nothing
        // had been raised.
        ASSERT_EQ(r.events.size(), 1u);
        EXPECT_EQ(r.events[0], k.expected);
        // The group stays in the list after the event, unlike the result of a row search, so later
        // loops and marking can use it.
        EXPECT_EQ(r.b.Bricks, k.expected.bricks);
    }
}

TEST(GameBoardSearch, MarkingTheCurrentBrickOfAGroupStartedOutsideIsIgnored) {
    RecordingBoard r("1 1/1 1", 1);
    r.b.searchConnected(-3, 0);
    // The search from outside left a list holding -1 alone, so index 0 selects a position that is
    // no cell.
    r.b.LoopIndex = 0;
    r.b.markCurrentBrick();  // position -1
    r.b.markCurrentSystem();
    EXPECT_EQ(r.b.StateBoard, (std::vector<int32_t>{0, 0, 0, 0}));
    // Past the end of the list: position 0.
    r.b.LoopIndex = 7;
    r.b.markCurrentBrick();
    EXPECT_EQ(r.b.StateBoard, (std::vector<int32_t>{1, 0, 0, 0}));
}

// ---------------------------------------------------------------------------------------------
// Falls, moves, swaps

TEST(GameBoardMoves, EachFallMovesEveryStackOneCell) {
    struct Case {
        const char* what;
        const char* board;
        // A member pointer, so the four directions share one body.
        void (AdvGameBoardModel::*fall)();
        const char* once;
        const char* twice;
    };
    const Case cases[] = {
        {"down", "5/0/0", &AdvGameBoardModel::fall, "0/5/0", "0/0/5"},
        {"down, a stack together", "3 0/4 1/0 0", &AdvGameBoardModel::fall, "0 0/3 0/4 1", "0 0/3 0/4 1"},
        {"up", "0/0/5", &AdvGameBoardModel::fallUp, "0/5/0", "5/0/0"},
        {"left", "0 2 3", &AdvGameBoardModel::fallLeft, "2 3 0", "2 3 0"},
        {"right", "2 0 3 0", &AdvGameBoardModel::fallRight, "0 2 0 3", "0 0 2 3"},
    };
    // The second call starts from the result of the first. For "2 0 3 0" to the right, both bricks
    // move and keep their gap; then 3 stands at the edge and 2 closes up, giving "0 0 2 3".
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RecordingBoard r(k.board);
        (r.b.*k.fall)();
        EXPECT_EQ(r.text(), k.once);
        (r.b.*k.fall)();
        EXPECT_EQ(r.text(), k.twice);
    }
}

TEST(GameBoardMoves, AFallMovingAnEmptyCellStillRaisesItsEvent) {
    RecordingBoard r("5/0/0");
    r.b.TriggerMoved = true;
    r.b.fall();
    // In a column of three, one fall makes two moves: the brick from row 0 to row 1, and the empty
    // cell of row 1 into the empty row 2. Each raises event 8.
    EXPECT_EQ(r.eventNumbers(), (std::vector<int32_t>{8, 8}));
    r.b.fall();
    EXPECT_EQ(r.eventNumbers(), (std::vector<int32_t>{8, 8, 8, 8}));
    // Settled, each fall still carries the empty cell above the brick down.
    r.events.clear();
    // In "0/0/5" the one move left is the empty row 0 into the empty row 1, so three falls raise
    // three events.
    r.b.drop(3, &AdvGameBoardModel::fall);
    EXPECT_EQ(r.events.size(), 3u);
    r.b.drop(0, &AdvGameBoardModel::fall);
    EXPECT_EQ(r.events.size(), 3u);
    // Without events, a settled board ends the repetition at once.
    r.b.TriggerMoved = false;
    r.b.setBrick(0, 0, 6);
    // With so large a count the call finishes in reasonable time just because it stops at the
    // first fall that changes nothing; here 6 drops one row and rests on 5.
    r.b.drop(INT32_MAX, &AdvGameBoardModel::fall);
    EXPECT_EQ(r.text(), "0/6/5");
}

// The first two falls raise two events each and each later one raises one. Stopping after the
// third fall gives 4 + 1 = 5; running all 1000000 gives 4 + 999998 = 1000002.
TEST(GameBoardMoves, FallsRepeatedEndOnceTheBoardSettlesAndNoEventHearsThem) {
    struct Case {
        const char* what;
        bool movedHeard, deletedHeard;
        size_t events;  // raised by falling the settled board up to a million times
    };
    const Case cases[] = {
        {"no event hears 8 or 9: the fall that changes nothing is the last", false, false, 5},
        {"an event hears 8: every fall raises its events", true, false, 1000002},
        {"an event hears 9: every fall still raises 8", false, true, 1000002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingBoard r("5/0/0");
        r.b.TriggerMoved = true;
        std::vector<int32_t> asked;
        // Stands in for the question whether anything listens to an event. The answer decides if
        // the repetition may end early, because skipped falls would be skipped events.
        r.b.heard = [&](int32_t event) {
            asked.push_back(event);
            return event == 8 ? c.movedHeard : c.deletedHeard;
        };
        r.b.drop(1000000, &AdvGameBoardModel::fall);
        EXPECT_EQ(r.text(), "0/0/5");
        EXPECT_EQ(r.events.size(), c.events);
        // Shows that the board did ask, so the counts above come from the answers and not from a
        // fixed rule.
        EXPECT_FALSE(asked.empty());
    }
}

// The brick 4 with fixed value 40 lands on 6 with 60. Event 8 comes before event 9, and the
// deleted record keeps the 60 that the move overwrote.
TEST(GameBoardMoves, AMoveRecordsBothCellsAndADeletedDestination) {
    RecordingBoard r("4 6/0 0");
    r.b.TriggerMoved = r.b.TriggerDeleted = r.b.MoveFixed = true;
    r.b.setFixed(0, 0, 40);
    r.b.setFixed(1, 0, 60);
    r.b.moveBrick(0, 0, 1, 0);
    EXPECT_EQ(r.text(), "0 4/0 0");
    EXPECT_EQ(r.b.getFixed(1, 0), 40);
    EXPECT_EQ(r.b.getFixed(0, 0), 0);
    EXPECT_EQ(r.eventNumbers(), (std::vector<int32_t>{8, 9}));
    EXPECT_EQ((std::vector<int32_t>{r.b.MovedFixed, r.b.MovedNewX, r.b.MovedNewY, r.b.MovedOldX, r.b.MovedOldY}),
              (std::vector<int32_t>{40, 1, 0, 0, 0}));
    EXPECT_EQ((std::vector<int32_t>{r.b.DeletedFixed, r.b.DeletedX, r.b.DeletedY}), (std::vector<int32_t>{60, 1, 0}));
    // Onto its own cell: the cell is emptied.
    r.b.moveBrick(1, 0, 1, 0);
    EXPECT_EQ(r.text(), "0 0/0 0");
    // A cell outside: nothing, no event.
    r.events.clear();
    r.b.moveBrick(0, 0, 2, 0);
    EXPECT_TRUE(r.events.empty());
}

TEST(GameBoardMoves, SwapAndUndoTwice) {
    RecordingBoard r("1 2/3 4");
    r.b.TriggerMoved = true;
    r.b.MoveFixed = true;
    r.b.setFixed(0, 0, 10);
    r.b.swap(0, 0, 1, 1);
    EXPECT_EQ(r.text(), "4 2/3 1");
    EXPECT_EQ(r.b.getFixed(1, 1), 10);
    EXPECT_EQ(r.b.MovedFixed, 10);  // the second record: the fixed value now at (1, 1)
    // Undo exchanges the two remembered cells again, which raises two more move events, four in
    // all.
    r.b.undoSwap();
    EXPECT_EQ(r.text(), "1 2/3 4");
    EXPECT_EQ(r.b.getFixed(0, 0), 10);
    EXPECT_EQ(r.eventNumbers(), (std::vector<int32_t>{8, 8, 8, 8}));
    r.b.undoSwap();  // the positions stay: swaps again
    EXPECT_EQ(r.text(), "4 2/3 1");
    // A cell outside is recorded and nothing is swapped; undo then does nothing.
    r.b.swap(0, 0, 2, 0);
    // A position of -1 stands for the cell outside and is what makes the following undo do
    // nothing.
    EXPECT_EQ(r.b.SwapBrick2, -1);
    r.b.undoSwap();
    EXPECT_EQ(r.text(), "4 2/3 1");
}

// Bricks are pushed along the positions, not within a row or column: in the 3-wide board, 9 enters
// at position 1, 3 passes from the end of the first row to the start of the second, and 6 drops
// off.
TEST(GameBoardMoves, InsertionPushesBricksOnAndReportsTheOneThatFellOffTwice) {
    RecordingBoard column("1/2/3/4");
    column.b.TriggerDeleted = true;
    column.b.setFixed(0, 3, 44);
    column.b.insertBrick(0, 1, 9);
    EXPECT_EQ(column.text(), "1/9/2/3");
    EXPECT_EQ(column.eventNumbers(), (std::vector<int32_t>{9, 9}));
    EXPECT_EQ((std::vector<int32_t>{column.b.DeletedFixed, column.b.DeletedX, column.b.DeletedY}),
              (std::vector<int32_t>{44, 0, 3}));
    RecordingBoard wide("1 2 3/4 5 6");
    wide.b.insertBrick(1, 0, 9);
    EXPECT_EQ(wide.text(), "1 9 2/3 4 5");
    // Outside: every brick moves on one position, none is written.
    wide.b.insertBrick(7, 7, 8);
    // The outside cell counts as position -1, so pushing starts at position 0, leaves 0 there and
    // drops the 5.
    EXPECT_EQ(wide.text(), "0 1 9/2 3 4");
}

// Counts are taken modulo the line length: 4 on a width of 3 acts as 1. INT32_MIN leaves -2, which
// is also one step to the right; it has no positive counterpart in 32 bits, so it must not be
// negated.
TEST(GameBoardMoves, CyclicShifts) {
    struct Case {
        const char* what;
        bool row;
        int32_t line, count;
        const char* expected;
    };
    const Case cases[] = {
        {"row by 1: to the right", true, 0, 1, "3 1 2/4 5 6/7 8 9"},
        {"row by -W: unchanged", true, 1, -3, "1 2 3/4 5 6/7 8 9"},
        {"row by 0", true, 2, 0, "1 2 3/4 5 6/7 8 9"},
        {"row by W + 1", true, 2, 4, "1 2 3/4 5 6/9 7 8"},
        {"row by -1", true, 0, -1, "2 3 1/4 5 6/7 8 9"},
        {"column by 1: down", false, 0, 1, "7 2 3/1 5 6/4 8 9"},
        {"column by W + 1", false, 2, 4, "1 2 9/4 5 3/7 8 6"},
        {"a row outside: nothing written", true, 5, 1, "1 2 3/4 5 6/7 8 9"},
        {"the smallest count", true, 0, INT32_MIN, "3 1 2/4 5 6/7 8 9"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RecordingBoard r("1 2 3/4 5 6/7 8 9");
        r.b.TriggerMoved = true;
        if (k.row)
            r.b.shiftHorizontal(k.line, k.count);
        else
            r.b.shiftVertical(k.line, k.count);
        EXPECT_EQ(r.text(), k.expected);
        // One event for each of the three cells in the line, even where the count leaves the
        // bricks in place.
        EXPECT_EQ(r.events.size(), 3u);  // raised for a line outside too
    }
    RecordingBoard r("1 2 3");
    EXPECT_EQ(r.b.wrapX(-3), 0);
    EXPECT_EQ(r.b.wrapX(2), 2);
    EXPECT_EQ(r.b.wrapX(-1), 2);
    r.b.TriggerMoved = true;
    r.b.shiftHorizontal(0, 1);
    // The records hold the last move raised, here the brick that wrapped from the right end to the
    // left.
    EXPECT_EQ((std::vector<int32_t>{r.b.MovedOldX, r.b.MovedNewX}), (std::vector<int32_t>{2, 0}));
}

// Mode 0 just empties the line, 1 closes the gap from above or from the left, and 2 from below or
// from the right. A line far outside is accepted, and the shift then covers the bricks at the
// opposite edge.
TEST(GameBoardMoves, DeletingLinesWithTheirModes) {
    struct Case {
        const char* what;
        bool row;
        int32_t line, mode;
        const char* expected;
    };
    const Case cases[] = {
        {"row, delete only", true, 1, 0, "1 2 3/0 0 0/7 8 9"},
        {"row, push down", true, 1, 1, "0 0 0/1 2 3/7 8 9"},
        {"row, pull up", true, 1, 2, "1 2 3/7 8 9/0 0 0"},
        {"top row, push down: nothing to push", true, 0, 1, "0 0 0/4 5 6/7 8 9"},
        {"bottom row, pull up: nothing to pull", true, 2, 2, "1 2 3/4 5 6/0 0 0"},
        {"bottom row, push down", true, 2, 1, "0 0 0/1 2 3/4 5 6"},
        {"column, push right", false, 1, 1, "0 1 3/0 4 6/0 7 9"},
        {"column, pull left", false, 0, 2, "2 3 0/5 6 0/8 9 0"},
        {"row below the board, pull up: the whole board moves up", true, -1, 2, "4 5 6/7 8 9/0 0 0"},
        {"row past the board, push down", true, 1000000000, 1, "0 0 0/1 2 3/4 5 6"},
        {"column far left, pull left", false, -1000000000, 2, "2 3 0/5 6 0/8 9 0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RecordingBoard r("1 2 3/4 5 6/7 8 9");
        r.b.TriggerDeleted = true;
        if (k.row)
            r.b.deleteHorizontal(k.line, k.mode);
        else
            r.b.deleteVertical(k.line, k.mode);
        EXPECT_EQ(r.text(), k.expected);
        size_t deletions = 0;
        // Moves into cells already emptied must not count as deletions. This holds when the shift
        // begins next to the gap and works away from it; the other order would cover bricks.
        for (const Raised& e : r.events) deletions += e.event == 9 ? 1 : 0;
        // Three bricks go in each case: deleted in the line, or covered by a pull from outside it.
        EXPECT_EQ(deletions, 3u);
    }
}

TEST(GameBoardMoves, DeletionsRecordTheCell) {
    RecordingBoard r("1 2/3 4");
    r.b.TriggerDeleted = true;
    r.b.MoveFixed = true;
    r.b.setFixed(1, 1, 77);
    r.b.markUsed(1, 1);
    r.b.markUsed(0, 0);
    // Marking a cell outside is ignored.
    r.b.markUsed(9, 9);
    r.b.deleteMarked();
    EXPECT_EQ(r.text(), "0 2/3 0");
    EXPECT_EQ(r.b.StateBoard, (std::vector<int32_t>{0, 0, 0, 0}));
    // The last record is (1, 1) although that cell was marked first: deletion goes by position,
    // not in the order of marking.
    EXPECT_EQ((std::vector<int32_t>{r.b.DeletedFixed, r.b.DeletedX, r.b.DeletedY}), (std::vector<int32_t>{77, 1, 1}));
    EXPECT_EQ(r.b.getFixed(1, 1), 0);
    // A single brick keeps its fixed value and mark; outside it records -1 and writes nothing.
    r.b.setFixed(1, 0, 5);
    r.b.markUsed(1, 0);
    r.b.deleteBrick(1, 0);
    EXPECT_EQ(r.b.getFixed(1, 0), 5);
    EXPECT_EQ(r.b.markAtPos(1), 1);
    r.b.deleteBrick(4, 0);
    EXPECT_EQ((std::vector<int32_t>{r.b.DeletedFixed, r.b.DeletedX, r.b.DeletedY}), (std::vector<int32_t>{-1, 4, 0}));
    // Two events from the marked cells, one from the single brick and one from the cell outside.
    EXPECT_EQ(r.eventNumbers(), (std::vector<int32_t>{9, 9, 9, 9}));
}

// ---------------------------------------------------------------------------------------------
// Loops, sizes, fall tests

TEST(GameBoardLoops, CellLoopsVisitTheirCellsAndAnInnerLoopReplacesTheList) {
    RecordingBoard r("1 2 1/2 1 2", 1);
    std::vector<int32_t> visited;
    r.during = [&](int32_t e) {
        if (e == 2) visited.push_back(r.b.Looped[static_cast<size_t>(r.b.LoopedIndex)]);
    };
    r.b.loopBoardOfType(1);
    EXPECT_EQ(visited, (std::vector<int32_t>{0, 2, 4}));
    visited.clear();
    r.b.loopSurrounding(0, 0);
    // Neighbours outside the board are left out of the list, so a corner yields three cells.
    EXPECT_EQ(visited, (std::vector<int32_t>{1, 3, 4}));
    visited.clear();
    r.b.loopHorizontal(5);
    // A row outside still gives one step for each column, with -1 as the position.
    EXPECT_EQ(visited, (std::vector<int32_t>{-1, -1, -1}));
    visited.clear();
    r.b.loopVertical(2);
    EXPECT_EQ(visited, (std::vector<int32_t>{2, 5}));
    // The first step of an entire-board loop starts a row loop: the outer loop goes on over the
    // row's cells from index 1.
    visited.clear();
    bool inner = false;
    r.during = [&](int32_t e) {
        if (e != 2) return;
        visited.push_back(r.b.Looped[static_cast<size_t>(r.b.LoopedIndex)]);
        // The inner loop raises event 2 as well, so without this flag each of its steps would
        // start another loop without end.
        if (!inner) {
            inner = true;
            r.b.loopHorizontal(1);
        }
    };
    r.b.loopEntireBoard();
    // The outer loop visits 0, the inner one 3, 4, 5 and leaves that list behind; the outer loop
    // then continues at index 1 with 4 and 5 and ends at the new size.
    EXPECT_EQ(visited, (std::vector<int32_t>{0, 3, 4, 5, 4, 5}));
}

TEST(GameBoardLoops, TheFoundBrickLoopRereadsTheListSize) {
    RecordingBoard r("1 1 1", 1);
    r.b.searchConnected(0, 0);
    std::vector<int32_t> indexes;
    r.during = [&](int32_t e) {
        if (e != 1) return;
        indexes.push_back(r.b.LoopIndex);
        // Removing one of three bricks during the first step leaves two, so index 2 must not be
        // visited.
        if (r.b.LoopIndex == 0) r.b.Bricks.pop_back();
    };
    r.b.loopFoundBricks();
    EXPECT_EQ(indexes, (std::vector<int32_t>{0, 1}));
}

TEST(GameBoardSize, SizesOutsideTheLimitsAreRefusedOrEmpty) {
    AdvGameBoardModel b;
    ASSERT_TRUE(b.resize(3, 2));
    b.setBrick(1, 1, 5);
    struct Case {
        int32_t w, h;
        bool taken;
        int32_t width, height;
    };
    // The cases share one board and their order matters: a refused size keeps the previous one,
    // hence the repeated 1024 x 1024. The limit is 1048576 cells, and a side is limited too, as 0
    // x 1000000000 is refused. Negative sides become 0.
    const Case cases[] = {
        {-4, 5, true, 0, 5},
        {1024, 1024, true, 1024, 1024},
        {1024, 1025, false, 1024, 1024},
        {0, 1000000000, false, 1024, 1024},
        {INT32_MAX, INT32_MAX, false, 1024, 1024},
        {1048576, 1, true, 1048576, 1},
        {INT32_MIN, INT32_MIN, true, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.w) + " x " + std::to_string(k.h));
        EXPECT_EQ(b.resize(k.w, k.h), k.taken);
        EXPECT_EQ(b.BSizeX, k.width);
        EXPECT_EQ(b.BSizeY, k.height);
        EXPECT_EQ(static_cast<int64_t>(b.Board.size()), b.cellCount());
    }
    // On a 0 x 5 board every read is outside and no loop runs.
    b.resize(0, 5);
    EXPECT_EQ(b.getBrick(0, 0), -1);
    // With a width of 0 the column cannot come from a remainder, which would divide by zero; the
    // position is returned as it is.
    EXPECT_EQ(b.getXbrick(3), 3);
    b.fall();
    b.shiftHorizontal(0, 1);
    b.insertBrick(0, 0, 1);
    EXPECT_TRUE(b.Board.empty());
}

TEST(GameBoardSize, AnEventResizingTheBoardMidOperationIsSafe) {
    // Each operation runs on a 4 x 4 board whose first event shrinks it to 1 x 1; the rest of
    // the operation reads the new size and reaches no cell beyond it.
    const std::vector<std::function<void(AdvGameBoardModel&)>> operations = {
        [](AdvGameBoardModel& b) { b.searchHorizontal(1); },
        [](AdvGameBoardModel& b) { b.searchVertical(1); },
        [](AdvGameBoardModel& b) { b.searchDiagonalsLR(1); },
        [](AdvGameBoardModel& b) { b.searchDiagonalsRL(1); },
        [](AdvGameBoardModel& b) { b.fall(); },
        [](AdvGameBoardModel& b) { b.fallRight(); },
        [](AdvGameBoardModel& b) { b.deleteMarked(); },
        [](AdvGameBoardModel& b) { b.deleteHorizontal(3, 2); },
        [](AdvGameBoardModel& b) { b.deleteVertical(3, 1); },
        [](AdvGameBoardModel& b) { b.insertBrick(0, 0, 3); },
        [](AdvGameBoardModel& b) { b.shiftHorizontal(3, 1); },
        [](AdvGameBoardModel& b) { b.shiftVertical(3, 1); },
        [](AdvGameBoardModel& b) { b.swap(3, 3, 0, 0); },
        [](AdvGameBoardModel& b) { b.loopEntireBoard(); },
        [](AdvGameBoardModel& b) { b.loopFoundBricks(); },
    };
    for (size_t i = 0; i < operations.size(); i++) {
        SCOPED_TRACE(i);
        // Runs of 1, a minimum of 1 and gaps for bricks to fall into give the different operations
        // something to raise.
        RecordingBoard r("1 1 1 0/1 1 1 0/1 1 0 1/0 1 1 1", 1);
        r.b.TriggerMoved = r.b.TriggerDeleted = true;
        for (int32_t p = 0; p < 16; p++) r.b.setMarkAtPos(p, 1);
        // Positions that exist on 4 x 4 but not on 1 x 1, so the marking calls in the callback
        // meet entries past the new size.
        r.b.Bricks = {15, 14, 13};
        r.during = [&](int32_t) {
            r.b.resize(1, 1);
            r.b.markCurrentBrick();
            r.b.markCurrentSystem();
        };
        operations[i](r.b);
        // Without an event the board would never have shrunk, and the operation would have proved
        // nothing.
        EXPECT_FALSE(r.events.empty());
        EXPECT_EQ(r.b.cellCount(), 1);
        EXPECT_EQ(r.b.Board.size(), 1u);
    }
}

// The whole line towards the given side counts, not just the next cell: the 7 at (2, 2) can fall
// up because (2, 0) is empty, though the 4 stands between them.
TEST(GameBoardFallTests, ABrickCanFallTowardsAnyEmptyCellOnItsSide) {
    RecordingBoard r("1 2 0/3 0 4/5 6 7");
    struct Case {
        int32_t x, y, dx, dy;
        bool expected;
    };
    const Case cases[] = {
        {0, 2, 0, 1, false},  // bottom row
        {1, 0, 0, 1, true},   // empty cell right below
        {2, 2, 0, -1, true},  // empty cell two above
        {0, 0, 0, -1, false}, // top row
        {0, 1, 1, 0, true},
        {2, 1, -1, 0, true},
        {0, 2, 1, 0, false},  // a full row
        {2, 0, 0, 1, false},  // an empty cell cannot fall
        {5, 0, 0, 1, false},  // outside
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y) + " by " + std::to_string(k.dx) + "," +
                     std::to_string(k.dy));
        EXPECT_EQ(r.b.canFall(k.x, k.y, k.dx, k.dy), k.expected);
    }
}

TEST(GameBoardImport, ObjectsImportedInOneTickFillTheLastCellsBackwards) {
    AdvGameBoardModel b;
    b.resize(3, 3);
    for (int32_t f : {101, 102, 103}) b.importFixed(f);
    // Each import goes to the last position minus the number imported so far: 101 to 8, 102 to 7,
    // 103 to 6.
    EXPECT_EQ(b.FixedBoard, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 103, 102, 101}));
    EXPECT_EQ(b.AddIncrement, 3);
    b.setCellDimensions(0, 5);
    // A cell width of 0 is raised to 1.
    EXPECT_EQ(b.CellWidth, 1);
    EXPECT_EQ(b.CellHeight, 5);
}

}  // namespace
}  // namespace gameboardtest
