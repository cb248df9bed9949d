/*
 * Reads the data block of each movement kind from a file into plain fields. Each load first checks
 * the block's length against the bytes its kind needs, then reads the fields in file order, and
 * finally asks definition::check whether the reading went well. The order of the reads is the file
 * layout, so swapping two lines swaps their values. Path and extension blocks vary in length and
 * need further checks on the way. After a false result the fields may be partly filled, so the
 * definition should be dropped.
 */
#include "CMoveDef.h"

#include "CFile.h"
#include "DefinitionReading.h"

namespace {
// Refuses a kind's data block shorter than the fixed part the kind reads.
bool fits(int32_t length, int32_t needed, const char* kind) {
    // refuse runs only when the block is too short, and its result becomes the result here. A
    // longer block is accepted and the extra bytes are left unread.
    return length >= needed || definition::refuse(kind);
}
}  // namespace

void CMoveDef::setData(int16_t type, int16_t control, uint8_t moveAtStart, int32_t dirAtStart, uint8_t options) {
    mvType = type;
    mvControl = control;
    mvMoveAtStart = moveAtStart;
    mvDirAtStart = dirAtStart;
    mvOpt = options;
}

// Values outside the range are moved to the nearer end: -5 becomes 0 and 300 becomes 250.
int16_t clampAcceleration(int16_t value) {
    if (value < 0) return 0;
    if (value > 250) return 250;
    return value;
}

bool CMoveDefMouse::load(CFile& file, int32_t length) {
    if (!fits(length, 10, "mouse movement")) return false;
    mmDx = file.readAShort();
    mmFx = file.readAShort();
    mmDy = file.readAShort();
    mmFy = file.readAShort();
    mmFlags = file.readAShort();
    return definition::check(file, "mouse movement");
}

bool CMoveDefRace::load(CFile& file, int32_t length) {
    if (!fits(length, 14, "race car movement")) return false;
    mrSpeed = file.readAShort();
    mrAcc = clampAcceleration(file.readAShort());
    mrDec = clampAcceleration(file.readAShort());
    mrRot = file.readAShort();
    mrBounceMult = file.readAShort();
    mrAngles = file.readAShort();
    mrOkReverse = file.readAShort();
    return definition::check(file, "race car movement");
}

bool CMoveDefGeneric::load(CFile& file, int32_t length) {
    // Four 16-bit words and one 32-bit direction value make up the 12 bytes.
    if (!fits(length, 12, "eight-direction movement")) return false;
    mgSpeed = file.readAShort();
    mgAcc = clampAcceleration(file.readAShort());
    mgDec = clampAcceleration(file.readAShort());
    mgBounceMult = file.readAShort();
    mgDir = file.readAInt();
    return definition::check(file, "eight-direction movement");
}

bool CMoveDefBall::load(CFile& file, int32_t length) {
    if (!fits(length, 10, "bouncing ball movement")) return false;
    mbSpeed = file.readAShort();
    mbBounce = file.readAShort();
    mbAngles = file.readAShort();
    mbSecurity = file.readAShort();
    mbDecelerate = clampAcceleration(file.readAShort());
    return definition::check(file, "bouncing ball movement");
}

void CPathStep::load(CFile& file, int32_t nameLimit) {
    mdSpeed = file.readAByte();
    mdDir = file.readAByte();
    mdDx = file.readAShort();
    mdDy = file.readAShort();
    mdCosinus = file.readAShort();
    mdSinus = file.readAShort();
    mdLength = file.readAShort();
    mdPause = file.readAShort();
    // A negative limit means the name is read with no limit, so a caller that computes one must
    // keep it at 0 or more.
    std::u16string name = nameLimit < 0 ? file.readAString() : file.readAStringWithSize(nameLimit);
    if (name.empty())
        mdName.reset();
    else
        mdName = std::make_unique<std::u16string>(std::move(name));
}

bool CMoveDefPath::load(CFile& file, int32_t length) {
    constexpr int32_t kHead = 10;
    constexpr int32_t kStepFields = 16;  // skipped byte, size, speed, direction and six words
    if (!fits(length, kHead, "path movement")) return false;
    int32_t start = file.getFilePointer();
    mtNumber = file.readAShort();
    mtMinSpeed = file.readAShort();
    mtMaxSpeed = file.readAShort();
    mtLoop = file.readAByte();
    mtRepos = file.readAByte();
    mtReverse = file.readAByte();
    file.skipBytes(1);
    steps.clear();
    // The step count is tested for a failed read before anything relies on it.
    if (!definition::check(file, "path movement")) return false;
    if (mtNumber < 0) return definition::refuse("negative step count of a path movement");
    // Positions are 64-bit so that adding a large length or step size cannot overflow.
    int64_t end = static_cast<int64_t>(start) + length;
    int64_t position = file.getFilePointer();
    for (int16_t i = 0; i < mtNumber; i++) {
        // Besides keeping the fixed fields inside the block, this keeps the name limit computed
        // below from going negative, which would lift the limit.
        if (position + kStepFields > end) return definition::refuse("path movement step");
        file.seek(position);
        file.skipBytes(1);
        uint8_t size = file.readAByte();
        // A step smaller than its fixed fields is damaged: the next one would begin inside it, or
        // at it again.
        if (size < kStepFields) return definition::refuse("path movement step smaller than its fields");
        auto step = std::make_unique<CPathStep>();
        // A name that does not end inside the block is cut at its end.
        step->load(file, static_cast<int32_t>((end - position - kStepFields) / (file.bUnicode ? 2 : 1)));
        if (!definition::check(file, "path movement step")) return false;
        steps.push_back(std::move(step));
        // The next step is found from the stored size, not from where the name ended, so padding
        // after a name does no harm.
        position += size;
    }
    return true;
}

bool CMoveDefPlatform::load(CFile& file, int32_t length) {
    if (!fits(length, 12, "platform movement")) return false;
    mpSpeed = file.readAShort();
    mpAcc = clampAcceleration(file.readAShort());
    mpDec = clampAcceleration(file.readAShort());
    mpJumpControl = file.readAShort();
    mpGravity = file.readAShort();
    mpJump = file.readAShort();
    return definition::check(file, "platform movement");
}

bool CMoveDefExtension::load(CFile& file, int32_t blockLength) {
    constexpr int32_t kHead = 14;
    if (!fits(blockLength, kHead, "extension movement")) return false;
    file.skipBytes(kHead);
    int32_t n = blockLength - kHead;
    // Tested before the resize, so a damaged length cannot cause a huge allocation. A block of
    // exactly 14 bytes gives n = 0 and empty data.
    if (!file.has(n)) return definition::refuse("extension movement data");
    data.resize(static_cast<size_t>(n));
    file.readACharBuffer(data.data(), n);
    length = n;
    return definition::check(file, "extension movement data");
}

void CMoveDefExtension::setModuleName(const std::u16string& name, int32_t id) {
    moduleName = name;
    mvtID = id;
}
