/*
 * Writes small image banks in memory, opens them through CFile and checks how CImageBank indexes,
 * loads, counts, shares and releases images. BankFixture holds the file, the bank and, on demand,
 * a headless renderer. After preLoad has indexed the records, each frame call resets the counts,
 * enumerates handles and loads, so what a test sees depends on the frames before it. The
 * renderer's set of used textures shows whether a released image has really left it.
 */
#include <gtest/gtest.h>

#include "CFile.h"
#include "CImageBank.h"
#include "Display/RendererTestSupport.h"
#include "ImageWriter.h"
#include "Support/LogCapture.h"
#include "Support/DrawingContext.h"

namespace {

// A single-coloured image with w * h pixels. Spots and action points keep the record's defaults,
// and a test that needs them sets them afterwards.
ImageRecord picture(int handle, int w, int h, uint32_t colour, int format = 0) {
    ImageRecord r;
    r.handle = handle, r.format = format, r.width = w, r.height = h;
    r.argb.assign(static_cast<size_t>(w) * h, colour);
    return r;
}

// A data file holding a header word and the image bank chunk's body, and its bank; with a renderer
// once drawImages is called (declared first: the bank releases its images through it).
struct BankFixture {
    std::unique_ptr<HeadlessRenderer> gl;
    DataWriter bytes;
    std::unique_ptr<CFile> file;
    // The bank is given this object's address, so it is declared before the bank and destroyed
    // after it.
    CMaskHistory history;
    std::unique_ptr<CImageBank> bank;

    BankFixture(int handles, const std::vector<ImageRecord>& images) {
        bytes.i32(0x12345678);
        writeImageBankBody(bytes, handles, images);
        open();
    }
    // Takes bytes as they are, so the caller must already have written the four-byte header word.
    explicit BankFixture(DataWriter raw) : bytes(std::move(raw)) { open(); }
    void open() {
        file = CFile::initWithBytes(bytes.bytes.data(), static_cast<int32_t>(bytes.size()));
        // Skips the header word, so the bank is made with the file standing at the first byte of
        // its body.
        file->seek(4);
        bank = CImageBank::initWithApp(&history, file.get());
    }
    // Draws every loaded image through a renderer of the bank; false when no context can be made.
    bool drawImages() {
        // Made once and kept, so the textures tracked from earlier draws are still there to
        // compare after a later load.
        if (!gl) gl = std::make_unique<HeadlessRenderer>(false, 64, 64);
        if (!gl->renderer) return false;
        bank->renderer = gl->renderer.get();
        for (auto& image : bank->images)
            if (image) gl->renderer->renderImage(image.get(), 0, 0, image->width, image->height, 0, 0);
        return true;
    }
    // Looks the address up without reading through it, so it can be asked about an image the bank
    // has already released.
    bool tracked(const CImage* image) const {
        return gl && gl->renderer && gl->renderer->usedTextures.count(const_cast<CImage*>(image)) != 0;
    }
    // One frame's load. The counts start from zero, each enumerate adds a use, and load then
    // brings in what is counted and drops the rest. enumerate answers -1 for handles outside the
    // bank too.
    void frame(std::initializer_list<int16_t> handles) {
        bank->resetToLoad();
        for (int16_t h : handles) EXPECT_EQ(bank->enumerate(h), -1);
        bank->load();
    }
};

TEST(CImageBank, LoadsWhatAFrameUsesAndReleasesTheRest) {
    std::vector<ImageRecord> images;
    // Handle h gets width 4 + h and blue h, so an image can be recognised by its size or colour:
    // handle 3 is 7 wide.
    for (int h = 0; h < 10; h++) images.push_back(picture(h, 4 + h, 3, 0xFF000000u | h));
    BankFixture f(10, images);
    ASSERT_TRUE(f.bank->preLoad());
    // preLoad only indexes: all ten handles are known, yet no image exists until a frame asks for
    // one.
    EXPECT_EQ(f.bank->nHandlesReel, 10);
    EXPECT_EQ(f.bank->nImages, 0);
    EXPECT_EQ(f.bank->getImageFromHandle(3), nullptr);

    // Handle 3 is named twice and ends with a use count of 2, while 42 and -1 lie outside the bank
    // and are ignored. The two images are indexed in handle order, not in the order named.
    f.frame({7, 3, 3, 42, -1});
    ASSERT_EQ(f.bank->nImages, 2);
    EXPECT_EQ(f.bank->getImageFromIndex(0)->handle, 3);
    EXPECT_EQ(f.bank->getImageFromIndex(1)->handle, 7);
    EXPECT_EQ(f.bank->getImageFromIndex(2), nullptr);
    EXPECT_EQ(f.bank->getImageFromHandle(5), nullptr);
    EXPECT_EQ(f.bank->getImageFromHandle(-1), nullptr);
    EXPECT_EQ(f.bank->getImageFromHandle(42), nullptr);
    CImage* three = f.bank->getImageFromHandle(3);
    CImage* seven = f.bank->getImageFromHandle(7);
    ASSERT_NE(three, nullptr);
    if (!f.drawImages()) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
    EXPECT_TRUE(f.tracked(seven));
    EXPECT_EQ(three->useCount, 2);
    EXPECT_EQ(three->width, 7);
    // getPixel gives blue in the third byte: 0xFF000007 was written and 0xFF070000 comes back.
    EXPECT_EQ(static_cast<uint32_t>(seven->getPixel(0, 0)), 0xFF070000u) << "blue 7";

    // The count of 3 starts again and becomes 1 instead of growing to 3. Image 7 is freed here, so
    // from now on its pointer serves only as an address to look up.
    f.frame({3, 9});
    EXPECT_EQ(f.bank->getImageFromHandle(3), three) << "kept, not decoded again";
    EXPECT_EQ(three->useCount, 1);
    EXPECT_EQ(f.bank->getImageFromHandle(7), nullptr);
    EXPECT_FALSE(f.tracked(seven)) << "the renderer forgets the released image";
    EXPECT_TRUE(f.tracked(three));
    EXPECT_EQ(f.bank->getImageFromHandle(9)->handle, 9);

    // Images loaded by a list stay until a load that does not count them.
    const int16_t list[] = {3, 5, 5, 99, -4};
    // A list adds to the present counts without a reset: 3 goes from 1 to 2, and 5, new and listed
    // twice, gets 2. 99 and -4 are skipped.
    f.bank->loadImageList(list, 5);
    EXPECT_EQ(three->useCount, 2);
    ASSERT_NE(f.bank->getImageFromHandle(5), nullptr);
    EXPECT_EQ(f.bank->getImageFromHandle(5)->useCount, 2);
    CImage* five = f.bank->getImageFromHandle(5);
    // Draws 3, 5 and 9, so that the next load has tracked textures to take out of the renderer.
    // Only 9 is left there.
    f.drawImages();
    f.frame({9});
    EXPECT_EQ(f.bank->getImageFromHandle(5), nullptr);
    EXPECT_EQ(f.bank->getImageFromHandle(3), nullptr);
    EXPECT_FALSE(f.tracked(five));
    EXPECT_FALSE(f.tracked(three));
    EXPECT_EQ(f.gl->renderer->usedTextures.size(), 1u);
    f.bank->cleanMemory();
    EXPECT_FALSE(f.bank->getImageFromHandle(9)->hasData);
    // The pixels can still be read after the clean-up has dropped them.
    EXPECT_EQ(f.bank->getImageFromHandle(9)->getPixel(0, 0), static_cast<int32_t>(0xFF090000u));
}

// The bank has room for six handles but records for 1 and 4 only, so asking for the others neither
// loads nor counts anything.
TEST(CImageBank, HandlesTheFileDoesNotHoldAreNotCounted) {
    BankFixture f(6, {picture(1, 2, 2, 0xFFFFFFFF), picture(4, 2, 2, 0xFFFFFFFF)});
    ASSERT_TRUE(f.bank->preLoad());
    f.frame({0, 1, 2, 4, 5});
    EXPECT_EQ(f.bank->nImages, 2);
    EXPECT_EQ(f.bank->useCount[0], 0);
}

TEST(CImageBank, AddsRunTimeImagesOnce) {
    BankFixture f(2, {picture(0, 2, 2, 0xFFFFFFFF), picture(1, 3, 3, 0xFF00FF00)});
    ASSERT_TRUE(f.bank->preLoad());
    f.frame({0, 1});
    const uint32_t pixels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x00000000};
    auto made = CImage::initWithBitmap(2, 2, pixels);
    // The file's handles are 0 and 1, so the first run-time image gets 2. Adding the same pixels
    // with the same spots again returns 2 and raises its use count instead of making a copy.
    int16_t h = f.bank->addImageCompare(made.get(), 1, 1, 0, 0);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(f.bank->addImageCompare(made.get(), 1, 1, 0, 0), h);
    CImage* added = f.bank->getImageFromHandle(h);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->useCount, 2);
    EXPECT_EQ(added->xSpot, 1);
    EXPECT_EQ(f.bank->addImageCompare(made.get(), 0, 1, 0, 0), 3) << "another hot spot is another image";
    EXPECT_EQ(static_cast<uint32_t>(added->getPixel(2 - 1, 1)), 0u);
    // Two adds gave two uses, so the first delete only lowers the count to 1 and the second frees
    // the image and its handle.
    f.bank->delImage(h);
    EXPECT_NE(f.bank->getImageFromHandle(h), nullptr);
    f.bank->delImage(h);
    EXPECT_EQ(f.bank->getImageFromHandle(h), nullptr);
    EXPECT_EQ(f.bank->addImage(made.get(), 0, 0, 0, 0, 1), h) << "the freed handle is taken again";
    f.frame({0});
    EXPECT_EQ(f.bank->getImageFromHandle(h), nullptr) << "a load forgets run-time images";
}

TEST(CImageBank, BoxesOfTurnedAndScaledImages) {
    ImageRecord r = picture(0, 40, 10, 0xFFFFFFFF);
    ImageRecord s = picture(1, 40, 10, 0xFFFFFFFF);
    // Uneven spots and action points, so that a swapped axis or a wrong corner shows in the
    // result.
    s.xSpot = 5, s.ySpot = 2, s.xAP = 30, s.yAP = 8;
    BankFixture f(3, {r, s});
    ASSERT_TRUE(f.bank->preLoad());
    f.frame({0, 1});
    // The box turns counter-clockwise with y pointing down. At 90 degrees a point x, y of the 40 x
    // 10 image goes to y, 40 - x: the spot 5, 2 becomes 2, 35 and the action point 30, 8 becomes
    // 8, 10.
    struct Case {
        int handle, angle;
        float sx, sy;
        ImageInfo expected;
    } cases[] = {
        {0, 90, 1, 1, {1, 10, 40, 0, 40, 0, 40}},
        {0, 0, 2, 0.5f, {1, 80, 5, 0, 0, 0, 0}},
        {0, 45, 1, 1, {1, 35, 35, 0, 28, 0, 28}},
        {0, 270, 1, 1, {1, 10, 40, 10, 0, 10, 0}},
        {1, 180, 1, 1, {1, 40, 10, 35, 8, 10, 2}},
        {1, 90, 1, 1, {1, 10, 40, 2, 35, 8, 10}},
        {1, 0, 0.5f, 3, {1, 20, 30, 2, 6, 15, 24}},
        {2, 90, 1, 1, {0, 0, 0, 0, 0, 0, 0}},
        {-3, 0, 1, 1, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Results drop their fraction: at 45 degrees the width is (40 + 10) * 0.707 = 35.4, giving
        // 35, and a spot of 5 scaled by 0.5 gives 2. Handle 2 is in range but has no record, so
        // like -3 it yields all zeros.
        ImageInfo i = f.bank->getImageInfoEx(static_cast<int16_t>(c.handle), c.angle, c.sx, c.sy);
        const ImageInfo& e = c.expected;
        EXPECT_EQ(i.isFound, e.isFound) << c.handle << " at " << c.angle;
        EXPECT_EQ(i.width, e.width) << c.handle << " at " << c.angle;
        EXPECT_EQ(i.height, e.height) << c.handle << " at " << c.angle;
        EXPECT_EQ(i.xSpot, e.xSpot) << c.handle << " at " << c.angle;
        EXPECT_EQ(i.ySpot, e.ySpot) << c.handle << " at " << c.angle;
        EXPECT_EQ(i.xAP, e.xAP) << c.handle << " at " << c.angle;
        EXPECT_EQ(i.yAP, e.yAP) << c.handle << " at " << c.angle;
    }
}

TEST(CImageBank, RefusesDamagedBanks) {
    struct Case {
        const char* name;
        DataWriter body;
    };
    std::vector<Case> cases;
    // Stands for the header word that the fixture seeks past.
    auto start = [] { return DataWriter().i32(0); };
    {
        DataWriter d = start();
        writeImageBankBody(d, 2, {picture(5, 2, 2, 0xFFFFFFFF)});
        cases.push_back({"handle beyond the count", std::move(d)});
    }
    {
        DataWriter d = start();
        writeImageBankBody(d, 2, {picture(-1, 2, 2, 0xFFFFFFFF)});
        cases.push_back({"negative handle", std::move(d)});
    }
    {
        DataWriter d = start();
        writeImageBankBody(d, 2, {picture(0, 2, 2, 0xFFFFFFFF)});
        // Byte 6 is the record count: four bytes of header word, then two of handle count.
        d.patch16(6, 3);  // three records claimed, one there
        cases.push_back({"records missing", std::move(d)});
    }
    cases.push_back({"negative counts", start().i16(-2).i16(0)});
    // Ends after the handle count, before the record count.
    cases.push_back({"cut short", start().i16(2)});
    for (auto& c : cases) {
        // Capturing starts before the bank is opened, and afresh for each case, so one case's
        // message cannot satisfy another.
        LogCapture log;
        BankFixture f(std::move(c.body));
        EXPECT_FALSE(f.bank->preLoad()) << c.name;
        EXPECT_FALSE(log.lines.empty()) << c.name;
        // A refused bank can still be asked for handles, in range or not, and loads nothing.
        f.frame({0, 1, 5});
        EXPECT_EQ(f.bank->nImages, 0) << c.name;
    }
    // A record that indexes well but decodes badly loads no image for its handle.
    DataWriter d = start();
    writeImageBankBody(d, 2, {picture(0, 2, 2, 0xFFFFFFFF), picture(1, 2, 2, 0xFFFFFFFF)});
    // Four bytes of header word, four of counts and two of handle come before the format.
    d.bytes[4 + 4 + 2] = 9;  // the first record's format
    LogCapture log;
    BankFixture f(std::move(d));
    // Indexing does not look at the format, so the bank is accepted. The bad record fails only
    // when the frame loads it, and the one after it still loads.
    ASSERT_TRUE(f.bank->preLoad());
    f.frame({0, 1});
    EXPECT_EQ(f.bank->getImageFromHandle(0), nullptr);
    EXPECT_NE(f.bank->getImageFromHandle(1), nullptr);
    EXPECT_TRUE(log.contains("damaged"));
}

}  // namespace
