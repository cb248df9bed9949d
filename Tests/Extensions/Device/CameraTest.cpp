// The camera object on a scripted camera: the picker over the window with the live picture, the run
// paused while it is up, a photo taken, replaced, kept when the picker is cancelled or the camera
// stops, drawn stretched over the object and saved once to the album; the picker closed when the
// object goes; videos refused; the data block whole and cut short; and the machine without a camera.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "Album.h"
#include "CAlertPresenter.h"
#include "CameraSource.h"
#include "Device/CCameraPicker.h"
#include "Device/CRunCamera.h"
#include "Extensions/Device/CaptureFixture.h"
#include "PngImage.h"

namespace capturetest {
namespace {

// A frame of two colours: the left half, then the right.
platform::CameraFrame twoColours(int width, int height, uint32_t left, uint32_t right) {
    platform::CameraFrame f;
    f.width = width;
    f.height = height;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const uint32_t c = x < width / 2 ? left : right;
            f.rgb.insert(f.rgb.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
        }
    return f;
}

// A camera whose frames the test gives, each once and in order (then no new frame); it stops
// delivering when told. It notes the storage each read was handed.
struct ScriptedCamera : platform::CameraSource {
    ScriptedCamera() : previous(platform::setCameraSource(this)) {}
    ~ScriptedCamera() override { platform::setCameraSource(previous); }
    bool available() override { return present; }
    bool start() override {
        starts++;
        streaming = true;
        return present;
    }
    platform::CameraRead nextFrame(platform::CameraFrame& frame) override {
        pulls++;
        if (stopped) return platform::CameraRead::Stopped;
        if (frames.empty()) return platform::CameraRead::NoNewFrame;
        handedCapacity.push_back(frame.rgb.capacity());
        frame.width = frames.front().width;
        frame.height = frames.front().height;
        frame.rgb.assign(frames.front().rgb.begin(), frames.front().rgb.end());
        frames.pop_front();
        return platform::CameraRead::NewFrame;
    }
    void stop() override { streaming = false; }

    bool present = true, stopped = false, streaming = false;
    int starts = 0, pulls = 0;
    std::deque<platform::CameraFrame> frames;
    std::vector<size_t> handedCapacity;  // of the frame handed to each read that gave a frame
    platform::CameraSource* previous;
};

// Each channel within 0x10 of the colour's.
bool nearColour(uint32_t seen, uint32_t colour) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((seen >> shift) & 0xFF), b = static_cast<int>((colour >> shift) & 0xFF);
        if (a - b > 0x10 || b - a > 0x10) return false;
    }
    return true;
}

constexpr uint32_t RED = 0xE00000, GREEN = 0x00C000, BLUE = 0x0000E0, WHITE = 0xFFFFFF;

struct CameraLaunch : CaptureLaunch {
    using CaptureLaunch::CaptureLaunch;
    CCameraPicker* shown() const { return dynamic_cast<CCameraPicker*>(view->alerts->current()); }
    int32_t pauses() const { return run()->rh2PauseCompteur; }
};

// The game launched with a scripted camera that gives the frame first; its camera object is null
// when the game did not start.
struct CameraGame {
    explicit CameraGame(const platform::CameraFrame& first, const CaptureGame& g = {})
        : l((camera.frames = {first}, g)), c(l.view != nullptr ? l.camera() : nullptr) {}
    ScriptedCamera camera;
    CameraLaunch l;
    CRunCamera* c;
};

TEST(Camera, ThePickerPausesTheRunShowsTheLivePictureAndTakesTheFrameAsThePhoto) {
    CameraGame t(twoColours(4, 2, RED, RED));
    ASSERT_NE(t.c, nullptr);
    ScriptedCamera& camera = t.camera;
    CameraLaunch& l = t.l;
    CRunCamera* c = t.c;
    EXPECT_FALSE(c->take(CRunCamera::MEDIA_MOVIE)) << "the camera offers no videos";
    EXPECT_EQ(l.shown(), nullptr);
    ASSERT_TRUE(c->take(CRunCamera::MEDIA_IMAGE | CRunCamera::MEDIA_MOVIE));
    EXPECT_FALSE(c->take(CRunCamera::MEDIA_IMAGE)) << "one picker at a time";
    ASSERT_NE(l.shown(), nullptr);
    EXPECT_EQ(l.shown(), c->picker());
    EXPECT_EQ(l.pauses(), 1);
    EXPECT_EQ(camera.starts, 1);
    const int32_t loops = l.run()->rhLoopCount;
    l.tick();
    l.tick();
    EXPECT_EQ(l.run()->rhLoopCount, loops) << "paused";
    EXPECT_GE(camera.pulls, 2);
    // The live picture fills the window behind the panel, darkened with the game as every dialog.
    const uint32_t corner = l.presented(2, 2);
    EXPECT_GT(corner >> 16, 0x40u);
    EXPECT_LT(corner & 0xFFFF, 0x1010u);
    camera.frames = {twoColours(4, 4, GREEN, BLUE)};
    l.tick();
    l.view->queueKey(platform::EditInput(platform::EditKey::Enter));
    l.tick();
    EXPECT_EQ(l.shown(), nullptr);
    EXPECT_EQ(c->picker(), nullptr);
    EXPECT_EQ(l.pauses(), 0);
    EXPECT_FALSE(camera.streaming);
    ASSERT_TRUE(c->imageToSave.has_value());
    EXPECT_EQ(c->imageToSave->width, 4);
    EXPECT_EQ(pixelOf(*c->imageToSave, 0, 0), GREEN);
    EXPECT_EQ(pixelOf(*c->imageToSave, 3, 3), BLUE);
    ASSERT_NE(c->image, nullptr);
    l.tick();
    l.tick();
    EXPECT_GT(l.run()->rhLoopCount, loops);
    // Drawn stretched over the object's 64 x 48 rectangle at (200, 100): each of the 4 x 4 pixels
    // of the photo covers 16 x 12 (sampled with filtering, so within a few steps of its colour).
    EXPECT_PRED2(nearColour, l.presented(SNAP_X + 8, SNAP_Y + 6), GREEN);
    EXPECT_PRED2(nearColour, l.presented(SNAP_X + 24, SNAP_Y + 30), GREEN);
    EXPECT_PRED2(nearColour, l.presented(SNAP_X + 40, SNAP_Y + 18), BLUE);
    EXPECT_PRED2(nearColour, l.presented(SNAP_X + 56, SNAP_Y + 6), BLUE);
    EXPECT_NE(l.presented(SNAP_X + 8, SNAP_Y + 46), BACKGROUND);
    EXPECT_NE(l.presented(SNAP_X + 62, SNAP_Y + 46), BACKGROUND);
    EXPECT_EQ(l.presented(SNAP_X + 70, SNAP_Y + 24), BACKGROUND);
    EXPECT_EQ(l.presented(SNAP_X + 30, SNAP_Y + 52), BACKGROUND);
}

TEST(Camera, ASecondPhotoReplacesTheFirstAndACancelOrAStoppedCameraKeepsTheLast) {
    CameraGame t(twoColours(2, 2, RED, RED));
    ASSERT_NE(t.c, nullptr);
    ScriptedCamera& camera = t.camera;
    CameraLaunch& l = t.l;
    CRunCamera* c = t.c;
    auto takeAndAnswer = [&](int button) {
        ASSERT_TRUE(c->take(CRunCamera::MEDIA_IMAGE));
        l.tick();
        ASSERT_NE(l.shown(), nullptr);
        l.shown()->clickButton(button);
        EXPECT_EQ(l.pauses(), 0);
        EXPECT_EQ(l.shown(), nullptr);
    };
    takeAndAnswer(CCameraPicker::BUTTON_TAKE);
    CImage* first = c->image.get();
    camera.frames = {twoColours(2, 2, WHITE, WHITE)};
    takeAndAnswer(CCameraPicker::BUTTON_TAKE);
    EXPECT_NE(c->image.get(), first);
    EXPECT_EQ(pixelOf(*c->imageToSave, 0, 0), WHITE);
    camera.frames = {twoColours(2, 2, BLUE, BLUE)};
    takeAndAnswer(CCameraPicker::BUTTON_CANCEL);
    EXPECT_EQ(pixelOf(*c->imageToSave, 0, 0), WHITE);
    l.tick();
    EXPECT_EQ(l.presented(SNAP_X + 10, SNAP_Y + 10), WHITE) << "still drawn";
    // A camera that stops delivering closes the picker as cancelled.
    ASSERT_TRUE(c->take(CRunCamera::MEDIA_IMAGE));
    camera.stopped = true;
    l.tick();
    EXPECT_EQ(l.shown(), nullptr);
    EXPECT_EQ(c->picker(), nullptr);
    EXPECT_EQ(l.pauses(), 0);
    EXPECT_EQ(pixelOf(*c->imageToSave, 0, 0), WHITE);
    // Nothing taken before a first frame came: the picker answers as cancelled.
    camera.stopped = false;
    camera.frames.clear();
    CRunCamera fresh;
    fresh.ho = c->ho;
    fresh.rh = c->rh;
    ASSERT_TRUE(fresh.take(CRunCamera::MEDIA_IMAGE));
    fresh.picker()->clickButton(CCameraPicker::BUTTON_TAKE);
    EXPECT_FALSE(fresh.imageToSave.has_value());
    EXPECT_EQ(l.pauses(), 0);
}

TEST(Camera, OnlyANewFrameReplacesTheLivePictureAndItsStorageIsKept) {
    ScriptedCamera camera;
    CCameraPicker picker(nullptr);
    camera.frames = {twoColours(8, 4, RED, RED)};
    ASSERT_TRUE(picker.pull(camera));
    ASSERT_TRUE(picker.hasFrame());
    // Reads that bring nothing new leave the picture as it was.
    for (int i = 0; i < 3; i++) ASSERT_TRUE(picker.pull(camera));
    EXPECT_EQ(pixelOf(picker.photo(), 7, 3), RED);
    for (uint32_t colour : {GREEN, BLUE, WHITE, RED}) {
        camera.frames = {twoColours(8, 4, colour, colour)};
        ASSERT_TRUE(picker.pull(camera));
        EXPECT_EQ(pixelOf(picker.photo(), 0, 0), colour);
    }
    // From the third frame on, each read is handed storage that already holds a frame.
    ASSERT_EQ(camera.handedCapacity.size(), 5u);
    for (size_t k = 2; k < camera.handedCapacity.size(); k++) EXPECT_GE(camera.handedCapacity[k], 8u * 4u * 3u) << k;
}

TEST(Camera, FramesOfTheWrongSizeForTheirBytesOrTooLargeAreLeftOut) {
    ScriptedCamera camera;
    platform::CameraFrame cut = twoColours(4, 4, RED, RED);
    cut.rgb.resize(cut.rgb.size() - 1);
    platform::CameraFrame huge;
    huge.width = CCameraPicker::MAX_SIDE + 1;
    huge.height = 1;
    huge.rgb.assign(static_cast<size_t>(huge.width) * 3, 0x80);
    platform::CameraFrame empty;
    for (const platform::CameraFrame& bad : {cut, huge, empty}) {
        camera.frames = {bad};
        CCameraPicker picker(nullptr);
        EXPECT_TRUE(picker.pull(camera));
        EXPECT_FALSE(picker.hasFrame()) << bad.width << " x " << bad.height;
        EXPECT_TRUE(picker.photo().pixels.empty());
    }
}

TEST(Camera, TheActionSavesTheKeptPhotoToTheAlbumOnce) {
    CaptureGame g;
    g.events.event(devicetest::tested(cameraCondition(CRunCamera::CND_HASCAMERA)),
                   {devicetest::setValue(0, devicetest::number(7))});
    g.events.event({devicetest::once()}, {cameraAction(CRunCamera::ACT_SAVE), cameraAction(CRunCamera::ACT_TAKEPHOTO)});
    CameraGame t(twoColours(6, 3, GREEN, RED), g);
    ASSERT_NE(t.c, nullptr);
    CameraLaunch& l = t.l;
    CRunCamera* c = t.c;
    EXPECT_EQ(devicetest::boardValue(l.run(), 0), 7);
    EXPECT_TRUE(platform::albumPhotos(l.documents()).empty()) << "nothing to save before a photo";
    ASSERT_NE(l.shown(), nullptr);
    l.shown()->clickButton(CCameraPicker::BUTTON_TAKE);
    ASSERT_TRUE(c->saveToAlbum());
    EXPECT_FALSE(c->imageToSave.has_value());
    EXPECT_NE(c->image, nullptr) << "still drawn";
    EXPECT_FALSE(c->saveToAlbum());
    std::vector<std::string> photos = platform::albumPhotos(l.documents());
    ASSERT_EQ(photos.size(), 1u);
    auto photo = platform::decodePngFile(photos[0]);
    ASSERT_TRUE(photo.has_value());
    EXPECT_EQ(photo->width, 6);
    EXPECT_EQ(photo->height, 3);
    EXPECT_EQ(pixelOf(*photo, 2, 2), GREEN);
    EXPECT_EQ(pixelOf(*photo, 3, 0), RED);
}

TEST(Camera, AnObjectThatGoesWhileThePickerIsUpClosesItUnansweredAndResumesTheRun) {
    CameraGame t(twoColours(2, 2, RED, RED));
    ASSERT_NE(t.c, nullptr);
    ScriptedCamera& camera = t.camera;
    CameraLaunch& l = t.l;
    CRunCamera* c = t.c;
    ASSERT_TRUE(c->take(CRunCamera::MEDIA_IMAGE));
    l.tick();
    ASSERT_NE(l.shown(), nullptr);
    l.run()->f_KillObject(c->ho->hoNumber, false);
    EXPECT_EQ(l.camera(), nullptr);
    EXPECT_EQ(l.shown(), nullptr) << "no answer can reach a dead object";
    EXPECT_EQ(l.pauses(), 0);
    EXPECT_FALSE(camera.streaming);
    l.view->queueKey(platform::EditInput(platform::EditKey::Enter));
    l.tick();
    l.tick();
}

TEST(Camera, TheBlockGivesTheSizeAndTheEditingFlagAndOneCutShortAZeroSizedObject) {
    ScriptedCamera camera;
    struct Case {
        std::vector<uint8_t> block;
        int32_t width, height, flags;
    };
    const Case cases[] = {
        {gvdwriter::CameraBlock{64, 48, 1}.bytes(), 64, 48, 1},
        {gvdwriter::CameraBlock{10, 20, 6}.bytes(), 10, 20, 6},
        {{5, 0, 0, 0, 6, 0}, 5, 0, 0},
        {{}, 0, 0, 0},
    };
    for (const Case& k : cases) {
        CaptureGame g;
        g.cameraBlock = k.block;
        CameraLaunch l(g);
        ASSERT_NE(l.view, nullptr);
        CRunCamera* c = l.camera();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->ho->hoImgWidth, k.width) << k.block.size();
        EXPECT_EQ(c->ho->hoImgHeight, k.height) << k.block.size();
        EXPECT_EQ(c->camFlags, k.flags) << k.block.size();
        EXPECT_EQ(c->bAllowsEditing, (k.flags & 1) != 0) << k.block.size();
    }
}

TEST(Camera, WithoutACameraTheConditionIsFalseAndTheActionsDoNothing) {
    for (int i = 0; i < 64; i++)
        if (std::filesystem::exists("/dev/video" + std::to_string(i))) GTEST_SKIP() << "this machine has a video device";
    CaptureGame g;
    g.events.event({devicetest::always()}, {cameraAction(CRunCamera::ACT_TAKEPHOTO), cameraAction(CRunCamera::ACT_TAKEVIDEO),
                                            cameraAction(CRunCamera::ACT_SAVE)});
    g.events.event(devicetest::tested(cameraCondition(CRunCamera::CND_HASCAMERA)),
                   {devicetest::setValue(0, devicetest::number(7))});
    CameraLaunch l(g);
    ASSERT_NE(l.view, nullptr);
    EXPECT_FALSE(platform::cameraSource().available());
    EXPECT_EQ(devicetest::boardValue(l.run(), 0), 0);
    EXPECT_EQ(l.view->alerts->current(), nullptr);
    EXPECT_EQ(l.pauses(), 0);
    EXPECT_GE(l.run()->rhLoopCount, 2);
}

}  // namespace
}  // namespace capturetest
