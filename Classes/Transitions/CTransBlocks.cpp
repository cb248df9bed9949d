/*
 * Draws single steps of the effects that work with blocks, stretched images, single pixels,
 * turning images and zooms. A step does its set-up once if it is the first, asks getDeltaTime for
 * the elapsed time, derives positions and sizes from it and draws the two images. Some effects
 * redraw the whole picture from the time alone. Mosaic, Trame and ZigZag instead copy pieces of
 * the end image into the start image and remember how far they got, so their start image is used
 * up by the transition. Trame, Turn, Turn2 and ZigZag compose in the working texture and then show
 * it in one draw.
 */
#include "CTransBlocks.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "CFile.h"
#include "CRenderToTexture.h"
#include "CRenderer.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"

namespace {
// A full circle in radians, a little below two pi, so sines and cosines at whole turns are close
// to 0 and 1 but not exact.
constexpr double kTurn = 6.28318;

int64_t saturated(double v) { return doubleToIntSaturated(v); }

// The block size of Mosaic and ZigZag: the mean of the percentages of both sides, at least 1.
int32_t spotSize(int64_t W, int64_t H, int64_t p) {
    // For 640 by 480 and 10 percent this is (64 + 48) / 2 = 56. A percentage of zero or less ends
    // at 1, which keeps the later divisions by the block size valid.
    int64_t s = (W * p / 100 + H * p / 100) / 2;
    return static_cast<int32_t>(std::clamp<int64_t>(s, 1, INT32_MAX));
}

// a + b, wrapping as the 32-bit arithmetic of the walker does.
int32_t wrapAdd(int32_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) + b)); }

// v rounded up to even.
int64_t upToEven(int64_t v) { return v + (v & 1); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Cell

void CTransCell::readParameters(CFile& file) {
    // The first value is the number of columns, the second the number of rows.
    dwPos = file.readAInt();
    dwPos2 = file.readAInt();
}

void CTransCell::stepDraw(int32_t) {
    if (firstStep()) keepEndSize(m_source2Width, m_source2Height);
    int32_t t = getDeltaTime();
    int64_t W = m_source2Width, H = m_source2Height, c = dwPos, r = dwPos2;
    drawFull(source1);
    // Checked before the divisions below; without columns or rows the start image stays alone.
    if (c <= 0 || r <= 0) return;
    int64_t cw = W / c, ch = H / r;
    // Cells of no width or height show nothing: so there are never more cells than pixels.
    if (cw <= 0 || ch <= 0) return;
    // The visible part of a cell grows from nothing to the full cell. With 640 pixels in 8 columns
    // a cell is 80 wide; at half-time 40 are shown, inset by 20 on the left.
    int64_t o = scaled(cw, t), q = scaled(ch, t);
    for (int64_t i = 0; i < c; i++) {
        // Cell positions come from the exact quotient, not from the rounded cell width, so the
        // remainder is spread out: 100 pixels in 3 columns put the last cell near 66.7, without
        // adding up rounding errors.
        int64_t x = saturated(static_cast<double>(W) / c * i) + (cw - o) / 2;
        for (int64_t j = 0; j < r; j++) {
            int64_t y = saturated(static_cast<double>(H) / r * j) + (ch - q) / 2;
            copyRegion(source2, x, y, o, q);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Fade

void CTransFade::stepDraw(int32_t flag) {
    // The fade has nothing to prepare, so the first-step mark is just cleared.
    m_starting = false;
    int32_t t = getDeltaTime();
    int32_t k = scaled(255, t);
    if (es2renderer == nullptr) return;
    // The flag decides which image lies on top: the leaving start image for 2, otherwise the
    // arriving end image. Their values therefore mirror each other: at a quarter of the duration k
    // is 63, and renderFade gets 63 in the first case and 192 in the second.
    if (flag == 2) {
        drawFull(source2);
        es2renderer->renderFade(source1, k);
    } else {
        drawFull(source1);
        es2renderer->renderFade(source2, 255 - k);
    }
}

// ---------------------------------------------------------------------------------------------
// Mosaic

void CTransMosaic::readParameters(CFile& file) {
    m_spotPercent = file.readAInt();
}

// Two levels of bits track the placed blocks: a bit in m_taken per block, a bit in m_fullWords per
// full word of m_taken. Searches can thus skip 4096 blocks at a time.
void CTransMosaic::makeTable(int64_t blocks) {
    // Bits past the last block are taken, and words past the last word full: a search never ends
    // on them.
    const size_t words = static_cast<size_t>((blocks + 63) / 64);
    m_taken.assign(words, 0);
    // With 130 blocks there are three words; the last has two real blocks, so its bits 2 to 63 are
    // set. A multiple of 64 needs no filling and must skip this line, which also keeps back() away
    // from an empty table.
    if (blocks % 64 != 0) m_taken.back() = ~uint64_t{0} << (blocks % 64);
    m_fullWords.assign((words + 63) / 64, 0);
    if (words % 64 != 0) m_fullWords.back() = ~uint64_t{0} << (words % 64);
    for (size_t w = 0; w < words; w++)
        if (m_taken[w] == ~uint64_t{0}) m_fullWords[w / 64] |= uint64_t{1} << (w % 64);
}

// Gives the first free block at or after k, or -1 if there is none. Both tables must agree, since
// the search in later words looks only at m_fullWords.
int64_t CTransMosaic::firstFreeFrom(int64_t k) const {
    if (k >= m_nbBlocks) return -1;
    size_t w = static_cast<size_t>(k / 64);
    // Hides the blocks below k within its own word: for 70 that is word 1 with bits 0 to 5 masked
    // off.
    uint64_t free = ~m_taken[w] & (~uint64_t{0} << (k % 64));
    if (free != 0) return static_cast<int64_t>(w * 64) + std::countr_zero(free);
    // The next word with a free block, from the table of full words.
    size_t next = w + 1;
    for (size_t s = next / 64; s < m_fullWords.size(); s++) {
        uint64_t open = ~m_fullWords[s];
        // Only the first entry can contain words before next, so the mask applies to it alone.
        if (s == next / 64) open &= ~uint64_t{0} << (next % 64);
        if (open == 0) continue;
        size_t found = s * 64 + static_cast<size_t>(std::countr_zero(open));
        // The word is known to have a free bit, so the count stays below 64. Word 2 with its first
        // free bit at 3 gives block 131.
        return static_cast<int64_t>(found * 64) + std::countr_zero(~m_taken[found]);
    }
    return -1;
}

// Needs a block number from 0 to below m_nbBlocks, as the table is indexed with it unchecked.
void CTransMosaic::placeBlock(int32_t picked) {
    // The picked block when free; otherwise the first free one from the first block of the picked
    // one's byte to the end, then from the start.
    int64_t found = picked;
    if ((m_taken[static_cast<size_t>(picked / 64)] >> (picked % 64) & 1) != 0) {
        // Block 77 starts the search at 72, so a free neighbour just before the picked one can be
        // chosen.
        found = firstFreeFrom(picked / 8 * 8);
        if (found < 0) found = firstFreeFrom(0);
        // With no free block left the call copies nothing.
        if (found < 0) return;
    }
    size_t w = static_cast<size_t>(found / 64);
    m_taken[w] |= uint64_t{1} << (found % 64);
    // Keeps the upper table in step; a full word missing there would send firstFreeFrom to a word
    // without a free bit.
    if (m_taken[w] == ~uint64_t{0}) m_fullWords[w / 64] |= uint64_t{1} << (w % 64);
    int64_t S = m_spotSize;
    copyRegion(source2, (found % m_nbBlockPerLine) * S, (found / m_nbBlockPerLine) * S, S, S);
}

void CTransMosaic::stepDraw(int32_t) {
    if (m_starting) {
        int64_t W = source1->width, H = source1->height;
        m_spotSize = spotSize(W, H, m_spotPercent);
        // Rounded up so that a partly visible block still covers the edge: 640 pixels at size 56
        // take 12 blocks, 480 take 9, together 108.
        m_nbBlockPerLine = static_cast<int32_t>((W + m_spotSize - 1) / m_spotSize);
        m_nbBlockPerCol = static_cast<int32_t>((H + m_spotSize - 1) / m_spotSize);
        int64_t n = static_cast<int64_t>(m_nbBlockPerLine) * m_nbBlockPerCol;
        m_nbBlocks = static_cast<int32_t>(std::clamp<int64_t>(n, 0, INT32_MAX));
        makeTable(m_nbBlocks);
        m_lastNbBlocks = 0;
        m_starting = false;
    }
    int32_t t = getDeltaTime();
    // A grid with a single line or column is not worked through; the end image appears at the
    // first step.
    if (m_nbBlockPerLine <= 1 || m_nbBlockPerCol <= 1) {
        drawFull(source2);
        return;
    }
    // The number of blocks due by now, computed in double so that the product cannot overflow. 108
    // blocks at half-time give 54, and at the full duration the count equals m_nbBlocks.
    int32_t K = static_cast<int32_t>(static_cast<double>(m_nbBlocks) * t / m_duration);
    if (K != m_lastNbBlocks) {
        // Copied blocks must replace the start image's pixels, not mix with them.
        blending(false);
        // Negative if the time was moved back. Blocks already copied stay, and just the count
        // follows.
        int32_t added = K - m_lastNbBlocks;
        if (added > 0) {
            CRun* run = app != nullptr ? app->run.get() : nullptr;
            // The blocks of a step are copied into the start image in one binding.
            source1->bindFrameBuffer();
            for (int32_t i = 0; i < added; i++) {
                // Without a run the pick is block 0 each time, and placeBlock then fills the grid
                // in order from the start.
                int32_t x = run != nullptr ? run->random(static_cast<uint32_t>(m_nbBlockPerLine)) : 0;
                int32_t y = run != nullptr ? run->random(static_cast<uint32_t>(m_nbBlockPerCol)) : 0;
                placeBlock(x + y * m_nbBlockPerLine);
            }
            source1->unbindFrameBuffer();
        }
        m_lastNbBlocks = K;
    }
    blending(true);
    drawFull(source1);
}

void CTransMosaic::end() {
    m_taken = {};
    m_fullWords = {};
    finish();
}

// ---------------------------------------------------------------------------------------------
// Stretch

void CTransStretch::readParameters(CFile& file) {
    dwStyle = file.readAInt();
}

void CTransStretch::stepDraw(int32_t) {
    if (firstStep()) keepEndSize(m_source2Width, m_source2Height);
    int32_t t = getDeltaTime();
    int64_t W = m_source2Width, H = m_source2Height;
    drawFull(source1);
    // The full and the half sizes are scaled separately; the halves serve the styles that move
    // four quarters.
    int64_t w = scaled(W, t), h = scaled(H, t), w2 = scaled(W / 2, t), h2 = scaled(H / 2, t);
    // The upper quarters are at least 5 pixels high, even at the very start.
    int64_t h5 = std::max<int64_t>(h2, 5);
    auto whole = [&](int64_t x, int64_t y, int64_t ww, int64_t hh) { drawImage(source2, x, y, ww, hh, 0, 0, W, H); };
    auto quarters = [&](const int64_t (&r)[4][4]) {
        // The source quarters in the order top left, top right, bottom left, bottom right; the
        // target tables below must list theirs in the same order.
        const int64_t from[4][2] = {{0, 0}, {W / 2, 0}, {0, H / 2}, {W / 2, H / 2}};
        for (int i = 0; i < 4; i++)
            drawImage(source2, r[i][0], r[i][1], r[i][2], r[i][3], from[i][0], from[i][1], W / 2, H / 2);
    };
    // Styles 0 to 3 grow the image out of a corner, 4 from the four corners inwards, 5 from the
    // centre outwards, 6 to 9 from one edge in one direction. Style 1 at a quarter of 640 is 160
    // wide and starts at 480, so its right edge stays put. An unknown style leaves the start
    // image.
    switch (dwStyle) {
        case 0: whole(0, 0, w, h); break;
        case 1: whole(W - w, 0, w, h); break;
        case 2: whole(0, H - h, w, h); break;
        case 3: whole(W - w, H - h, w, h); break;
        case 4: {
            const int64_t r[4][4] = {{0, 0, w2, h5}, {W - w2, 0, w2, h5}, {0, H - h2, w2, h2}, {W - w2, H - h2, w2, h2}};
            quarters(r);
            break;
        }
        case 5: {
            const int64_t r[4][4] = {{W / 2 - w2, H / 2 - h5, w2, h5},
                                     {W / 2, H / 2 - h5, w2, h5},
                                     {W / 2 - w2, H / 2, w2, h2},
                                     {W / 2, H / 2, w2, h2}};
            quarters(r);
            break;
        }
        case 6: whole(0, 0, W, h); break;
        case 7: whole(0, 0, w, H); break;
        case 8: whole(W - w, 0, w, H); break;
        case 9: whole(0, H - h, W, h); break;
        default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Stretch2

void CTransStretch2::readParameters(CFile& file) {
    dwStyle = file.readAInt();
}

// The first half shrinks the start image away, the second half grows the end image in its place.
// m_phase moves forward once and is reset by the set-up alone.
void CTransStretch2::stepDraw(int32_t) {
    if (m_starting) {
        m_source2Width = source2->width;
        m_source2Height = source2->height;
        m_phase = 0;
        m_starting = false;
    }
    int32_t t = getDeltaTime();
    int64_t W = m_source2Width, H = m_source2Height;
    // The stretched image leaves parts of the target uncovered, which for a frame would keep the
    // previous step's picture.
    if (tType == TYPE_FRAME && es2renderer != nullptr) es2renderer->clear();
    // Both run to twice the size, so they pass the full size at half-time. For 640, a quarter of
    // the duration gives 320 and three quarters 960.
    int64_t Fw = 2 * static_cast<int64_t>(t) * W / m_duration, Fh = 2 * static_cast<int64_t>(t) * H / m_duration;
    if (dwStyle < 0 || dwStyle > 10) return;
    if (m_phase == 0) {
        // What is left of the start image: 640 - 320 = 320 at a quarter of the duration.
        int64_t w = W - Fw, h = H - Fh;
        const int64_t r[11][4] = {{0, 0, w, h},          {0, 0, W, h},
                                  {Fw, 0, w, h},         {0, 0, w, H},
                                  {W / 2 - w / 2, 0, w, H}, {0, H / 2 - h / 2, W, h},
                                  {W / 2 - w / 2, H / 2 - h / 2, w, h}, {Fw, 0, w, H},
                                  {0, Fh, w, h},         {0, Fh, W, h},
                                  {Fw, Fh, w, h}};
        const int64_t* q = r[dwStyle];
        drawImage(source1, q[0], q[1], q[2], q[3], 0, 0, W, H);
        // The step that first reaches half-time still shows the start image.
        if (t >= m_duration / 2) m_phase = 1;
        return;
    }
    // What has grown of the end image: 960 - 640 = 320 at three quarters of the duration.
    int64_t Gw = Fw - W, Gh = Fh - H;
    // An offset of 2 * W - Fw with width Gw adds up to W, so those styles stay fixed to the right
    // edge; the rows work alike with H and the bottom edge.
    const int64_t r[11][4] = {{0, 0, Gw, Gh},
                              {0, 0, W, Gh},
                              {2 * W - Fw, 0, Gw, Gh},
                              {0, 0, Gw, H},
                              {W / 2 - Gw / 2, 0, Gw, H},
                              {0, H / 2 - Gh / 2, W, Gh},
                              {W / 2 - Gw / 2, H / 2 - Gh / 2, Gw, Gh},
                              {2 * W - Fw, 0, Gw, H},
                              {0, 2 * H - Fh, Gw, Gh},
                              {0, 2 * H - Fh, W, Gh},
                              {2 * W - Fw, 2 * H - Fh, Gw, Gh}};
    const int64_t* q = r[dwStyle];
    drawImage(source2, q[0], q[1], q[2], q[3], 0, 0, W, H);
}

// ---------------------------------------------------------------------------------------------
// Trame

void CTransTrame::readParameters(CFile& file) {
    dwStyle = file.readAInt();
}

void CTransTrame::pixel(int64_t x, int64_t y) {
    // Copies outside the picture (its row H, or column W of an odd width) show nothing.
    if (x < 0 || y < 0 || x >= m_source2Width || y >= m_source2Height) return;
    copyRegion(source2, x, y, 1, 1);
}

void CTransTrame::stepDraw(int32_t) {
    if (m_starting) {
        m_source2Width = source2->width;
        m_source2Height = source2->height;
        // These hold how far the fronts had come at the previous step, so that a step copies only
        // the pixels since then. The start image keeps the earlier ones.
        m_index = m_index2 = 0;
        m_starting = false;
    }
    int32_t t = getDeltaTime();
    int64_t W = m_source2Width, H = m_source2Height;
    blending(false);
    // The bindings nest: pixels are copied into the start image first, and once it is unbound the
    // working texture receives the whole result. Unbinding therefore runs in the reverse order.
    tempBuffer->bindFrameBuffer();
    source1->bindFrameBuffer();
    // How far the fronts have come in from the left and right, and from the top and bottom.
    int64_t Px = scaled(W, t), Py = scaled(H, t);
    int64_t index = m_index, index2 = m_index2;
    auto columnsFromTop = [&](int64_t rowStep) {
        for (int64_t x = 0; x < W; x += 2)
            for (int64_t y = index; y < Py; y += rowStep) pixel(x, y);
    };
    // Fills odd columns, because index2 is even and one is added. With index2 at 4 and Px at 7
    // these are columns 5 and 7.
    auto rowsFromLeft = [&](int64_t y) {
        for (int64_t g = index2; g < Px; g += 2) pixel(g + 1, y);
    };
    auto rowsFromRight = [&](int64_t y) {
        // Rounding the front up to even keeps the columns on the same parity from step to step:
        // for a width of 100, Px at 7 and index2 at 4 they are 92 and 94.
        for (int64_t x = W - upToEven(Px); x < W - index2; x += 2) pixel(x, y);
    };
    switch (dwStyle) {
        case 0:
            columnsFromTop(1);
            for (int64_t i = 0; i < W; i += 2)
                for (int64_t y = std::max<int64_t>(H - upToEven(Py) + 1, 0); y <= H - index; y++) pixel(i + 1, y);
            // Rounded down to even, 7 to 6, so the next step starts on the same parity; a row may
            // be copied twice, which changes nothing.
            m_index = static_cast<int32_t>(Py & ~int64_t{1});
            break;
        case 1:
            for (int64_t y = 0; y < H; y++) {
                rowsFromLeft(y);
                rowsFromRight(y + 1);
            }
            m_index2 = static_cast<int32_t>(Px & ~int64_t{1});
            break;
        case 2:
            // Four fronts share the pixels of an even-sized picture: even columns on even rows
            // from the top, odd columns on odd rows from below, odd columns on even rows from the
            // left, even columns on odd rows from the right.
            columnsFromTop(2);
            for (int64_t i = 0; i < W; i += 2)
                for (int64_t j = H - upToEven(Py); j < H - index; j += 2) pixel(i + 1, j + 1);
            for (int64_t y = 0; y < H; y += 2) {
                rowsFromLeft(y);
                rowsFromRight(y + 1);
            }
            m_index = static_cast<int32_t>(Py & ~int64_t{1});
            m_index2 = static_cast<int32_t>(Px & ~int64_t{1});
            break;
        default: break;
    }
    source1->unbindFrameBuffer();
    drawFull(source1);
    tempBuffer->unbindFrameBuffer();
    blending(true);
    drawFull(tempBuffer.get());
}

// ---------------------------------------------------------------------------------------------
// Turn

void CTransTurn::readParameters(CFile& file) {
    dwPos = file.readAInt();
    dwCheck1 = file.readAInt();
    dwCheck2 = file.readAInt();
}

// The end image circles around the centre, growing while its circle narrows, until it fills the
// picture.
void CTransTurn::stepDraw(int32_t) {
    if (firstStep()) keepEndSize(m_source2Width, m_source2Height);
    int32_t t = getDeltaTime();
    int64_t W = m_source2Width, H = m_source2Height;
    blending(false);
    tempBuffer->bindFrameBuffer();
    m_angle = dwPos * kTurn * t / m_duration;
    // Mirrors the angle, which reverses the direction of the turn.
    if (dwCheck2 == 1) m_angle = kTurn - m_angle;
    // Drawing the start image again wipes the end image of the previous step from the working
    // texture.
    drawImage(source1, 0, 0, W, H, 0, 0, W, H);
    // The radius falls from half the width to 0 as the size rises to full. With 640 by 480, one
    // turn and half-time, the radius is 160 and the size 320 by 240; the image is centred at about
    // 160, 240 and so starts at 0, 120.
    int64_t Rd = W / 2 - scaled(W / 2, t), A = scaled(W, t), V = scaled(H, t);
    int64_t x = saturated(static_cast<double>(W / 2) + std::cos(m_angle) * static_cast<double>(Rd)) - A / 2;
    int64_t y = saturated(static_cast<double>(H / 2) + std::sin(m_angle) * static_cast<double>(Rd)) - V / 2;
    if (dwCheck1 == 1)
        drawImage(source2, x, y, A, V, 0, 0, W, H);
    else
        drawImage(source2, x, y, A, V, W - A, H - V, A, V);
    tempBuffer->unbindFrameBuffer();
    blending(true);
    drawFull(tempBuffer.get());
}

// ---------------------------------------------------------------------------------------------
// Turn2

void CTransTurn2::readParameters(CFile& file) {
    dwPos = file.readAInt();
    dwCheck1 = file.readAInt();
}

// The start image is carried away on a widening spiral, uncovering the end image beneath it.
void CTransTurn2::stepDraw(int32_t) {
    if (m_starting) {
        m_source2Width = source2->width;
        m_source2Height = source2->height;
        m_curcircle = 0;
        m_starting = false;
    }
    int32_t t = getDeltaTime();
    int64_t W = m_source2Width, H = m_source2Height;
    blending(false);
    tempBuffer->bindFrameBuffer();
    // Completed circles are taken off: three turns at half-time are 1.5 circles, and with one
    // counted the angle is half a circle.
    double angle = dwPos * kTurn * t / m_duration - m_curcircle * kTurn;
    if (dwCheck1 == 1) angle = kTurn - angle;
    drawFull(source2);
    // The distance from the centre grows to the full width. After whole turns the image ends about
    // one width to the right, outside the picture.
    int64_t L = scaled(W, t);
    int64_t x = saturated(static_cast<double>(W / 2) + std::cos(angle) * static_cast<double>(L)) - W / 2;
    int64_t y = saturated(static_cast<double>(H / 2) + std::sin(angle) * static_cast<double>(L)) - H / 2;
    blit(source1, x, y, 0, 0, W, H);
    // Counted after the draw, so the correction takes effect at the next step, one circle per step
    // at most.
    if ((dwCheck1 != 0 && angle <= 0) || (dwCheck1 == 0 && angle >= kTurn)) m_curcircle++;
    tempBuffer->unbindFrameBuffer();
    blending(true);
    drawFull(tempBuffer.get());
}

// ---------------------------------------------------------------------------------------------
// ZigZag

void CTransZigZag::readParameters(CFile& file) {
    zpSpotPercent = file.readAInt();
    zpStartPoint = file.readAShort();
    zpDirection = file.readAShort();
}

// Moves the walker on by one block. The state s holds the direction of travel and, outside the
// spiral, the side towards which the lines advance. At a border the step is taken back, the walker
// shifts to the next line and the state changes.
void CTransZigZag::moveWalker() {
    int32_t S = m_spotSize, W = source1->width, H = source1->height;
    int32_t& x = m_curx;
    int32_t& y = m_cury;
    int32_t& s = m_currentStartPoint;
    // The spiral out of the centre runs right, down, left, up through states 0, 1, 3 and 2. A turn
    // pushes the border it met outwards by one block, so the next round is wider. From 40, 40 with
    // size 10 it visits 50, 40, then 50, 50, then 40, 50, then 30, 50.
    if (zpStartPoint == 4) {
        switch (s) {
            case 0:
                x = wrapAdd(x, S);
                if (x >= m_right) x = wrapAdd(x, -S), y = wrapAdd(y, S), s = 1, m_right = wrapAdd(m_right, S);
                break;
            case 1:
                y = wrapAdd(y, S);
                if (y >= m_bottom) y = wrapAdd(y, -S), x = wrapAdd(x, -S), s = 3, m_bottom = wrapAdd(m_bottom, S);
                break;
            case 3: {
                int32_t previous = x;
                x = wrapAdd(x, -S);
                // The position before the step is tested, so a block at the border itself is still
                // visited before the turn.
                if (previous <= m_left) x = previous, y = wrapAdd(y, -S), s = 2, m_left = wrapAdd(m_left, -S);
                break;
            }
            case 2: {
                int32_t previous = y;
                y = wrapAdd(y, -S);
                if (previous <= m_top) y = previous, x = wrapAdd(x, S), s = 0, m_top = wrapAdd(m_top, -S);
                break;
            }
            default: break;
        }
        return;
    }
    // Line by line: states 0 and 2 go right, 1 and 3 go left; 0 and 1 advance downwards, 2 and 3
    // upwards.
    if (m_currentDirection == 0) {
        switch (s) {
            case 0:
            case 2:
                x = wrapAdd(x, S);
                if (x >= W) x = wrapAdd(x, -S), y = wrapAdd(y, s == 0 ? S : -int64_t{S}), s = s == 0 ? 1 : 3;
                break;
            case 1:
            case 3: {
                int32_t previous = x;
                x = wrapAdd(x, -S);
                // A block partly beyond the left edge is still needed. For width 100 and size 30
                // from the right, the positions are 70, 40, 10 and -20, and the turn comes after
                // -20.
                if (previous <= 0) x = previous, y = wrapAdd(y, s == 1 ? S : -int64_t{S}), s = s == 1 ? 0 : 2;
                break;
            }
            default: break;
        }
    } else if (m_currentDirection == 1) {
        // Column by column: states 0 and 1 go down, 2 and 3 go up; 0 and 2 advance to the right, 1
        // and 3 to the left.
        switch (s) {
            case 0:
            case 1:
                y = wrapAdd(y, S);
                if (y >= H) y = wrapAdd(y, -S), x = wrapAdd(x, s == 0 ? S : -int64_t{S}), s = s == 0 ? 2 : 3;
                break;
            case 2:
            case 3: {
                int32_t previous = y;
                y = wrapAdd(y, -S);
                if (previous <= 0) y = previous, x = wrapAdd(x, s == 2 ? S : -int64_t{S}), s = s == 2 ? 0 : 1;
                break;
            }
            default: break;
        }
    }
}

void CTransZigZag::stepDraw(int32_t) {
    int32_t W = source1->width, H = source1->height;
    blending(false);
    tempBuffer->bindFrameBuffer();
    if (m_starting) {
        int32_t S = spotSize(W, H, zpSpotPercent);
        m_spotSize = S;
        m_nbBlockPerLine = static_cast<int32_t>((int64_t{W} + S - 1) / S);
        m_nbBlockPerCol = static_cast<int32_t>((int64_t{H} + S - 1) / S);
        m_currentDirection = zpDirection;
        // For the four corners the starting point doubles as the walker's first state; the spiral
        // sets its own state below.
        m_currentStartPoint = zpStartPoint;
        m_curx = m_cury = 0;
        switch (zpStartPoint) {
            case 1: m_curx = wrapAdd(W, -S); break;
            case 2: m_cury = wrapAdd(H, -S); break;
            case 3: m_curx = wrapAdd(W, -S), m_cury = wrapAdd(H, -S); break;
            case 4:
                m_curx = wrapAdd(W / 2, -S);
                m_cury = wrapAdd(H / 2, -S);
                m_currentStartPoint = zpDirection != 0 ? 1 : 0;
                m_left = wrapAdd(m_curx, -S);
                m_top = wrapAdd(m_cury, -S);
                // The right and bottom borders are exclusive and the left and top ones inclusive,
                // hence two blocks on one side and one on the other. For width 100 and size 10 the
                // walker starts at 40 with borders 30 and 60.
                m_right = wrapAdd(m_curx, 2 * int64_t{S});
                m_bottom = wrapAdd(m_cury, 2 * int64_t{S});
                // The spiral gets its own count: start 40 and size 10 give 98 / 10 + 2 = 11
                // blocks, against 10 for the plain lines.
                m_nbBlockPerLine = static_cast<int32_t>((2 * (int64_t{m_curx} + S) - 2) / S + 2);
                m_nbBlockPerCol = static_cast<int32_t>((2 * (int64_t{m_cury} + S) - 2) / S + 2);
                break;
            default: break;
        }
        int64_t n = static_cast<int64_t>(m_nbBlockPerLine) * m_nbBlockPerCol;
        m_nbBlocks = static_cast<int32_t>(std::clamp<int64_t>(n, 0, INT32_MAX));
        m_lastNbBlocks = 0;
        m_starting = false;
    }
    int32_t t = getDeltaTime();
    // A block as large as a side leaves no path to walk, so the end image is shown at once.
    if (m_spotSize < W && m_spotSize < H) {
        int32_t K = static_cast<int32_t>(static_cast<double>(m_nbBlocks) * t / m_duration);
        if (K != m_lastNbBlocks) {
            int32_t added = K - m_lastNbBlocks;
            m_lastNbBlocks = K;
            if (added > 0) {
                // The blocks of a step are copied into the start image in one binding.
                source1->bindFrameBuffer();
                for (int32_t i = 0; i < added; i++) {
                    // Copied before the walker moves, so the first block lies at the starting
                    // point.
                    copyRegion(source2, m_curx, m_cury, m_spotSize, m_spotSize);
                    moveWalker();
                }
                source1->unbindFrameBuffer();
            }
        }
        drawFull(source1);
    } else {
        drawFull(source2);
    }
    tempBuffer->unbindFrameBuffer();
    blending(true);
    drawFull(tempBuffer.get());
}

// ---------------------------------------------------------------------------------------------
// Zoom

void CTransZoom::stepDraw(int32_t flag) {
    m_starting = false;
    int32_t t = getDeltaTime();
    int64_t W = source1->width, H = source1->height, w = scaled(W, t), h = scaled(H, t);
    // With 2 the start image shrinks to the centre above the end image; otherwise the end image
    // grows from the centre above the start image. At a quarter of 640 the first is 480 wide from
    // 80, the second 160 wide from 240.
    if (flag == 2) {
        drawFull(source2);
        drawImage(source1, w / 2, h / 2, W - w, H - h, 0, 0, W, H);
    } else {
        drawFull(source1);
        drawImage(source2, (W - w) / 2, (H - h) / 2, w, h, 0, 0, W, H);
    }
}

// ---------------------------------------------------------------------------------------------
// Zoom2

void CTransZoom2::readParameters(CFile& file) {
    dwPos = file.readAInt();
}

void CTransZoom2::stepDraw(int32_t) {
    if (firstStep()) keepEndSize(m_source2Width, m_source2Height);
    int32_t t = getDeltaTime();
    int64_t W = m_source2Width, H = m_source2Height;
    // The target stays the full picture and the source rectangle changes. A nonzero value narrows
    // the view onto the start image, which zooms in; zero widens the view of the end image from
    // its centre until the whole is visible. At a quarter of 640 the sources are 480 wide from 80
    // and 160 wide from 240.
    if (dwPos != 0) {
        int64_t D = W - scaled(W, t), F = H - scaled(H, t);
        drawImage(source1, 0, 0, W, H, W / 2 - D / 2, H / 2 - F / 2, D, F);
    } else {
        int64_t D = scaled(W, t), F = scaled(H, t);
        drawImage(source2, 0, 0, W, H, W / 2 - D / 2, H / 2 - F / 2, D, F);
    }
}
