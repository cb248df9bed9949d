// The effects that reveal the end image by regions: strips, bands, halves, quarters or thirds that
// slide in, wipe in or open out, or the start image moving away. Each reads its parameters in
// initialize and draws one whole picture per step.
#pragma once

#include "CTrans.h"

// The end image arrives in vertical thirds.
class CTransAdvancedScrolling : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    bool workingTexture() const override { return true; }
    std::u16string description() const override { return u"AdvancedScrolling"; }
    int32_t dwStyle = 0;
    int32_t m_source2Width = 0, m_source2Height = 0, m_style = 0;
};

// The start image moves away over the end image.
class CTransBack : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    std::u16string description() const override { return u"Back"; }
    int32_t dwStyle = 0;
    int32_t m_source2Width = 0, m_source2Height = 0;
};

// The end image is copied band by band into the working texture.
class CTransBand : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    bool workingTexture() const override { return true; }
    std::u16string description() const override { return u"Band"; }
    int16_t bpNbBands = 0, bpDirection = 0;
    int32_t m_nbBands = 0, m_wbande = 0, m_rw = 0;
};

// Two halves open from a centre line or close in from two edges.
class CTransDoor : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    std::u16string description() const override { return u"Door"; }
    int16_t m_direction = 0;
    int32_t m_wbande = 0, m_rw = 0;
};

// Alternate bands from opposite sides.
class CTransLine : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    std::u16string description() const override { return u"Line"; }
    int32_t dwPos = 0, dwStyle = 0, dwScrolling = 0;
    int32_t m_source2Width = 0, m_source2Height = 0;
};

// A cross grows from the centre, then the four quarters open out.
class CTransOpen : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    bool workingTexture() const override { return true; }
    std::u16string description() const override { return u"Open"; }
    int32_t dwStyle = 0;
    int32_t m_source2Width = 0, m_source2Height = 0;
};

// Half the end image slides in, then it is pushed into place.
class CTransPush : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    std::u16string description() const override { return u"Push"; }
    int32_t dwStyle = 0;
    int32_t m_source2Width = 0, m_source2Height = 0;
    bool m_refresh = false;
};

// The whole end image slides in from an edge.
class CTransScroll : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    std::u16string description() const override { return u"Scroll"; }
    int32_t m_direction = 0;
    int32_t m_wbande = 0, m_rw = 0;
};

// A centre rectangle grows while borders close in from the four edges.
class CTransSquare : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    std::u16string description() const override { return u"Square"; }
    int32_t dwStyle = 0, dwPos = 0, dwStretch = 0;
    int32_t m_source2Width = 0, m_source2Height = 0;
};

// Bands wiped one after another from both ends, each the other way from the one before.
class CTransZigZag2 : public CTrans {
public:
    GVD_TRANSITION_EFFECT
    bool workingTexture() const override { return true; }
    std::u16string description() const override { return u"ZigZag2"; }
    int32_t dwStyle = 0, dwPos = 0;
    int32_t m_source2Width = 0, m_source2Height = 0;
    int32_t m_linepos = 0, m_dir = 0;
};
