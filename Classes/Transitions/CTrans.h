// Transitions: timed effects that draw, step after step, a mix of a start image and an end image
// until the end image alone remains. CTrans holds what every effect shares (timing, the two images,
// the renderer, the drawing words of the effects); CTransitionstwtrans picks the effect of a record's
// code; CTransitionManager makes frame fades and object fades from their records.
//
// The end image always belongs to the transition; the start image belongs to it only for an object
// fade (type 1): a frame fade's start image stays with the application.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CRSpr.h"
#include "IRunAppHost.h"

class CFile;
class CObject;
class CRenderToTexture;
class CRenderer;
class CRunApp;
class CRunFrame;
class CTransitionData;
class ITexture;

// What each effect declares: its parameters' reader and its step.
#define GVD_TRANSITION_EFFECT                  \
    void readParameters(CFile& file) override; \
    void stepDraw(int32_t flag) override;

class CTrans : public ITransitionRun, public IObjectFade {
public:
    static constexpr int32_t TYPE_FRAME = 0, TYPE_OBJECT = 1;

    CTrans() = default;
    ~CTrans() override;
    CTrans(const CTrans&) = delete;
    CTrans& operator=(const CTrans&) = delete;

    void setApp(CRunApp* application) { app = application; }
    // Keeps the images, the renderer and the type and starts the clock.
    void start(const CTransitionData& data, CRenderer* renderer, CRenderToTexture* startImage,
               CRenderToTexture* endImage, int32_t type);
    void finish() {}
    bool isCompleted() override;
    // The elapsed time t (0 to the duration) at the clock's current time, kept as the last step's time.
    int32_t getDeltaTime();
    int32_t getTimePos() const;
    void setTimePos(double position);
    // Reads the effect's parameters from the reader and starts the transition; an effect that builds
    // its picture up in a working texture makes it here, filled with the start image.
    void initialize(const CTransitionData& data, CFile& file, CRenderer* renderer, CRenderToTexture* startImage,
                    CRenderToTexture* endImage, int32_t type);
    void stepDraw(int32_t flag) override {}
    // Frees the working texture (when there is one).
    void end() override {
        releaseTempBuffer();
        finish();
    }
    std::u16string description() const override { return u"Transition"; }

    // The transition takes the image over: the end image always, the start image of an object fade.
    void takeEndImage(std::unique_ptr<CRenderToTexture> image);
    void takeStartImage(std::unique_ptr<CRenderToTexture> image);

    CRunApp* app = nullptr;  // plain reference
    double m_initTime = 0, m_currentTime = 0, m_endTime = 0;
    int32_t m_duration = 1;
    bool m_overflow = false, m_running = false, m_starting = false;
    CRenderToTexture* source1 = nullptr;  // start image
    CRenderToTexture* source2 = nullptr;  // end image
    CRenderer* es2renderer = nullptr;     // plain reference
    int32_t tType = TYPE_FRAME;

protected:
    // The effect's parameters, in file order; nothing in the base.
    virtual void readParameters(CFile& file) {}
    virtual bool workingTexture() const { return false; }
    // True at the first step (once): the effect does its first-step set-up.
    bool firstStep() {
        bool first = m_starting;
        m_starting = false;
        return first;
    }
    void keepEndSize(int32_t& width, int32_t& height) const;
    // The clock of the application's run, in milliseconds.
    double now() const;
    // X·t/T: the product in 64 bits, so that large sizes or durations do not overflow.
    int32_t scaled(int64_t x, int32_t t) const;
    // Drawing words shared by the effects: the image stretched from a source rectangle onto a target
    // rectangle; drawn unstretched; a region of the image in place; the whole image over the target.
    void drawImage(ITexture* image, int64_t x, int64_t y, int64_t w, int64_t h, int64_t xs, int64_t ys, int64_t ws,
                   int64_t hs);
    void blit(ITexture* image, int64_t x, int64_t y, int64_t xs, int64_t ys, int64_t w, int64_t h);
    void copyRegion(ITexture* image, int64_t x, int64_t y, int64_t w, int64_t h) { blit(image, x, y, x, y, w, h); }
    void drawFull(ITexture* image);
    void blending(bool on);
    // The working texture of the start image's size, filled with the start image.
    void makeTempBuffer();
    void releaseTempBuffer();

    std::unique_ptr<CRenderToTexture> tempBuffer;

private:
    std::unique_ptr<CRenderToTexture> ownedStart, ownedEnd;
};

// A module of effects: one that knows none.
class CTransitions {
public:
    virtual ~CTransitions() = default;
    virtual std::unique_ptr<CTrans> getTrans(const CTransitionData& data) { return nullptr; }
};

// The "twtrans" module: its 21 effects by their four-letter codes.
class CTransitionstwtrans : public CTransitions {
public:
    std::unique_ptr<CTrans> getTrans(const CTransitionData& data) override;
};

class CTransitionManager : public IObjectFadeStarter {
public:
    static std::unique_ptr<CTransitionManager> initWithApp(CRunApp* application);

    // The effect of the record, started on the two images; null for another module or an unknown
    // code, and then the end image is released.
    std::unique_ptr<CTrans> createTransition(const CTransitionData& data, CRenderer* renderer,
                                             CRenderToTexture* startImage, std::unique_ptr<CRenderToTexture> endImage,
                                             int32_t type);
    // The fade of the object (its definition's fade-out with true, fade-in with false); null for an
    // object with neither a sprite nor an animation, or when the record makes no transition.
    std::unique_ptr<IObjectFade> startObjectFade(CObject* ho, bool fadeOut) override;
    // A frame's fade-in or fade-out from its record chunk: the end image (the frame drawn off-screen,
    // or a plain colour), the start image made ready, then the transition of type 0.
    std::unique_ptr<CTrans> startFrameFade(CRunFrame& frame, const CChunkRef& record, bool fadeIn,
                                           CRenderToTexture& startImage);

    CRunApp* app = nullptr;  // plain reference
};
