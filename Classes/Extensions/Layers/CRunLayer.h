// The layer object ("Layer"): changes, tests and sorts the drawing order of the objects of a layer
// through the frame's sprite list, and reads and changes the frame's layers (position, visibility,
// scroll coefficients). It has no drawing and no per-tick work.
//
// Objects are named by their fixed value; a fixed value of 0 stands for the object chosen by action
// 3. The ordinary sprites of frame layer L carry the key 2 L + 1; a layer's run is the stretch of the
// list with that key, its back the start and its front the end. Layers are numbered from 1 in every
// parameter and answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CRunExtension.h"

class CLayer;
class CObjInfo;
class CObject;
class CSprite;
class CSpriteGen;
class CValue;

class CRunLayer : public CRunExtension {
public:
    static constexpr int32_t CONDITIONS = 12;

    int32_t getNumberOfConditions() override { return CONDITIONS; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // Sorts the current layer's run: kind 0 to 5 (x, y, alterable value i, each decreasing then
    // increasing from back to front), d the value of a sprite without one.
    void lyrSortBy(int32_t kind, int32_t d, int32_t i);
    // Reverses the current layer's run.
    void actReverse();

    // Layers (from 1); null when out of range.
    CLayer* layerAt(int32_t number) const;
    int32_t nLayers() const;
    int32_t FindLayerByName(const std::u16string& name) const;
    bool isLayerVisible(int32_t number) const;
    void setLayerPosition(int32_t number, const int32_t* x, const int32_t* y);
    void showLayer(int32_t number, bool show);
    void setLayerCoef(int32_t number, double coef, bool vertical);

    // Answers of the expressions.
    int32_t expGetFV(const std::u16string& name) const;
    int32_t expGetLevel(int32_t fixedValue) const;
    int32_t expGetLevelFV(int32_t n) const;
    int32_t expGetNumLevels() const;
    // The description text of `count` entries of the current layer from position `start`.
    std::u16string lyrGetList(int32_t start, int32_t count) const;

    int32_t holdFValue = 0;     // the object chosen by action 3
    int32_t wCurrentLayer = 0;  // from 0

private:
    // The frame's sprite list; null when there is none.
    CSpriteGen* sprites() const;
    int32_t currentKey() const { return 2 * wCurrentLayer + 1; }
    // The live object of the fixed value (0: holdFValue), or null.
    CObject* objectOf(int32_t fixedValue) const;
    static CSprite* spriteOf(const CObject* ho);
    CSprite* spriteOfFixed(int32_t fixedValue) const { return spriteOf(objectOf(fixedValue)); }
    // The first and last live sprites of the current layer's run, or null.
    CSprite* firstLive() const;
    CSprite* lastLive() const;
    // The fixed value of the owner of a sprite, 0 when it has none.
    static int32_t ownerFixed(const CSprite* s);
    // Whether the sprite is being deleted.
    static bool pending(const CSprite* s);

    // The exchange of two sprites of one key, marking each shown one for redraw when asked.
    void lyrSwapThem(CSprite* a, CSprite* b, bool mark);
    void stepBy(CSprite* s, int32_t n, bool forward);
    void moveToN(CSprite* s, int32_t n);

    // The first selected instance of the object's type (the type's first object when the current
    // event selected none of it): its fixed value, false when there is none.
    bool lyrGetFVfromOIL(const CObject* instance, int32_t& fixedValue) const;

    // The order tests on fixed values.
    bool isAbove(int32_t a, int32_t b) const;
    bool isBelow(int32_t a, int32_t b) const;
    bool isBetween(int32_t a, int32_t b, int32_t c) const;
    bool isAtBack(int32_t fixedValue) const;
    bool isAtFront(int32_t fixedValue) const;

    // The selection filter of conditions 5 to 9: test t (0 at back, 1 at front, 2 above, 3 below)
    // on the instances of object parameter p, against those of object parameter q for 2 and 3.
    bool lyrProcessCondition(CCndExtension* cnd, int32_t t, int32_t p, int32_t q);
    bool cndBetweenObj(CCndExtension* cnd);
    // The object type of a condition's object parameter; null for a qualifier or an index outside
    // the run header's list.
    CObjInfo* typeOfParam(CCndExtension* cnd, int32_t num) const;
    bool selectedNow(const CObjInfo* oil) const;
    // The instances the filter walks: the current selection or every object of the type.
    void instancesOf(const CObjInfo* oil, std::vector<CObject*>& out) const;

    // Buffers kept so that events allocate nothing once they have grown. A sort's entries: each
    // sprite's rank in the sort's kind (the kind's order is their ascending order) above its place
    // along the run, so that ties keep the run's order; the run's places, and its z-orders when they
    // must be sorted.
    struct SortPlace {
        CSprite* sprite;  // not owned
        int32_t zOrder;
    };
    std::vector<uint64_t> sortEntries;
    std::vector<SortPlace> sortPlaces;
    std::vector<int32_t> sortOrders;
    std::vector<CObject*> candidates, others, passed;
    struct KeptLink {
        CObject* ho;
        int16_t next;
    };
    std::vector<KeptLink> keptChain;
};
