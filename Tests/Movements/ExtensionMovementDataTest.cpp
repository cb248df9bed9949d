// Kind-14 definitions written by the data-file writer, read by the definition list and started on an
// object: every module's fields reach its movement, and short blocks read zeros past their end.
#include <gtest/gtest.h>

#include "CRunMvtquandrel_circular.h"
#include "CRunMvtquandrel_invaders.h"
#include "CRunMvtquandrel_regpolygon.h"
#include "CRunMvtquandrel_simple_ellipse.h"
#include "CRunMvtquandrel_sinewave.h"
#include "Movements/ExtensionMovementFixture.h"
#include "Objects/ObjectFixtures.h"
#include "ObjectWriterMvtExtensions.h"

using namespace gvdwriter;
using namespace movetest;

namespace {
// Builds a running frame from serialized bytes rather than from a definition made in memory. The
// constructor writes the definition, loads it back through CMoveDefList, registers an object type
// on the result and creates one object at (40, 60), so a test sees what survived the round trip.
struct LoadedFrame : MovementFrame {
    CObject* ho = nullptr;
    explicit LoadedFrame(const MovementDefinition& def, bool unicode) {
        DataWriter bytes;
        bytes.zeros(5).raw(movementBlock({def}, unicode));  // the block does not start the file
        auto file = readerOver(bytes.bytes, unicode);
        file->seek(5);
        auto list = std::make_unique<CMoveDefList>();
        // These are EXPECT because the fatal ASSERT macros return from the function, which a
        // constructor doesn't allow; after a failed load the setup therefore carries on.
        EXPECT_TRUE(list->load(*file));
        EXPECT_EQ(list->moveList.size(), 1u);
        // Ownership leaves the list here. List, reader and bytes all end with the constructor,
        // while the object lives on with the frame.
        std::vector<std::unique_ptr<CMoveDef>> defs = std::move(list->moveList);
        int16_t type = objectType(std::move(defs));
        start();
        ho = create(type, 40, 60);
    }
    // Answers null both when the object's movement is not the extension wrapper and when the
    // wrapper holds another module's class, so callers assert on it before reading fields.
    template <typename T>
    T* movement() const {
        auto* w = dynamic_cast<CMoveExtension*>(ho->rom->rmMovement.get());
        return w != nullptr ? dynamic_cast<T*>(w->extension()) : nullptr;
    }
};
}  // namespace

TEST(ExtensionMovementData, EveryModulesFieldsReachItsMovement) {
    // Runs everything in both text encodings, since the module name is text while the fields are
    // 32-bit numbers. Each inner scope destroys its frame before the next is built.
    for (bool unicode : {false, true}) {
        SCOPED_TRACE(unicode);
        {
            // The mixed-case name and the extra ".abc" must still select the circular module.
            LoadedFrame f(mvtExtensionDefinition(u"Quandrel-Circular",
                                                 circularBlock({1, 2, 3, 4, 5, 6, 0, 2, 9, 10}), u".abc"),
                          unicode);
            auto* m = f.movement<CRunMvtquandrel_circular>();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ((std::vector<int32_t>{m->m_dwCX, m->m_dwCY, m->m_dwRadius, m->m_dwStartAngle, m->m_dwRmin,
                                            m->m_dwRmax, m->m_dwFlags, m->m_dwOnEnd, m->m_dwAngVel, m->m_dwSpiVel}),
                      (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 0, 2, 9, 10}));
            EXPECT_TRUE(m->r_Stopped);
            // The object's speed follows the angular velocity, 9, and not the spiral velocity, 10.
            EXPECT_EQ(f.ho->roc->rcSpeed, 9);
        }
        {
            LoadedFrame f(mvtExtensionDefinition(mvtmodule::regpolygon, polygonBlock({-1, -2, 5, 70, 1, 30, -40})),
                          unicode);
            auto* m = f.movement<CRunMvtquandrel_regpolygon>();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ((std::vector<int32_t>{m->m_dwCX, m->m_dwCY, m->m_dwNumSides, m->m_dwRadius, m->m_dwFlags,
                                            m->m_dwRotAng, m->m_dwVel}),
                      (std::vector<int32_t>{-1, -2, 5, 70, 1, 30, -40}));
        }
        {
            LoadedFrame f(mvtExtensionDefinition(mvtmodule::ellipse, ellipseBlock({7, 8, 9, 10, 11, 1, 13, 14})),
                          unicode);
            auto* m = f.movement<CRunMvtquandrel_simple_ellipse>();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ((std::vector<int32_t>{m->m_dwCX, m->m_dwCY, m->m_dwRadiusX, m->m_dwRadiusY, m->m_dwStartAngle,
                                            m->m_dwFlags, m->m_dwAngVel, m->m_dwOffset}),
                      (std::vector<int32_t>{7, 8, 9, 10, 11, 1, 13, 14}));
        }
        {
            LoadedFrame f(mvtExtensionDefinition(mvtmodule::sinewave, sineWaveBlock({1, 100, 300, 60, 5, 6, 7, 3})),
                          unicode);
            auto* m = f.movement<CRunMvtquandrel_sinewave>();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ((std::vector<int32_t>{m->m_dwFlags, m->m_dwSpeed, m->m_dwFinalX, m->m_dwFinalY, m->m_dwAmp,
                                            m->m_dwAngVel, m->m_dwStartAngle, m->m_dwOnEnd}),
                      (std::vector<int32_t>{1, 100, 300, 60, 5, 6, 7, 3}));
            EXPECT_EQ(m->r_StartX, 40);
            EXPECT_EQ(m->r_StartY, 60);
            // The final position is absolute: from the start at x 40 to 300 is 260 pixels, with y
            // staying at 60. Speed 100 thus comes out as 2 pixels a tick.
            EXPECT_DOUBLE_EQ(m->r_Steps, 130.0);  // 260 pixels at 2 a tick
        }
        {
            LoadedFrame f(mvtExtensionDefinition(mvtmodule::invaders, invadersBlock({1, 1, 0, 6, 7, 40, 99})), unicode);
            auto* m = f.movement<CRunMvtquandrel_invaders>();
            ASSERT_NE(m, nullptr);
            const CRunMvtInvaderData* d = m->record();
            ASSERT_NE(d, nullptr);
            // Not a plain copy of the block: the third field, 0, with a step of 6 gives cdx -6,
            // and the speed field 40 is kept as initialSpeed while speed becomes 61.
            EXPECT_EQ((std::vector<int32_t>{d->isMoving, d->autoSpeed, d->cdx, d->dx, d->dy, d->speed, d->initialSpeed}),
                      (std::vector<int32_t>{1, 1, -6, 6, 7, 61, 40}));
            // The list identifies the object by its fixed value.
            EXPECT_EQ(d->myList, (std::vector<int32_t>{f.ho->fixedValue()}));
        }
    }
}

TEST(ExtensionMovementData, ShortBlocksReadZerosPastTheirEnd) {
    struct Case {
        // Block size in bytes, including the skipped first byte, so the fields start at 1, 5 and
        // 9. Length 7 cuts the second field in half, and it reads as 0 rather than as its
        // remaining bytes; 41 holds all ten fields.
        size_t length;
        std::vector<int32_t> fields;  // cx, cy, radius
    } cases[] = {
        {0, {0, 0, 0}}, {1, {0, 0, 0}}, {5, {11, 0, 0}}, {7, {11, 0, 0}}, {9, {11, 22, 0}}, {41, {11, 22, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The seventh field, the flags, is 1, so only the full block starts moving.
        LoadedFrame f(mvtExtensionDefinition(mvtmodule::circular, circularBlock({11, 22, 33, 0, 0, 99, 1}, c.length)),
                      false);
        auto* m = f.movement<CRunMvtquandrel_circular>();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ((std::vector<int32_t>{m->m_dwCX, m->m_dwCY, m->m_dwRadius}), c.fields);
        // A block too short for its flags starts stopped.
        EXPECT_EQ(m->r_Stopped, c.length < 41);
    }
}
