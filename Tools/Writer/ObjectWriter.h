// Writes object infos and object definitions: the object-info chunk lists, the definitions of
// backdrops, quick backdrops and object types 2 and up with every field and qualifier, and the
// blocks a definition points at (movements, animations, values, strings, extension data, texts,
// counters, sub-application, transition records).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "DataWriter.h"

namespace gvdwriter {

using Bytes = std::vector<uint8_t>;

// Bits of a definition's object flags that choose the parts of its objects.
namespace oeflags {
constexpr uint32_t movements = 0x10;
constexpr uint32_t animations = 0x20;
constexpr uint32_t values = 0x100;
constexpr uint32_t sprites = 0x200;
}  // namespace oeflags

// Object types.
namespace objtype {
constexpr int quickBackdrop = 0, backdrop = 1, active = 2, text = 3, question = 4, score = 5, lives = 6,
              counter = 7, subApplication = 9;
}

// ---- Object infos: the body of the application chunk 0x2229.
struct ObjectInfo {
    int handle = 0;
    int type = objtype::active;
    int flags = 0;  // 0x4: global
    int32_t inkEffect = 0;
    int32_t inkEffectParam = 0;
    std::optional<std::u16string> name;  // an empty optional writes no name chunk
    std::optional<Bytes> definition;      // the definition chunk's body
};
void writeObjectInfos(DataWriter& w, const std::vector<ObjectInfo>& infos);

// ---- Definitions of object types 2 and up. Blocks left empty are absent (offset 0).
struct ObjectDefinition {
    uint32_t oeFlags = 0;
    std::array<int16_t, 8> qualifiers = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint16_t flags2 = 0;
    uint16_t oePrefs = 0;
    int32_t identifier = 0;
    uint32_t backColor = 0;
    Bytes movements;      // movementBlock()
    Bytes animations;     // animationBlock()
    Bytes counterValues;  // counterValuesBlock()
    Bytes kindData;       // textsBlock(), CounterDisplay::bytes(), subApplicationBlock()
    Bytes extension;      // extensionBlock()
    Bytes values;         // valuesBlock()
    Bytes strings;        // stringsBlock()
    Bytes fadeIn;         // transitionRecord()
    Bytes fadeOut;

    // The definition; blocks follow the 62-byte header in the order of the fields above.
    Bytes bytes() const;
};

Bytes valuesBlock(const std::vector<int32_t>& values);
Bytes stringsBlock(const std::vector<std::u16string>& strings, bool unicode);
// `size` is the stored size (20 + data by default).
Bytes extensionBlock(int32_t version, int32_t id, int32_t privateValue, const Bytes& data,
                     std::optional<int32_t> size = std::nullopt);

// ---- Animations. A missing animation or direction is an empty optional (offset 0); an Animation
// without directions, a direction without frames and a repeat frame outside the frames are written
// as they stand, as damaged data would hold them.
struct AnimDirection {
    int minSpeed = 0, maxSpeed = 0, repeat = 0, repeatFrame = 0;
    std::vector<int16_t> frames;
};
struct Animation {
    std::array<std::optional<AnimDirection>, 32> directions;
};
Bytes animationBlock(const std::vector<std::optional<Animation>>& animations);
// An animation whose directions `dirs` each play `frames` with the same speeds and repeat rule.
Animation animationOf(std::initializer_list<int> dirs, const AnimDirection& direction);

// ---- Movements.
struct MovementDefinition {
    int kind = 0;
    int control = 0;
    int moveAtStart = 1;
    int options = 0;
    int32_t dirAtStart = 0;
    int32_t id = 0;
    std::u16string name{};  // module name with its 4-character extension (kind 14)
    Bytes kindData{};     // the kind's data (the helpers below)
    std::optional<int32_t> length{};  // stored data length L; 12 + kind data by default
};
Bytes movementBlock(const std::vector<MovementDefinition>& movements, bool unicode);
Bytes words(const std::vector<int>& values);  // 16-bit words, for mouse, race, ball and platform data
Bytes genericMovementData(int speed, int acc, int dec, int bounceMult, int32_t dirs);
// The race car: top speed, acceleration, deceleration, rotation speed, bounce factor, angles
// (0 to 3: 4 to 32 directions) and whether it may reverse.
Bytes raceMovementData(int speed, int acc, int dec, int rot, int bounceMult, int angles, int okReverse);
// The bouncing ball: speed, random-bounce percentage, angles (0 to 2: 8 to 32 directions), anti-lock
// security and deceleration.
Bytes ballMovementData(int speed, int randomBounce, int angles, int security, int decelerate);
// The platform movement: top speed, acceleration, deceleration, jump control (0 none, 1 up with a
// side, 2 fire 1, 3 fire 2), gravity and jump strength.
Bytes platformMovementData(int speed, int acc, int dec, int jumpControl, int gravity, int jump);
// The mouse movement's box, offsets from the object's place at the movement's start.
Bytes mouseMovementData(int dx, int fx, int dy, int fy, int flags = 0);
struct PathStepData {
    int speed = 0, dir = 0, dx = 0, dy = 0, cosinus = 0, sinus = 0, length = 0, pause = 0;
    std::u16string name{};
    std::optional<int> size{};  // the step's size byte; the step's own length by default
};
Bytes pathMovementData(int minSpeed, int maxSpeed, int loop, int repos, int reverse,
                       const std::vector<PathStepData>& steps, bool unicode);
Bytes extensionMovementData(const Bytes& privateData);

// ---- Kind data.
struct TextParagraph {
    int font = 0;
    int flags = 0;
    uint32_t color = 0;
    std::u16string text;
};
Bytes textsBlock(int32_t cx, int32_t cy, const std::vector<TextParagraph>& paragraphs, bool unicode);
Bytes counterValuesBlock(int32_t init, int32_t mini, int32_t maxi);
struct CounterDisplay {
    int32_t cx = 0, cy = 0;
    int player = 0, displayType = 0, displayFlags = 0, font = 0;
    int borderSize = 0;
    uint32_t borderColor = 0;
    int shape = 2, fillType = 1, lineFlags = 0;
    uint32_t color1 = 0, color2 = 0;
    int32_t gradientFlags = 0;
    std::vector<int16_t> frames;
    Bytes bytes() const;
};
Bytes subApplicationBlock(int32_t cx, int32_t cy, int version, int startFrame, int32_t options);
// Option bits of a sub-application definition.
namespace subappoption {
constexpr int32_t sharedGlobals = 0x1;  // the child reads and writes its parent's global values and strings
constexpr int32_t sharedLives = 0x2;
constexpr int32_t sharedScores = 0x4;
constexpr int32_t stretch = 0x10;       // the child's screen fills the object's box
constexpr int32_t autoStart = 0x4000;   // the child starts with the object
}  // namespace subappoption
// A whole sub-application definition: the box (any size, 0 and negative ones included), the start
// frame as the 16-bit field holds it (any index, out of range and negative ones included) and the
// options; shown at start when `visible`, with the object flags given (0x10 a movement slot).
struct SubApplication {
    int32_t cx = 160, cy = 120;
    int startFrame = 1;
    int32_t options = subappoption::autoStart;
    bool visible = true;
    uint32_t oeFlags = 0;
    int version = 0;
    Bytes bytes() const;
};

// ---- Backdrop definitions.
Bytes backdropDefinition(int obstacleType, int colMode, int32_t cx, int32_t cy, int image);
struct QuickBackdrop {
    int obstacleType = 0, colMode = 0;
    int32_t cx = 0, cy = 0;
    int borderSize = 0;
    uint32_t borderColor = 0;
    int shape = 2, fillType = 1, lineFlags = 0;
    uint32_t color1 = 0, color2 = 0;
    int32_t gradientFlags = 0;
    int image = 0;
    Bytes bytes() const;
};

// ---- Transition record: code of 4 characters, module name (e.g. "twtrans.dll"), the effect's
// parameters placed after the name.
Bytes transitionRecord(std::string_view code, int32_t duration, int32_t flags, uint32_t color,
                       std::u16string_view module, const Bytes& parameters, bool unicode);

// ---- Questions (type 4): paragraph 0 the question, then the answers; a correct answer carries
// the paragraph flag 0x100.
struct QuestionAnswer {
    std::u16string text;
    bool correct = false;
};
constexpr int QUESTION_CORRECT = 0x100;
// The question's definition: shown at start unless `hidden` (a question that is not shown at start
// is made only by an action), its texts in the font of that bank handle.
Bytes questionDefinition(std::u16string_view question, const std::vector<QuestionAnswer>& answers, bool unicode,
                         int font = 0, bool hidden = false);

}  // namespace gvdwriter
