// Movement definitions: the common part every kind shares and the data of each kind. Acceleration
// and deceleration values are kept within 0 to 250, the range the movements work in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFile;

class CMoveDef {
public:
    static constexpr int16_t MVTYPE_STATIC = 0;
    static constexpr int16_t MVTYPE_MOUSE = 1;
    static constexpr int16_t MVTYPE_RACE = 2;
    static constexpr int16_t MVTYPE_GENERIC = 3;
    static constexpr int16_t MVTYPE_BALL = 4;
    static constexpr int16_t MVTYPE_TAPED = 5;
    static constexpr int16_t MVTYPE_PLATFORM = 9;
    static constexpr int16_t MVTYPE_DISAPPEAR = 11;
    static constexpr int16_t MVTYPE_BULLET = 13;
    static constexpr int16_t MVTYPE_EXT = 14;

    int16_t mvType = 0;
    int16_t mvControl = 0;
    uint8_t mvMoveAtStart = 0;
    int32_t mvDirAtStart = 0;
    uint8_t mvOpt = 0;

    CMoveDef() = default;
    virtual ~CMoveDef() = default;
    CMoveDef(const CMoveDef&) = delete;
    CMoveDef& operator=(const CMoveDef&) = delete;

    void setData(int16_t type, int16_t control, uint8_t moveAtStart, int32_t dirAtStart, uint8_t options);
    // Reads the kind's data, `length` bytes at the reader's position. False (with a log line) when
    // the block is shorter than what the kind reads or the data is damaged.
    virtual bool load(CFile& file, int32_t length) { return true; }
};

// Clamps an acceleration or deceleration read from a definition to 0..250.
int16_t clampAcceleration(int16_t value);

class CMoveDefStatic : public CMoveDef {};

class CMoveDefMouse : public CMoveDef {
public:
    int16_t mmDx = 0, mmFx = 0, mmDy = 0, mmFy = 0, mmFlags = 0;
    bool load(CFile& file, int32_t length) override;
};

class CMoveDefRace : public CMoveDef {
public:
    int16_t mrSpeed = 0, mrAcc = 0, mrDec = 0, mrRot = 0, mrBounceMult = 0, mrAngles = 0, mrOkReverse = 0;
    bool load(CFile& file, int32_t length) override;
};

class CMoveDefGeneric : public CMoveDef {
public:
    int16_t mgSpeed = 0, mgAcc = 0, mgDec = 0, mgBounceMult = 0;
    int32_t mgDir = 0;
    bool load(CFile& file, int32_t length) override;
};

class CMoveDefBall : public CMoveDef {
public:
    int16_t mbSpeed = 0, mbBounce = 0, mbAngles = 0, mbSecurity = 0, mbDecelerate = 0;
    bool load(CFile& file, int32_t length) override;
};

class CPathStep {
public:
    uint8_t mdSpeed = 0;
    uint8_t mdDir = 0;
    int16_t mdDx = 0, mdDy = 0, mdCosinus = 0, mdSinus = 0, mdLength = 0, mdPause = 0;
    std::unique_ptr<std::u16string> mdName;  // null when the step has no name

    // Reads the step from `mdSpeed` on; the node name takes at most `nameLimit` characters (no limit
    // when negative).
    void load(CFile& file, int32_t nameLimit = -1);
};

class CMoveDefPath : public CMoveDef {
public:
    int16_t mtNumber = 0, mtMinSpeed = 0, mtMaxSpeed = 0;
    uint8_t mtLoop = 0, mtRepos = 0, mtReverse = 0;
    std::vector<std::unique_ptr<CPathStep>> steps;
    bool load(CFile& file, int32_t length) override;
};

class CMoveDefPlatform : public CMoveDef {
public:
    int16_t mpSpeed = 0, mpAcc = 0, mpDec = 0, mpJumpControl = 0, mpGravity = 0, mpJump = 0;
    bool load(CFile& file, int32_t length) override;
};

// A movement extension's definition: its module name, identifier and private data block, which the
// extension movement reads itself.
class CMoveDefExtension : public CMoveDef {
public:
    std::u16string moduleName;
    int32_t mvtID = 0;
    std::vector<uint8_t> data;
    int32_t length = 0;

    bool load(CFile& file, int32_t length) override;
    void setModuleName(const std::u16string& name, int32_t id);
};
