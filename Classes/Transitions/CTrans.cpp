/*
 * Runs the timing and drawing shared by the transition effects, and builds a transition from its
 * record. A fade starts in startFrameFade or startObjectFade, which prepare the two images, and
 * passes to createTransition, which picks the effect by its code, hands it the end image and calls
 * initialize. That call reads the parameters, starts the clock and makes the working texture if
 * the effect wants one. From then on the steps ask getDeltaTime for the elapsed time and derive
 * their sizes from it with scaled. The application must be set before initialize, because both the
 * clock and the working texture depend on it.
 */
#include "CTrans.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

#include "CFile.h"
#include "CImageBank.h"
#include "CObject.h"
#include "CObjectCommon.h"
#include "CRenderToTexture.h"
#include "CRenderer.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CSprite.h"
#include "CSpriteGen.h"
#include "CTransBlocks.h"
#include "CTransWipes.h"
#include "CTransitionData.h"
#include "CValue.h"
#include "Helpers.h"
#include "Log.h"
#include "RunClock.h"
#include "StringUtilities.h"

namespace {


// The reader moved to a record's parameters comes back where it was, without a failure mark of its own.
class ReaderPosition {
public:
    explicit ReaderPosition(CFile& f) : file(f), pointer(f.getFilePointer()), failed(f.failed()) {}
    ~ReaderPosition() {
        file.seek(pointer);
        // The mark is cleared after the seek, so a reader that came in without one leaves without
        // one, even if the seek itself should raise it.
        if (!failed) file.clearFailed();
    }
    ReaderPosition(const ReaderPosition&) = delete;
    ReaderPosition& operator=(const ReaderPosition&) = delete;

private:
    CFile& file;
    int32_t pointer;
    bool failed;
};

// Gives the effect classes one common function type, so that a table of plain function pointers
// can create them.
template <typename T>
std::unique_ptr<CTrans> make() {
    return std::make_unique<T>();
}

struct EffectCode {
    // Four letters and the terminator of the literal; the lookup compares the four letters alone.
    char code[5];
    std::unique_ptr<CTrans> (*make)();
};

// The codes of the module, looked up in this order.
const EffectCode kEffects[] = {
    {"BAND", make<CTransBand>},    {"SE00", make<CTransAdvancedScrolling>},
    {"SE10", make<CTransBack>},    {"SE12", make<CTransCell>},
    {"DOOR", make<CTransDoor>},    {"SE03", make<CTransLine>},
    {"MOSA", make<CTransMosaic>},  {"SE05", make<CTransOpen>},
    {"SE06", make<CTransPush>},    {"SCRL", make<CTransScroll>},
    {"SE01", make<CTransSquare>},  {"SE07", make<CTransStretch>},
    {"SE09", make<CTransStretch2>}, {"SE13", make<CTransTrame>},
    {"SE08", make<CTransTurn>},    {"SE02", make<CTransTurn2>},
    {"ZIGZ", make<CTransZigZag>},  {"SE04", make<CTransZigZag2>},
    {"ZOOM", make<CTransZoom>},    {"SE11", make<CTransZoom2>},
    {"FADE", make<CTransFade>},
};

// Stands in for the run's clock when a transition has no application or no run.
SystemRunClock systemClock;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The shared part of the effects

CTrans::~CTrans() = default;

// The clock is chosen anew at each call. Start time and later readings are compared with each
// other, so the application has to be in place before start and its run must not come or go during
// the transition.
double CTrans::now() const {
    if (app != nullptr && app->run != nullptr) return app->run->clockMilliseconds();
    return systemClock.milliseconds();
}

void CTrans::start(const CTransitionData& data, CRenderer* renderer, CRenderToTexture* startImage,
                   CRenderToTexture* endImage, int32_t type) {
    source1 = startImage;
    source2 = endImage;
    es2renderer = renderer;
    tType = type;
    m_initTime = now();
    // A duration below 1 millisecond counts as 1.
    m_duration = std::max(data.transDuration, 1);
    // The last step's time begins at the start time, so getTimePos answers 0 until getDeltaTime
    // has been called.
    m_currentTime = m_initTime;
    m_endTime = m_initTime + m_duration;
    m_running = true;
    m_starting = true;
}

bool CTrans::isCompleted() {
    // A transition that was never started counts as complete.
    if (!m_running) return true;
    return m_endTime <= now();
}

int32_t CTrans::getDeltaTime() {
    // Capping at the end time makes the last step land exactly on the duration. With a start at
    // 1000 and a duration of 500, clock 1200 gives 200 and clock 1900 gives 500. The capped value
    // is stored, and getTimePos later reads it without asking the clock.
    m_currentTime = std::min(now(), m_endTime);
    double t = m_currentTime - m_initTime;
    return t <= 0 ? 0 : doubleToIntSaturated(t);
}

int32_t CTrans::getTimePos() const { return doubleToIntSaturated(m_currentTime - m_initTime); }

void CTrans::setTimePos(double position) {
    // Shifts the start rather than the current time: with a last step at 1200 and position 300 the
    // start becomes 900, and a duration of 500 then ends at 1400.
    m_initTime = m_currentTime - position;
    m_endTime = m_initTime + m_duration;
}

void CTrans::initialize(const CTransitionData& data, CFile& file, CRenderer* renderer, CRenderToTexture* startImage,
                        CRenderToTexture* endImage, int32_t type) {
    // Parameters come before start, so reading them takes nothing from the duration. The working
    // texture comes after it, because it needs the start image and the renderer that start stores.
    readParameters(file);
    start(data, renderer, startImage, endImage, type);
    if (workingTexture()) makeTempBuffer();
}

void CTrans::keepEndSize(int32_t& width, int32_t& height) const {
    // Without an end image both sides are 0, and sizes scaled from them stay 0 too.
    width = source2 != nullptr ? source2->width : 0;
    height = source2 != nullptr ? source2->height : 0;
}

void CTrans::takeEndImage(std::unique_ptr<CRenderToTexture> image) { ownedEnd = std::move(image); }

void CTrans::takeStartImage(std::unique_ptr<CRenderToTexture> image) { ownedStart = std::move(image); }

// The division drops the fraction: 640 at 125 of 500 gives 160. At the full duration the result is
// exactly x, so a growing image ends at its full size.
int32_t CTrans::scaled(int64_t x, int32_t t) const { return saturate32(x * t / std::max(m_duration, 1)); }

void CTrans::drawImage(ITexture* image, int64_t x, int64_t y, int64_t w, int64_t h, int64_t xs, int64_t ys,
                       int64_t ws, int64_t hs) {
    if (es2renderer == nullptr || image == nullptr) return;
    // The effects compute in 64 bits; values beyond the 32-bit range stop at its limit here
    // instead of wrapping to the other side.
    es2renderer->renderStretch(image, saturate32(x), saturate32(y), saturate32(w), saturate32(h), saturate32(xs),
                               saturate32(ys), saturate32(ws), saturate32(hs));
}

void CTrans::blit(ITexture* image, int64_t x, int64_t y, int64_t xs, int64_t ys, int64_t w, int64_t h) {
    drawImage(image, x, y, w, h, xs, ys, w, h);
}

void CTrans::drawFull(ITexture* image) {
    if (es2renderer != nullptr && image != nullptr) es2renderer->renderBlitFull(image);
}

void CTrans::blending(bool on) {
    if (es2renderer != nullptr) es2renderer->useBlending(on);
}

void CTrans::makeTempBuffer() {
    if (source1 == nullptr) return;
    // The working texture is drawn by the root application's renderer, the one the effect draws with.
    CRunApp* root = app;
    while (root != nullptr && root->parentApp != nullptr) root = root->parentApp;
    CRenderer* renderer = root != nullptr && root->renderer != nullptr ? root->renderer : es2renderer;
    tempBuffer = std::make_unique<CRenderToTexture>(source1->width, source1->height, renderer);
    // With blending off the start image replaces the new texture's pixels, alpha included, instead
    // of being mixed with them. Blending is on afterwards, whatever it was before.
    blending(false);
    tempBuffer->bindFrameBuffer();
    drawFull(source1);
    tempBuffer->unbindFrameBuffer();
    blending(true);
}

void CTrans::releaseTempBuffer() { tempBuffer.reset(); }

// ---------------------------------------------------------------------------------------------
// Modules

std::unique_ptr<CTrans> CTransitionstwtrans::getTrans(const CTransitionData& data) {
    char code[4];
    uint32_t id = static_cast<uint32_t>(data.transID);
    // The code is taken from the lowest byte up, independent of the machine's byte order:
    // 0x444E4142 reads as B, A, N, D.
    for (int i = 0; i < 4; i++) code[i] = static_cast<char>((id >> (8 * i)) & 0xFF);
    for (const EffectCode& e : kEffects)
        if (std::memcmp(code, e.code, 4) == 0) return e.make();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The manager

std::unique_ptr<CTransitionManager> CTransitionManager::initWithApp(CRunApp* application) {
    auto m = std::make_unique<CTransitionManager>();
    m->app = application;
    return m;
}

std::unique_ptr<CTrans> CTransitionManager::createTransition(const CTransitionData& data, CRenderer* renderer,
                                                             CRenderToTexture* startImage,
                                                             std::unique_ptr<CRenderToTexture> endImage,
                                                             int32_t type) {
    // Without an answer the end image goes with endImage: nobody else holds it.
    if (renderer == nullptr || startImage == nullptr || endImage == nullptr) return nullptr;
    if (!equalsCaseInsensitive(data.dllName, u"twtrans")) return nullptr;
    std::unique_ptr<CTrans> trans;
    {
        auto module = std::make_unique<CTransitionstwtrans>();
        trans = module->getTrans(data);
    }
    if (trans == nullptr) return nullptr;
    // The plain pointer is taken before the move, which leaves endImage null; initialize still
    // needs the address.
    CRenderToTexture* end = endImage.get();
    // Set ahead of initialize, which reaches the application through now and makeTempBuffer.
    trans->setApp(app);
    trans->takeEndImage(std::move(endImage));
    if (app == nullptr || app->file == nullptr) {
        // No data file to read the parameters from: the effect starts with its defaults.
        CFile none;
        trans->initialize(data, none, renderer, startImage, end, type);
        return trans;
    }
    CFile& file = *app->file;
    ReaderPosition keep(file);
    // Starting from a clear mark lets the check after initialize speak for this record's
    // parameters alone.
    file.clearFailed();
    file.seek(data.dataOffset);
    trans->initialize(data, file, renderer, startImage, end, type);
    if (file.failed()) {
        platform::logLine("Damaged transition record");
        // The half-made effect is destroyed here, together with the end image it already owns and
        // its working texture.
        return nullptr;
    }
    return trans;
}

std::unique_ptr<IObjectFade> CTransitionManager::startObjectFade(CObject* ho, bool fadeOut) {
    if (ho == nullptr || ho->hoCommon == nullptr || ho->roc == nullptr) return nullptr;
    CRun* run = ho->hoAdRunHeader;
    // The object's own run decides the application; the manager's serves an object without a run.
    CRunApp* objectApp = run != nullptr ? run->rhApp : app;
    if (objectApp == nullptr) return nullptr;
    CRenderer* renderer = objectApp->renderer;
    const CTransitionData* data = fadeOut ? ho->hoCommon->ocFadeOut.get() : ho->hoCommon->ocFadeIn.get();
    CSpriteGen* spriteGen = objectApp->spriteGen.get();
    if (renderer == nullptr || data == nullptr || spriteGen == nullptr) return nullptr;

    // The sprite drawn: the object's own, or a temporary one showing its current image. The
    // temporary sprite stands at the image's hot spot, so the image starts at the texture's corner.
    CSprite* sprite = ho->roc->rcSprite;
    std::unique_ptr<CSprite> temporary;
    int32_t originX = 0, originY = 0;
    if (sprite != nullptr) {
        // Moves the sprite's top left corner to the corner of the texture: a sprite whose left
        // edge is at 120 is drawn with an origin of -120.
        originX = -sprite->sprX1;
        originY = -sprite->sprY1;
    } else if ((ho->hoOEFlags & CObject::OEFLAG_ANIMATIONS) != 0) {
        temporary = CSprite::initWithBank(objectApp->imageBank.get());
        temporary->sprImg = temporary->sprImgNew = ho->roc->rcImage;
        CImage* image = objectApp->imageBank != nullptr ? objectApp->imageBank->getImageFromHandle(ho->roc->rcImage)
                                                        : nullptr;
        if (image != nullptr) {
            temporary->sprX = temporary->sprXnew = image->xSpot;
            temporary->sprY = temporary->sprYnew = image->ySpot;
        }
        sprite = temporary.get();
    } else {
        return nullptr;
    }

    auto startImage = std::make_unique<CRenderToTexture>(ho->hoImgWidth, ho->hoImgHeight, renderer);
    auto endImage = std::make_unique<CRenderToTexture>(ho->hoImgWidth, ho->hoImgHeight, renderer);
    // A fade-out starts from the object, a fade-in ends on it; the other image is the side where
    // the object is gone.
    CRenderToTexture* drawn = fadeOut ? startImage.get() : endImage.get();
    CRenderToTexture* other = fadeOut ? endImage.get() : startImage.get();
    auto drawInto = [&](CRenderToTexture* image) {
        image->bindFrameBuffer();
        // Set once the image is bound: the origin holds for the draws into this target.
        renderer->setOriginX(originX, originY);
        spriteGen->drawSprite(sprite, renderer);
        // Flushed while the image is bound and the origin set, so that draws still waiting in the
        // renderer go out under both.
        renderer->flushDraws();
        renderer->setOriginX(0, 0);
        image->unbindFrameBuffer();
    };
    drawInto(drawn);
    // Bit 0 of the flags asks for a colour. Without it the other image is passed on just as it was
    // constructed.
    if ((data->transFlags & 1) != 0) {
        drawInto(other);
        other->clearColorChannelWithColor(static_cast<int32_t>(data->transColor));
    }
    renderer->setOriginX(0, 0);
    // The temporary sprite has to outlive both draws, as sprite points to it.
    temporary.reset();

    CRenderToTexture* start = startImage.get();
    std::unique_ptr<CTrans> trans = createTransition(*data, renderer, start, std::move(endImage), CTrans::TYPE_OBJECT);
    // Without a transition the start image goes with startImage.
    if (trans == nullptr) return nullptr;
    // The effect already holds the plain address from initialize. Moving the owner leaves the
    // texture where it is, so that address stays valid.
    trans->takeStartImage(std::move(startImage));
    return trans;
}

std::unique_ptr<CTrans> CTransitionManager::startFrameFade(CRunFrame& frame, const CChunkRef& record, bool fadeIn,
                                                           CRenderToTexture& startImage) {
    if (app == nullptr || app->file == nullptr || app->renderer == nullptr || !record.present()) return nullptr;
    CRenderer* renderer = app->renderer;
    CTransitionData data;
    {
        // The guard's block ends before createTransition, which moves the reader again under a
        // guard of its own.
        ReaderPosition keep(*app->file);
        app->file->clearFailed();
        app->file->seek(record.offset);
        if (!data.load(*app->file)) return nullptr;
    }
    auto endImage = std::make_unique<CRenderToTexture>(renderer->backingWidth, renderer->backingHeight, renderer);
    if (fadeIn) {
        // The new frame drawn into the end image, over the whole backing size.
        GLint viewport[4] = {0, 0, 0, 0};
        // The viewport is saved because updateViewport changes it for the off-screen draw; it is
        // put back once the end image is unbound.
        glGetIntegerv(GL_VIEWPORT, viewport);
        endImage->bindFrameBuffer();
        renderer->updateViewport();
        if (app->run != nullptr) app->run->transitionDrawFrame();
        renderer->flushDraws();
        endImage->unbindFrameBuffer();
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        endImage->clearAlphaChannel(1.0f);
        if ((data.transFlags & 1) != 0) startImage.fillWithColor(static_cast<int32_t>(data.transColor));
    } else {
        // A fade-out ends on a plain colour: the record's when bit 0 is set, otherwise 0. A
        // fade-in uses the same bit to colour its start image.
        endImage->fillWithColor((data.transFlags & 1) != 0 ? static_cast<int32_t>(data.transColor) : 0);
        startImage.clearAlphaChannel(1.0f);
    }
    renderer->flush();
    // The start image is passed without ownership, so the caller must keep it alive until the
    // transition is over.
    return createTransition(data, renderer, &startImage, std::move(endImage), CTrans::TYPE_FRAME);
}
