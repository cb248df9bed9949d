// The effects that build the end image up out of cells, random blocks, a walking path or a pixel
// raster, stretch or zoom whole images, move an image along a spiral, or cross-fade.
#pragma once

#include <cstdint>
#include <vector>

#include "CTrans.h"

// Cells of a grid grow from their centres.
class CTransCell : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    std::u16string description() const override { return u"Cell"; }
    int32_t dwPos = 0, dwPos2 = 0;
    int32_t m_source2Width = 0, m_source2Height = 0;
};

// The cross-fade.
class CTransFade : public CTrans {
public:
    void stepDraw(int32_t flag) override;
    std::u16string description() const override { return u"Fade"; }
};

// Square blocks of the end image at random places, copied into the start image.
class CTransMosaic : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    void end() override;
    std::u16string description() const override { return u"Mosaic"; }
    int32_t m_spotPercent = 0;
    int32_t m_spotSize = 1, m_nbBlockPerLine = 0, m_nbBlockPerCol = 0, m_nbBlocks = 0, m_lastNbBlocks = 0;
    std::vector<uint64_t> m_taken;      // one bit per block, set once it is copied
    std::vector<uint64_t> m_fullWords;  // one bit per word of m_taken, set once all its blocks are

private:
    void makeTable(int64_t blocks);
    // The first free block from block k to the last one; -1 when there is none.
    int64_t firstFreeFrom(int64_t k) const;
    // Marks and copies the first free block from the picked one's byte on, then from the start.
    void placeBlock(int32_t picked);
};

// The end image stretched into a growing rectangle.
class CTransStretch : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    std::u16string description() const override { return u"Stretch"; }
    int32_t dwStyle = 0;
    int32_t m_source2Width = 0, m_source2Height = 0;
};

// The start image shrinks away, then the end image stretches in from the same place.
class CTransStretch2 : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    std::u16string description() const override { return u"Stretch2"; }
    int32_t dwStyle = 0;
    int32_t m_source2Width = 0, m_source2Height = 0, m_phase = 0;
};

// The end image copied in pixel by pixel in a raster that advances with time.
class CTransTrame : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    bool workingTexture() const override { return true; }
    std::u16string description() const override { return u"Trame"; }
    int32_t dwStyle = 0;
    int32_t m_source2Width = 0, m_source2Height = 0, m_index = 0, m_index2 = 0;

private:
    void pixel(int64_t x, int64_t y);
};

// The end image moves in along a spiral toward the centre while it grows.
class CTransTurn : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    bool workingTexture() const override { return true; }
    std::u16string description() const override { return u"Turn"; }
    int32_t dwPos = 0, dwCheck1 = 0, dwCheck2 = 0;
    int32_t m_source2Width = 0, m_source2Height = 0;
    double m_angle = 0;
};

// The start image leaves along a growing spiral.
class CTransTurn2 : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    bool workingTexture() const override { return true; }
    std::u16string description() const override { return u"Turn2"; }
    int32_t dwPos = 0, dwCheck1 = 0;
    int32_t m_source2Width = 0, m_source2Height = 0, m_curcircle = 0;
};

// Blocks of the end image laid one after another along a snaking or spiral path.
class CTransZigZag : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    bool workingTexture() const override { return true; }
    std::u16string description() const override { return u"ZigZag"; }
    int32_t zpSpotPercent = 0;
    int16_t zpStartPoint = 0, zpDirection = 0;
    int32_t m_spotSize = 1, m_nbBlockPerLine = 0, m_nbBlockPerCol = 0, m_nbBlocks = 0, m_lastNbBlocks = 0;
    int32_t m_curx = 0, m_cury = 0, m_currentDirection = 0, m_currentStartPoint = 0;
    int32_t m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;

private:
    void moveWalker();
};

// The old image shrinks into the centre, or the new one grows from it.
class CTransZoom : public CTrans {
public:
    void stepDraw(int32_t flag) override;
    std::u16string description() const override { return u"Zoom"; }
};

// The view zooms into the old image, or the new image zooms out from its centre.
class CTransZoom2 : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    std::u16string description() const override { return u"Zoom2"; }
    int32_t dwPos = 0;
    int32_t m_source2Width = 0, m_source2Height = 0;
};
