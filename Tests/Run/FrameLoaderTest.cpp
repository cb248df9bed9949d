/*
 * Checks how a frame is read when an application starts playing it: header values, layers, level
 * objects, events, the size taken from the view and the images its objects need. The tests
 * describe an application in memory, load it, call startApplication, and let the first
 * playApplication load the frame; after that app->frame, app->run and the banks can be inspected.
 * Setting rhQuit on the run before a further playApplication moves on to the next frame. Damaged
 * data shows as a false answer from playApplication, while the application itself still loads.
 */
#include <gtest/gtest.h>

#include "CEventProgram.h"
#include "CImageBank.h"
#include "COIList.h"
#include "Events/EventRunSupport.h"
#include "ImageWriter.h"
#include "ObjectWriter.h"
#include "Run/RunFixtures.h"
#include "Support/LogCapture.h"

namespace {

// Answers a fixed 1024 x 768 for both sizes, so the expected frame sizes do not depend on the
// machine running the tests.
struct ViewHost : IRunAppHost {
    void viewSize(double& w, double& h) override { w = 1024, h = 768; }
    void screenSize(double& w, double& h) override { w = 1024, h = 768; }
};

// Answers null when the application cannot be loaded, which callers must check before use. The
// frame is not loaded yet on return: the host is set first, so that the first playApplication
// already sees its view size. The host is passed as a plain pointer and has to outlive the
// application.
std::unique_ptr<CRunApp> appWithFrame(const FrameDescription& f, IRunAppHost* host = nullptr) {
    AppDescription d = runApplication(0);
    d.header.nbFrames = 1;
    d.frames = {f};
    auto app = loadedApp(d);
    if (app == nullptr) return nullptr;
    app->startApplication();
    if (host != nullptr) app->setView(host);
    return app;
}

TEST(FrameLoader, ReadsHeaderLayersLevelObjectsAndOptions) {
    auto app = appWithFrame(frameWithLevelObjects());
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->playApplication(false));
    CRunFrame& frame = *app->frame;
    EXPECT_EQ(frame.leWidth, 640);
    EXPECT_EQ(frame.leBackground, 0x302010);  // red and blue exchanged
    EXPECT_EQ(frame.leEditWinWidth, 320);     // the application's window is smaller
    EXPECT_EQ(frame.leEditWinHeight, 240);
    EXPECT_EQ(frame.frameName, u"Level");
    EXPECT_EQ(frame.m_wRandomSeed, 1234);
    EXPECT_EQ(frame.m_dwMvtTimerBase, 60);
    EXPECT_EQ(frame.joystick, 2);
    EXPECT_EQ(frame.iPhoneOptions, 0x13);
    EXPECT_EQ(frame.maxObjects, 500);  // from the event program every written frame carries
    EXPECT_FALSE(frame.hasFadeIn());
    EXPECT_FALSE(frame.hasFadeOut());

    ASSERT_EQ(frame.nLayers, 2);
    const CLayer& front = *frame.layers[1];
    EXPECT_EQ(front.pName, u"Front");
    EXPECT_EQ(front.dwOptions, 2);
    EXPECT_DOUBLE_EQ(front.xCoef, 0.5);
    EXPECT_DOUBLE_EQ(front.yCoef, 0.25);
    EXPECT_EQ(front.nFirstLOIndex, 1);
    EXPECT_EQ(front.backUp_dwOptions, 2);
    EXPECT_DOUBLE_EQ(front.backUp_yCoef, 0.25);
    EXPECT_EQ(front.backUp_nFirstLOIndex, 1);
    EXPECT_EQ(front.pBkd2, nullptr);

    // Four objects are listed, and the handle table is as long as the largest handle plus one: 7 +
    // 1 = 8.
    CLOList& los = *frame.LOList;
    EXPECT_EQ(los.nIndex, 4);
    EXPECT_EQ(los.lHandleToIndex, 8);
    ASSERT_NE(los.getLOFromHandle(7), nullptr);
    EXPECT_EQ(los.getLOFromHandle(7)->loX, 100);
    EXPECT_EQ(los.getLOFromHandle(7)->loLayer, 1);
    EXPECT_EQ(los.getLOFromHandle(7)->loType, 2);
    EXPECT_EQ(los.getLOFromHandle(0)->loType, 1);
    // Negative handles, the gaps 1, 5 and 6, the first handle past the table (8) and one far
    // beyond it all answer null. The object with handle -4 is in the list, but can be reached by
    // index or by walking, not by handle.
    for (int handle : {-4, -1, 1, 5, 6, 8, 1000}) EXPECT_EQ(los.getLOFromHandle(handle), nullptr) << handle;
    EXPECT_EQ(los.getLOFromIndex(3)->loHandle, -4);
    EXPECT_EQ(los.getLOFromIndex(4), nullptr);
    std::vector<int> order;
    // The walk follows list order, not handle order, and passes over handle 0, whose type is 1.
    for (CLO* lo = los.first_LevObj(); lo != nullptr; lo = los.next_LevObj()) order.push_back(lo->loHandle);
    EXPECT_EQ(order, (std::vector<int>{7, 3, -4}));

    // Only the object types the frame places have their definitions loaded.
    COIList& oil = *app->OIList;
    EXPECT_NE(oil.getOIFromHandle(2)->oiOC, nullptr);
    EXPECT_NE(oil.getOIFromHandle(3)->oiOC, nullptr);
    EXPECT_EQ(oil.getOIFromHandle(5)->oiOC, nullptr);
}

TEST(FrameLoader, FrameWithoutSeedOrLevelObjects) {
    FrameDescription f;
    f.levelObjects = std::vector<LevelObjectRecord>{{0, 0, 0, 0, 0, 0, 0}};  // only a backdrop
    auto app = appWithFrame(f);
    ASSERT_TRUE(app->playApplication(false));
    // -1 stands for a frame that gives no seed.
    EXPECT_EQ(app->frame->m_wRandomSeed, -1);
    EXPECT_EQ(app->frame->LOList->first_LevObj(), nullptr);
    // The walk skips the backdrop, yet its handle still counts: 0 + 1 = 1 entry. With no level
    // objects at all, as below, the table is empty and even handle 0 finds nothing.
    EXPECT_EQ(app->frame->LOList->lHandleToIndex, 1);

    auto bare = appWithFrame(FrameDescription{});
    ASSERT_TRUE(bare->playApplication(false));
    EXPECT_EQ(bare->frame->LOList->lHandleToIndex, 0);
    EXPECT_EQ(bare->frame->LOList->getLOFromHandle(0), nullptr);
    EXPECT_EQ(bare->frame->nLayers, 0);
}

TEST(FrameLoader, AFrameWithoutEventsRunsNoneAndHoldsTheDefaultNumberOfObjects) {
    // The first frame adds 1 to a global value every tick, for up to 1,000 objects.
    EventProgramWriter program;
    // Both numbers differ from what the second frame must end with (500 objects, 0 players), so
    // values left over from this frame would be noticed.
    program.maxObjects = 1000;
    program.nPlayers = 2;
    program.event({eventrun::always()}, {eventrun::addGlobal(0, 1)});
    AppDescription d = runApplication(2);
    d.globalValues = {0};
    d.frames[0].events = program.body();
    d.frames[1].withoutEvents = true;
    // Declared before the application so that it is destroyed after the run that was given its
    // address.
    ManualRunClock clock;
    auto app = loadedApp(d);
    ASSERT_NE(app, nullptr);
    app->startApplication();
    ASSERT_TRUE(app->playApplication(false));
    app->run->setClock(&clock);
    for (int i = 0; i < 3; i++) {
        clock.advance(20);
        ASSERT_TRUE(app->playApplication(false));
    }
    ASSERT_EQ(app->frame->maxObjects, 1000);
    // Without this check a program that does nothing would also pass the comparison after the
    // frame change.
    ASSERT_GT(app->getGlobalValueAt(0)->getInt(), 0) << "the first frame's event runs";

    app->run->rhQuit = CRun::LOOPEXIT_NEXTLEVEL;  // after this tick's events
    ASSERT_TRUE(app->playApplication(false));
    ASSERT_EQ(app->currentFrame, 1);
    // Read after the change of frame, because the tick that leaves the first frame still runs its
    // events and may add to the value.
    int32_t counted = app->getGlobalValueAt(0)->getInt();
    for (int i = 0; i < 3; i++) {
        clock.advance(20);
        ASSERT_TRUE(app->playApplication(false));
    }
    EXPECT_EQ(app->getGlobalValueAt(0)->getInt(), counted) << "the second frame has no events";
    EXPECT_FALSE(app->events->hasProgram());
    EXPECT_EQ(app->frame->maxObjects, 500);
    EXPECT_EQ(app->run->rhMaxObjects, 500);
    EXPECT_EQ(app->run->rhObjectList.size(), 500u);
    EXPECT_EQ(app->run->rhNPlayers, 0);
}

TEST(FrameLoader, TheLargestHandleFindsItsLevelObject) {
    FrameDescription f;
    // The table for handle 32767 needs 32768 entries, one more than a signed 16-bit number can
    // hold; a length cut to that width would turn negative and hide both objects. The small handle
    // 2 comes second in the list, so the largest is not simply the last one read.
    f.levelObjects = std::vector<LevelObjectRecord>{{32767, 0, 11, 0, 0, 0, 0}, {2, 0, 22, 0, 0, 0, 0}};
    auto app = appWithFrame(f);
    ASSERT_TRUE(app->playApplication(false));
    CLOList& los = *app->frame->LOList;
    for (int handle : {32767, 2}) {
        ASSERT_NE(los.getLOFromHandle(handle), nullptr) << handle;
        EXPECT_EQ(los.getLOFromHandle(handle)->loHandle, handle);
    }
    EXPECT_EQ(los.getLOFromHandle(32766), nullptr);
}

TEST(FrameLoader, FrameTakingTheViewSize) {
    struct Case {
        std::vector<int32_t> rect;
        int32_t right, bottom;
    };
    // Right and bottom each become the larger of the rectangle's edge and the view's size: 640
    // gives 1024, while 2010 stays 2010.
    const Case cases[] = {
        {{0, 0, 640, 480}, 1024, 768},     // the header's size is widened to the view
        {{0, 0, 300, 200}, 1024, 768},     // smaller than the view
        {{10, 20, 2010, 1020}, 2010, 1020},  // larger: kept
    };
    for (const Case& c : cases) {
        FrameDescription f;
        f.width = 640;
        f.height = 480;
        f.flags = CRunFrame::LEF_RESIZEATSTART;
        f.virtualRect = c.rect;
        ViewHost host;
        auto app = appWithFrame(f, &host);
        ASSERT_TRUE(app->playApplication(false));
        // The frame's own size becomes the view's in every case, even where the virtual rectangle
        // stays larger.
        EXPECT_EQ(app->frame->leWidth, 1024);
        EXPECT_EQ(app->frame->leHeight, 768);
        EXPECT_EQ(app->frame->leVirtualRect.right, c.right);
        EXPECT_EQ(app->frame->leVirtualRect.bottom, c.bottom);
    }
}

TEST(FrameLoader, DamagedLayersOrLevelObjectsFailTheFrame) {
    // Counts that the chunk's bytes cannot hold, and records cut short.
    auto chunkBody = [](auto write) {
        DataWriter w;
        write(w);
        // The eight bytes ahead of the body are dropped, since rawChunks takes the chunk's id
        // separately from its body.
        return std::vector<uint8_t>(w.bytes.begin() + 8, w.bytes.end());
    };
    // Each entry holds one real record under a false count: far too many, negative, the largest
    // 32-bit number, and 3, which is plausible but runs out of bytes after the first record.
    const std::vector<std::pair<int, std::vector<uint8_t>>> damaged = {
        {0x3338, chunkBody([](DataWriter& w) { writeLevelObjects(w, {{1, 2, 0, 0, 0, 0, 0}}, 1000000); })},
        {0x3338, chunkBody([](DataWriter& w) { writeLevelObjects(w, {{1, 2, 0, 0, 0, 0, 0}}, -1); })},
        {0x3341, chunkBody([](DataWriter& w) { writeLayers(w, {{}}, 0x7FFFFFFF); })},
        {0x3341, chunkBody([](DataWriter& w) { writeLayers(w, {{}}, 3); })},
    };
    for (size_t i = 0; i < damaged.size(); i++) {
        FrameDescription f;
        f.rawChunks = {damaged[i]};
        auto app = appWithFrame(f);
        ASSERT_NE(app, nullptr);
        // Capture begins after the application has loaded, so the message must come from loading
        // the frame.
        LogCapture log;
        EXPECT_FALSE(app->playApplication(false)) << i;
        EXPECT_TRUE(log.contains("Could not load frame 0")) << i;
    }
}

TEST(FrameLoader, ImagesOfThePlacedObjectsAreLoaded) {
    using namespace gvdwriter;
    Animation anim;
    // The animation uses images 5 and 6. The bank below also holds 7, which no placed object uses,
    // so it shows that images are picked by need.
    anim.directions[0] = AnimDirection{10, 20, 0, 0, {5, 6}};
    ObjectDefinition active;
    active.oeFlags = oeflags::animations | oeflags::sprites;
    active.animations = animationBlock({anim});
    DataWriter infos;
    writeObjectInfos(infos, {{2, objtype::active, 0, 0, 0, u"Hero", active.bytes()}});
    AppDescription d = plainApplication(2);
    d.objectInfos = infos.bytes;
    // Level object 0 places the object type with handle 2; the second frame is left without any.
    d.frames[0].levelObjects = std::vector<LevelObjectRecord>{{0, 2, 0, 0, 0, 0, 0}};
    auto image = [](int handle) { return ImageRecord{handle, 0, 0, 2, 2, 0, 0, 0, 0, std::vector<uint32_t>(4, 0xFF00FF00)}; };
    DataWriter bank;
    writeImageBankBody(bank, 8, {image(5), image(6), image(7)});
    d.imageBank = bank.bytes;
    auto app = loadedApp(d);
    ASSERT_NE(app, nullptr);
    app->startApplication();
    ASSERT_TRUE(app->playApplication(false));
    ASSERT_NE(app->imageBank, nullptr);
    EXPECT_NE(app->imageBank->getImageFromHandle(5), nullptr);
    EXPECT_NE(app->imageBank->getImageFromHandle(6), nullptr);
    EXPECT_EQ(app->imageBank->getImageFromHandle(7), nullptr);
    // The next frame places nothing: its images and definitions are released.
    app->run->rhQuit = CRun::LOOPEXIT_NEXTLEVEL;
    ASSERT_TRUE(app->playApplication(false));
    EXPECT_EQ(app->currentFrame, 1);
    EXPECT_EQ(app->imageBank->getImageFromHandle(5), nullptr);
    EXPECT_EQ(app->OIList->getOIFromHandle(2)->oiOC, nullptr);

    // A damaged image bank fails the frame.
    AppDescription broken = d;
    broken.imageBank = {1, 2, 3};
    // Three bytes are too short for a bank, but loading the application does not fail on them; the
    // failure appears when the frame asks for its images.
    auto bad = loadedApp(broken);
    ASSERT_NE(bad, nullptr);
    bad->startApplication();
    LogCapture log;
    EXPECT_FALSE(bad->playApplication(false));
}

}  // namespace
