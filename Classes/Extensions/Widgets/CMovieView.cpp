/*
 * Shows a movie player's picture in a frame, with an optional control bar along the bottom.
 * drawControl() copies a picture into the texture when the player's version count has changed,
 * places it by the scaling mode and draws the bar last, over it. bar() is the one source of the
 * bar's geometry, shared by drawing, hit testing and seeking, so what is touched matches what is
 * seen. Touches go back to the player as seek, play, pause or exit.
 */
#include "Widgets/CMovieView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CRenderer.h"
#include "CServices.h"
#include "CTextSurface.h"
#include "IFont.h"
#include "PlatformFont.h"
#include "Widgets/CMoviePlayer.h"

namespace {

// The smallest power of two not below v: 640 gives 1024, while 512 stays 512. The bound at 2^30
// stops the shift before it overflows.
int32_t powerOfTwoAbove(int32_t v) {
    int32_t p = 1;
    while (p < v && p < (1 << 30)) p <<= 1;
    return p;
}

int32_t rounded(double v) {
    if (!std::isfinite(v)) return 0;
    // The clamp comes first so that the result fits 32 bits whatever the frame holds. Halves go
    // away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int32_t>(std::lround(std::clamp(v, -1.0e6, 1.0e6)));
}

// The system font at the bar's size, as the text drawing takes it.
class MovieBarFont : public IFont {
public:
    // The font is made on first use and stays owned by this object; the caller gets a plain
    // pointer, valid as long as this object lives.
    platform::Font* createFont() override {
        if (!font_) font_ = platform::systemFont(12, false, false);
        return font_.get();
    }

private:
    std::shared_ptr<platform::Font> font_;
};

}  // namespace

CMovieTexture::~CMovieTexture() {
    // The GPU copy can only be deleted while a renderer's context is current.
    if (textureId_ != -1 && CRenderer::currentRenderer() != nullptr) deleteTexture();
}

void CMovieTexture::setPicture(int32_t width, int32_t height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || rgba == nullptr) return;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // The GPU storage and the texture coordinates fit one picture size only, so a new size drops
    // the texture and uploadTexture() builds another. At the same size the existing texture is
    // just refilled.
    if (width != width_ || height != height_) {
        if (textureId_ != -1 && CRenderer::currentRenderer() != nullptr) deleteTexture();
        textureId_ = -1;
        width_ = width;
        height_ = height;
    }
    // The pixels are kept because there may be no texture yet; uploadTexture() sends them later.
    pixels_.assign(rgba, rgba + bytes);
    if (textureId_ != -1) send();
}

// Needs a current GL context and an existing texture. Only the picture's own width and height are
// written, at the origin of the larger storage.
void CMovieTexture::send() {
    CRenderer::bindTextureToChange(textureId_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    uploads++;
}

int32_t CMovieTexture::uploadTexture() {
    // Returns the bytes of texture memory taken, or 0 when the texture exists already or there is
    // no picture.
    if (textureId_ != -1 || width_ <= 0 || height_ <= 0) return 0;
    textureWidth_ = powerOfTwoAbove(width_);
    textureHeight_ = powerOfTwoAbove(height_);
    GLuint name = 0;
    glGenTextures(1, &name);
    textureId_ = static_cast<int32_t>(name);
    CRenderer::bindTextureToChange(textureId_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth_, textureHeight_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    send();
    // The picture fills only part of the storage, so the coordinates stop at its edge: 640 by 360
    // lies in 1024 by 512, giving u = 0.625 and v = 0.703125.
    const float u = static_cast<float>(width_) / static_cast<float>(textureWidth_);
    const float v = static_cast<float>(height_) / static_cast<float>(textureHeight_);
    const float corners[8] = {0, 0, u, 0, 0, v, u, v};
    std::memcpy(coordinates_, corners, sizeof corners);
    return textureWidth_ * textureHeight_ * 4;
}

int32_t CMovieTexture::deleteTexture() {
    if (textureId_ == -1) return 0;
    // The renderer is told before the deletion, while the name still stands for this texture.
    CRenderer::textureWillBeDeleted(textureId_);
    GLuint name = static_cast<GLuint>(textureId_);
    glDeleteTextures(1, &name);
    textureId_ = -1;
    return textureWidth_ * textureHeight_ * 4;
}

CMovieView::CMovieView() : font_(std::make_unique<MovieBarFont>()) {}
CMovieView::~CMovieView() = default;

// For a 640 by 360 picture in a 320 by 240 frame, the default fits it whole as 320 by 180, 30
// down; 2 covers the frame as 427 by 240, starting 53 left of it; 3 stretches it to 320 by 240; 0
// keeps its size. An empty picture or frame is not scaled, which avoids dividing by zero.
void CMovieView::pictureRect(int32_t scaling, const double f[4], int32_t width, int32_t height, int32_t out[4]) {
    const double fw = f[2], fh = f[3];
    double w = width, h = height;
    if (width > 0 && height > 0 && fw > 0 && fh > 0) {
        const double sx = fw / width, sy = fh / height;
        switch (scaling) {
            case 0: break;
            case 2: w = width * std::max(sx, sy), h = height * std::max(sx, sy); break;
            case 3: w = fw, h = fh; break;
            default: w = width * std::min(sx, sy), h = height * std::min(sx, sy); break;
        }
    }
    out[0] = rounded(f[0] + (fw - w) / 2);
    out[1] = rounded(f[1] + (fh - h) / 2);
    out[2] = rounded(w);
    out[3] = rounded(h);
}

CMovieView::Bar CMovieView::bar() const {
    Bar b{};
    const int32_t left = rounded(frame[0]), width = rounded(frame[2]);
    const int32_t height = std::min(BAR_HEIGHT, std::max(0, rounded(frame[3])));
    const int32_t top = rounded(frame[1] + frame[3]) - height;
    int32_t x = left;
    // Places the parts from left to right, each cut to the width still left. They therefore touch
    // without overlapping, and in a narrow view the later ones shrink to nothing.
    auto part = [&](int32_t* p, int32_t w) {
        w = std::max(0, std::min(w, left + width - x));
        p[0] = x, p[1] = top, p[2] = w, p[3] = height;
        x += w;
    };
    // Without the Done part its width is 0, so x does not move and the play button starts at the
    // left edge.
    part(b.done, controls == 2 ? DONE_WIDTH : 0);
    part(b.button, BUTTON_WIDTH);
    part(b.time, TIME_WIDTH);
    part(b.track, left + width - x);
    return b;
}

std::u16string CMovieView::timeText(double seconds) {
    // Fractions are dropped and minutes are not split into hours: 75.9 gives 1:15 and 3725 gives
    // 62:05. The cap makes 5999:59 the longest text.
    int64_t s = std::isfinite(seconds) && seconds > 0 ? static_cast<int64_t>(std::min(seconds, 359999.0)) : 0;
    std::string t = std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
    return std::u16string(t.begin(), t.end());
}

void CMovieView::drawControl(CRenderer& renderer) {
    if (player == nullptr) return;
    const int32_t fx = rounded(frame[0]), fy = rounded(frame[1]), fw = rounded(frame[2]), fh = rounded(frame[3]);
    if (fw <= 0 || fh <= 0) return;
    renderer.renderSolidColor(BACKGROUND, fx, fy, fw, fh, 0, 0);
    const platform::VideoFrame& picture = player->picture();
    // The version count spares a copy and an upload on draws where the picture has not changed;
    // until a new one comes, the texture keeps the last.
    if (player->pictureVersion() != shownVersion_ && !picture.rgba.empty()) {
        texture.setPicture(picture.width, picture.height, picture.rgba.data());
        shownVersion_ = player->pictureVersion();
    }
    if (texture.getWidth() > 0) {
        int32_t r[4];
        pictureRect(scaling, frame, texture.getWidth(), texture.getHeight(), r);
        // The picture never leaves the view (a filled picture is cut to it).
        cutTo(renderer, fx, fy, fw, fh);
        renderer.renderImage(&texture, r[0], r[1], r[2], r[3], 0, 0);
        restoreCut(renderer);
    }
    if (barShown()) drawBar(renderer);
}

void CMovieView::drawBar(CRenderer& renderer) {
    const Bar b = bar();
    const int32_t barWidth = b.done[2] + b.button[2] + b.time[2] + b.track[2];
    renderer.renderSolidColor(BAR, b.done[0], b.done[1], barWidth, b.done[3], 0, 0);
    if (b.done[2] > 0) {
        // This text never changes, so its surface is filled once, unlike the time's, which is set
        // on each draw.
        if (!doneSurface_) {
            doneSurface_ = CTextSurface::initWidthWidth(DONE_WIDTH, BAR_HEIGHT);
            doneSurface_->setText(u"Done", CServices::DT_CENTER | CServices::DT_VCENTER, FILLED, font_.get());
        }
        doneSurface_->draw(&renderer, b.done[0], b.done[1] + (b.done[3] - BAR_HEIGHT) / 2, 0, 0);
    }
    // Play: a triangle pointing right, row by row; pause: two bars.
    const int32_t gx = b.button[0] + 8, gy = b.button[1] + (b.button[3] - 12) / 2;
    if (b.button[2] >= 20) {
        if (player->state() == CMoviePlayer::PLAYING) {
            renderer.renderSolidColor(FILLED, gx, gy, 3, 12, 0, 0);
            renderer.renderSolidColor(FILLED, gx + 6, gy, 3, 12, 0, 0);
        } else {
            // Row widths run 1, 2, up to 6, then 6 back down to 1, which puts the tip at
            // mid-height.
            for (int32_t row = 0; row < 12; row++)
                renderer.renderSolidColor(FILLED, gx, gy + row, 1 + std::min(row, 11 - row), 1, 0, 0);
        }
    }
    if (b.time[2] > 0) {
        if (!timeSurface_) timeSurface_ = CTextSurface::initWidthWidth(TIME_WIDTH, BAR_HEIGHT);
        timeSurface_->setText(timeText(player->currentTime()), CServices::DT_CENTER | CServices::DT_VCENTER, FILLED,
                              font_.get());
        timeSurface_->draw(&renderer, b.time[0], b.time[1] + (b.time[3] - BAR_HEIGHT) / 2, 0, 0);
    }
    if (b.track[2] > 8) {
        const int32_t tx = b.track[0] + 4, tw = b.track[2] - 8, ty = b.track[1] + b.track[3] / 2 - 1;
        renderer.renderSolidColor(TRACK, tx, ty, tw, 2, 0, 0);
        const double d = player->duration();
        // An unknown duration is 0 and leaves the knob at the start instead of dividing by it.
        const double part = d > 0 ? std::clamp(player->currentTime() / d, 0.0, 1.0) : 0.0;
        const int32_t filled = rounded(part * tw);
        renderer.renderSolidColor(FILLED, tx, ty, filled, 2, 0, 0);
        // The knob is 6 wide and centred on the end of the filled part: a quarter of a 200-pixel
        // track fills 50, and the knob covers 47 to 53.
        renderer.renderSolidColor(FILLED, tx + filled - 3, ty - 3, 6, 8, 0, 0);
    }
}

CMovieView::Part CMovieView::partAt(double x, double y) const {
    if (!barShown()) return Part::None;
    const Bar b = bar();
    // The right and bottom edges are excluded, so a shared edge belongs to one part only and a
    // part of zero width is never hit.
    auto in = [&](const int32_t* p) { return x >= p[0] && x < p[0] + p[2] && y >= p[1] && y < p[1] + p[3]; };
    if (in(b.done)) return Part::Done;
    if (in(b.button)) return Part::Button;
    if (in(b.track)) return Part::Track;
    return Part::None;
}

void CMovieView::seekTo(double x) {
    if (player == nullptr) return;
    const Bar b = bar();
    // The same 4-pixel margins as in drawBar() bring the knob under the finger. With the track at
    // 100 and 208 wide, a touch at 154 is (154 - 104) / 200 = 0.25, or 30 seconds of a 120-second
    // movie.
    const double tx = b.track[0] + 4, tw = b.track[2] - 8;
    if (tw <= 0) return;
    player->setCurrentTime(std::clamp((x - tx) / tw, 0.0, 1.0) * player->duration());
}

void CMovieView::controlTouchBegan(const CTouch& touch) {
    touched_ = partAt(touch.x, touch.y);
    if (touched_ == Part::Track) seekTo(touch.x);
}

void CMovieView::controlTouchMoved(const CTouch& touch) {
    // The part where the touch began decides, so a drag goes on seeking after it leaves the track;
    // seekTo() holds it to the ends.
    if (touched_ == Part::Track) seekTo(touch.x);
}

void CMovieView::controlTouchEnded(const CTouch& touch) {
    const Part began = touched_;
    touched_ = Part::None;
    // Done and the play button act only if the touch ends on the part where it began, so sliding
    // off cancels. A track touch needs nothing here, having sought already.
    if (player == nullptr || began == Part::None || partAt(touch.x, touch.y) != began) return;
    if (began == Part::Done) {
        player->exit();
    } else if (began == Part::Button) {
        if (player->state() == CMoviePlayer::PLAYING)
            player->pause();
        else
            player->play();
    }
}
