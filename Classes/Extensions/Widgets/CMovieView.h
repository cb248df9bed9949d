// The view of a movie player over the game: black, the picture in the player's scaling mode (0 at its
// own size, 1 fitted whole, 2 filling the view cut to it, 3 stretched to the view; other modes fit),
// and with controls 1 a bar along the bottom with play/pause, the time and a seek bar, to which
// controls 2 add Done, which ends playback as an exit. Other control styles show no bar. The picture
// goes into a texture of the next powers of two, sent again whenever the player's picture changes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CControlLayer.h"
#include "ITexture.h"

class CMoviePlayer;
class CTextSurface;
class IFont;

// A texture holding the player's latest picture.
class CMovieTexture : public ITexture {
public:
    CMovieTexture() = default;
    ~CMovieTexture() override;
    CMovieTexture(const CMovieTexture&) = delete;
    CMovieTexture& operator=(const CMovieTexture&) = delete;

    // Takes the picture's pixels (width × height × 4 bytes); sent to the texture now when it
    // exists and the size is the same, otherwise at the next draw.
    void setPicture(int32_t width, int32_t height, const uint8_t* rgba);

    int32_t getHandle() override { return -1; }
    int32_t uploadTexture() override;
    int32_t deleteTexture() override;
    int32_t getTextureID() override { return textureId_; }
    int32_t getWidth() override { return width_; }
    int32_t getHeight() override { return height_; }
    int32_t getTextureWidth() override { return textureWidth_; }
    int32_t getTextureHeight() override { return textureHeight_; }
    const float* getTextureCoordinates() override { return coordinates_; }
    void generateMipMaps() override {}
    int32_t getUsageCount() override { return usage_; }
    void resetCount() override { usage_ = 0; }
    void incrementCount() override { usage_++; }
    void cleanMemory() override {}
    void setResampling(bool) override {}
    bool getResampling() override { return true; }
    // Pictures sent to the GPU so far.
    int32_t uploads = 0;

private:
    void send();
    std::vector<uint8_t> pixels_;
    int32_t width_ = 0, height_ = 0, textureWidth_ = 0, textureHeight_ = 0;
    int32_t textureId_ = -1;
    int32_t usage_ = 0;
    float coordinates_[8] = {};
};

class CMovieView : public CControlView {
public:
    static constexpr int32_t BAR_HEIGHT = 24;
    static constexpr int32_t BUTTON_WIDTH = 24;
    static constexpr int32_t DONE_WIDTH = 40;
    static constexpr int32_t TIME_WIDTH = 40;
    // Colours of the view and its bar (0xRRGGBB greys).
    static constexpr int32_t BACKGROUND = 0x000000, BAR = 0x303030, TRACK = 0x808080, FILLED = 0xFFFFFF;

    CMovieView();
    ~CMovieView() override;

    CMoviePlayer* player = nullptr;  // plain reference, set by the object that owns both
    int32_t controls = 0;
    int32_t scaling = 1;
    bool shown = true;

    bool controlShown() const override { return shown && player != nullptr; }
    void drawControl(CRenderer& renderer) override;
    void controlTouchBegan(const CTouch& touch) override;
    void controlTouchMoved(const CTouch& touch) override;
    void controlTouchEnded(const CTouch& touch) override;

    // Where the picture is drawn in the view's frame (left, top, width, height), by the scaling mode.
    static void pictureRect(int32_t scaling, const double frame[4], int32_t width, int32_t height, int32_t out[4]);
    // The parts of the bar (left, top, width, height); the Done part has no width without controls 2.
    struct Bar {
        int32_t done[4], button[4], time[4], track[4];
    };
    bool barShown() const { return controls == 1 || controls == 2; }
    Bar bar() const;
    // The time shown beside the button: minutes and seconds.
    static std::u16string timeText(double seconds);
    CMovieTexture texture;

private:
    enum class Part { None, Done, Button, Track };
    Part partAt(double x, double y) const;
    void seekTo(double x);
    void drawBar(CRenderer& renderer);
    uint64_t shownVersion_ = 0;
    Part touched_ = Part::None;
    std::unique_ptr<CTextSurface> timeSurface_, doneSurface_;
    std::unique_ptr<IFont> font_;
};
