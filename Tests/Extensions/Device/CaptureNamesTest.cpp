// The capture object's numbered names: names split into base, number, width and extension and
// built again, the next number, and the actions and the expression that set and read the name
// through the event program, and the dump's fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "Device/CRunCapture.h"
#include "Device/CaptureNames.h"
#include "Extensions/Device/CaptureFixture.h"
#include "Player/PlayerDump.h"
#include "StringUtilities.h"
#include "Support/LogCapture.h"

namespace capturetest {
namespace {

TEST(CaptureNames, SplitAndBuiltAgain) {
    struct Case {
        const char16_t* given;
        const char16_t* name;
        const char16_t* extension;
        int32_t number, digits;
        const char16_t* built;  // the output name
        const char16_t* next;   // after one more
    };
    const Case cases[] = {
        {u"shot007.png", u"shot", u"png", 7, 3, u"shot007.png", u"shot008.png"},
        {u"shot.png", u"shot", u"png", 0, 0, u"shot.png", u"shot.png"},
        {u"shot99.png", u"shot", u"png", 99, 2, u"shot99.png", u"shot00.png"},  // the last digit only
        {u"shot9", u"shot", u"", 9, 1, u"shot9", u"shot0"},
        {u"a1b2c3.jpeg", u"a1b2c", u"jpeg", 3, 1, u"a1b2c3.jpeg", u"a1b2c4.jpeg"},  // digits inside stay
        {u"shots/day2/pic10.png", u"shots/day2/pic", u"png", 10, 2, u"shots/day2/pic10.png", u"shots/day2/pic11.png"},
        {u"./shots//pic1.png", u"shots/pic", u"png", 1, 1, u"shots/pic1.png", u"shots/pic2.png"},
        {u"archive.tar.gz", u"archive.tar", u"gz", 0, 0, u"archive.tar.gz", u"archive.tar.gz"},
        {u"v1.2.png", u"v1.", u"png", 2, 1, u"v1.2.png", u"v1.3.png"},  // several dots
        {u"pic.05", u"pic", u"05", 0, 0, u"pic.05", u"pic.05"},  // digits of the extension are not the number
        {u".hidden", u".hidden", u"", 0, 0, u".hidden", u".hidden"},
        {u"shots.d/pic", u"shots.d/pic", u"", 0, 0, u"shots.d/pic", u"shots.d/pic"},
        {u"000000000012.png", u"", u"png", 12, 12, u"000000000012.png", u"000000000013.png"},
        // Twelve digits beyond 32 bits: the number saturates, the width stays; the next wraps.
        {u"n999999999999", u"n", u"", INT32_MAX, 12, u"n002147483647", u"n0-2147483648"},
        {u"", u"", u"", 0, 0, u"", u""},
    };
    for (const Case& c : cases) {
        const std::string label = textToUtf8(c.given);
        CaptureName split = splitCaptureName(c.given);
        EXPECT_EQ(split.name, c.name) << label;
        EXPECT_EQ(split.extension, c.extension) << label;
        EXPECT_EQ(split.number, c.number) << label;
        EXPECT_EQ(split.digits, c.digits) << label;
        CRunCapture capture;
        capture.setFilename(c.given);
        EXPECT_EQ(capture.myFilename, c.built) << label;
        capture.nextNumber();
        EXPECT_EQ(capture.myFilename, c.next) << label;
    }
}

TEST(CaptureNames, DigitsNarrowerThanTheNumberKeepItsLastDigitAndPaddingFillsAnyWidth) {
    struct Case {
        int32_t number, digits;
        const char16_t* built;
    };
    const Case cases[] = {
        {123, 2, u"s03.png"},         {7, 3, u"s007.png"},  {5, 0, u"s.png"}, {5, -4, u"s.png"},
        {42, 12, u"s000000000042.png"},  // more than eight zeros of padding
        {-3, 3, u"s0-3.png"},         {-30, 2, u"s00.png"},
    };
    for (const Case& c : cases) {
        CaptureName name{u"s", u"png", c.number, c.digits};
        EXPECT_EQ(buildCaptureName(name), c.built) << c.number << " on " << c.digits;
    }
}

TEST(CaptureNames, TheNumberWrapsAndTheOldAndNewNamesAreLogged) {
    CRunCapture capture;
    capture.setFilename(u"n2147483647");
    LogCapture log;
    capture.nextNumber();
    EXPECT_EQ(capture.split.number, INT32_MIN);
    EXPECT_TRUE(log.contains("Old filename=n2147483647"));
    EXPECT_TRUE(log.contains("New filename=n0000000008")) << "wider than its ten digits: the last one";
}

TEST(CaptureNames, TheEventsSetTheNameAndTheAreaAndReadTheNameBack) {
    CaptureGame g;
    EventProgramWriter& w = g.events;
    w.event({devicetest::once()},
            {captureAction(CRunCapture::ACT_SETFILENAME, {devicetest::text(u"shots/pic009.png")}),
             captureAction(CRunCapture::ACT_NEXTNUMBER), captureAction(CRunCapture::ACT_AREAORIGIN, {devicetest::expr(12), devicetest::expr(34)}),
             captureAction(CRunCapture::ACT_AREASIZE, {devicetest::expr(56), devicetest::expr(0)}),
             captureAction(CRunCapture::ACT_TOCLIPBOARD), devicetest::setString(0, captureName())});
    // Once moved, an origin cannot be set back to 0; a size of 0 or less is ignored too.
    w.event({devicetest::always()}, {captureAction(CRunCapture::ACT_AREAORIGIN, {devicetest::expr(0), devicetest::expr(-5)}),
                                      captureAction(CRunCapture::ACT_AREASIZE, {devicetest::expr(-1), devicetest::expr(0)})});
    LogCapture log;
    CaptureLaunch l(g);
    ASSERT_NE(l.view, nullptr);
    CRunCapture* c = l.capture();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->myFilename, u"shots/pic010.png");
    EXPECT_EQ(devicetest::boardString(l.run(), 0), u"shots/pic010.png");
    EXPECT_EQ(c->captureOriginX, 12);
    EXPECT_EQ(c->captureOriginY, 34);
    EXPECT_EQ(c->captureWidth, 56);
    EXPECT_EQ(c->captureHeight, FRAME_HEIGHT) << "the drawable's height from the start";
    EXPECT_TRUE(c->captureToClipboard);
    for (const char* line : {"Path=", "SetFilename:shots/pic009.png", "Old filename=shots/pic009.png",
                             "New filename=shots/pic010.png", "Capture_SetAreaOrigin 12,34",
                             "Capture_SetAreaDimensions 56,0", "Capture_SetAreaOrigin 0,-5", "SetOutputToClipboard"})
        EXPECT_TRUE(log.contains(line)) << line;
    // The file number has a field of its own beside the object's number.
    const nlohmann::json objects = playerdump::dumpObjects(l.run());
    const auto entry = std::find_if(objects.begin(), objects.end(),
                                    [](const nlohmann::json& o) { return o.contains("filename"); });
    ASSERT_NE(entry, objects.end());
    EXPECT_EQ((*entry)["fileNumber"], 10);
    EXPECT_EQ((*entry)["digits"], 3);
    EXPECT_EQ((*entry)["number"], c->ho->hoNumber);
}

}  // namespace
}  // namespace capturetest
