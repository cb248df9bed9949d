/*
 * Draws the wipe effects, in which strips, halves, boxes or bands of one picture cover or uncover
 * the other. Each effect takes its parameters from the file in readParameters, which has to run
 * before the first stepDraw, since that step derives sizes and counts from them. A step turns the
 * time from getDeltaTime into pixel distances and draws source1 (the start image) and source2 (the
 * end image) accordingly. Many effects redraw the whole picture at each step, but Band adds strips
 * to tempBuffer, and Open and ZigZag2 copy into source1 itself, so those three build on what
 * earlier steps left there.
 */
#include "CTransWipes.h"

#include <algorithm>

#include "CFile.h"
#include "CRenderToTexture.h"
#include "CRun.h"
#include "CRunApp.h"

namespace {
// A band count beyond the picture's extent gives bands narrower than a pixel: a damaged count is
// held there, so that a step stays bounded by the picture's size.
int32_t boundedCount(int32_t n, int32_t extent) { return std::min(n, std::max(extent, 1)); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// AdvancedScrolling

void CTransAdvancedScrolling::readParameters(CFile& file) {
    dwStyle = file.readAInt();
}

// The picture is split into three columns for styles 0 to 6 and into seven for style 7; a style
// outside 0 to 7 shows the end image at once. Everything is composed in tempBuffer with blending
// off, and blending is turned on again before the finished picture is drawn.
void CTransAdvancedScrolling::stepDraw(int32_t) {
    if (m_starting) {
        m_source2Width = source2->width;
        m_source2Height = source2->height;
        m_style = dwStyle;
        // Style 8 picks one of the others at random: a number from 0 to 9999 divided by 1250 gives
        // 0 to 7, so 4999 gives 3. The pick is made on the first step only and kept in m_style, as
        // a new pick at each step would change the effect midway. Without a run the style is 0.
        if (m_style == 8) {
            CRun* run = app != nullptr ? app->run.get() : nullptr;
            m_style = (run != nullptr ? run->random(10000) : 0) / 1250;
        }
        m_starting = false;
    }
    int32_t t = getDeltaTime();
    int64_t W = m_source2Width, H = m_source2Height;
    blending(false);
    tempBuffer->bindFrameBuffer();
    drawFull(source1);
    int64_t V = W / 3, L = scaled(V, t), F = scaled(H, t), F2 = scaled(H / 2, t);
    if (m_style >= 0 && m_style <= 5) {
        // The outer thirds slide in from the sides with their inner edges leading. With W = 600
        // and L = 100, the left one shows source columns 100 to 199 at x = 0, and the right one
        // shows columns 400 to 499 at x = 500.
        blit(source2, 0, 0, V - L, 0, L, H);
        blit(source2, W - L, 0, (2 * W) / 3, 0, L, H);
        // The style decides only how the middle third arrives: sliding from the top (0) or the
        // bottom (1), uncovered in place from the top (2) or the bottom (3), or as two halves from
        // both edges, sliding (4) or uncovered in place (5).
        switch (m_style) {
            case 0: blit(source2, V, 0, V, H - F, V, F); break;
            case 1: blit(source2, V, H - F, V, 0, V, F); break;
            case 2: copyRegion(source2, V, 0, V, F); break;
            case 3: copyRegion(source2, V, H - F, V, F); break;
            case 4:
                blit(source2, V, 0, V, H / 2 - F2, V, F2);
                blit(source2, V, H - F2, V, H / 2, V, F2);
                break;
            default:
                copyRegion(source2, V, 0, V, F2);
                copyRegion(source2, V, H - F2, V, F2);
                break;
        }
    } else if (m_style == 6) {
        blit(source2, 0, H - F, 0, 0, V, F);
        blit(source2, 2 * V, H - F, 2 * V, 0, V, F);
        blit(source2, V, 0, V, H - F, V, F);
    } else if (m_style == 7) {
        int64_t U = W / 7;
        for (int64_t k = 0; k < 7; k++) {
            // W / 7 rounds down, so the last column is given double width to take in the pixels
            // left over. With W = 640, U is 91 and seven columns reach only 637; the last one
            // starts at 546 and runs past the right edge.
            int64_t width = k == 6 ? 2 * U : U;
            if (k % 2 == 0)
                blit(source2, k * U, H - F, k * U, 0, width, F);
            else
                blit(source2, k * U, 0, k * U, H - F, width, F);
        }
    } else {
        drawFull(source2);
    }
    tempBuffer->unbindFrameBuffer();
    blending(true);
    drawFull(tempBuffer.get());
}

// ---------------------------------------------------------------------------------------------
// Back

void CTransBack::readParameters(CFile& file) {
    dwStyle = file.readAInt();
}

// The end image lies underneath from the start, and the parts of the start image are drawn over it
// as they leave. A style outside 0 to 7 therefore shows the end image at once.
void CTransBack::stepDraw(int32_t) {
    if (firstStep()) keepEndSize(m_source2Width, m_source2Height);
    int32_t t = getDeltaTime();
    int64_t W = m_source2Width, H = m_source2Height;
    drawFull(source2);
    // e is the share of the time gone by and f the share left. fa and fb are what remains of a
    // half's width and height, ea and eb how far it has moved. With W = 640 and e = 0.25, fa is
    // 240 and ea is 80.
    float e = static_cast<float>(t) / static_cast<float>(m_duration);
    float f = 1.0f - e;
    int64_t a = W / 2, b = H / 2;
    auto part = [](float k, int64_t v) { return static_cast<int64_t>(k * static_cast<float>(v)); };
    int64_t fa = part(f, a), fb = part(f, b), ea = part(e, a), eb = part(e, b);
    switch (dwStyle) {
        case 0:
            // Each quarter is squeezed toward its own corner: with the numbers above, the top
            // right one fills x = 400 to 639 and still shows all of its 320 source columns.
            drawImage(source1, 0, 0, fa, fb, 0, 0, a, b);
            drawImage(source1, a + ea, 0, a - ea, fb, a, 0, a, b);
            drawImage(source1, 0, b + eb, fa, b - eb, 0, b, a, b);
            drawImage(source1, a + ea, b + eb, a - ea, b - eb, a, b, a, b);
            break;
        case 1:
        case 2:
        case 3:
        case 4: {
            // The whole start image slides off unscaled toward one corner: top left (1), top right
            // (2), bottom left (3) or bottom right (4). Only the part still inside the picture is
            // drawn, so U and V shrink as A and B grow.
            int64_t U = part(f, W), V = part(f, H), A = part(e, W), B = part(e, H);
            if (dwStyle == 1) blit(source1, 0, 0, W - U, H - V, U, V);
            if (dwStyle == 2) blit(source1, A, 0, 0, H - V, W - A, V);
            if (dwStyle == 3) blit(source1, 0, B, W - U, 0, U, H - B);
            if (dwStyle == 4) blit(source1, A, B, 0, 0, W - A, H - B);
            break;
        }
        case 5:
            // The quarters keep their size and slide out over their corners; fa - a and fb - b run
            // from 0 down to -a and -b, which carries the left and upper ones out of the picture.
            blit(source1, fa - a, fb - b, 0, 0, a, b);
            blit(source1, a + ea, fb - b, a, 0, a, b);
            blit(source1, fa - a, b + eb, 0, b, a, b);
            blit(source1, a + ea, b + eb, a, b, a, b);
            break;
        case 6:
            blit(source1, 0, fb - b, 0, 0, W, b);
            blit(source1, 0, H - fb, 0, b, W, b);
            break;
        case 7:
            blit(source1, fa - a, 0, 0, 0, a, H);
            blit(source1, W - fa, 0, a, 0, a, H);
            break;
        default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Band

void CTransBand::readParameters(CFile& file) {
    bpNbBands = file.readAShort();
    bpDirection = file.readAShort();
}

// Only the strip each band has gained since the last step is copied, so tempBuffer must keep its
// contents between steps; clearing it or redrawing source1 into it would lose the earlier strips.
// m_rw holds the width already copied.
void CTransBand::stepDraw(int32_t) {
    int64_t W = source1->width, H = source1->height;
    if (m_starting) {
        m_nbBands = bpNbBands == 0 ? 1 : bpNbBands;
        int32_t D = static_cast<uint16_t>(bpDirection) > 1 ? source1->height : source1->width;
        // The band width is rounded up so that the bands cover the whole extent: 640 pixels in 7
        // bands give 92 each, 644 in all, where 91 would leave 3 pixels bare.
        m_wbande = static_cast<int32_t>((static_cast<int64_t>(D) + m_nbBands - 1) / m_nbBands);
        // With a positive count the width is 0 only when the extent is 0. The count then becomes 0
        // as well, and the step takes the branch that draws source1.
        if (m_wbande == 0) {
            m_wbande = 1;
            m_nbBands = D;
        }
        m_rw = 0;
        m_starting = false;
    }
    int32_t t = getDeltaTime();
    blending(false);
    tempBuffer->bindFrameBuffer();
    if (m_nbBands > 0) {
        int64_t B = m_wbande, P = scaled(B, t), P0 = m_rw;
        // A step too short to gain a whole pixel copies nothing and leaves m_rw as it is. With P0
        // = 23 and P = 46, direction 0 copies 23 columns at 23, 23 + B and so on, while direction
        // 1 mirrors this from the right edge.
        if (P > P0) {
            // Bands that start beyond the picture copy nothing of it.
            int64_t extent = static_cast<uint16_t>(bpDirection) > 1 ? H : W;
            int64_t bands = B > 0 ? std::min<int64_t>(m_nbBands, extent / B + 1) : m_nbBands;
            for (int64_t i = 0; i < bands; i++) {
                switch (bpDirection) {
                    case 0: copyRegion(source2, P0 + B * i, 0, P - P0, H); break;
                    case 1: copyRegion(source2, W - P - B * i, 0, P - P0, H); break;
                    case 2: copyRegion(source2, 0, P0 + B * i, W, P - P0); break;
                    case 3: copyRegion(source2, 0, H - P - B * i, W, P - P0); break;
                    default: break;
                }
            }
            m_rw = static_cast<int32_t>(P);
        }
    } else {
        drawFull(source1);
    }
    tempBuffer->unbindFrameBuffer();
    blending(true);
    drawFull(tempBuffer.get());
}

// ---------------------------------------------------------------------------------------------
// Door

void CTransDoor::readParameters(CFile& file) {
    m_direction = file.readAShort();
}

void CTransDoor::stepDraw(int32_t) {
    int64_t W = source1->width, H = source1->height;
    if (m_starting) {
        // Each of the two leaves covers half the extent. Directions 0 and 2 open from the middle
        // outward, 1 and 3 close in from the edges; any other value leaves the start image
        // showing.
        m_wbande = static_cast<int32_t>((static_cast<uint16_t>(m_direction) >= 2 ? H : W) / 2);
        m_starting = false;
    }
    int32_t t = getDeltaTime();
    // An extent below two pixels has no half to move, so the end image is shown straight away.
    if (m_wbande == 0) {
        drawFull(source2);
        return;
    }
    drawFull(source1);
    int64_t P = scaled(m_wbande, t);
    m_rw = static_cast<int32_t>(P);
    if (P <= 0) return;
    switch (m_direction) {
        case 0:
            copyRegion(source2, W / 2 - P, 0, P, H);
            copyRegion(source2, W / 2, 0, P, H);
            break;
        case 1:
            copyRegion(source2, 0, 0, P, H);
            copyRegion(source2, W - P, 0, P, H);
            break;
        case 2:
            copyRegion(source2, 0, H / 2 - P, W, P);
            copyRegion(source2, 0, H / 2, W, P);
            break;
        case 3:
            copyRegion(source2, 0, 0, W, P);
            copyRegion(source2, 0, H - P, W, P);
            break;
        default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Line

void CTransLine::readParameters(CFile& file) {
    // Each read takes the next value from the file, so the order of these lines is the order of
    // the stored fields.
    dwPos = file.readAInt();
    dwStyle = file.readAInt();
    dwScrolling = file.readAInt();
}

void CTransLine::stepDraw(int32_t) {
    if (firstStep()) keepEndSize(m_source2Width, m_source2Height);
    int32_t t = getDeltaTime();
    int64_t W = m_source2Width, H = m_source2Height;
    drawFull(source1);
    // Without a band the start image stays, and the divisions by n below are never reached with 0.
    if (dwPos <= 0) return;
    bool scrolling = dwScrolling != 0;
    if (dwStyle != 0) {
        int32_t n = boundedCount(dwPos, m_source2Width);
        // The step stays fractional so that rounding does not add up across the bands. With W =
        // 640 and n = 7 it is 91.43: bands start at 0, 91, 182 and so on, and a width of 92 closes
        // the gaps that cutting the starts to whole pixels would leave. The last band is given the
        // full W, so it surely reaches the edge.
        double step = static_cast<double>(W) / n;
        int64_t G = scaled(H, t);
        for (int32_t i = 0; i < n; i++) {
            int64_t x = static_cast<int64_t>(step * i);
            int64_t width = i == n - 1 ? W : static_cast<int64_t>(step + 1);
            // Even bands grow from the top, odd ones from the bottom. When scrolling, the source
            // offset moves too, so the band slides in with its far end first; otherwise source and
            // target match and the band is uncovered in place.
            if (i % 2 == 0)
                blit(source2, x, 0, x, scrolling ? H - G : 0, width, G);
            else
                blit(source2, x, H - G, x, scrolling ? 0 : H - G, width, G);
        }
    } else {
        int32_t n = boundedCount(dwPos, m_source2Height);
        double step = static_cast<double>(H) / n;
        int64_t G = scaled(W, t);
        for (int32_t i = 0; i < n; i++) {
            int64_t y = static_cast<int64_t>(step * i);
            int64_t height = i == n - 1 ? H : static_cast<int64_t>(step + 1);
            if (i % 2 == 0)
                blit(source2, 0, y, scrolling ? W - G : 0, y, G, height);
            else
                blit(source2, W - G, y, scrolling ? 0 : W - G, y, G, height);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Open

void CTransOpen::readParameters(CFile& file) {
    dwStyle = file.readAInt();
}

void CTransOpen::stepDraw(int32_t) {
    if (firstStep()) keepEndSize(m_source2Width, m_source2Height);
    int32_t t = getDeltaTime();
    int64_t W = m_source2Width, H = m_source2Height;
    blending(false);
    tempBuffer->bindFrameBuffer();
    source1->bindFrameBuffer();
    // In the first 30% of the time a cross grows from the centre, its arms a seventh of the
    // picture thick. Each arm gains twice the extent over the duration, so M reaches W / 2 at 25%,
    // before the second part begins.
    if (static_cast<double>(t) / m_duration < 0.3) {
        int64_t M = scaled(2 * W, t);
        copyRegion(source2, W / 2 - M, H / 2 - H / 14, 2 * M, H / 7);
        int64_t E = scaled(2 * H, t);
        copyRegion(source2, W / 2 - W / 14, H / 2 - E, W / 7, 2 * E);
    } else {
        int64_t M = scaled(W, t), N = scaled(H, t);
        int64_t cx = W / 2, cy = H / 2;
        // The four quarters then fill like a pinwheel: top right grows to the right, bottom right
        // downward, bottom left to the left and top left upward. With W = 640 at 75% of the time,
        // M is 480, so the top right part covers x = 320 to 479. The cross is not drawn again; it
        // remains because it was copied into source1.
        copyRegion(source2, cx, 0, M - cx, cy);
        copyRegion(source2, cx, cy, W - cx, N - cy);
        copyRegion(source2, 2 * cx - M, cy, cx - (2 * cx - M), H - cy);
        copyRegion(source2, 0, 2 * cy - N, cx, cy - (2 * cy - N));
    }
    // source1 has to be released as a target before it is drawn, since a texture must not be read
    // while it is being drawn into.
    source1->unbindFrameBuffer();
    drawFull(source1);
    tempBuffer->unbindFrameBuffer();
    blending(true);
    drawFull(tempBuffer.get());
}

// ---------------------------------------------------------------------------------------------
// Push

void CTransPush::readParameters(CFile& file) {
    dwStyle = file.readAInt();
}

// Works in two halves of the time: first one half of the end image slides in sideways, then it
// moves vertically to its proper place and draws the other half in behind it. Styles 0 and 1 enter
// at the top, 2 and 3 at the bottom; even styles come from the left, odd ones from the right.
void CTransPush::stepDraw(int32_t) {
    if (m_starting) {
        m_source2Width = source2->width;
        m_source2Height = source2->height;
        m_refresh = false;
        m_starting = false;
    }
    int32_t t = getDeltaTime();
    int64_t W = m_source2Width, H = m_source2Height;
    drawFull(source1);
    if (dwStyle < 0 || dwStyle > 3) return;
    int64_t P = scaled(W, t), h = H / 2;
    double T = m_duration;
    if (t / T <= 0.5) {
        switch (dwStyle) {
            // 2 * P reaches W at half the time. The strip at the top shows the lower half of the
            // end image, and the one at the bottom shows the upper half, because the second phase
            // pushes it across into the other half.
            case 0: blit(source2, 0, 0, W - 2 * P, h, 2 * P, h); break;
            case 1: blit(source2, W - 2 * P, 0, 0, h, 2 * P, h); break;
            case 2: blit(source2, 0, h, W - 2 * P, 0, 2 * P, h); break;
            default: blit(source2, W - 2 * P, h, 0, 0, 2 * P, h); break;
        }
        return;
    }
    // k counts the second phase in thousandths, and L is the distance pushed so far. At 75% of the
    // time k is 500, so with H = 480, h is 240 and L is 120: for styles 0 and 1 the lower half
    // sits at y = 120, with the last 120 rows of the upper half above it.
    int64_t k = static_cast<int64_t>((t - T / 2) / (T / 2) * 1000);
    int64_t L = h * k / 1000;
    if (dwStyle <= 1) {
        drawImage(source2, 0, L, W, h, 0, h, W, h);
        drawImage(source2, 0, 0, W, L, 0, h - L, W, L);
    } else {
        drawImage(source2, 0, h - L, W, h, 0, 0, W, h);
        drawImage(source2, 0, H - L, W, L, 0, h, W, L);
    }
}

// ---------------------------------------------------------------------------------------------
// Scroll

void CTransScroll::readParameters(CFile& file) {
    m_direction = file.readAInt();
}

// The end image slides in whole over a start image that stays still: from the left (0), right (1),
// top (2) or bottom (3). A direction outside these shows the end image at once.
void CTransScroll::stepDraw(int32_t) {
    int64_t W = source1->width, H = source1->height;
    if (m_starting) {
        m_wbande = static_cast<uint32_t>(m_direction) < 2 ? source1->width : source1->height;
        m_starting = false;
    }
    int32_t t = getDeltaTime();
    drawFull(source1);
    int64_t P = scaled(m_wbande, t);
    m_rw = static_cast<int32_t>(P);
    switch (m_direction) {
        case 0: blit(source2, P - W, 0, 0, 0, W, H); break;
        case 1: blit(source2, W - P, 0, 0, 0, W, H); break;
        case 2: blit(source2, 0, P - H, 0, 0, W, H); break;
        case 3: blit(source2, 0, H - P, 0, 0, W, H); break;
        default: blit(source2, 0, 0, 0, 0, W, H); break;
    }
}

// ---------------------------------------------------------------------------------------------
// Square

void CTransSquare::readParameters(CFile& file) {
    dwStyle = file.readAInt();
    dwPos = file.readAInt();
    dwStretch = file.readAInt();
}

// A box grows from the centre while a frame grows inward from the edges, and they meet at the end.
// With W = 640 and p = 50, the box ends up 320 wide, from 160 to 479, and the side bars end up 160
// wide each.
void CTransSquare::stepDraw(int32_t) {
    if (firstStep()) keepEndSize(m_source2Width, m_source2Height);
    int32_t t = getDeltaTime();
    int64_t W = m_source2Width, H = m_source2Height, p = dwPos;
    drawFull(source1);
    int64_t Hc = scaled(p * H / 100, t), Wc = scaled(p * W / 100, t);
    int64_t x = W / 2 - Wc / 2, y = H / 2 - Hc / 2;
    // With stretching, the part of the end image that the finished box will cover is squeezed into
    // the box's present size; without it, that part is uncovered in place.
    if (dwStretch != 0)
        drawImage(source2, x, y, Wc, Hc, W / 2 - p * W / 200, H / 2 - p * H / 200, p * W / 100, p * H / 100);
    else
        copyRegion(source2, x, y, Wc, Hc);
    int64_t d = 100 - p;
    int64_t Bv = scaled(d * H / 200, t), Bh = scaled(W * d / 200, t);
    copyRegion(source2, 0, 0, W, Bv);
    copyRegion(source2, 0, 0, Bh, H);
    copyRegion(source2, 0, H - Bv, W, Bv);
    copyRegion(source2, W - Bh, 0, Bh, H);
}

// ---------------------------------------------------------------------------------------------
// ZigZag2

void CTransZigZag2::readParameters(CFile& file) {
    dwStyle = file.readAInt();
    dwPos = file.readAInt();
}

// Two bands run at once, one from each side in opposite directions, and turn round for the next
// pair until they meet in the middle. They are copied into source1, so finished bands stay while
// m_linepos and m_dir carry the walk from step to step.
void CTransZigZag2::stepDraw(int32_t) {
    if (m_starting) {
        m_source2Width = source2->width;
        m_source2Height = source2->height;
        m_linepos = 0;
        m_dir = 0;
        m_starting = false;
    }
    int32_t t = getDeltaTime();
    int64_t W = m_source2Width, H = m_source2Height, n = dwPos, k = m_linepos;
    blending(false);
    tempBuffer->bindFrameBuffer();
    source1->bindFrameBuffer();
    // Without a band nothing is wiped: the start image stays, as Line shows it.
    if (n > 0) {
        bool r = m_dir != 0;
        if (dwStyle != 0) {
            // n bands in pairs make n / 2 passes; the distance of all passes so far, less the k
            // finished ones, is the present length G. With H = 480, n = 8, k = 1 and 30% of the
            // time gone, 144 * 8 / 2 - 480 gives 96.
            int64_t G = static_cast<int64_t>(scaled(H, t)) * n / 2 - H * k;
            // D reaches from the picture's edge to the inner side of the present band, so it takes
            // in the finished bands as well: W = 640, n = 8 and k = 1 give 80 + 80 = 160.
            int64_t D = static_cast<int64_t>(static_cast<double>(W) / n) + static_cast<int64_t>(k * (static_cast<double>(W) / n));
            copyRegion(source2, 0, r ? H - G : 0, D, G);
            copyRegion(source2, W - D, r ? 0 : H - G, D, G);
            // The test follows the copies, so a pass that has reached the full height is drawn
            // complete before the next one starts. At most one pass is finished per step.
            if (G >= H) m_linepos++, m_dir ^= 1;
        } else {
            int64_t G = static_cast<int64_t>(scaled(W, t)) * n / 2 - W * k;
            int64_t D = static_cast<int64_t>(static_cast<double>(H) / n) + static_cast<int64_t>(k * (static_cast<double>(H) / n));
            copyRegion(source2, r ? W - G : 0, 0, G, D);
            copyRegion(source2, r ? 0 : W - G, H - D, G, D);
            if (G >= W) m_linepos++, m_dir ^= 1;
        }
    }
    source1->unbindFrameBuffer();
    drawFull(source1);
    tempBuffer->unbindFrameBuffer();
    blending(true);
    drawFull(tempBuffer.get());
}
