// The frame's background collision mask: one bit per frame pixel (plus a margin) in an obstacle plane
// and a platform plane. Merges and fills take frame coordinates as they are; only the tests add the
// scroll offset.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CMask;

class CColMask {
public:
    std::vector<uint16_t> obstacle;  // empty when the plane does not exist
    std::vector<uint16_t> platform;
    int32_t lineWidth = 0;
    int32_t width = 0, height = 0;
    int32_t mX1 = 0, mX2 = 0, mY1 = 0, mY2 = 0;
    int32_t mX1Clip = 0, mX2Clip = 0, mY1Clip = 0, mY2Clip = 0;
    int32_t mDxScroll = 0, mDyScroll = 0;

    // Flag 0x1 makes the obstacle plane, 0x2 the platform plane. A reversed or empty area gives an
    // empty mask, which blocks nothing; an area above 2^20 pixels a side or 2^28 pixels is refused
    // with a log line (null).
    static std::unique_ptr<CColMask> create(int x1, int y1, int x2, int y2, int flags);

    void setOrigin(int dx, int dy);
    void fill(int16_t value);
    // The rectangle from (x1, y1) to (x2, y2), both corners included.
    void fillRectangle(int x1, int y1, int x2, int y2, int value);
    // [x1, x2) x [y1, y2) of one plane, in plane pixels.
    void fillRect(std::vector<uint16_t>& plane, int x1, int y1, int x2, int y2, bool set);
    void orMask(const CMask* mask, int x, int y, int planes, int value);
    void orIt(std::vector<uint16_t>& plane, const CMask* mask, int x, int y, bool set);
    void orPlatformMask(const CMask* mask, int x, int y);

    bool testPoint(int x, int y, int plane) const;
    bool testPt(const std::vector<uint16_t>& plane, int x, int y) const;
    bool testRect(int x, int y, int w, int h, int plane) const;
    bool testRc(const std::vector<uint16_t>& plane, int x, int y, int w, int h) const;
    bool testMask(const CMask* mask, int yBase, int x, int y, int plane) const;
    bool testIt(const std::vector<uint16_t>& plane, const CMask* mask, int yBase, int x, int y) const;

private:
    const std::vector<uint16_t>* planeFor(int plane) const;
};
