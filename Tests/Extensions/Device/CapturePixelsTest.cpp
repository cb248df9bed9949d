// Captures of a running game, headless on both back ends: the screen, the window (also scaled into
// a viewport) and an area, each the picture the player saw with a dialog over the game, read back
// from the PNG files in Documents; the album's numbering; names that cannot stay in Documents, empty
// names and areas beyond the drawable; the data block's path in both encodings.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "Album.h"
#include "CAlertView.h"
#include "CRunView.h"
#include "Device/CRunCapture.h"
#include "ES1Renderer.h"
#include "Extensions/Device/CaptureFixture.h"
#include "PngImage.h"
#include "Support/LogCapture.h"

namespace capturetest {
namespace {

namespace fs = std::filesystem;

// A path in the data block sends the captures to Documents instead of the album. The files land
// directly in l.documents(), with no further folder named after the path. The block has to be
// written with the game's own unicode flag, or the path would be read in the wrong encoding.
CaptureGame toDocuments(bool unicode = true) {
    CaptureGame g;
    g.unicode = unicode;
    g.captureBlock = gvdwriter::CaptureBlock{u"Documents"}.bytes(unicode);
    return g;
}

// The picture saved last, decoded; a 0 x 0 one when there is none.
platform::RgbaImage saved(const CRunCapture& c) {
    // An empty lastSaved is not handed to the decoder. A file that cannot be decoded also ends as
    // the 0 x 0 picture, which isRegion reports as a wrong size; pixelOf has no such check and
    // needs a picture that holds the pixel.
    auto image = c.lastSaved.empty() ? std::nullopt : platform::decodePngFile(c.lastSaved);
    return image ? *image : platform::RgbaImage{};
}

// The PNG's colour type (IHDR byte 25): 2 for RGB.
int colourType(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // 26 bytes reach just as far as the colour type: 8 of signature, 4 of length, 4 of chunk name,
    // 8 of width and height and 1 of bit depth come before it. A shorter file fails the read and
    // gives -1, which matches no colour type.
    char bytes[26] = {};
    in.read(bytes, sizeof bytes);
    return in ? static_cast<uint8_t>(bytes[25]) : -1;
}

// Whether the picture is the presented image's region, pixel for pixel.
::testing::AssertionResult isRegion(const CaptureLaunch& l, const platform::RgbaImage& p, int x, int y, int w, int h) {
    // The size is settled first because the loops index the picture's pixels by w and h. x and y
    // are the region's top-left corner in the presented image, with rows counted from the top. The
    // alpha of 255 is checked apart, as pixelOf drops it.
    if (p.width != w || p.height != h)
        return ::testing::AssertionFailure() << "size " << p.width << " x " << p.height;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            if (pixelOf(p, i, j) != l.presented(x + i, y + j) || p.pixels[(static_cast<size_t>(j) * w + i) * 4 + 3] != 255)
                return ::testing::AssertionFailure() << "differs at " << i << "," << j;
    return ::testing::AssertionSuccess();
}

// The parameter asks for the ES 1 back end when true.
class CapturePixels : public ::testing::TestWithParam<bool> {};

TEST_P(CapturePixels, ScreenWindowAndAreaAreThePictureThePlayerSawWithTheDialog) {
    const bool es1 = GetParam();
    CaptureLaunch l(toDocuments(), es1);
    ASSERT_NE(l.view, nullptr);
    // Shows that the run really uses the back end asked for; otherwise both runs could pass on the
    // same renderer.
    EXPECT_EQ(dynamic_cast<ES1Renderer*>(l.view->getRenderer()) != nullptr, es1);
    CRunCapture* c = l.capture();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(l.view->captureFrames) << "the capture object alone keeps the image";
    // The plain colours are checked before the dialog is shown, as afterwards the whole game is
    // darkened.
    EXPECT_EQ(l.presented(5, 5), BLOCK_COLOUR);
    EXPECT_EQ(l.presented(300, 5), BACKGROUND);
    EXPECT_EQ(l.presented(160, 120), BACKGROUND);
    CAlertView dialog(u"Saved", u"Your picture", nullptr);
    dialog.addButtonWithTitle(u"OK");
    dialog.show(l.view->alertHost());
    // Captures read the image presented last, so a tick has to draw the dialog before it can be in
    // a picture. No tick follows in this test, so the three captures below are compared with one
    // and the same image.
    l.tick();
    // The dialog darkens the game around its panel.
    const uint32_t block = l.presented(5, 5), background = l.presented(300, 5);
    EXPECT_NE(block, BLOCK_COLOUR);
    EXPECT_NE(block, background);
    EXPECT_NE(l.presented(160, 120), background) << "the panel is in the picture";

    c->setFilename(u"shot1.png");
    ASSERT_TRUE(c->capture(CRunCapture::Kind::screen));
    EXPECT_EQ(c->lastSaved, l.documents() + "/shot1.png");
    EXPECT_EQ(colourType(c->lastSaved), 2) << "opaque RGB";
    EXPECT_TRUE(isRegion(l, saved(*c), 0, 0, FRAME_WIDTH, FRAME_HEIGHT));

    c->nextNumber();
    ASSERT_TRUE(c->capture(CRunCapture::Kind::window));
    EXPECT_EQ(c->lastSaved, l.documents() + "/shot2.png");
    EXPECT_TRUE(isRegion(l, saved(*c), 0, 0, FRAME_WIDTH, FRAME_HEIGHT));

    // 100 x 50 at (10, 20): rows 20 to 69 from the top, the block's corner at the top-left.
    c->nextNumber();
    c->captureOriginX = 10;
    c->captureOriginY = 20;
    c->captureWidth = 100;
    c->captureHeight = 50;
    ASSERT_TRUE(c->capture(CRunCapture::Kind::area));
    platform::RgbaImage area = saved(*c);
    EXPECT_TRUE(isRegion(l, area, 10, 20, 100, 50));
    // The block ends at column and row 39 of the game. With the origin at (10, 20), the area's
    // (29, 19) is the game's (39, 39), the block's last pixel; one step right gives column 40 and
    // one step down row 40, both background. An area shifted by one pixel or read upside down
    // would fail here.
    EXPECT_EQ(pixelOf(area, 29, 19), block);
    EXPECT_EQ(pixelOf(area, 30, 19), background);
    EXPECT_EQ(pixelOf(area, 29, 20), background);
}

TEST_P(CapturePixels, TheWindowIsTheGamesViewportInTheDrawable) {
    CaptureLaunch l(toDocuments(), GetParam());
    ASSERT_NE(l.view, nullptr);
    // The game scaled to half size in the bottom-left quarter (the viewport counts rows from the bottom).
    l.view->setViewportRect(0, 0, FRAME_WIDTH / 2, FRAME_HEIGHT / 2);
    // Presents an image drawn with the new viewport; without it the capture would find the
    // full-size picture.
    l.tick();
    CRunCapture* c = l.capture();
    ASSERT_NE(c, nullptr);
    c->setFilename(u"window.png");
    ASSERT_TRUE(c->capture(CRunCapture::Kind::window));
    platform::RgbaImage w = saved(*c);
    // The viewport's bottom-left quarter starts at row 120 when counted from the top, hence the y
    // of FRAME_HEIGHT / 2.
    EXPECT_TRUE(isRegion(l, w, 0, FRAME_HEIGHT / 2, FRAME_WIDTH / 2, FRAME_HEIGHT / 2));
    // At half size the block covers 20 x 20 pixels, so (2, 2) lies in it, while (150, 100) shows
    // the game's (300, 200), which is background.
    EXPECT_EQ(pixelOf(w, 2, 2), BLOCK_COLOUR);
    EXPECT_EQ(pixelOf(w, 150, 100), BACKGROUND);
    c->setFilename(u"screen.png");
    ASSERT_TRUE(c->capture(CRunCapture::Kind::screen));
    EXPECT_EQ(pixelOf(saved(*c), 300, 5), 0x000000u) << "around the game the view is black";
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, CapturePixels, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ES1" : "ES2"; });

TEST(CaptureAlbum, EachPictureIsANewPhotoAfterTheHighestNumberAndNoneIsReplaced) {
    // The default game has an empty path, which sends its pictures to the album.
    CaptureLaunch l;
    ASSERT_NE(l.view, nullptr);
    CRunCapture* c = l.capture();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->filePath.empty());
    LogCapture log;
    ASSERT_TRUE(c->capture(CRunCapture::Kind::screen));
    EXPECT_TRUE(log.contains("saveToPhotoAlbum"));
    const std::string album = l.documents() + "/Album";
    EXPECT_EQ(c->lastSaved, album + "/photo-0001.png");
    // A photo the album already holds further on, and one of another name, stay as they are.
    std::ofstream(album + "/photo-0007.png") << "kept";
    std::ofstream(album + "/notes.png") << "other";
    // The next number is one past the highest in the folder, so 7 leads to 8 and the gap from 2 to
    // 6 stays open. The number comes from the file's name alone: photo-0007.png holds text and
    // still counts, while notes.png has no number to count.
    ASSERT_TRUE(c->capture(CRunCapture::Kind::window));
    EXPECT_EQ(c->lastSaved, album + "/photo-0008.png");
    ASSERT_TRUE(c->capture(CRunCapture::Kind::area));
    EXPECT_EQ(c->lastSaved, album + "/photo-0009.png");
    EXPECT_TRUE(isRegion(l, saved(*c), 0, 0, FRAME_WIDTH, FRAME_HEIGHT)) << "the area is the drawable at first";
    std::ifstream kept(album + "/photo-0007.png");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(platform::albumPhotos(l.documents()),
              (std::vector<std::string>{album + "/photo-0001.png", album + "/photo-0007.png", album + "/photo-0008.png",
                                        album + "/photo-0009.png"}));
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(album)) files += e.is_regular_file() ? 1 : 0;
    // Four photos and notes.png, which albumPhotos leaves out of its list.
    EXPECT_EQ(files, 5u) << "no temporary file is left";
}

TEST(CaptureDocuments, NamesAreKeptInsideDocumentsAndEmptyOnesWriteNothing) {
    CaptureLaunch l(toDocuments());
    ASSERT_NE(l.view, nullptr);
    CRunCapture* c = l.capture();
    ASSERT_NE(c, nullptr);
    const std::string docs = l.documents();
    struct Case {
        const char16_t* name;
        std::string written;  // relative to Documents; empty: nothing
    };
    const Case cases[] = {
        {u"shots/day1/pic01.png", "shots/day1/pic01.png"},  // folders are made
        {u"/tmp/abs.png", "tmp/abs.png"},                    // an absolute name stays inside
        {u"shots/../up.png", "up.png"},
        {u"../escape.png", ""},
        {u"shots/../../escape.png", ""},
        {u"", ""},
    };
    for (const Case& k : cases) {
        // A new log for each name, so that a line from an earlier case cannot stand in for this
        // one's.
        LogCapture log;
        c->setFilename(k.name);
        const bool wrote = c->capture(CRunCapture::Kind::screen);
        EXPECT_EQ(wrote, !k.written.empty()) << textToUtf8(k.name);
        // Logged for refused and empty names too: the path alone chooses the destination, before
        // the name is judged.
        EXPECT_TRUE(log.contains("saveToDocuments"));
        if (!k.written.empty()) {
            EXPECT_EQ(c->lastSaved, docs + "/" + k.written);
        } else {
            EXPECT_TRUE(log.contains("Capture not saved")) << textToUtf8(k.name);
        }
    }
    // The first check is where ../escape.png would land if followed; the second shows that the
    // name is not bent into one inside Documents either.
    EXPECT_FALSE(fs::exists(fs::path(docs).parent_path() / "escape.png"));
    EXPECT_FALSE(fs::exists(docs + "/escape.png"));
}

TEST(CaptureDocuments, AnAreaIsReadOnlyWhereItMeetsTheDrawable) {
    CaptureLaunch l(toDocuments());
    ASSERT_NE(l.view, nullptr);
    CRunCapture* c = l.capture();
    ASSERT_NE(c, nullptr);
    struct Case {
        int32_t x, y, w, h;
        int rx, ry, rw, rh;  // the part read; rw 0: nothing is written
    };
    // What is read runs from the origin to the drawable's edge at most: from (300, 230) that
    // leaves 320 - 300 = 20 by 240 - 230 = 10, and from column 319 a width of 5 leaves 1. Origin
    // plus size does not fit 32 bits in the first and last cases, so clipping must not rest on
    // that sum.
    const Case cases[] = {
        {300, 230, INT32_MAX, INT32_MAX, 300, 230, 20, 10},  // a size of gigabytes
        {0, 0, 1, 1, 0, 0, 1, 1},
        {319, 0, 5, 240, 319, 0, 1, 240},
        {320, 10, 10, 10, 0, 0, 0, 0},  // wholly outside
        {10, 240, 10, 10, 0, 0, 0, 0},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        c->setFilename(u"area.png");
        std::error_code ec;
        // The cases share one file name, so the picture of the case before has to go, or a case
        // that writes nothing would still find a file.
        fs::remove(l.documents() + "/area.png", ec);
        // The fields are set directly because the area actions ignore values of 0 or less; through
        // them the origin could not return from (300, 230) to (0, 0) for the second case.
        c->captureOriginX = k.x;
        c->captureOriginY = k.y;
        c->captureWidth = k.w;
        c->captureHeight = k.h;
        const bool wrote = c->capture(CRunCapture::Kind::area);
        EXPECT_EQ(wrote, k.rw > 0) << k.x << "," << k.y;
        EXPECT_EQ(fs::exists(l.documents() + "/area.png"), k.rw > 0) << k.x << "," << k.y;
        if (k.rw > 0) {
            EXPECT_TRUE(isRegion(l, saved(*c), k.rx, k.ry, k.rw, k.rh)) << k.x << "," << k.y;
        }
    }
}

TEST(CaptureDocuments, DigitsThatOutgrowTheWidthComeBackToAnEarlierNameAndReplaceItsFile) {
    CaptureLaunch l(toDocuments());
    ASSERT_NE(l.view, nullptr);
    CRunCapture* c = l.capture();
    ASSERT_NE(c, nullptr);
    c->setFilename(u"shot0.png");
    ASSERT_TRUE(c->capture(CRunCapture::Kind::screen));
    // (160, 120) is the middle of the frame, where the dialog's panel will lie, so this pixel
    // tells the two pictures apart.
    EXPECT_EQ(pixelOf(saved(*c), 160, 120), BACKGROUND);
    CAlertView dialog(u"Over", u"the game", nullptr);
    dialog.addButtonWithTitle(u"OK");
    dialog.show(l.view->alertHost());
    l.tick();
    c->setFilename(u"shot9.png");
    // 9 + 1 = 10 does not fit the one digit, which keeps the last one, 0. The name is shot0.png
    // again, and in Documents an existing file is overwritten, unlike in the album.
    c->nextNumber();
    EXPECT_EQ(c->myFilename, u"shot0.png");
    ASSERT_TRUE(c->capture(CRunCapture::Kind::screen));
    EXPECT_NE(pixelOf(saved(*c), 160, 120), BACKGROUND) << "the file now holds the picture with the dialog";
}

TEST(CaptureDocuments, AWriteThatFailsIsNotReportedAndTheClipboardTakesNoPicture) {
    CaptureGame g = toDocuments();
    g.events.event({devicetest::once()}, {captureAction(CRunCapture::ACT_TOCLIPBOARD)});
    CaptureLaunch l(g);
    ASSERT_NE(l.view, nullptr);
    CRunCapture* c = l.capture();
    ASSERT_NE(c, nullptr);
    // The stream below makes no folders, so Documents has to exist before the file is put there.
    fs::create_directories(l.documents());
    std::ofstream(l.documents() + "/taken") << "a file, not a folder";
    // Started after the launch, so the clipboard message checked below comes from the capture and
    // not from the action that chose the clipboard.
    LogCapture log;
    c->setFilename(u"taken/pic.png");
    EXPECT_FALSE(c->capture(CRunCapture::Kind::screen));
    EXPECT_TRUE(log.contains("the clipboard takes no pictures"));
    c->setFilename(u"pic.png");
    // With the clipboard still chosen, the picture goes to its file all the same.
    EXPECT_TRUE(c->capture(CRunCapture::Kind::screen));
    l.tick();
    EXPECT_NE(l.capture(), nullptr) << "the game plays on";
}

TEST(CaptureBlock, ThePathIsReadInTheFilesEncodingAndAShortBlockHasNone) {
    struct Case {
        bool unicode;
        std::vector<uint8_t> block;
        const char16_t* path;
    };
    // The path starts at byte 48 of the block. A block of 47 bytes ends before it and one of 48
    // ends right at it; both are filled with 0x41, so a path read from too early would show up as
    // letters instead of being empty.
    const Case cases[] = {
        {true, gvdwriter::CaptureBlock{u"Documents \u00e9t\u00e9"}.bytes(true), u"Documents \u00e9t\u00e9"},
        {false, gvdwriter::CaptureBlock{u"Documents \u00e9t\u00e9"}.bytes(false), u"Documents \u00e9t\u00e9"},
        {true, std::vector<uint8_t>(47, 0x41), u""},
        {true, {}, u""},
        {true, std::vector<uint8_t>(48, 0x41), u""},  // the path's place is empty
        // A path cut before its ending 0 keeps the characters present.
        {false, [] { std::vector<uint8_t> b(48, 0); b.insert(b.end(), {'a', 'b'}); return b; }(), u"ab"},
    };
    for (const Case& k : cases) {
        CaptureGame g;
        g.unicode = k.unicode;
        g.captureBlock = k.block;
        // Has to exist before the launch, since the path is logged while the capture object is
        // being made.
        LogCapture log;
        CaptureLaunch l(g);
        ASSERT_NE(l.view, nullptr);
        CRunCapture* c = l.capture();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->filePath, k.path) << k.block.size();
        EXPECT_TRUE(log.contains("Path=" + textToUtf8(k.path))) << k.block.size();
        // The area's starting size comes from the drawable and not from the block, so an empty or
        // short block leaves it whole.
        EXPECT_EQ(c->captureWidth, FRAME_WIDTH);
    }
}

TEST(CaptureView, ThePresentedImageIsKeptWhileACaptureObjectLivesAndAnOldOneIsNotTaken) {
    CaptureLaunch l;
    ASSERT_NE(l.view, nullptr);
    EXPECT_EQ(l.view->presentedImageHolders, 1);
    int32_t w = 0, h = 0;
    ASSERT_NE(l.view->presentedImage(w, h), nullptr);
    EXPECT_EQ(w, FRAME_WIDTH);
    EXPECT_EQ(h, FRAME_HEIGHT);
    CRunCapture* c = l.capture();
    ASSERT_NE(c, nullptr);
    // Only marks the object for removal; the tick after it carries that out and gives back the
    // object's hold on the image.
    l.run()->destroy_Add(c->ho->hoNumber);
    l.tick();
    EXPECT_EQ(l.capture(), nullptr);
    EXPECT_EQ(l.view->presentedImageHolders, 0);
    l.tick();
    EXPECT_EQ(l.view->presentedImage(w, h), nullptr) << "nothing is kept without a holder";
    // A newcomer finds no picture until one is presented while it lives.
    l.view->holdPresentedImage();
    // Taking a hold does not bring back an earlier picture: the pointer stays null until the next
    // tick presents one.
    EXPECT_EQ(l.view->presentedImage(w, h), nullptr);
    l.tick();
    EXPECT_NE(l.view->presentedImage(w, h), nullptr);
    EXPECT_EQ(l.presented(300, 5), BACKGROUND);
    // Pairs with the hold taken by hand above, which no object would give back.
    l.view->releasePresentedImage();
}

}  // namespace
}  // namespace capturetest

namespace capturetest {
namespace {

TEST(CaptureEvents, TheActionsCaptureFromTheFirstImagePresentedWhileTheObjectLives) {
    CaptureGame g = toDocuments();
    g.events.event({devicetest::once()}, {captureAction(CRunCapture::ACT_SETFILENAME, {devicetest::text(u"e01.png")})});
    g.events.event({devicetest::always()},
                   {captureAction(CRunCapture::ACT_SCREEN), captureAction(CRunCapture::ACT_NEXTNUMBER),
                    captureAction(CRunCapture::ACT_WINDOW), captureAction(CRunCapture::ACT_NEXTNUMBER),
                    captureAction(CRunCapture::ACT_AREA), captureAction(CRunCapture::ACT_NEXTNUMBER)});
    // Set up before the launch, as the events already run in the ticks that CaptureLaunch makes.
    LogCapture log;
    CaptureLaunch l(g);
    ASSERT_NE(l.view, nullptr);
    CRunCapture* c = l.capture();
    ASSERT_NE(c, nullptr);
    // Taken from the run instead of assumed, so the checks follow the number of loops played. At
    // least two are needed, or there would be no loop with an image to capture.
    const int32_t loops = l.run()->rhLoopCount;
    ASSERT_GE(loops, 2);
    // Each loop takes three pictures but the first, which has no image yet.
    EXPECT_EQ(c->split.number, 1 + 3 * loops);
    for (int n = 1; n < 1 + 3 * loops; n++) {
        const std::string name = l.documents() + "/e" + (n < 10 ? "0" : "") + std::to_string(n) + ".png";
        EXPECT_EQ(fs::exists(name), n > 3) << name;
    }
    for (const char* line : {"actCapture_Screen", "actCapture_ActiveWindow", "actCapture_Frame", "Capture: no picture to take"})
        EXPECT_TRUE(log.contains(line)) << line;
}

}  // namespace
}  // namespace capturetest
