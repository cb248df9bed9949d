/*
 * Keeps the background's obstacle and platform bits, 16 pixels to a word with the leftmost in the
 * top bit, and answers collision tests on them. Merges and tests alike cut their area to the clip
 * rectangle and subtract mX1 and mY1 to reach plane pixels. Mask merges through orIt and mask
 * tests through testIt share spreadRow, which lays each mask word over the two plane words it may
 * straddle. A plane that was not asked for stays an empty vector, which the merges skip and
 * planeFor passes over.
 */
#include "CColMask.h"

#include <algorithm>
#include <string>

#include "CMask.h"
#include "Log.h"

namespace {
// The largest mask made: 1,048,576 pixels a side and 16,777,216 words (268,435,456 pixels, 32 MiB)
// a plane.
constexpr int64_t kMaxSide = 1 << 20;
constexpr int64_t kMaxWords = int64_t(1) << 24;

// Calls visit(planeWord, maskBits, set) for every mask word of one row placed at plane pixel px,
// limited to the plane columns [c1, c2).
template <typename Visit>
bool spreadRow(const uint16_t* maskRow, int maskLw, int64_t px, int64_t c1, int64_t c2, int planeLw, Visit visit) {
    // A mask word starts at plane pixel base and covers parts of two plane words unless base is a
    // multiple of 16. With px = 5, the first word gives its top 11 bits to plane word 0, shifted
    // right by 5, and its low 5 bits to word 1, shifted left by 11.
    for (int j = 0; j < maskLw; j++) {
        int64_t base = px + 16 * int64_t(j);
        if (base + 16 <= c1) continue;
        if (base >= c2) break;
        uint32_t bits = maskRow[j];
        // Pixels outside the columns are cut from the word before it is shifted, so visit needs no
        // clipping of its own.
        if (base < c1) bits &= maskbits::leftEdge(static_cast<int>(c1 - base));
        if (base + 16 > c2) bits &= maskbits::rightEdge(static_cast<int>(c2 - base));
        if (bits == 0) continue;
        int d = maskbits::wordOf(base);
        int s = static_cast<int>(base - int64_t(d) * 16);
        // A true from visit ends the row at once, which lets a test stop at its first hit.
        if (d >= 0 && d < planeLw && visit(d, static_cast<uint16_t>(bits >> s))) return true;
        // A word that begins left of the plane has d = -1, and only this second half can then land
        // in plane word 0.
        if (s != 0 && d + 1 >= 0 && d + 1 < planeLw && visit(d + 1, static_cast<uint16_t>((bits << (16 - s)) & 0xFFFF)))
            return true;
    }
    return false;
}
}  // namespace

std::unique_ptr<CColMask> CColMask::create(int x1, int y1, int x2, int y2, int flags) {
    // A reversed area is an empty one: it holds no pixel and blocks nothing.
    x2 = std::max(x1, x2);
    y2 = std::max(y1, y2);
    int64_t w = int64_t(x2) - x1, h = int64_t(y2) - y1;
    // The differences are 64-bit because two int corners can lie further apart than an int holds.
    // Adding 15 before the shift rounds up to whole words: 100 pixels take 7. The side limits are
    // checked first, which keeps the product small.
    if (w > kMaxSide || h > kMaxSide || ((w + 15) >> 4) * h > kMaxWords) {
        platform::logLine("Background collision mask of " + std::to_string(w) + " x " + std::to_string(h) +
                          " pixels refused: too large");
        return nullptr;
    }
    auto m = std::make_unique<CColMask>();
    // The clip starts as the whole area. Whoever narrows it must keep it within the area, since
    // orIt, orPlatformMask and the tests index the planes by it with no further bound check.
    m->mX1 = m->mX1Clip = x1;
    m->mY1 = m->mY1Clip = y1;
    m->mX2 = m->mX2Clip = x2;
    m->mY2 = m->mY2Clip = y2;
    m->width = static_cast<int32_t>(w);
    m->height = static_cast<int32_t>(h);
    m->lineWidth = static_cast<int32_t>((w + 15) >> 4);
    size_t words = static_cast<size_t>(m->lineWidth) * m->height;
    if (flags & 1) m->obstacle.assign(words, 0);
    if (flags & 2) m->platform.assign(words, 0);
    return m;
}

void CColMask::setOrigin(int dx, int dy) {
    mDxScroll = dx;
    mDyScroll = dy;
}

void CColMask::fill(int16_t value) {
    // The value is a pattern for 16 pixels, not a pair of plane flags as in fillRectangle: 0
    // clears both planes and -1 sets every bit, whatever the clip.
    std::fill(obstacle.begin(), obstacle.end(), static_cast<uint16_t>(value));
    std::fill(platform.begin(), platform.end(), static_cast<uint16_t>(value));
}

void CColMask::fillRectangle(int x1, int y1, int x2, int y2, int value) {
    // The far corner belongs to the rectangle, so 1 is added to get an exclusive edge: x1 = 0 and
    // x2 = 15 cover 16 columns.
    int64_t a = std::max<int64_t>(x1, mX1Clip), b = std::min<int64_t>(int64_t(x2) + 1, mX2Clip);
    int64_t c = std::max<int64_t>(y1, mY1Clip), d = std::min<int64_t>(int64_t(y2) + 1, mY2Clip);
    if (a >= b || c >= d) return;
    int px1 = static_cast<int>(a - mX1), px2 = static_cast<int>(b - mX1);
    int py1 = static_cast<int>(c - mY1), py2 = static_cast<int>(d - mY1);
    // Both existing planes are written each time. A value of 1 makes the area an obstacle and also
    // wipes its platform bits; 2 does the reverse.
    if (!obstacle.empty()) fillRect(obstacle, px1, py1, px2, py2, (value & 1) != 0);
    if (!platform.empty()) fillRect(platform, px1, py1, px2, py2, (value & 2) != 0);
}

void CColMask::fillRect(std::vector<uint16_t>& plane, int x1, int y1, int x2, int y2, bool set) {
    if (plane.empty()) return;
    x1 = std::max(x1, 0), y1 = std::max(y1, 0);
    x2 = std::min(x2, width), y2 = std::min(y2, height);
    maskbits::fillRect(plane.data(), lineWidth, x1, y1, x2, y2, set);
}

void CColMask::orMask(const CMask* mask, int x, int y, int planes, int value) {
    // planes picks what is touched, and value whether the shape is added or cut out: planes 3 with
    // value 1 adds it to the obstacle plane and removes it from the platform plane.
    if ((planes & 1) && !obstacle.empty()) orIt(obstacle, mask, x, y, (value & 1) != 0);
    if ((planes & 2) && !platform.empty()) orIt(platform, mask, x, y, (value & 2) != 0);
}

void CColMask::orIt(std::vector<uint16_t>& plane, const CMask* mask, int x, int y, bool set) {
    if (mask == nullptr || plane.empty()) return;
    int64_t c1 = int64_t(mX1Clip) - mX1, c2 = int64_t(mX2Clip) - mX1;
    int64_t px = int64_t(x) - mX1;
    for (int r = 0; r < mask->height; r++) {
        int64_t fy = int64_t(y) + r;
        if (fy < mY1Clip) continue;
        if (fy >= mY2Clip) break;
        uint16_t* row = plane.data() + static_cast<size_t>(fy - mY1) * lineWidth;
        spreadRow(mask->mask.data() + static_cast<size_t>(r) * mask->lineWidth, mask->lineWidth, px, c1, c2, lineWidth,
                  [&](int d, uint16_t bits) {
                      // Only pixels set in the mask change. Returning false makes spreadRow go on
                      // to the end of the row.
                      row[d] = set ? static_cast<uint16_t>(row[d] | bits) : static_cast<uint16_t>(row[d] & ~bits);
                      return false;
                  });
    }
}

void CColMask::orPlatformMask(const CMask* mask, int x, int y) {
    if (mask == nullptr || platform.empty()) return;
    int64_t cx1 = std::max<int64_t>(x, mX1Clip), cx2 = std::min<int64_t>(int64_t(x) + mask->width, mX2Clip);
    int64_t cy1 = std::max<int64_t>(y, mY1Clip), cy2 = std::min<int64_t>(int64_t(y) + mask->height, mY2Clip);
    if (cx1 >= cx2 || cy1 >= cy2) return;
    // Each column is searched downwards for its first set pixel inside the clip, and set pixels
    // are merged only in the 6 rows from there. A column first solid at row 10 gives at most rows
    // 10 to 15, so the platform is a thin crust along the shape's upper edge, and solid parts
    // further down are left out.
    for (int64_t fx = cx1; fx < cx2; fx++) {
        int mx = static_cast<int>(fx - x);
        int64_t fy = cy1;
        while (fy < cy2 && !mask->testPoint(mx, static_cast<int>(fy - y))) fy++;
        // A column with no set pixel leaves fy at cy2, so this loop does not run. Holes within the
        // 6 rows stay open.
        for (int64_t end = std::min(cy2, fy + 6); fy < end; fy++) {
            if (!mask->testPoint(mx, static_cast<int>(fy - y))) continue;
            int64_t px = fx - mX1;
            platform[static_cast<size_t>(fy - mY1) * lineWidth + static_cast<size_t>(px >> 4)] |=
                static_cast<uint16_t>(0x8000u >> (px & 15));
        }
    }
}

const std::vector<uint16_t>* CColMask::planeFor(int plane) const {
    if (plane == 0) return obstacle.empty() ? nullptr : &obstacle;
    // A platform test falls back on the obstacle plane when there is no platform plane; an
    // obstacle test has no such fallback. A null answer makes the public tests return false.
    if (plane == 1) return !platform.empty() ? &platform : (obstacle.empty() ? nullptr : &obstacle);
    return nullptr;
}

bool CColMask::testPoint(int x, int y, int plane) const {
    const auto* p = planeFor(plane);
    return p != nullptr && testPt(*p, x, y);
}

bool CColMask::testPt(const std::vector<uint16_t>& plane, int x, int y) const {
    int64_t fx = int64_t(x) + mDxScroll, fy = int64_t(y) + mDyScroll;
    if (plane.empty() || fx < mX1Clip || fx >= mX2Clip || fy < mY1Clip || fy >= mY2Clip) return false;
    int64_t px = fx - mX1;
    // The word index is px / 16 and the bit counts from the top: px = 18 reads word 1 with the bit
    // 0x2000.
    return (plane[static_cast<size_t>(fy - mY1) * lineWidth + static_cast<size_t>(px >> 4)] & (0x8000u >> (px & 15))) != 0;
}

bool CColMask::testRect(int x, int y, int w, int h, int plane) const {
    const auto* p = planeFor(plane);
    return p != nullptr && testRc(*p, x, y, w, h);
}

bool CColMask::testRc(const std::vector<uint16_t>& plane, int x, int y, int w, int h) const {
    if (plane.empty()) return false;
    int64_t fx = int64_t(x) + mDxScroll, fy = int64_t(y) + mDyScroll;
    // w and h are sizes, so the far edges are exclusive, and a size of 0 or less gives an empty
    // range that hits nothing.
    int64_t a = std::max<int64_t>(fx, mX1Clip), b = std::min<int64_t>(fx + w, mX2Clip);
    int64_t c = std::max<int64_t>(fy, mY1Clip), d = std::min<int64_t>(fy + h, mY2Clip);
    if (a >= b || c >= d) return false;
    return maskbits::anyInRect(plane.data(), lineWidth, static_cast<int>(a - mX1), static_cast<int>(c - mY1),
                               static_cast<int>(b - mX1), static_cast<int>(d - mY1));
}

bool CColMask::testMask(const CMask* mask, int yBase, int x, int y, int plane) const {
    const auto* p = planeFor(plane);
    return p != nullptr && testIt(*p, mask, yBase, x, y);
}

bool CColMask::testIt(const std::vector<uint16_t>& plane, const CMask* mask, int yBase, int x, int y) const {
    if (mask == nullptr || plane.empty()) return false;
    int64_t fx = int64_t(x) + mDxScroll, fy = int64_t(y) + mDyScroll;
    int64_t c1 = int64_t(mX1Clip) - mX1, c2 = int64_t(mX2Clip) - mX1;
    int64_t px = fx - mX1;
    if (px >= c2 || px + mask->width <= c1) return false;
    // Row yBase of the mask lies at y and the rows above it are left out. With yBase = 20 and a
    // mask of 32 rows, only its last 12 are tested, at y to y + 11.
    for (int r = std::max(yBase, 0); r < mask->height; r++) {
        int64_t rowY = fy + (r - yBase);
        if (rowY < mY1Clip) continue;
        if (rowY >= mY2Clip) break;
        const uint16_t* row = plane.data() + static_cast<size_t>(rowY - mY1) * lineWidth;
        // One pixel set in both the mask and the plane is enough, so the search ends there.
        if (spreadRow(mask->mask.data() + static_cast<size_t>(r) * mask->lineWidth, mask->lineWidth, px, c1, c2,
                      lineWidth, [&](int d, uint16_t bits) { return (row[d] & bits) != 0; }))
            return true;
    }
    return false;
}
