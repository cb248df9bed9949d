// The base of every object of a running frame: its identity in the run header's object table, its
// position and box, its links in the per-type chains and in the event engine's selection, its run
// flags, and its optional parts (common run data, movement slot, animation player, alterable values,
// sprite part), which it owns. The run header creates and destroys objects; the kinds override the
// virtual operations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "CArrayList.h"
#include "CNoRepeat.h"
#include "CRAni.h"
#include "CRCom.h"
#include "CRMvt.h"
#include "CRSpr.h"
#include "CRVal.h"
#include "Helpers.h"
#include "IDrawable.h"

class CCreateObjectInfo;
class CExtension;
class CFontInfo;
class CMask;
class CObjInfo;
class CObjectCommon;
class CRenderer;
class CRun;
class CObject;

class ObjectBox;

// A number of an object's box (its position, hot spot or size). It reads as the int32_t it holds;
// a write tells the object that its box may have moved, which tells its run's collision grid, so the
// grid follows every change of a box wherever the code makes it. The six numbers lie together in
// the object's ObjectBox, and each finds its object from its own place there, so a number is no
// larger than the int32_t and its place.
class BoxCoordinate {
public:
    BoxCoordinate(const BoxCoordinate&) = delete;
    BoxCoordinate& operator=(const BoxCoordinate& other) { return *this = other.value; }
    BoxCoordinate& operator=(int32_t v) {
        value = v;
        changed();
        return *this;
    }
    operator int32_t() const { return value; }
    // The compound forms compute as on an int32_t, but defined at the ends of its range: integers
    // wrap, and a floating result out of range is held at the nearer end.
    template <typename T>
    BoxCoordinate& operator+=(T d) {
        return *this = combine(d, 1);
    }
    template <typename T>
    BoxCoordinate& operator-=(T d) {
        return *this = combine(d, -1);
    }
    BoxCoordinate& operator++() { return *this += 1; }
    BoxCoordinate& operator--() { return *this -= 1; }
    int32_t operator++(int) {
        int32_t old = value;
        *this += 1;
        return old;
    }
    int32_t operator--(int) {
        int32_t old = value;
        *this -= 1;
        return old;
    }

private:
    friend class ObjectBox;
    explicit constexpr BoxCoordinate(uint8_t place) : place(place) {}
    template <typename T>
    int32_t combine(T d, int sign) const {
        if constexpr (std::is_floating_point_v<T>) {
            double r = static_cast<double>(value) + sign * static_cast<double>(d);
            if (!(r >= -2147483648.0)) return r != r ? value : INT32_MIN;
            if (r >= 2147483648.0) return INT32_MAX;
            return static_cast<int32_t>(r);
        } else {
            uint32_t u = static_cast<uint32_t>(static_cast<int64_t>(d));
            uint32_t r = sign > 0 ? static_cast<uint32_t>(value) + u : static_cast<uint32_t>(value) - u;
            return static_cast<int32_t>(r);
        }
    }
    inline void changed();
    int32_t value = 0;
    uint8_t place;  // its index in the object's ObjectBox
};

// The numbers of an object's box, a base of every object: side by side at the object's start with
// its identity and flags, which a collision test reads of every object it meets.
class ObjectBox {
public:
    BoxCoordinate hoX{0}, hoY{1};
    BoxCoordinate hoImgXSpot{2}, hoImgYSpot{3};
    BoxCoordinate hoImgWidth{4}, hoImgHeight{5};

protected:
    ObjectBox() = default;
    ~ObjectBox() = default;
};
static_assert(sizeof(ObjectBox) == 6 * sizeof(BoxCoordinate) && sizeof(BoxCoordinate) == 8);

class CObject : public IDrawable, public ObjectBox {
public:
    // Bits of hoFlags.
    static constexpr uint16_t HOF_DESTROYED = 0x1;
    static constexpr uint16_t HOF_TRUEEVENT = 0x2;
    static constexpr uint16_t HOF_REALSPRITE = 0x4;
    static constexpr uint16_t HOF_FADEIN = 0x8;
    static constexpr uint16_t HOF_FADEOUT = 0x10;
    static constexpr uint16_t HOF_OWNERDRAW = 0x20;
    static constexpr uint16_t HOF_NOCOLLISION = 0x40;
    static constexpr uint16_t HOF_HIDDEN = 0x2000;
    // Bits of hoOEFlags.
    static constexpr uint32_t OEFLAG_MOVEMENTS = 0x10;
    static constexpr uint32_t OEFLAG_ANIMATIONS = 0x20;
    static constexpr uint32_t OEFLAG_VALUES = 0x100;
    static constexpr uint32_t OEFLAG_SPRITES = 0x200;
    static constexpr uint32_t OEFLAG_QUICKDISPLAY = 0x1000;
    // The link value of no object in a chain.
    static constexpr int16_t NO_OBJECT = static_cast<int16_t>(0x8000);

    CObject() = default;
    ~CObject() override;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Set-up once the parts exist, before any sprite does.
    virtual void initObject(CObjectCommon* oc, CCreateObjectInfo* cob) {}
    virtual void handle() {}
    virtual void modif() {}
    virtual void display() {}
    virtual bool kill(bool fast) { return false; }
    virtual void getZoneInfos() {}
    virtual void saveBack(void* bitmap) {}
    virtual void restoreBack(void* bitmap) {}
    virtual void killBack() {}
    virtual void draw(CRenderer* renderer) {}
    virtual CMask* getCollisionMask(int32_t flags) { return nullptr; }
    void spriteDraw(CRenderer* renderer, CSprite* sprite, CImageBank* bank, int32_t x, int32_t y) override {}
    void spriteKill(CSprite* sprite) override {}
    CMask* spriteGetMask() override { return nullptr; }

    // The object as the host of an extension object; null for the other kinds. A field the host
    // sets, not a virtual call: every expression of an extension object asks it.
    CExtension* extensionHost() const { return hoExtensionHost; }

    // Font of the kinds that show text: the font the object draws with (it stays the object's; null
    // for none), and a new one with the rectangle the text is to take (null keeps the rectangle).
    // The base has no font and ignores the change.
    virtual CFontInfo* getFont() { return nullptr; }
    virtual void setFont(const CFontInfo* font, const CRect* rect) {}

    // New scales and smooth-scaling flag: the box is taken from the image bank for the image shown
    // (all 0 without a bank). Needs roc and ros; nothing happens without them or when nothing changes.
    void setScale(float scaleX, float scaleY, bool flag);
    // The box of the image turned by rcAngle and scaled by rcScaleX, rcScaleY, from the image bank,
    // into hoImgWidth, hoImgHeight, hoImgXSpot, hoImgYSpot; all 0 without a bank or common run data.
    void setBoxFromImage(int16_t image);
    // The box of an owner-drawn content of the size once scaled by rcScaleX, rcScaleY and turned by
    // rcAngle, into hoImgWidth, hoImgHeight, hoImgXSpot, hoImgYSpot.
    void setBoundingBoxFromWidth(int32_t w, int32_t h, int32_t xs, int32_t ys);
    // The creation number in the high 16 bits, the table index in the low 16 bits.
    int32_t fixedValue() const {
        return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(hoCreationId)) << 16) |
                                    static_cast<uint16_t>(hoNumber));
    }
    int32_t getX() const { return hoX; }
    int32_t getY() const { return hoY; }
    int32_t getWidth() const { return hoImgWidth; }
    int32_t getHeight() const { return hoImgHeight; }
    // With a movement slot the position goes through the current movement; without one it is
    // stored and, with common run data, the object is marked changed and to be tested for collisions.
    void setX(int32_t x);
    void setY(int32_t y);
    void setPosition(int32_t x, int32_t y);
    void setWidth(int32_t width);
    void setHeight(int32_t height);
    void pause();
    void resume();
    // Asks the run to redraw the level, collision mask included.
    void redisplay();
    void redraw();
    // Deletes the object at the end of the tick.
    void destroy();
    // "<type name> [x,y]".
    std::u16string description() const;
    // The table entry at the low 16 bits of the fixed value (possibly null or a newer object).
    CObject* getObjectFromFixed(int32_t fixed) const;
    // An object-info handle: whether it is the object's. With bit 0x8000, the low 15 bits number a
    // qualifier of the event program: whether the object's type is one of those it stands for.
    bool isOfType(int16_t type) const;

    // Triggers of the object's own condition n: raised at once, or pushed to the pushed-events step
    // of the tick. Nothing while the run is paused.
    void generateEvent(int32_t n, int32_t param);
    void pushEvent(int32_t n, int32_t param);

    // The identity, the flags and the parts a collision test reads of every object it meets lie
    // together, right after the box: in a crowd they are read for hundreds of objects a query.
    int16_t hoNumber = 0;
    int16_t hoOi = 0;
    int16_t hoType = 0;
    int16_t hoCreationId = 0;
    uint16_t hoFlags = 0;
    uint16_t hoLimitFlags = 0;
    // Set by a write of the box, cleared by the collision grid once it has looked at the box again.
    bool hoBoxNoticed = false;
    std::unique_ptr<CRCom> roc;
    std::unique_ptr<CRSpr> ros;
    std::unique_ptr<CNoRepeat> hoPrevNoRepeat;
    std::unique_ptr<CNoRepeat> hoBaseNoRepeat;
    std::unique_ptr<CRMvt> rom;
    CObjInfo* hoOiList = nullptr;
    const uint32_t* hoEvents = nullptr;  // the event program's lists of the type; null until it has them
    int16_t hoNextSelected = -1;
    CRun* hoAdRunHeader = nullptr;
protected:
    CExtension* hoExtensionHost = nullptr;  // this object, set by CExtension
public:
    int16_t hoHFII = -1;
    int16_t hoNumPrev = NO_OBJECT;
    int16_t hoNumNext = NO_OBJECT;
    int32_t hoCalculX = 0;
    int32_t hoCalculY = 0;
    int32_t hoMark1 = 0, hoMark2 = 0;
    std::unique_ptr<std::u16string> hoMT_NodeName;
    CObjectCommon* hoCommon = nullptr;  // owned by the object-info list
    // Tells the run's collision grid that the box may have moved (a box write calls it once).
    void noticeBox();
    CRect hoRect{};
    uint32_t hoOEFlags = 0;
    uint8_t hoSelectedInOR = 0;
    int32_t hoOffsetValue = 0;
    int32_t hoLayer = 0;
    int16_t hoNextQuickDisplay = NO_OBJECT, hoPreviousQuickDisplay = NO_OBJECT;
    int32_t hoIdentifier = 0;
    uint8_t hoCallRoutine = 0;
    // Released in this order by the destructor: the no-repeat lists, roc and rom, rov, ros, roa.
    std::unique_ptr<CRAni> roa;
    std::unique_ptr<CRVal> rov;
};

inline void BoxCoordinate::changed() {
    // The object's box numbers begin `place` numbers before this one.
    auto* numbers = reinterpret_cast<ObjectBox*>(reinterpret_cast<char*>(this) - place * sizeof(BoxCoordinate));
    CObject* owner = static_cast<CObject*>(numbers);
    if (!owner->hoBoxNoticed) owner->noticeBox();
}
