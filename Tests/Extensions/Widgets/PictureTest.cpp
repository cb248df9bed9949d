// The picture object in a running frame: pictures from files (PNG, JPEG, damaged and oversized
// ones), from a server on 127.0.0.1 (a picture, a page that is no picture, a cut transfer, a stalled
// server) and from the album chooser; sizes, zooms, hot spots, angles and look-at; and its drawing,
// rotated, flipped and tiled, read back on both back ends.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "CActExtension.h"
#include "CImage.h"
#include "Display/RendererTestSupport.h"
#include "Extensions/Device/LoopbackServer.h"
#include "Extensions/Widgets/ListFixture.h"
#include "JpegImage.h"
#include "Platform/JpegCodings.h"
#include "NetworkService.h"
#include "Platform/ClaimedSizePictures.h"
#include "Platform/LimitedDecode.h"
#include "Support/ChildProcess.h"
#include "Support/LogCapture.h"
#include "Widgets/CAlbumChooser.h"
#include "Widgets/CRunjxpica.h"
#include "Support/DrawingContext.h"

namespace jxwidgets {
namespace {

// The number of the picture object in the frames built here. The event program refers to the
// object by the same number, so both have to use this constant.
constexpr int SHOWN = 21;
// Laid out as 0xAARRGGBB, the same form drawnAt returns, so drawn pixels compare with these
// directly.
constexpr uint32_t PIC_RED = 0xFFFF0000, PIC_GREEN = 0xFF00FF00, PIC_BLUE = 0xFF0000FF;

// With the default empty name the object starts without a picture, which is what the tests that
// load, fetch or choose one themselves build on.
std::vector<uint8_t> pictureBlockOf(int32_t w, int32_t h, int32_t flags = 0, std::u16string name = u"") {
    return gvdwriter::pictureBlock({w, h, flags, std::move(name)}, true);
}
// A picture whose left half is red and right half green.
std::string halvesPng(int w, int h) {
    // The split is at w / 2 in whole pixels: for a width of 4, columns 0 and 1 are red and 2 and 3
    // green.
    return asBytes(gvdwriter::pngFile(gvdwriter::pictureOf(w, h, [w](int x, int) { return x < w / 2 ? PIC_RED : PIC_GREEN; })));
}
std::string plainPng(int w, int h) {
    return asBytes(gvdwriter::pngFile(gvdwriter::pictureOf(w, h, [](int, int) { return PIC_BLUE; })));
}

// A picture object of the block in a frame, with Documents holding the files.
struct PictureFrame {
    // The block, files and position go into a frame with a single object. A wrong block leaves pic
    // null instead of failing here, which is why tests check pic before they use it.
    explicit PictureFrame(std::vector<uint8_t> block, std::vector<std::pair<std::string, std::string>> files = {},
                          int32_t x = 50, int32_t y = 40, uint32_t oeFlags = 0)
        : f({{SHOWN, PICTURE, std::move(block), x, y, oeFlags}}, devicetest::programWriter(), true, files),
          pic(f.kind<CRunjxpica>()) {}
    // Has to stay declared before pic: members are initialised in order of declaration, and pic is
    // looked up in the finished frame. The pointer is borrowed and is good only as long as the
    // frame keeps the object.
    WidgetFrame f;
    CRunjxpica* pic;
};

// One object goes through all the loads in turn, so each row starts from what the rows before it
// left behind. That is how the test shows that a failed load changes neither the size nor the
// name.
TEST(PictureFiles, PngAndJpegFilesLoadAndOtherDataIsNoPicture) {
    const auto jpeg = gvdwriter::jpegFile(gvdwriter::pictureOf(40, 20, [](int, int) { return 0xFF808080u; }));
    std::string cut = asBytes(jpeg);
    // Half of the file still begins with a JPEG's opening marker, so it is recognised as a JPEG
    // and has to fail later, for want of data.
    cut.resize(cut.size() / 2);
    LogCapture log;
    PictureFrame p(pictureBlockOf(10, 10), {{"a.png", plainPng(64, 32)}, {"b.jpg", asBytes(jpeg)},
                                            {"cut.jpg", cut}, {"text.png", "not a picture"},
                                            {"huge.png", asBytes(claimedsize::pngClaiming(16384, 16384))}});
    ASSERT_NE(p.pic, nullptr);
    struct Case {
        std::u16string name;
        bool loads;
        int32_t w, h;
    };
    // The order matters: the two pictures that load come first, and the 40 x 20 expected of each
    // failing row is the size b.jpg left. A new picture that loads has to go before them, or their
    // sizes change with it.
    const Case cases[] = {{u"a.png", true, 64, 32}, {u"b.jpg", true, 40, 20}, {u"cut.jpg", false, 40, 20},
                          {u"huge.png", false, 40, 20}, {u"text.png", false, 40, 20}, {u"missing.png", false, 40, 20}, {u"", false, 40, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(textToUtf8(c.name));
        p.pic->loadPicture(c.name);
        EXPECT_EQ(p.pic->dwPictureWidth, c.w);
        EXPECT_EQ(p.pic->dwPictureHeight, c.h);
        if (c.loads) {
            EXPECT_EQ(p.pic->szImageName, c.name);
        }
    }
    EXPECT_EQ(p.pic->szImageName, u"b.jpg") << "a failed load keeps the picture";
    // Condition 0 holds while a picture is present, even though the latest loads failed; the fetch
    // tests see it false when none has arrived.
    EXPECT_TRUE(p.pic->condition(0, nullptr));
    EXPECT_TRUE(log.contains("Could not open the file: missing.png"));
}

// Separates two sizes the object keeps: aImage has the decoded pixels, which may be fewer, while
// dwPictureWidth, dwScreenWidth and the object's own width go by the size the file states. Both
// refusals then have to leave this first picture in place.
TEST(PictureFiles, APictureDecodedSmallerIsShownAtItsOwnSizeAndTheRefusalsAreLogged) {
    using jpegcodings::Coding;
    // Arithmetic-coded 64 x 64 pictures of one grey, their sides patched: 1 GiB of pixels claimed
    // in a hundred-odd bytes, decoded at the cap's sides; a file of many scans whose coefficients
    // alone are past what the cap needs; a file past the decoders' size limit.
    const auto patched = [](Coding coding, uint16_t side) {
        return asBytes(jpegcodings::withSides(jpegcodings::flatJpeg(64, 64, coding), side, side));
    };
    std::string large = plainPng(8, 8);
    // The file stays a valid small PNG with zeros behind it, so nothing but its length, one byte
    // past the limit, can be the reason for the refusal.
    large.resize(platform::kMaxPictureBytes + 1, '\0');
    PictureFrame p(pictureBlockOf(10, 10), {{"claims.jpg", patched(Coding::Arithmetic, 16384)},
                                            {"scans.jpg", patched(Coding::ProgressiveArithmetic, 16384)},
                                            {"large.png", large}});
    ASSERT_NE(p.pic, nullptr);
    // Starts after the frame is built, so that the counts of lines cover the loads alone.
    LogCapture log;
    p.pic->loadPicture(u"claims.jpg");
    ASSERT_TRUE(p.pic->aImage);
    const int32_t side = CRunjxpica::pictureSideLimit();
    EXPECT_EQ(p.pic->aImage->width, side) << "decoded at the largest size within the side and the cap";
    EXPECT_EQ(p.pic->dwPictureWidth, 16384) << "shown at its own size";
    EXPECT_EQ(p.pic->dwPictureHeight, 16384);
    EXPECT_EQ(p.pic->dwScreenWidth, 16384);
    EXPECT_EQ(p.pic->ho->getWidth(), 16384);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("16384 x 16384 is decoded at"), std::string::npos) << log.lines[0];
    const struct {
        std::u16string name;
        const char* logged;
    } refused[] = {{u"scans.jpg", "16384 x 16384"}, {u"large.png", "128 MiB"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(textToUtf8(c.name));
        // The capture lasts for the whole test, so its lines are dropped before each load to make
        // the count of one belong to this file.
        log.lines.clear();
        p.pic->loadPicture(c.name);
        EXPECT_EQ(p.pic->szImageName, u"claims.jpg") << "the picture shown is kept";
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(c.logged), std::string::npos) << log.lines[0];
    }
}

// Shows that the size is looked at first by making a read impossible: the memory limit would turn
// it into bad_alloc. Both ways in, by name and through the album, have to refuse.
TEST(PictureFiles, AFilePastTheSizeLimitIsRefusedBeforeItIsRead) {
    if (!limiteddecode::LIMITS_HOLD) GTEST_SKIP() << "the sanitizer's own memory does not keep to a lowered limit";
    // A sparse file of 1 GiB in Documents, loaded by name and picked in the album, in a child
    // allowed 64 MiB more than it holds: reading it would not fit.
    PictureFrame p(pictureBlockOf(10, 10), {{"a.png", plainPng(8, 8)}});
    ASSERT_NE(p.pic, nullptr);
    std::filesystem::create_directories(p.f.document("Album"));
    for (const std::filesystem::path& path : {p.f.document("huge.png"), p.f.document("Album") / "photo-0001.png"}) {
        const std::string png = plainPng(8, 8);
        std::ofstream(path, std::ios::binary) << png;
        // Growing the file only sets its length, so the gigabyte takes up next to no disk space.
        // The PNG at its start keeps the content from being the reason for the refusal.
        std::filesystem::resize_file(path, uintmax_t{1} << 30);
    }
    // The limit is set in a child because it would otherwise stay on the test process and starve
    // later tests. The child's failures come back as its exit status, each cause with its own
    // number, since expectations made in the child would not reach this process.
    const int status = runInChild([&] {
        const size_t held = limiteddecode::heldData();
        // The allowance is counted from what the process holds already, so it doesn't depend on
        // how much the test program has allocated before. 64 MiB is far less than the 1 GiB file.
        const rlimit limit{held + (size_t{64} << 20), held + (size_t{64} << 20)};
        if (held == 0 || setrlimit(RLIMIT_DATA, &limit) != 0) return 2;
        LogCapture log;
        try {
            p.pic->loadPicture(u"huge.png");
            const std::u16string picked = u"photo-0001.png";
            // Hands over the picked name directly, as an answer from the chooser, without opening
            // one.
            p.pic->albumAnswered(&picked);
        } catch (const std::bad_alloc&) {
            return 4;
        }
        // No picture was loaded before, so any aImage would have come from a refused file. Two
        // lines mean one for each way in.
        if (p.pic->aImage || log.lines.size() != 2) return 5;
        for (const std::string& line : log.lines)
            if (line.find("1073741824 bytes is refused") == std::string::npos) return 6;
        return 0;
    });
    EXPECT_EQ(status, 0) << "(2: no limit set, 4: out of memory, 5: not one line each, 6: not the size's line)";
}

TEST(PictureFiles, AFileIsReadNoFurtherThanTheLimitWhateverItsSizeSays) {
    if (!limiteddecode::LIMITS_HOLD) GTEST_SKIP() << "the sanitizer's own memory does not keep to a lowered limit";
    // Files in Documents (links to them) that are no picture file as they say: a /proc file whose
    // size is 0 and which holds gigabytes, a FIFO with no writer, a device; and sparse pictures at
    // the limit and a byte past it. Each refusal one line; the child may hold the limit's bytes
    // and a half, not the /proc file's.
    PictureFrame p(pictureBlockOf(10, 10), {{"a.png", plainPng(8, 8)}});
    ASSERT_NE(p.pic, nullptr);
    std::filesystem::create_symlink("/proc/self/pagemap", p.f.document("endless.png"));
    // Opening a FIFO for reading normally waits until something opens it for writing, so a load
    // that simply opened the file would hang the test here.
    ASSERT_EQ(::mkfifo(p.f.document("pipe.png").c_str(), 0600), 0);
    std::filesystem::create_symlink(p.f.document("pipe.png"), p.f.document("linked-pipe.png"));
    std::filesystem::create_symlink("/dev/zero", p.f.document("zero.png"));
    for (const auto& [name, size] : {std::pair{"at-limit.png", platform::kMaxPictureBytes}, {"past-limit.png", platform::kMaxPictureBytes + 1}}) {
        std::ofstream(p.f.document(name), std::ios::binary) << plainPng(8, 8);
        std::filesystem::resize_file(p.f.document(name), size);
    }
    // The two sizes at the end fix the limit exactly: 134217728 bytes are still accepted and
    // 134217729 are refused.
    const struct {
        const char16_t* name;
        bool shown;
        const char* logged;  // the one line; nothing: none
    } cases[] = {
        {u"endless.png", false, "holds more than its size says"},
        {u"pipe.png", false, "Could not open the file"},
        {u"linked-pipe.png", false, "Could not open the file"},
        {u"zero.png", false, "Could not open the file"},
        {u"at-limit.png", true, nullptr},
        {u"past-limit.png", false, "134217729 bytes is refused"},
    };
    const int status = runInChild([&] {
        const size_t held = limiteddecode::heldData();
        // The 224 MiB leave room to read a file of 128 MiB, with 96 MiB over for decoding and the
        // rest, but not for the gigabytes behind endless.png.
        const rlimit limit{held + (size_t{224} << 20), held + (size_t{224} << 20)};
        if (held == 0 || setrlimit(RLIMIT_DATA, &limit) != 0) return 2;
        int failed = 0;
        for (const auto& c : cases) {
            LogCapture log;
            // A refused load keeps the earlier picture, so without this the one from at-limit.png
            // would make past-limit.png look as if it had been shown.
            p.pic->aImage.reset();
            try {
                p.pic->loadPicture(c.name);
            } catch (const std::bad_alloc&) {
                return 4;
            }
            const bool oneLine = c.logged == nullptr ? log.lines.empty()
                                                     : log.lines.size() == 1 && log.lines[0].find(c.logged) != std::string::npos;
            // Each case shifts the earlier results up by one bit. With six cases the first has
            // weight 32 and the last 1: if only pipe.png fails, failed is 16 and the exit status
            // 24.
            failed = failed * 2 + (bool(p.pic->aImage) != c.shown || !oneLine);
        }
        // Adding 8 keeps these results apart from the codes 2 and 4. The largest is 8 + 63 = 71,
        // which still fits in an exit status; more than seven cases could overflow its eight bits.
        return failed == 0 ? 0 : 8 + failed;
    });
    EXPECT_EQ(status, 0) << "(2: no limit set, 4: out of memory, 8 + bits of the cases that failed, first case highest)";
}

// The first three pictures must log nothing and the panorama one line, while sizes and expressions
// give the file's own size in all four. Whether a picture counts as whole is worked out from the
// side limit, so the test follows that limit if it changes.
TEST(PictureFiles, ProgressivePicturesAreShownAtTheirOwnSize) {
    using jpegcodings::Coding;
    using jpegcodings::Inks;
    // A background, a drawing and a photo as progressive files, each shown whole at its own size;
    // a panorama wider than a texture may be, decoded smaller and shown at its own size.
    const auto shades = [](int x, int y) { return uint32_t(40 + x / 24 % 176) << 16 | uint32_t(60 + y / 16 % 160) << 8 | 0x60u; };
    // A checkerboard of blocks 256 wide and 384 high, giving the flat areas and hard edges of a
    // drawing.
    const auto bands = [](int x, int y) { return (x / 256 + y / 384) % 2 != 0 ? 0xE04030u : 0x2040C0u; };
    const struct {
        const char* name;
        int width, height;
        std::function<uint32_t(int, int)> pixel;
    } files[] = {{"background.jpg", 2560, 1440, shades},
                 {"drawing.jpg", 2048, 2048, bands},
                 {"photo.jpg", 4000, 3000, jpegcodings::photo},
                 {"panorama.jpg", 20000, 2000, shades}};
    std::vector<std::pair<std::string, std::string>> documents;
    for (const auto& f : files)
        documents.emplace_back(f.name, asBytes(jpegcodings::jpegWith(f.width, f.height, {Coding::Progressive, Inks::Colour, 80, 0, {}}, f.pixel)));
    PictureFrame p(pictureBlockOf(10, 10), documents);
    ASSERT_NE(p.pic, nullptr);
    const int32_t side = CRunjxpica::pictureSideLimit();
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        LogCapture log;
        p.pic->loadPicture(utf8ToText(f.name));
        ASSERT_EQ(p.pic->szImageName, utf8ToText(f.name));
        EXPECT_EQ(p.pic->dwPictureWidth, f.width);
        EXPECT_EQ(p.pic->dwPictureHeight, f.height);
        EXPECT_EQ(p.pic->dwScreenWidth, f.width);
        EXPECT_EQ(p.pic->ho->getWidth(), f.width);
        EXPECT_EQ(p.pic->ho->getHeight(), f.height);
        // Both expressions have to report the file's width even for the panorama, whose decoded
        // pixels are fewer.
        for (const int32_t exp : {CRunjxpica::EXP_PICTURE_WIDTH, CRunjxpica::EXP_IMAGE_WIDTH})
            EXPECT_EQ(p.pic->expression(exp)->getInt(), f.width) << exp;
        // A picture has to fit on both sides; one that is too long on either is decoded smaller.
        const bool whole = f.width <= side && f.height <= side;
        EXPECT_EQ(p.pic->aImage->width == f.width, whole);
        EXPECT_LE(p.pic->aImage->width, side);
        EXPECT_EQ(log.lines.size(), whole ? 0u : 1u);
    }
}

// Without a side the picture comes back whole; with one, the decoder has to find the largest
// reduced size that fits, or refuse. The file's own size is reported unchanged alongside the
// reduced one, which the object relies on to show the picture at its true size.
TEST(PictureFiles, AJpegWiderThanTheSideAskedForIsDecodedSmallerToFitIt) {
    std::vector<uint8_t> jpeg = gvdwriter::jpegFile(gvdwriter::pictureOf(40, 20, [](int, int) { return 0xFF102030u; }));
    ASSERT_FALSE(jpeg.empty());
    auto whole = platform::decodeJpeg(jpeg);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width, 40);
    EXPECT_EQ(whole->fileWidth, 40);
    EXPECT_EQ(whole->pixels.size(), 40u * 20u * 4u);
    EXPECT_EQ(whole->pixels[3], 255);
    const struct {
        int side, width, height;  // 0: refused
    } cases[] = {{40, 40, 20}, {39, 35, 18}, {30, 30, 15}, {10, 10, 5}, {5, 5, 3}, {4, 0, 0}};
    for (const auto& c : cases) {
        LogCapture log;
        auto picture = platform::decodeJpeg(jpeg, c.side);
        ASSERT_EQ(picture.has_value(), c.width != 0) << c.side;
        // Only the side that takes the picture whole is silent; a reduced picture and a refused
        // one log one line each.
        EXPECT_EQ(log.lines.size(), c.side == 40 ? 0u : 1u) << c.side;
        if (!picture) continue;
        EXPECT_EQ(picture->width, c.width) << c.side;
        EXPECT_EQ(picture->height, c.height) << c.side;
        EXPECT_EQ(picture->fileWidth, 40) << c.side;
        EXPECT_EQ(picture->fileHeight, 20) << c.side;
    }
    // Just the opening marker of a JPEG with nothing after it: enough to be recognised, but to be
    // answered with no picture.
    EXPECT_FALSE(platform::decodePicture(std::vector<uint8_t>{0xFF, 0xD8}));
}

// The block gives the object 100 x 80 and the picture is 64 x 32. Without the fit flag the object
// takes the picture's size; with it the object keeps its own and the picture is stretched.
// dwPictureWidth is 64 either way.
TEST(PictureSize, ANewPictureSizesTheObjectUnlessItFits) {
    for (bool fit : {false, true}) {
        SCOPED_TRACE(fit ? "fit" : "not fit");
        PictureFrame p(pictureBlockOf(100, 80, fit ? CRunjxpica::FLAG_FIT : 0, u"p.png"), {{"p.png", plainPng(64, 32)}});
        ASSERT_NE(p.pic, nullptr);
        EXPECT_EQ(p.pic->dwPictureWidth, 64);
        EXPECT_EQ(p.pic->dwScreenWidth, fit ? 100 : 64);
        EXPECT_EQ(p.pic->dwScreenHeight, fit ? 80 : 32);
        EXPECT_EQ(p.pic->ho->getWidth(), fit ? 100 : 64);
        EXPECT_EQ(p.pic->ho->getHeight(), fit ? 80 : 32);
    }
}

// zoomInto uses the smaller of the two ratios, so the picture keeps its proportions and stays
// within the rectangle. Each case gets a new frame, because a zoom leaves its size and scale in
// the object.
TEST(PictureSize, ZoomsAndTheirPercentages) {
    struct Case {
        const char* what;
        int pw, ph;
        std::function<void(CRunjxpica&)> zoom;
        int32_t w, h;
    };
    // For 400 x 200 into 100 x 100 the ratios are 0.25 and 0.5, and 0.25 gives 100 x 50. Mode 0
    // only shrinks, so 50 x 20 stays; mode 1 also enlarges, by min(2, 5) = 2, to 100 x 40. A
    // negative side becomes 0.
    const Case cases[] = {
        {"rectangle of a larger picture", 400, 200, [](CRunjxpica& c) { c.zoomInto(100, 100, 0); }, 100, 50},
        {"rectangle holding the picture", 50, 20, [](CRunjxpica& c) { c.zoomInto(100, 100, 0); }, 50, 20},
        {"rectangle, mode 1", 50, 20, [](CRunjxpica& c) { c.zoomInto(100, 100, 1); }, 100, 40},
        {"rectangle of no width", 50, 20, [](CRunjxpica& c) { c.zoomInto(0, 100, 1); }, 0, 0},
        {"tall into wide", 20, 50, [](CRunjxpica& c) { c.zoomInto(100, 100, 1); }, 40, 100},
        {"negative size", 8, 8, [](CRunjxpica& c) { c.setDisplayedSize(-5, 12); }, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureFrame p(pictureBlockOf(10, 10, 0, u"p.png"), {{"p.png", plainPng(c.pw, c.ph)}});
        ASSERT_NE(p.pic, nullptr);
        c.zoom(*p.pic);
        EXPECT_EQ(p.pic->dwScreenWidth, c.w);
        EXPECT_EQ(p.pic->dwScreenHeight, c.h);
        // The scale is always the shown width over the picture's width, 100 / 400 = 0.25 in the
        // first case, and so 0 for a width of 0.
        EXPECT_FLOAT_EQ(p.pic->scaleX, static_cast<float>(c.w) / static_cast<float>(c.pw));
    }
}

// Actions and expressions through the event program: value 0..n of the board.
TEST(PictureSize, ActionsThroughEventsZoomRotateAndReadTheirParameters) {
    auto act = [](int n, std::vector<EventParam> params = {}) { return ownAction(PICTURE, SHOWN, n, std::move(params)); };
    auto exp = [](int n) { return own(PICTURE, SHOWN, n); };
    EventProgramWriter p = devicetest::programWriter();
    // Each value is read right after the action it tests, because the next action overwrites the
    // state. The picture is 64 x 32: 150 percent makes it 96 wide, -90 degrees reads back as 270
    // and 725 as 5, and a height of 8 gives a width of 8 x 64 / 32 = 16.
    p.event({once()}, {act(29, {expr(150)}), setValue(0, exp(13)), setValue(1, exp(3)), act(4, {expr(-90)}),
                       setValue(2, exp(9)), act(4, {expr(725)}), setValue(3, exp(9)), act(30, {expr(32)}),
                       setValue(4, exp(4)), act(31, {expr(8)}), setValue(5, exp(3)),
                       act(26, {expr(1), expr(2), expr(3), expr(4), expr(5), expr(6), expr(7)}), act(10),
                       setValue(6, exp(7)), setValue(7, exp(8)), setString(0, exp(0))});
    WidgetFrame f({{SHOWN, PICTURE, pictureBlockOf(10, 10, 0, u"p.png"), 0, 0}}, p, true, {{"p.png", plainPng(64, 32)}});
    ASSERT_NE(f.run, nullptr);
    EXPECT_EQ(f.value(0), 150);
    EXPECT_EQ(f.value(1), 96);
    EXPECT_EQ(f.value(2), 270);
    EXPECT_EQ(f.value(3), 5);
    EXPECT_EQ(f.value(4), 16) << "width 32 keeps the proportions";
    EXPECT_EQ(f.value(5), 16);
    EXPECT_EQ(f.value(6), 32) << "action 26 read its seven parameters and the next action ran";
    EXPECT_EQ(f.value(7), 16);
    EXPECT_EQ(f.string(0), u"p.png");
}

// The hot spot counts in the picture's own pixels. To keep the picture where it is on the screen,
// the object's position has to move by the same step after scaling and turning, which the second
// half checks.
TEST(PictureHotSpot, PresetsAndMovesKeepThePictureInPlace) {
    struct Case {
        int action;
        int32_t x, y;
    };
    // Actions 6 to 14 go through the nine places row by row. At 65 x 33 the middle is 65 / 2 = 32
    // and 33 / 2 = 16 in whole numbers, and the far edges are the last pixels, 64 and 32, not the
    // sizes.
    const Case presets[] = {{6, 0, 0},   {7, 32, 0},   {8, 64, 0},   {9, 0, 16}, {10, 32, 16},
                            {11, 64, 16}, {12, 0, 32}, {13, 32, 32}, {14, 64, 32}};
    PictureFrame p(pictureBlockOf(10, 10, 0, u"p.png"), {{"p.png", plainPng(65, 33)}}, 100, 100);
    ASSERT_NE(p.pic, nullptr);
    for (const Case& c : presets) {
        SCOPED_TRACE(c.action);
        // Puts the hot spot back to the corner, so that a preset which did nothing would not pass
        // on the place left by the one before.
        p.pic->setHotSpot(0, 0);
        CActExtension act;
        p.pic->action(c.action, &act);
        EXPECT_EQ(p.pic->iHotSpotX, c.x);
        EXPECT_EQ(p.pic->iHotSpotY, c.y);
    }
    struct Move {
        int32_t angle;
        float scale;
        int32_t toX, toY;
        int32_t dx, dy;
    };
    // A step (x, y) is scaled and then turned to (c x + s y, c y - s x), with y growing downwards.
    // At scale 2, (10, 5) becomes (20, 10); at 90 degrees c is 0 and s is 1, so (10, 0) becomes
    // (0, -10), which is upwards.
    const Move moves[] = {{0, 1, 10, 0, 10, 0}, {0, 2, 10, 5, 20, 10}, {90, 1, 10, 0, 0, -10}, {270, 1, 10, 0, 0, 10},
                          {180, 1, 10, 0, -10, 0}};
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << "angle " << m.angle << " scale " << m.scale);
        p.pic->setHotSpot(0, 0);
        p.pic->setAngle(m.angle);
        p.pic->setDisplayedSize(static_cast<int32_t>(65 * m.scale), static_cast<int32_t>(33 * m.scale));
        // Read after the hot spot, angle and size are set: putting the hot spot back to 0, 0 moves
        // the object as well, and that must not count as part of the step measured.
        const int32_t x = p.pic->ho->getX(), y = p.pic->ho->getY();
        p.pic->setHotSpot(m.toX, m.toY);
        EXPECT_EQ(p.pic->ho->getX() - x, m.dx);
        EXPECT_EQ(p.pic->ho->getY() - y, m.dy);
        EXPECT_EQ(p.pic->ho->hoImgXSpot, m.toX);
        EXPECT_EQ(p.pic->oldHotSpotX, 0);
    }
}

// Without a picture there is no size to divide by, so the scale stays at 1 while the shown size
// still changes. A hot spot of (5, 7) therefore moves the object by exactly 5 and 7 from its place
// at (100, 100).
TEST(PictureHotSpot, ASizeWithoutAPictureKeepsTheScaleAndTheObjectWhereItIs) {
    PictureFrame p(pictureBlockOf(30, 20), {}, 100, 100);
    ASSERT_NE(p.pic, nullptr);
    p.pic->setDisplayedSize(60, 40);
    EXPECT_EQ(p.pic->dwScreenWidth, 60);
    EXPECT_FLOAT_EQ(p.pic->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(p.pic->scaleY, 1.0f);
    p.pic->setHotSpot(5, 7);
    EXPECT_EQ(p.pic->ho->getX(), 105);
    EXPECT_EQ(p.pic->ho->getY(), 107);
    // Zooms without a picture give 0 where they divide by its size.
    p.pic->zoomInto(50, 50, 1);
    EXPECT_EQ(p.pic->dwScreenWidth, 0);
    EXPECT_FLOAT_EQ(p.pic->scaleX, 1.0f);
}

// lookAt turns towards a point and gives whole degrees, counted anticlockwise from the right. The
// second half covers the other source of the angle, the object's direction, which counts only
// while the follow flag is set.
TEST(PictureAngle, LookAtAndTheDirection) {
    // The object's centre is (100 + 32 - 0, 100 + 16 - 0).
    PictureFrame p(pictureBlockOf(10, 10, 0, u"p.png"), {{"p.png", plainPng(64, 32)}}, 100, 100,
                   CObject::OEFLAG_MOVEMENTS);
    ASSERT_NE(p.pic, nullptr);
    struct Case {
        int32_t x, y, angle;
    };
    // Taken from the centre at (132, 116), and y grows downwards: (232, 16) is 100 to the right
    // and 100 up, so 45 degrees, while (232, 216) is as far down, so 315.
    const Case cases[] = {{132, 50, 90}, {132, 200, 270}, {232, 116, 0}, {232, 16, 45},
                          {232, 216, 315}, {32, 216, 225}, {32, 16, 135}, {32, 116, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        p.pic->lookAt(c.x, c.y);
        EXPECT_EQ(p.pic->iAngle, c.angle);
    }
    // A direction step is 360 / 32 = 11.25 degrees, so 8 would mean 90. The angle still reads 180
    // after the run, the value the last lookAt left.
    p.pic->ho->roc->rcDir = 8;
    p.pic->handleRunObject();
    EXPECT_EQ(p.pic->iAngle, 180) << "the angle follows the direction only once linked";
    p.pic->dwImageFlags |= CRunjxpica::FLAG_FOLLOW_DIRECTION;
    p.pic->handleRunObject();
    EXPECT_EQ(p.pic->iAngle, 90);
    EXPECT_EQ(p.pic->ho->roc->rcAngle, 90);
    p.pic->ho->roc->rcDir = 3;
    p.pic->handleRunObject();
    EXPECT_EQ(p.pic->iAngle, 33) << "3 x 11.25 truncated";
}

// ---- Fetches

// Polls the service until the picture has no fetch running (at most about five seconds).
bool settleFetch(PictureFrame& p, int rounds = 1000) {
    for (int i = 0; i < rounds && p.pic->fetching(); i++) {
        // Waiting lets network activity arrive, polling hands it to the fetch, and the tick runs
        // the frame, so the object gets its turn between the deliveries.
        platform::NetworkService::shared().wait(5);
        platform::NetworkService::shared().poll();
        p.f.tick();
        if (p.pic->dwPictureWidth != 0 && !p.pic->fetching()) break;
    }
    return !p.pic->fetching();
}

// A page in place of a picture is a finished transfer, not a failed one: its text stays in uData,
// condition 0 stays false and fetching stays true although the service has nothing running. The
// next load has to clear all of that and bring its own picture.
TEST(PictureFetch, APictureArrivesAndAPageThatIsNoPictureKeepsTheConnection) {
    const std::string png = plainPng(12, 6);
    LoopbackServer server([&](const LoopbackRequest& r) {
        if (r.path == "/p.png") return httpReply(200, png);
        return httpReply(404, "<html>not here</html>");
    });
    PictureFrame p(pictureBlockOf(10, 10));
    ASSERT_NE(p.pic, nullptr);
    p.pic->loadPicture(asciiToText(server.url("/missing.png")));
    ASSERT_TRUE(p.pic->fetching());
    // Waits for the page's text rather than through settleFetch, because fetching does not become
    // false here.
    for (int i = 0; i < 1000 && p.pic->uData.empty(); i++) {
        platform::NetworkService::shared().wait(5);
        platform::NetworkService::shared().poll();
    }
    // The text can be there before the transfer is over, so some more polls let the service finish
    // it before the count of running transfers is checked.
    for (int i = 0; i < 20; i++) platform::NetworkService::shared().poll();
    EXPECT_EQ(platform::NetworkService::shared().running(), 0u);
    EXPECT_TRUE(p.pic->fetching()) << "the connection stays until the next load";
    EXPECT_EQ(p.pic->uData, "<html>not here</html>");
    EXPECT_FALSE(p.pic->condition(0, nullptr));

    p.pic->loadPicture(asciiToText(server.url("/p.png")));
    ASSERT_TRUE(settleFetch(p));
    EXPECT_EQ(p.pic->dwPictureWidth, 12);
    EXPECT_EQ(p.pic->szImageName, asciiToText(server.url("/p.png")));
    EXPECT_TRUE(p.pic->uData.empty());
}

// Four ways for a fetch to fail, each of which has to end it, log the address and leave neither
// data nor a picture. Every case has its own frame and log, so no state passes from one to the
// next.
TEST(PictureFetch, ACutTransferAStalledServerAndAnUnreachableHostAreLogged) {
    LoopbackServer server([](const LoopbackRequest& r) {
        // Announces 100 bytes, sends the 7 of "partial" and closes, so the transfer ends 93 bytes
        // short.
        if (r.path == "/cut") return std::string("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\npartial");
        if (r.path == "/long") return httpReply(200, std::string(50000, 'x'));
        return std::string();  // held open, unanswered
    });
    struct Case {
        std::string address;
        size_t limit = platform::kMaxPictureBytes;
        const char* why = "";
    };
    // The stalled request holds the server to its end: it comes last of the server's.
    const Case cases[] = {{server.url("/cut")},
                          {server.url("/long"), 1000, "the picture is too large"},
                          {server.url("/stall")},
                          {"http://127.0.0.1:1/none.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        LogCapture log;
        PictureFrame p(pictureBlockOf(10, 10));
        ASSERT_NE(p.pic, nullptr);
        // Both settings go in before the load starts the fetch. A stall of one second ends well
        // within the 600 rounds of about 5 ms that settleFetch is given below.
        p.pic->fetchStallSeconds = 1;
        p.pic->fetchLimit = c.limit;
        p.pic->loadPicture(asciiToText(c.address));
        ASSERT_TRUE(settleFetch(p, 600));
        EXPECT_TRUE(log.contains("Fetching image '" + c.address + "' failed with error: " + c.why))
            << "log lines: " << log.lines.size() << (log.lines.empty() ? "" : log.lines.back());
        EXPECT_TRUE(p.pic->uData.empty());
        EXPECT_FALSE(p.pic->condition(0, nullptr));
    }
}

// The name alone decides between file and address: lower-case "http" at its start is enough, even
// without "://". The two files have different widths, 4 and 5, so the width shows which one was
// read.
TEST(PictureFetch, HttpIsACaseSensitivePrefixAndDestructionCancels) {
    LoopbackServer server([](const LoopbackRequest&) { return std::string(); });
    PictureFrame p(pictureBlockOf(10, 10), {{"httpfoo.png", plainPng(4, 4)}, {"HTTP.png", plainPng(5, 5)}});
    ASSERT_NE(p.pic, nullptr);
    LogCapture log;
    p.pic->loadPicture(u"HTTP.png");
    EXPECT_EQ(p.pic->dwPictureWidth, 5) << "upper case is a file";
    p.pic->loadPicture(u"httpfoo.png");
    EXPECT_EQ(p.pic->dwPictureWidth, 5) << "taken as an address, not the file";
    // The name is no usable address, so the fetch is over as soon as it is asked for, with a line
    // in the log.
    EXPECT_FALSE(p.pic->fetching());
    EXPECT_TRUE(log.contains("httpfoo.png"));
    p.pic->loadPicture(asciiToText(server.url("/slow.png")));
    ASSERT_TRUE(p.pic->fetching());
    // The service is shared by the whole process, so the test compares counts instead of expecting
    // 0. No poll comes between the two, so destroying the object has to cancel the transfer by
    // itself.
    const size_t running = platform::NetworkService::shared().running();
    p.pic->destroyRunObject(false);
    EXPECT_FALSE(p.pic->fetching());
    EXPECT_EQ(platform::NetworkService::shared().running(), running - 1);
}

// ---- The album chooser

struct AlbumFrame : PictureFrame {
    AlbumFrame()
        : PictureFrame(pictureBlockOf(10, 10), {{"Album/photo-0001.png", plainPng(7, 3)},
                                                {"Album/photo-0002.png", plainPng(9, 3)},
                                                {"Album/photo-0003.png", plainPng(2100, 2)},
                                                {"Album/notes.txt", "no picture"}}) {}
    // Null while no chooser is open, so it has to be asked for again after each openAlbum and not
    // kept across a close.
    CPickerControl* picker() const { return pic->chooser ? pic->chooser->pickerControl() : nullptr; }
    void tap(double x, double y) {
        using platform::TouchPhase;
        f.view.layer.touchesBegan({widgetTouch(9, TouchPhase::Began, x, y)});
        f.view.layer.touchesEnded({widgetTouch(9, TouchPhase::Ended, x, y)});
    }
    // A tap on row r of the open chooser's picker.
    void tapRow(int r) {
        CPickerControl* c = picker();
        ASSERT_NE(c, nullptr);
        // The top of the band, which lies one row high in the middle of the picker. The row in the
        // band is at this height and the others are placed from it, so with row 1 in the band a
        // tap on row 1 has no offset, and one on row 0 goes one row higher.
        const double band = c->frame[1] + (c->frame[3] - CPickerControl::ROW_HEIGHT) / 2;
        tap(c->frame[0] + 20, band + (r - c->rowInBand()) * CPickerControl::ROW_HEIGHT + 10);
    }
};

// Covers the whole path from the files in the album to the picture shown: the list, the focus
// given to the picker, and the pick by touch and by key. A pick closes the chooser, takes its
// controls away and stores the name with "album:" in front.
TEST(PictureAlbum, ListsThePicturesNewestFirstAndATapPicksOne) {
    AlbumFrame a;
    ASSERT_NE(a.pic, nullptr);
    EXPECT_EQ(albumPictures(*a.f.app),
              (std::vector<std::u16string>{u"photo-0003.png", u"photo-0002.png", u"photo-0001.png"}));
    a.pic->openAlbum();
    ASSERT_TRUE(a.pic->chooserOpen());
    EXPECT_EQ(a.f.view.layer.controls().size(), 2u);
    EXPECT_EQ(a.f.view.focus.current(), a.picker());
    // Arrows move the band without picking; a tap on a row picks it.
    a.picker()->focusKey(platform::EditKey::Down, 0);
    EXPECT_TRUE(a.pic->chooserOpen());
    // Lets the frame run after the key, before tapRow works out its place from the row now in the
    // band.
    a.f.tick();
    a.tapRow(1);
    EXPECT_FALSE(a.pic->chooserOpen());
    EXPECT_TRUE(a.f.view.layer.controls().empty());
    EXPECT_EQ(a.pic->szImageName, u"album:photo-0002.png");
    EXPECT_EQ(a.pic->dwPictureWidth, 9);
    // Enter picks the row in the band; a picture above 2048 pixels becomes 2048 x 2048.
    a.pic->openAlbum();
    // The chooser opens anew with the first row in the band, not the one picked before, so Enter
    // takes photo-0003. Its 2100 x 2 pixels become 2048 on both sides, so the proportions are not
    // kept.
    a.picker()->focusKey(platform::EditKey::Enter, 0);
    EXPECT_EQ(a.pic->szImageName, u"album:photo-0003.png");
    EXPECT_EQ(a.pic->dwPictureWidth, 2048);
    EXPECT_EQ(a.pic->dwPictureHeight, 2048);
}

// However it is closed, the controls and the focus have to go, and the object must look as if
// nothing was asked: no name and no picture. Each way gets a new frame, since the last one
// destroys the object.
TEST(PictureAlbum, EscapeATapOutsideAndDestructionCloseItUnanswered) {
    for (int way = 0; way < 3; way++) {
        SCOPED_TRACE(way);
        AlbumFrame a;
        ASSERT_NE(a.pic, nullptr);
        a.pic->openAlbum();
        ASSERT_TRUE(a.pic->chooserOpen());
        if (way == 0) a.picker()->focusKey(platform::EditKey::Escape, 0);
        if (way == 1) a.tap(2, 2);
        if (way == 2) a.pic->destroyRunObject(false);
        EXPECT_FALSE(a.pic->chooserOpen());
        EXPECT_TRUE(a.f.view.layer.controls().empty());
        EXPECT_EQ(a.f.view.focus.current(), nullptr);
        EXPECT_FALSE(a.pic->condition(0, nullptr));
        EXPECT_EQ(a.pic->szImageName, u"");
    }
    // An empty album opens nothing.
    PictureFrame p(pictureBlockOf(10, 10));
    p.pic->openAlbum();
    EXPECT_FALSE(p.pic->chooserOpen());
}

// ---- Drawing

// The colour at (x, y) of the target, 0xAARRGGBB with alpha 0xFF.
uint32_t drawnAt(HeadlessRenderer& h, int x, int y) {
    auto p = h.pixel(x, y);
    return 0xFF000000u | (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
}

// The size shown is 40 x 40 about (40, 40), so the picture covers 20 to 60 both ways: 25 lies in
// its left half, 55 in its right and 65 outside it.
TEST(PictureDraw, ScaledRotatedFlippedAndTiledOnBothBackEnds) {
    // A 4 x 4 picture, red on the left and green on the right, shown 40 x 40 with its hot spot at
    // its centre placed at (40, 40).
    struct Case {
        const char* what;
        std::function<void(CRunjxpica&)> set;
        std::vector<std::pair<std::pair<int, int>, uint32_t>> expected;
    };
    const uint32_t BLACK = 0xFF000000;
    // A quarter turn is anticlockwise, which brings the green right side to the top. An offset of
    // 20 is half of the 40 shown, so the halves change places, and the part pushed out comes back
    // on the other side.
    const Case cases[] = {
        {"plain", [](CRunjxpica&) {}, {{{25, 40}, PIC_RED}, {{55, 40}, PIC_GREEN}, {{65, 40}, BLACK}}},
        {"flipped", [](CRunjxpica& c) { c.flippedH = true; }, {{{25, 40}, PIC_GREEN}, {{55, 40}, PIC_RED}}},
        {"turned a quarter", [](CRunjxpica& c) { c.setAngle(90); },
         {{{40, 25}, PIC_GREEN}, {{40, 55}, PIC_RED}}},
        {"offset and tiled", [](CRunjxpica& c) { c.nOffsetX = 20; }, {{{25, 40}, PIC_GREEN}, {{55, 40}, PIC_RED}}},
    };
    for (bool es1 : {false, true}) {
        HeadlessRenderer h(es1, 96, 96);
        if (!h.renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (es1 ? " ES 1" : " ES 2"));
            PictureFrame p(pictureBlockOf(10, 10, 0, u"h.png"), {{"h.png", halvesPng(4, 4)}}, 38, 38);
            ASSERT_NE(p.pic, nullptr);
            // Has to come before the size. At scale 1 the step of 2 moves the object from 38 to
            // 40; after the zoom to 40 x 40 it would be scaled by 10 and move it by 20.
            p.pic->setHotSpot(2, 2);
            p.pic->setDisplayedSize(40, 40);
            c.set(*p.pic);
            h.renderer->clear(0, 0, 0);
            p.pic->displayRunObject(h.renderer.get());
            for (const auto& [at, colour] : c.expected)
                EXPECT_EQ(drawnAt(h, at.first, at.second), colour) << at.first << "," << at.second;
        }
    }
}

TEST(PictureDraw, APictureDecodedSmallerIsDrawnAsTheWholeOne) {
    // The same 8 x 8 picture (red on the left, green on the right, a blue row at its top), taken
    // whole and as decoded at a half (4 x 4 pixels, its own size kept): drawn 40 x 40 about its
    // hot spot, scaled, turned, flipped and offset, both show the same pixels.
    const auto picture = [](int side) {
        // Stands for a decoded file: the pixels are side x side, while fileWidth and fileHeight
        // stay 8. That difference is all that tells the object it has a reduced picture.
        platform::RgbaImage p;
        p.width = p.height = side;
        p.fileWidth = p.fileHeight = 8;
        for (int y = 0; y < side; y++)
            for (int x = 0; x < side; x++) {
                // The blue row takes up a quarter of the height at both sizes, 2 rows of 8 or 1 of
                // 4, so both cover the same 10 of the 40 pixels shown.
                const uint32_t c = y < side / 4 ? PIC_BLUE : x < side / 2 ? PIC_RED : PIC_GREEN;
                p.pixels.insert(p.pixels.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0xFF});
            }
        return p;
    };
    const struct {
        const char* what;
        std::function<void(CRunjxpica&)> set;
    } cases[] = {
        {"plain", [](CRunjxpica&) {}},
        {"hot spot at its bottom right, flipped", [](CRunjxpica& c) { c.setHotSpot(7, 7), c.flippedH = true; }},
        {"hot spot at odd pixels", [](CRunjxpica& c) { c.setHotSpot(5, 3); }},
        {"hot spot at odd pixels, turned", [](CRunjxpica& c) { c.setHotSpot(1, 7), c.setAngle(30); }},
        {"turned a quarter", [](CRunjxpica& c) { c.setAngle(90); }},
        {"shown 60 x 24", [](CRunjxpica& c) { c.setDisplayedSize(60, 24); }},
        {"offset and tiled", [](CRunjxpica& c) { c.nOffsetX = 15, c.nOffsetY = 5; }},
        {"offset, not tiled", [](CRunjxpica& c) { c.nOffsetX = 15, c.dwImageFlags |= CRunjxpica::FLAG_WRAP_OFF; }},
    };
    for (bool es1 : {false, true}) {
        HeadlessRenderer h(es1, 96, 96);
        if (!h.renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (es1 ? " ES 1" : " ES 2"));
            // Index 0 holds the pixels of the whole picture and index 1 those of the reduced one,
            // as side == 4 gives 0 or 1.
            std::vector<uint32_t> shown[2];
            for (const int side : {8, 4}) {
                PictureFrame p(pictureBlockOf(10, 10), {}, 30, 30);
                ASSERT_NE(p.pic, nullptr);
                // Handed over directly, without a file, since a file this small would be decoded
                // whole.
                p.pic->takePicture(picture(side));
                ASSERT_EQ(p.pic->dwPictureWidth, 8);
                ASSERT_EQ(p.pic->aImage->width, side);
                p.pic->setHotSpot(4, 4);
                p.pic->setDisplayedSize(40, 40);
                // Applied after the common hot spot and size, so a case changes only what it
                // names, and its hot spots are moved at the scale of 5.
                c.set(*p.pic);
                h.renderer->clear(0, 0, 0);
                p.pic->displayRunObject(h.renderer.get());
                // Every fourth pixel from 2 to 94 gives 24 x 24 = 576 samples, enough to catch a
                // shift without reading the whole target.
                for (int y = 2; y < 96; y += 4)
                    for (int x = 2; x < 96; x += 4) shown[side == 4].push_back(drawnAt(h, x, y));
            }
            ASSERT_EQ(shown[0].size(), shown[1].size());
            int differing = 0;
            for (size_t i = 0; i < shown[0].size(); i++) differing += shown[0][i] != shown[1][i];
            EXPECT_EQ(differing, 0) << "of " << shown[0].size() << " pixels";
            // Two empty targets would be equal as well, so this makes sure that something was
            // drawn.
            EXPECT_NE(std::count(shown[0].begin(), shown[0].end(), PIC_RED), 0);
        }
    }
}

TEST(PictureDraw, TilesRepeatAcrossTheObjectWhateverTheOffsetFlipAndAngle) {
    // A picture of n x n colours shown 40 x 40 about its centre at (40, 40): every pixel of the
    // object shows the texel that the offset, then the flips, bring under it, on both back ends. An
    // 8 x 8 picture fills its texture, which repeats; a 4 x 4 one has a larger texture and is drawn
    // in pieces.
    auto texel = [](int col, int row) {
        return 0xFF000000u | static_cast<uint32_t>(20 + 30 * col) << 16 | static_cast<uint32_t>(20 + 30 * row) << 8 | 200u;
    };
    struct Case {
        int offsetX, offsetY;
        bool flipH, flipV;
        int angle;
    };
    const Case cases[] = {{13, 27, false, false, 0}, {13, 27, true, true, 0}, {-7, 16, true, false, 90},
                          {31, -12, false, true, 270}, {0, 9, true, true, 180}};
    for (bool es1 : {false, true}) {
        HeadlessRenderer h(es1, 96, 96);
        if (!h.renderer) GVD_NO_DRAWING_CONTEXT("no OpenGL ES context can be created here");
        for (int n : {8, 4}) {
            const std::string png = asBytes(gvdwriter::pngFile(gvdwriter::pictureOf(n, n, texel)));
            const double side = 40.0 / n;  // pixels per texel
            // The texel under picture place (lx, ly), in texels from the top-left; nothing near a texel's edge.
            auto expected = [&](const Case& c, double lx, double ly, uint32_t* colour) {
                // With 8 texels of 5 pixels and an offset of 13, place 0.9 gives 0.9 + 2.6 = 3.5,
                // so column 3. Flipped it gives -2.6 - 0.9 = -3.5, whose floor -4 wraps to column
                // 4.
                const double u = c.flipH ? -c.offsetX / side - lx : lx + c.offsetX / side;
                const double v = c.flipV ? -c.offsetY / side - ly : ly + c.offsetY / side;
                // Accepts only the middle of a texel, fractions between 0.2 and 0.8.
                auto clear = [](double t) { return std::fabs(t - std::floor(t) - 0.5) < 0.3; };
                if (!clear(u) || !clear(v)) return false;
                // The remainder of a negative number is negative in C++, so n is added before the
                // second remainder: for n = 8, -4 becomes 4.
                auto wrap = [n](double t) { return ((static_cast<int>(std::floor(t)) % n) + n) % n; };
                *colour = texel(wrap(u), wrap(v));
                return true;
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << n << " x " << n << " offset " << c.offsetX << "," << c.offsetY
                                                << " flips " << c.flipH << c.flipV << " angle " << c.angle
                                                << (es1 ? " ES 1" : " ES 2"));
                // Placed half a picture up and left of (40, 40). Setting the hot spot to the
                // centre at scale 1 then moves the object by n / 2, exactly onto that point.
                PictureFrame p(pictureBlockOf(10, 10, 0, u"t.png"), {{"t.png", png}}, 40 - n / 2, 40 - n / 2);
                ASSERT_NE(p.pic, nullptr);
                p.pic->setHotSpot(n / 2, n / 2);
                p.pic->setDisplayedSize(40, 40);
                p.pic->setAngle(c.angle);
                p.pic->nOffsetX = c.offsetX;
                p.pic->nOffsetY = c.offsetY;
                p.pic->flippedH = c.flipH;
                p.pic->flippedV = c.flipV;
                h.renderer->clear(0, 0, 0);
                p.pic->displayRunObject(h.renderer.get());
                h.renderer->flush();
                const std::vector<uint8_t> shown = platform::readPixelsRGBA(0, 0, 96, 96, h.renderer->currentHeight);
                ASSERT_EQ(shown.size(), 96u * 96u * 4u);
                const double rad = c.angle * 3.14159265358979 / 180.0, cs = std::cos(rad), sn = std::sin(rad);
                int checked = 0;
                // The picture covers 20 to 60 at each of these angles, which are all multiples of
                // 90; the outermost pixels are left out.
                for (int y = 21; y < 60; y++)
                    for (int x = 21; x < 60; x++) {
                        // The renderer turns local (dx, dy) to (c dx + s dy, c dy - s dx): turned back here.
                        const double X = x + 0.5 - 40, Y = y + 0.5 - 40;
                        // At 90 degrees a pixel 10 above the centre (X 0, Y -10) comes out 10 to
                        // the right of it in the picture, which agrees with the quarter turn
                        // bringing the right side to the top. Dividing by side turns pixels into
                        // texels, and n / 2 moves the origin to the top-left corner.
                        const double lx = (cs * X - sn * Y) / side + n / 2.0, ly = (sn * X + cs * Y) / side + n / 2.0;
                        uint32_t colour = 0;
                        if (lx < 0.2 || lx > n - 0.2 || ly < 0.2 || ly > n - 0.2 || !expected(c, lx, ly, &colour))
                            continue;
                        const uint8_t* q = &shown[(static_cast<size_t>(y) * 96 + x) * 4];
                        const uint32_t got =
                            0xFF000000u | static_cast<uint32_t>(q[0]) << 16 | static_cast<uint32_t>(q[1]) << 8 | q[2];
                        EXPECT_EQ(got, colour) << std::hex << " at " << std::dec << x << "," << y;
                        checked++;
                    }
                // Guards against the filters above leaving out so much that the comparison would
                // pass without testing anything.
                EXPECT_GT(checked, 200);
            }
        }
    }
}

}  // namespace
}  // namespace jxwidgets
