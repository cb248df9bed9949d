// Common routines that meet other parts of the engine: a shot into a hidden layer flies on its
// bullet movement unseen, a shooter with a shooting animation (6) plays it once and returns to the
// one it stood in, and the text-style conditions read the font a text object takes from the bank.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "CLayer.h"
#include "CRAni.h"
#include "CRSpr.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CValue.h"
#include "Events/CommonRoutineFixture.h"
#include "ImageWriter.h"
#include "Objects/TextGameWriter.h"

namespace commonroutinefollowup_test {

using namespace commontest;

// A, B and C as the common frame has them; A shows image 800 in animation 0 and, when asked, image
// 801 in a shooting animation 6 that plays through once.
std::function<void(AppDescription&)> shooterTypes(bool withShootAnimation) {
    return [withShootAnimation](AppDescription& d) {
        writeCommonTypes(d, [withShootAnimation](int) {
            gvdwriter::AnimDirection stand, shoot;
            stand.frames = {800};
            shoot.frames = {801, 801, 801};
            shoot.repeat = 1;
            shoot.minSpeed = shoot.maxSpeed = 100;
            std::vector<std::optional<gvdwriter::Animation>> anims(withShootAnimation ? 7 : 1);
            anims[0] = gvdwriter::animationOf({0}, stand);
            if (withShootAnimation) anims[6] = gvdwriter::animationOf({0}, shoot);
            return gvdwriter::animationBlock(anims);
        });
        DataWriter bank;
        writeImageBankBody(bank, 802, {solidImage(800, 4, 4, 2, 2, 0xFFFF0000), solidImage(801, 4, 4, 2, 2, 0xFF00FF00)});
        d.imageBank = bank.bytes;
    };
}

// A shoots B once, from (50, 60) to the right at speed 50.
EventProgramWriter shootOnce() {
    EventPosition from;
    from.x = 50, from.y = 60;
    from.dirMask = 1;  // direction 0
    EventProgramWriter w;
    w.event({everyTick(condition(-1, -6))}, {action(2, 29, A, {eventparam::shoot(from, -1, B, 50)})});
    return w;
}

TEST(CommonFollowups, AShotIntoAHiddenLayerFliesHidden) {
    for (int32_t options : {0x10, 0}) {  // layer 0 shown, then hidden
        SCOPED_TRACE(options);
        CommonFrame f(shootOnce(), 1, 1, 0, shooterTypes(false));  // a B placed, so that its type loads
        ASSERT_NE(f.run, nullptr);
        if (f.run->rhFrame->layers.empty()) f.run->rhFrame->layers.push_back(std::make_unique<CLayer>());
        f.run->rhFrame->layers[0]->dwOptions = options;
        // The linked frame is written without a virtual size: give it the play area a game's has, or
        // the bullet leaves it at once.
        f.run->rhLevelSx = 640, f.run->rhLevelSy = 480;
        f.tick();
        std::vector<CObject*> shots = f.objects(B);
        ASSERT_EQ(shots.size(), 2u);
        CObject* shot = shots.back();
        ASSERT_TRUE(shot->roc);
        ASSERT_TRUE(shot->ros);
        EXPECT_EQ(shot->roc->rcMovementType, 13);
        const int32_t x = shot->hoX;
        for (int i = 0; i < 5; i++) f.tick();
        shots = f.objects(B);
        ASSERT_EQ(shots.size(), 2u) << "shot once, and still flying";
        shot = shots.back();
        ASSERT_TRUE(shot->ros);
        EXPECT_GT(shot->hoX, x + 4) << "it flies";
        EXPECT_EQ(shot->hoY, 60);
        EXPECT_EQ((shot->ros->rsFlags & CRSpr::RSFLAG_HIDDEN) != 0, options == 0);
    }
}

TEST(CommonFollowups, AShooterPlaysItsShootingAnimationOnce) {
    for (bool withAnimation : {true, false}) {
        SCOPED_TRACE(withAnimation);
        CommonFrame f(shootOnce(), 1, 1, 0, shooterTypes(withAnimation));
        ASSERT_NE(f.run, nullptr);
        CObject* a = f.objects(A)[0];
        ASSERT_TRUE(a->roa);
        f.tick();
        ASSERT_EQ(f.objects(B).size(), 2u);
        EXPECT_EQ(a->roa->raAnimOn, withAnimation ? 6 : 0);
        for (int i = 0; i < 60; i++) f.tick();
        EXPECT_EQ(a->roa->raAnimOn, 0) << "back to standing once it has played";
    }
}

// Texts 0 to 2 in fonts 0 to 2: plain; weight 500 and italic; weight 499, underlined and struck out.
void styledTexts(AppDescription& d) {
    using namespace textobjects_test;
    std::vector<FontRecord> fonts(3);
    for (int k = 0; k < 3; k++) fonts[static_cast<size_t>(k)].handle = k;
    fonts[1].weight = 500, fonts[1].italic = 1;
    fonts[2].weight = 499, fonts[2].underline = 1, fonts[2].strikeOut = 1;
    std::vector<Placed> texts;
    for (int k = 0; k < 3; k++)
        texts.push_back({objtype::text, textsBlock(80, 20, {{k, 0, 0xFFFFFF, u"Style"}}, true), {}, 10, 30 * k});
    AppDescription t = textGame(texts, fonts);
    d.objectInfos = t.objectInfos;
    d.imageBank = t.imageBank;
    d.fontBank = t.fontBank;
    d.frames[0].layers = t.frames[0].layers;
    d.frames[0].levelObjects = t.frames[0].levelObjects;
}

TEST(CommonFollowups, TextStyleConditionsReadTheTextsFont) {
    // Each condition s that holds for text k sets global value 4 k + s + 1 to 1.
    EventProgramWriter w;
    const int styles[] = {-37, -38, -39, -40};  // bold, italic, underlined, struck out
    for (int k = 0; k < 3; k++)
        for (int s = 0; s < 4; s++)
            w.event({everyTick(condition(3, styles[s], k))},
                    {action(-1, 3, -1, {eventparam::shortValue(50, 4 * k + s), expr(1)})});
    const int systemConditions[] = {6, 12, 23, 5, 10, 9, 26};
    for (int t = 0; t < 7; t++) w.nConditions[static_cast<size_t>(t)] = systemConditions[t];
    eventlink::LinkFrame frame;
    frame.unicode = true;
    frame.adjust = styledTexts;
    eventlink::LinkedRun run(frame, w);
    ASSERT_NE(run.run, nullptr);
    run.clock.advance(20);
    run.run->doRunLoop();
    std::vector<int32_t> seen;
    for (int g = 0; g < 12; g++) seen.push_back(run.app->getGlobalValueAt(g) ? run.app->getGlobalValueAt(g)->getInt() : -1);
    // Bold from weight 500 and italic for text 1; underlined and struck out, but not bold at 499, text 2.
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1}));
}

}  // namespace commonroutinefollowup_test
