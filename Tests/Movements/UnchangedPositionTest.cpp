// The movement kinds that say setting the position an object already has changes nothing for them
// (so that a caller placing objects every tick may leave an unmoved one alone): set to where the
// object is, it keeps its place, its changed mark and its slot's move flag. The path movement, which
// shifts its path and notes a change even then, does not say so. The same kinds say their setters are
// the plain ones: set elsewhere, the object is stored there, marked changed and its slot's move flag
// raised.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "CMove.h"
#include "CObject.h"
#include "CRMvt.h"
#include "Movements/MovementFixture.h"

using namespace movetest;

namespace unchangedposition {

TEST(MovementUnchangedPosition, OnlyTheKindsItChangesNothingForSaySo) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CMoveDef>()> definition;
        int32_t installed;  // a run-time movement put in its place (0 for none)
        bool ignores;
        bool plain;
    };
    const Case cases[] = {
        {"static", [] { return plainDefinition(0); }, 0, true, true},
        {"mouse", [] { return mouseDefinition(-50, 50, -50, 50); }, 0, true, true},
        {"generic", [] { return std::unique_ptr<CMoveDef>(genericDefinition(50, 5, 5, 0xFFFFFFFFu)); }, 0, true, true},
        {"race", [] { return std::unique_ptr<CMoveDef>(raceDefinition(50, 5, 5, 10, 0, 0)); }, 0, true, true},
        {"ball", [] { return std::unique_ptr<CMoveDef>(ballDefinition(50, 0, 0, 0)); }, 0, true, true},
        {"platform", [] { return std::unique_ptr<CMoveDef>(platformDefinition(50, 5, 5, 0, 5, 5)); }, 0, true, true},
        {"disappear", [] { return plainDefinition(0); }, CMoveDef::MVTYPE_DISAPPEAR, true, true},
        {"bullet", [] { return plainDefinition(0); }, CMoveDef::MVTYPE_BULLET, true, true},
        {"path", [] { return std::unique_ptr<CMoveDef>(pathDefinition({{50, 0, 40, 0, 40}})); }, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovementFrame f;
        std::vector<std::unique_ptr<CMoveDef>> definitions;
        definitions.push_back(c.definition());
        int16_t type = f.objectType(std::move(definitions));
        f.start();
        CObject* o = f.create(type, 100, 100, 0, f.solid(4, 4));
        ASSERT_TRUE(o != nullptr && o->rom && o->rom->rmMovement && o->roc);
        if (c.installed != 0) o->rom->initSimple(o, c.installed, false);
        CMove& m = *o->rom->rmMovement;
        EXPECT_EQ(m.ignoresUnchangedPosition(), c.ignores);
        const int32_t x = o->hoX, y = o->hoY;
        o->roc->rcChanged = 0;
        o->rom->rmMoveFlag = false;
        m.setXPosition(x);
        m.setYPosition(y);
        EXPECT_EQ(o->hoX, x);
        EXPECT_EQ(o->hoY, y);
        EXPECT_EQ(o->roc->rcChanged == 0 && !o->rom->rmMoveFlag, c.ignores);
        EXPECT_EQ(m.plainPosition(), c.plain);
        m.setXPosition(x + 7);
        m.setYPosition(y - 3);
        EXPECT_EQ(o->hoX, x + 7);
        EXPECT_EQ(o->hoY, y - 3);
        EXPECT_EQ(o->roc->rcChanged, 1);
        EXPECT_TRUE(o->rom->rmMoveFlag);
    }
}

}  // namespace unchangedposition
