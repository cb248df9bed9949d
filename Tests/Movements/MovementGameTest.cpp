// Movements in a loaded game: definitions read from the data file, the frame's time-based flag, and
// wrapping asked for by a leaves-the-frame event with a wrap action, through the real application.
#include <gtest/gtest.h>

#include "CRunFrame.h"
#include "EventWriter.h"
#include "Objects/ObjectTableFixtures.h"

namespace movementgame_test {

using namespace objecttable;
// Named here: other files of a unity batch bring in fixtures with handles of the same names.
using objecttable::MOVES;
using objecttable::SPRITES;
using namespace gvdwriter;

// Handle 0 follows the pointer in a box 30 pixels each way; 1 has one unknown kind then a static
// movement; 2 has a static movement and wraps left and right.
std::vector<Type> movingTypes() {
    return {
        {.handle = 0, .oeFlags = MOVES | SPRITES, .name = u"Follower",
         .movements = movementBlock({{.kind = 1, .kindData = mouseMovementData(-30, 30, -30, 30)}}, false)},
        {.handle = 1, .oeFlags = MOVES | SPRITES, .name = u"Odd",
         .movements = movementBlock({{.kind = 42, .dirAtStart = 1 << 6, .kindData = words({1, 2})}, {.kind = 0}}, false)},
        {.handle = 2, .oeFlags = MOVES | SPRITES, .name = u"Wrapper", .movements = movementBlock({{.kind = 0}}, false)},
    };
}

TEST(MovementGame, DefinitionsEventsAndWrapping) {
    FrameDescription f = frameOf({{0, 0, 100, 100, 0, 0, 0}, {1, 1, 50, 50, 0, 0, 0}, {2, 2, 300, 60, 0, 0, 0}});
    f.width = 320, f.height = 240;
    f.virtualRect = std::vector<int32_t>{0, 0, 320, 240};
    f.flags = 0x8000;
    f.movementTimerBase = 60;
    EventProgramWriter w;
    w.event({objectevent::leavesFrame(2, 2)}, {objectevent::wrap(2, 2)});
    f.events = w.body();
    PlayedApp played(movingTypes(), {f});
    ASSERT_NE(played.run, nullptr);
    CObject* follower = played.chain(0).at(0);
    CObject* odd = played.chain(1).at(0);
    CObject* wrapper = played.chain(2).at(0);
    EXPECT_EQ(follower->roc->rcMovementType, 1);
    EXPECT_EQ(odd->roc->rcMovementType, 0);  // an unknown kind stands still
    EXPECT_EQ(odd->roc->rcDir, 6);
    EXPECT_EQ(wrapper->rom->rmWrapping, 0xF);
    EXPECT_NE(played.run->rhFrame->leFlags & 0x8000, 0);

    played.run->rh2MouseX = 200, played.run->rh2MouseY = 90;
    // An object without an image has no box: this one gets one, and wakes as it would on the screen.
    wrapper->hoImgWidth = wrapper->hoImgHeight = 10;
    wrapper->ros->rsFlags &= static_cast<uint16_t>(~CRSpr::RSFLAG_SLEEPING);
    wrapper->setX(330);  // wholly past the right edge
    played.tick();
    EXPECT_EQ(follower->hoX, 130);  // held in its box
    EXPECT_EQ(follower->hoY, 90);
    // The first tick took it to its box's corner nearest the pointer at (0, 0): (70, 70).
    EXPECT_EQ(follower->roc->rcSpeed, 250);
    EXPECT_EQ(wrapper->hoX, 10);
}

}  // namespace movementgame_test
