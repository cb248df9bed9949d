// Text, counter, score and lives objects in a running game: their boxes, the texts they show, what
// they draw, their fonts, and the mended cases (a resized box gets a surface of its size, an image
// sequence keeps its frame within its frames).
#include <gtest/gtest.h>

#include "CCounter.h"
#include "CFontBank.h"
#include "CLives.h"
#include "CRunApp.h"
#include "CScore.h"
#include "CText.h"
#include "Objects/TextObjectsFixture.h"

namespace {

using namespace textobjects_test;

// Colours are written 0xRRGGBB, so the tests read a pixel's red part with >> 16 and its blue part
// with & 0xFF.
constexpr uint32_t WHITE = 0xFFFFFF, GREEN = 0x00FF00, BLUE = 0x0000FF, RED = 0xFF0000;

// Font 0 is stored with a height of -16 and the tests expect it back as lfHeight 16, so the sign
// must be gone by the time a text object hands out its font.
std::vector<FontRecord> fonts() {
    FontRecord small;
    small.handle = 0;
    small.height = -16;
    FontRecord large;
    large.handle = 1;
    large.height = 30;
    large.weight = 700;
    return {small, large};
}

// One font, one set of flags and white go to each paragraph, so a test varies only the box and the
// words. An empty list gives a block without paragraphs.
Bytes paragraphs(int32_t cx, int32_t cy, std::vector<std::u16string> texts, int flags = 0, int font = 0) {
    std::vector<TextParagraph> p;
    for (auto& t : texts) p.push_back({font, flags, WHITE, t});
    return textsBlock(cx, cy, p, true);
}

TEST(TextObject, ShowsItsFirstParagraphInItsBoxAndColour) {
    // The box at (20, 30) is 100 x 40, so it covers x 20 to 120 and y 30 to 70, the area counted
    // below.
    TextGame g(textGame({{objtype::text, paragraphs(100, 40, {u"Hello", u"Two", u"Three"}), {}, 20, 30}}, fonts()));
    auto* text = g.object<CText>(0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->hoImgWidth, 100);
    EXPECT_EQ(text->hoImgHeight, 40);
    EXPECT_EQ(text->rsMaxi, 3);
    EXPECT_EQ(text->rsTextColor, static_cast<int32_t>(WHITE));
    // Made from the frame's level objects: the first paragraph's text.
    EXPECT_EQ(text->rsTextBuffer, u"Hello");
    EXPECT_EQ(text->shownText(), u"Hello");
    g.tick();
    // The areas are left, top, right, bottom, with the right and bottom edges left out. The
    // outside count takes the strips above and below the box, not those beside it.
    int inside = g.count(20, 30, 120, 70, WHITE), outside = g.count(0, 0, 320, 30, WHITE) + g.count(0, 70, 320, 240, WHITE);
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
    ASSERT_NE(text->textSurface, nullptr);
    // The first tick uploads the drawn text once. The count must stay at 1 on the next tick, or an
    // unchanged text is being drawn anew each time.
    EXPECT_EQ(text->textSurface->uploads, 1);
    g.tick();
    EXPECT_EQ(text->textSurface->uploads, 1);  // unchanged: drawn from the texture
    CFontInfo* font = text->getFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->lfHeight, 16);
    EXPECT_EQ(font->lfFaceName, u"Arial");
}

// Paragraphs are numbered 0 to 2 here. A request of 10 is held to 2, and the result tells whether
// the number changed: asking for 2 again returns false. A negative request is held to -1, not 0.
TEST(TextObject, ParagraphChangesAreHeldToTheParagraphs) {
    TextGame g(textGame({{objtype::text, paragraphs(100, 40, {u"Zero", u"One", u"Two"}), {}, 0, 0}}, fonts()));
    auto* text = g.object<CText>(0);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->txtChange(10));
    EXPECT_EQ(text->rsMini, 2);
    EXPECT_EQ(text->shownText(), u"Two");
    EXPECT_FALSE(text->txtChange(2));
    EXPECT_TRUE(text->txtChange(-5));
    EXPECT_EQ(text->rsMini, -1);
    text->txtSetString(u"set by an action");
    EXPECT_EQ(text->shownText(), u"set by an action");
}

// Unlike a text placed in the frame, whose buffer holds its first paragraph, one created while the
// game runs starts with an empty buffer and still shows paragraph 0. The buffer alone therefore
// does not tell what is on screen.
TEST(TextObject, ATextMadeByAnActionShowsParagraphZeroWithAnEmptyBuffer) {
    TextGame g(textGame({{objtype::text, paragraphs(100, 40, {u"First"}), {}, 0, 0}}, fonts()));
    ASSERT_NE(g.app, nullptr);
    // The result is an index into rhObjectList, and a negative one means that nothing was made, so
    // it is checked before it is used.
    int number = g.app->run->f_CreateObject(-1, 0, 50, 50, 0, 0, -1, -1);
    ASSERT_GE(number, 0);
    auto* made = dynamic_cast<CText*>(g.app->run->rhObjectList[static_cast<size_t>(number)]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->rsTextBuffer, u"");
    EXPECT_EQ(made->shownText(), u"First");
}

// The font and the box change through the same call: an all-zero rectangle leaves the box at 60
// wide, while 200 x 50 must reach the object's size, its surface and the surface's rectangle
// alike.
TEST(TextObject, ANewFontWithARectangleResizesTheBoxAndItsSurface) {
    TextGame g(textGame({{objtype::text, paragraphs(60, 20, {u"Resized text"}), {}, 10, 10}}, fonts()));
    auto* text = g.object<CText>(0);
    ASSERT_NE(text, nullptr);
    CFontInfo bigger;
    bigger.lfHeight = 20;
    CRect empty{};
    text->setFont(&bigger, &empty);
    EXPECT_EQ(text->hoImgWidth, 60);
    EXPECT_EQ(text->textSurface->width, 60);
    // Kept to compare with the second call, which passes an equal description and must not add
    // another font to the bank.
    int16_t handle = text->rsFont;
    EXPECT_GE(handle, g.app->fontBank->maxHandlesReel);
    EXPECT_EQ(text->getFont()->lfHeight, 20);
    CRect box{0, 0, 200, 50};
    text->setFont(&bigger, &box);
    EXPECT_EQ(text->rsFont, handle);  // the same description: the same handle
    EXPECT_EQ(text->rsBoxCx, 200);
    EXPECT_EQ(text->hoImgHeight, 50);
    ASSERT_NE(text->textSurface, nullptr);
    EXPECT_EQ(text->textSurface->width, 200);
    EXPECT_EQ(text->textSurface->height, 50);
    EXPECT_EQ(text->textSurface->rect.right, 200);
    // The box now covers x 10 to 210 and y 10 to 60; x = 70 is where the first one, 60 wide,
    // ended.
    g.tick();
    // The whole line fits the new box and is drawn past the old one.
    EXPECT_GT(g.count(70, 10, 210, 60, WHITE), 0);
}

// With no paragraph there is nothing to name a font, so getFont returns null and callers must
// expect that. The surface still exists, but nothing is uploaded to it.
TEST(TextObject, WithoutParagraphsItDrawsNothingAndHasNoFont) {
    TextGame g(textGame({{objtype::text, paragraphs(100, 40, {}), {}, 0, 0}}, fonts()));
    auto* text = g.object<CText>(0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getFont(), nullptr);
    g.tick();
    EXPECT_EQ(g.count(0, 0, 100, 40, WHITE), 0);
    EXPECT_EQ(text->textSurface->uploads, 0);
}

TEST(Counter, ValuesStayWithinTheLimitsAndBecomeDoubles) {
    // The values block takes the first value, the lower limit and the upper limit: 3, 0 and 9.
    TextGame g(textGame({{objtype::counter, display(5, 80, 20).bytes(), counterValuesBlock(3, 0, 9), 0, 0}}, fonts()));
    auto* c = g.object<CCounter>(0);
    ASSERT_NE(c, nullptr);
    CValue nine(9);
    c->cpt_Change(nine);
    // Cleared by hand so that the next check sees only what cpt_Add does: 9 + 1 is held to 9, the
    // value stays the same and no redraw is asked for.
    c->roc->rcChanged = 0;
    CValue one(1);
    c->cpt_Add(one);
    EXPECT_EQ(c->rsValue->getInt(), 9);
    EXPECT_EQ(c->roc->rcChanged, 0);
    CValue three(3);
    c->cpt_Change(three);
    // An integer 3 plus 0.5 turns the value into a double, 3.5. It stays a double when the integer
    // 2 is added, giving 5.5, and when it is taken away again.
    CValue half(0.5);
    c->cpt_Add(half);
    EXPECT_EQ(c->rsValue->getType(), CValue::TYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(c->rsValue->getDouble(), 3.5);
    CValue two(2);
    c->cpt_Add(two);
    EXPECT_EQ(c->rsValue->getType(), CValue::TYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(c->rsValue->getDouble(), 5.5);
    c->cpt_Sub(two);
    EXPECT_DOUBLE_EQ(c->rsValue->getDouble(), 3.5);
    // A new upper limit holds the value again.
    CValue limit(2.25);
    c->cpt_SetMax(limit);
    EXPECT_DOUBLE_EQ(c->rsValue->getDouble(), 2.25);
    CValue out;
    c->cpt_GetMax(out);
    EXPECT_EQ(out.getType(), CValue::TYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(out.getDouble(), 2.25);
    // No tick runs in this test, so the shown string is brought up to date by a direct call.
    c->updateCachedData();
    EXPECT_EQ(c->cachedString, u"2.25");
}

// The lower limit is 10 and the upper 2. A change to 5 ends at 2, which shows that the upper limit
// is applied last: in the other order 5 would be cut to 2 and then raised to 10.
TEST(Counter, LimitsTheWrongWayRoundEndAtTheUpperOne) {
    TextGame g(textGame({{objtype::counter, display(5, 80, 20).bytes(), counterValuesBlock(0, 10, 2), 0, 0}}, fonts()));
    auto* c = g.object<CCounter>(0);
    ASSERT_NE(c, nullptr);
    CValue five(5);
    c->cpt_Change(five);
    EXPECT_EQ(c->rsValue->getInt(), 2);
}

// One bar and the box and hot spot expected for it. Type 2 is a vertical bar, type 3 a horizontal
// one, and flag 0x100 reverses the direction it grows in.
struct BarCase {
    const char* name;
    int type;
    int flags;
    int32_t init;
    int32_t width, height, xSpot, ySpot;
};

// The limits are 0 and 50 and the bar's full length is 100 pixels, so 25 gives 50 pixels and 10
// gives 20. A reversed bar has a hot spot of minus its unfilled part, 50 - 100 = -50 or 20 - 100 =
// -80, which moves it to the far end. A first value of -20 must give a length of 0, not -40.
TEST(Counter, BarsTakeTheirShareOfTheBox) {
    const BarCase cases[] = {
        {"vertical, half", 2, 0, 25, 30, 50, 0, 0},
        {"vertical, reversed", 2, 0x100, 25, 30, 50, 0, -50},
        {"horizontal, a fifth", 3, 0, 10, 20, 20, 0, 0},
        {"horizontal, reversed", 3, 0x100, 10, 20, 20, -80, 0},
        {"below the limits at first: no negative bar", 2, 0, -20, 30, 0, 0, 0},
    };
    for (const BarCase& b : cases) {
        CounterDisplay d = display(b.type, b.type == 2 ? 30 : 100, b.type == 2 ? 100 : 20);
        d.displayFlags = b.flags;
        d.color1 = RED;
        TextGame g(textGame({{objtype::counter, d.bytes(), counterValuesBlock(b.init, 0, 50), 100, 120}}, fonts()));
        auto* c = g.object<CCounter>(0);
        ASSERT_NE(c, nullptr) << b.name;
        // Works out the size and hot spot without a tick, so nothing has to be drawn for these
        // checks.
        c->getZoneInfos();
        EXPECT_EQ(c->hoImgWidth, b.width) << b.name;
        EXPECT_EQ(c->hoImgHeight, b.height) << b.name;
        EXPECT_EQ(c->hoImgXSpot, b.xSpot) << b.name;
        EXPECT_EQ(c->hoImgYSpot, b.ySpot) << b.name;
    }
}

// Checks in pixels what the hot spot of -50 means: the box starts at y = 50, and the bar is drawn
// from y = 100 down to 150.
TEST(Counter, ASolidBarFillsItsBoxPartWithItsColour) {
    CounterDisplay d = display(2, 30, 100);
    d.color1 = RED;
    d.displayFlags = 0x100;  // grows up from the bottom of its box
    TextGame g(textGame({{objtype::counter, d.bytes(), counterValuesBlock(25, 0, 50), 100, 50}}, fonts()));
    g.tick();
    // 50 of 100 pixels, the lower half of the box at (100, 50).
    EXPECT_EQ(g.count(100, 100, 130, 150, RED), 30 * 50);
    EXPECT_EQ(g.count(100, 50, 130, 100, RED), 0);
}

// A half-full bar shows the first half of the gradient, not the whole of it squeezed into 50
// pixels; then its last pixel would be nearly pure blue.
TEST(Counter, AGradientBarEndsInItsShareOfTheColours) {
    CounterDisplay d = display(3, 100, 10);
    d.fillType = 2;
    d.color1 = RED;
    d.color2 = BLUE;
    d.gradientFlags = 0;  // left to right
    TextGame g(textGame({{objtype::counter, d.bytes(), counterValuesBlock(50, 0, 100), 0, 100}}, fonts()));
    g.tick();
    // 50 of 100 pixels, ending in (128, 0, 127): the red step -255 x 50 / 100 truncates to -127.
    uint32_t start = g.pixel(0, 105), end = g.pixel(49, 105);
    // The ends are checked with some room, since a pixel's colour may lie a small step along the
    // gradient.
    EXPECT_GE(start >> 16, 0xF0u);
    EXPECT_LE(start & 0xFF, 0x10u);
    EXPECT_NEAR(static_cast<int>(end >> 16), 128, 6);
    EXPECT_NEAR(static_cast<int>(end & 0xFF), 127, 6);
    // Pixel 50 is the first one past the bar and must still be the black background.
    EXPECT_EQ(g.pixel(50, 105), 0u);
}

// One counter and the frame expected for it, as an index into its list of frames.
struct FrameCase {
    const char* name;
    int32_t init, mini, maxi;
    int frames;
    int16_t frame;
};

// The expected frames agree with nine steps between ten frames: 50 x 9 / 100 = 4.5 is cut to 4,
// and 100 reaches the last frame, 9. First values outside the limits, and limits in the wrong
// order, must still give an index from 0 to 9.
TEST(Counter, AnImageSequenceShowsItsShareOfTheFramesAndStaysWithinThem) {
    const FrameCase cases[] = {
        {"value 50 of 100 in 10 frames", 50, 0, 100, 10, 4},
        {"value 100", 100, 0, 100, 10, 9},
        {"below the lower limit at first", -50, 0, 100, 10, 0},
        {"above the upper limit at first", 500, 0, 100, 10, 9},
        {"limits the wrong way round", 5, 10, 0, 10, 0},
    };
    for (const FrameCase& f : cases) {
        CounterDisplay d = display(4, 10, 10);
        // Frame i is image 10 + i, the image of digit i. Each has a different width, so the width
        // of the box tells which frame was chosen.
        for (int i = 0; i < f.frames; i++) d.frames.push_back(static_cast<int16_t>(10 + i));
        TextGame g(textGame({{objtype::counter, d.bytes(), counterValuesBlock(f.init, f.mini, f.maxi), 10, 10}}, fonts()));
        auto* c = g.object<CCounter>(0);
        ASSERT_NE(c, nullptr) << f.name;
        c->getZoneInfos();
        EXPECT_EQ(c->rsOldFrame, f.frame) << f.name;
        // The frame's image gives the box: digit image d is d + 1 wide.
        EXPECT_EQ(c->hoImgWidth, f.frame + 1) << f.name;
        g.tick();
        EXPECT_EQ(g.count(10, 10, 10 + f.frame + 1, 20, GREEN), (f.frame + 1) * 10) << f.name;
    }
}

// An empty list has no valid index, so the frame is -1, and the tick must cope with that without
// looking up an image.
TEST(Counter, AnImageSequenceWithoutFramesDrawsNothing) {
    TextGame g(textGame({{objtype::counter, display(4, 10, 10).bytes(), counterValuesBlock(5, 0, 10), 10, 10}}, fonts()));
    auto* c = g.object<CCounter>(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->rsOldFrame, -1);
    g.tick();
    EXPECT_EQ(g.count(0, 0, 320, 240, GREEN), 0);
}

// The hot spot equals the whole size, 8 x 10, so a counter at (100, 100) covers x 92 to 100 and y
// 90 to 100. The blue minus takes 3 x 10 pixels, and the two green digits take (2 + 3) x 10.
TEST(Counter, DigitsUseTheirFramesAndSitLeftOfTheHotSpot) {
    CounterDisplay d = display(1, 0, 0);
    d.frames = digitFrames();
    TextGame g(textGame({{objtype::counter, d.bytes(), counterValuesBlock(-12, -100, 100), 100, 100}}, fonts()));
    auto* c = g.object<CCounter>(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->cachedString, u"-12");
    // "-" is 3 wide and 10 high, "1" 2 wide, "2" 3 wide.
    EXPECT_EQ(c->hoImgWidth, 8);
    EXPECT_EQ(c->hoImgHeight, 10);
    EXPECT_EQ(c->hoImgXSpot, 8);
    EXPECT_EQ(c->hoImgYSpot, 10);
    g.tick();
    EXPECT_EQ(g.count(92, 90, 95, 100, BLUE), 30);
    EXPECT_EQ(g.count(95, 90, 100, 100, GREEN), 50);
    EXPECT_EQ(g.count(0, 0, 320, 90, GREEN) + g.count(100, 0, 320, 240, GREEN), 0);
}

TEST(Counter, TextShowsTheValueInTheFontAndColourAndOnlyForTypeFiveHasAFont) {
    CounterDisplay d = display(5, 80, 30);
    d.font = 0;
    d.color1 = GREEN;
    d.displayFlags = 3;  // three digits
    TextGame g(textGame({{objtype::counter, d.bytes(), counterValuesBlock(7, 0, 100), 120, 60},
                         {objtype::counter, display(2, 10, 10).bytes(), counterValuesBlock(7, 0, 100), 0, 0}},
                        fonts()));
    auto* c = g.object<CCounter>(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->cachedString, u"007");
    ASSERT_NE(c->getFont(), nullptr);
    EXPECT_EQ(c->getFont()->lfHeight, 16);
    EXPECT_EQ(c->getFont()->lfWeight, 400);
    // Measured: the hot spot at the bottom-right corner of the box.
    EXPECT_EQ(c->hoImgXSpot, 80);
    EXPECT_EQ(c->hoImgYSpot, 30);
    g.tick();
    // With its bottom-right corner at (120, 60), the 80 x 30 box starts at (40, 30).
    EXPECT_GT(g.count(40, 30, 120, 60, GREEN), 20);
    EXPECT_EQ(g.count(0, 0, 320, 30, GREEN) + g.count(0, 60, 320, 240, GREEN), 0);
    EXPECT_EQ(g.object<CCounter>(1)->getFont(), nullptr);
    CFontInfo f;
    // A bar has no font to replace, so the call must leave rsFont at -1.
    g.object<CCounter>(1)->setFont(&f, nullptr);
    EXPECT_EQ(g.object<CCounter>(1)->rsFont, -1);
    // A new box takes a surface of its size.
    CRect box{0, 0, 120, 40};
    c->setFont(&f, &box);
    EXPECT_EQ(c->rsBoxCx, 120);
    EXPECT_EQ(c->textSurface->width, 120);
    EXPECT_EQ(c->textSurface->height, 40);
}

// Players are counted from 1 and the arrays from 0, so the score of player 2 is entry 1. The game
// starts with scores of 40 and 3 lives.
TEST(ScoreAndLives, FollowTheirPlayerWithinTheTick) {
    CounterDisplay score = display(5, 80, 20);
    score.player = 2;
    score.color1 = WHITE;
    CounterDisplay stranger = display(5, 80, 20);
    stranger.player = 7;  // no such player: no entry, 0
    CounterDisplay lives = display(5, 80, 20);
    lives.player = 1;
    lives.displayFlags = 5;  // ignored by lives
    TextGame g(textGame({{objtype::score, score.bytes(), {}, 100, 100},
                         {objtype::score, stranger.bytes(), {}, 100, 150},
                         {objtype::lives, lives.bytes(), {}, 200, 100}},
                        fonts(), 40, 3));
    auto* s = g.object<CScore>(0);
    auto* other = g.object<CScore>(1);
    auto* l = g.object<CLives>(2);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(s->rsValue->getInt(), 40);
    EXPECT_EQ(s->cachedString, u"40");
    EXPECT_EQ(other->rsValue->getInt(), 0);
    EXPECT_EQ(l->livesText(), u"3");
    // Entry 0 gets a different number, so a score that read the wrong player would show 5.
    g.app->getScores()[1] = 120;
    g.app->getScores()[0] = 5;
    g.tick();
    EXPECT_EQ(s->rsValue->getInt(), 120);
    EXPECT_EQ(s->cachedString, u"120");
    EXPECT_EQ(other->rsValue->getInt(), 0);
    EXPECT_GT(g.count(20, 80, 100, 100, WHITE), 10);
}

// Image 30 is 16 x 12, and the display gives a height of 0, so the height of 48 comes from the
// number of rows the ten lives need.
TEST(ScoreAndLives, LivesAsImagesWrapInTheirBox) {
    CounterDisplay d = display(4, 48, 0);
    d.player = 1;
    d.frames = {30};
    TextGame g(textGame({{objtype::lives, d.bytes(), {}, 10, 10}}, fonts(), 0, 10));
    auto* l = g.object<CLives>(0);
    ASSERT_NE(l, nullptr);
    // 3 of 16 pixels to a row of 48, 4 rows of 12; the last row holds one.
    EXPECT_EQ(l->hoImgWidth, 48);
    EXPECT_EQ(l->hoImgHeight, 48);
    g.tick();
    // Three full rows cover 36 pixels of height; the fourth, from y = 46, holds the tenth life and
    // is empty to its right.
    EXPECT_EQ(g.count(10, 10, 58, 46, RED), 48 * 36);
    EXPECT_EQ(g.count(10, 46, 26, 58, RED), 16 * 12);
    EXPECT_EQ(g.count(26, 46, 58, 58, RED), 0);
    // Without lives the box shrinks to 1 x 1 rather than to nothing, and no image is drawn.
    g.app->getLives()[0] = 0;
    g.tick();
    EXPECT_EQ(l->hoImgWidth, 1);
    EXPECT_EQ(l->hoImgHeight, 1);
    EXPECT_EQ(g.count(0, 0, 320, 240, RED), 0);
}

// In a counter these flags would ask for four digits, "0003". Lives leave them aside, so only one
// image is laid out.
TEST(ScoreAndLives, LivesAsDigitsIgnoreTheDisplayFlags) {
    CounterDisplay d = display(1, 0, 0);
    d.player = 1;
    d.displayFlags = 4;
    d.frames = digitFrames();
    TextGame g(textGame({{objtype::lives, d.bytes(), {}, 50, 50}}, fonts(), 0, 3));
    auto* l = g.object<CLives>(0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->livesText(), u"3");
    EXPECT_EQ(l->hoImgWidth, 4);  // the image of "3" alone
    EXPECT_EQ(l->hoImgXSpot, 4);
}

}  // namespace
