/*
 * Builds, in memory, a complete application data file around an event-program body supplied by the
 * caller; all the rest is fixed. objectInfos() serialises five object definitions, and
 * application() places six instances of them in one frame, adds two layers and a one-sound bank,
 * and passes the description to writeApplication(). The handle constants tie the definitions,
 * instances and sound together, so a changed handle must also change in the event programs that
 * use it.
 */
#include "RoutineFuzzSupport.h"

#include "AppWriter.h"
#include "ObjectWriter.h"
#include "SoundWriter.h"

namespace routinefuzz {

namespace {

std::vector<uint8_t> objectInfos() {
    using namespace gvdwriter;
    ObjectDefinition active;
    active.oeFlags = oeflags::sprites;
    active.flags2 = 0x8;
    // The mask drops bit 15 of the constant: 0x8001 & 0x7FFF stores 1.
    active.qualifiers[0] = QUALIFIER & 0x7FFF;
    ObjectDefinition text;
    text.kindData = textsBlock(60, 20, {{0, 0, 0, u"text"}}, false);
    text.qualifiers[0] = QUALIFIER & 0x7FFF;
    ObjectDefinition counter;
    CounterDisplay display;
    counter.counterValues = counterValuesBlock(5, 0, 100);
    counter.kindData = display.bytes();
    ObjectDefinition score;
    score.kindData = display.bytes();
    ObjectDefinition lives;
    lives.kindData = display.bytes();
    DataWriter w;
    writeObjectInfos(w, {{ACTIVE, objtype::active, 0, 0, 0, u"Active", active.bytes()},
                         {TEXT, objtype::text, 0, 0, 0, u"Text", text.bytes()},
                         {COUNTER, objtype::counter, 0, 0, 0, u"Counter", counter.bytes()},
                         {SCORE, objtype::score, 0, 0, 0, u"Score", score.bytes()},
                         {LIVES, objtype::lives, 0, 0, 0, u"Lives", lives.bytes()}});
    return w.bytes;
}

}  // namespace

std::vector<uint8_t> application(const std::vector<uint8_t>& events) {
    AppDescription d = plainApplication(2);
    d.header.flags |= 0x400;
    d.objectInfos = objectInfos();
    FrameDescription& f = d.frames[0];
    f.width = 640;
    f.height = 480;
    f.virtualRect = std::vector<int32_t>{0, 0, 640, 480};
    LayerRecord back, front;
    back.name = u"Back";
    back.xCoef = back.yCoef = 0.5;
    front.name = u"Front";
    f.layers = std::vector<LayerRecord>{back, front};
    // ACTIVE is placed twice, so two instances share one definition.
    f.levelObjects = std::vector<LevelObjectRecord>{{1, ACTIVE, 100, 100, 0, 0, 1}, {2, ACTIVE, 500, 300, 0, 0, 1},
                                                    {3, TEXT, 20, 20, 0, 0, 1},     {4, COUNTER, 300, 20, 0, 0, 1},
                                                    {5, SCORE, 400, 20, 0, 0, 1},   {6, LIVES, 500, 20, 0, 0, 1}};
    f.events = events;
    DataWriter bank;
    SoundRecord click;
    click.handle = SOUND;
    click.name = u"click";
    click.duration = 50;
    // 0.05 s at 8000 Hz is 400 mono samples, matching the 50 ms duration above.
    click.data = soundfile::wav(soundfile::tone(880, 0.05, 8000, 1), 1, 8000);
    // Only the chunk's body is wanted here, without the framing that writeSoundBank() adds.
    writeSoundBankBody(bank, 1, {click});
    d.soundBank = bank.bytes;
    return writeApplication(d);
}

}  // namespace routinefuzz
