// The 1-bit collision mask of an image: one bit per pixel, rows of 16-bit words, the leftmost pixel of
// a word in its highest bit. Plain, platform (the walkable top rows) and turned-and-scaled masks, and
// the tests of a mask against another mask, a rectangle or a point.
#pragma once

#include <cstdint>
#include <vector>

class CImage;

// Word-level helpers shared with the background mask.
namespace maskbits {
// The left edge entry i: pixels i to 15 of a word; the right entry i: the i highest bits.
inline uint16_t leftEdge(int i) { return static_cast<uint16_t>(0xFFFFu >> i); }
inline uint16_t rightEdge(int i) { return i <= 0 ? 0 : static_cast<uint16_t>(0xFFFFu << (16 - i)); }
// True when a pixel of [x1, x2) x [y1, y2) is set (the rectangle lies inside the words).
bool anyInRect(const uint16_t* words, int lineWidth, int x1, int y1, int x2, int y2);
// Sets or clears the pixels of [x1, x2) x [y1, y2).
void fillRect(uint16_t* words, int lineWidth, int x1, int y1, int x2, int y2, bool set);
// Floor division by 16 and the remainder, for positions left of a plane.
inline int wordOf(int64_t x) { return static_cast<int>(x >= 0 ? x / 16 : -((15 - x) / 16)); }
}  // namespace maskbits

class CMask {
public:
    std::vector<uint16_t> mask;  // height x lineWidth words and one spare
    int32_t lineWidth = 0;
    int32_t height = 0;
    int32_t width = 0;
    int32_t xSpot = 0;
    int32_t ySpot = 0;
    // Every pixel of the mask is set (and it has some): two such masks meet wherever their
    // rectangles do. The create functions measure it; a mask filled by other means calls measureFull.
    bool full = false;

    // Builds the mask from the image's present pixels; flag 1 builds the platform mask. False when
    // the image holds no pixels.
    bool createMask(const CImage* image, int flags);
    // The size and hot spot of a w x h rectangle turned by the angle (degrees); hot spot may be absent.
    static void rotateRect(int* width, int* height, int* xSpot, int* ySpot, double angle);
    // This mask as the source turned and scaled about its hot spot; false when it would be empty or
    // cannot be made (a zero or non-finite scale).
    bool createRotatedMask(const CMask* source, double angle, double scaleX, double scaleY);
    void measureFull();
    // Whether this mask, its top-left corner at (x1, y1), and the other at (x2, y2) share a set
    // pixel, each from its row yBase down. Two full masks taken whole meet wherever their
    // rectangles do, which is answered here: in a crowd of solid objects that is every test.
    bool testMask(int yBase1, int x1, int y1, const CMask* other, int yBase2, int x2, int y2) const {
        if (other != nullptr && full && other->full && yBase1 <= 0 && yBase2 <= 0)
            return int64_t{x1} < int64_t{x2} + other->width && int64_t{x2} < int64_t{x1} + width &&
                   int64_t{y1} < int64_t{y2} + other->height && int64_t{y2} < int64_t{y1} + height;
        return testMaskWalk(yBase1, x1, y1, other, yBase2, x2, y2);
    }
    bool testRect(int yBase, int x, int y, int w, int h) const;
    bool testPoint(int x, int y) const;

private:
    bool testMaskWalk(int yBase1, int x1, int y1, const CMask* other, int yBase2, int x2, int y2) const;
};
