/*
 * Turns compressed image records into pixels, OpenGL textures and collision masks, and frees what
 * can be made again. load() remembers where the compressed data lies and inflates it;
 * uploadTexture() sends the pixels and drops the buffer if bCanRelease allows, which only the
 * paths reading from a file set. Code that needs pixels later calls reload(), which inflates them
 * anew and repeats the recorded colour replacements. Masks are built from the pixels on first use
 * and cached, and the application's mask history decides which of them cleanMemory() may free.
 */
#include "CImage.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "CFile.h"
#include "CRenderer.h"
#include "DataUtilities.h"
#include "Log.h"
#include "PngImage.h"

namespace {

// This is a soft limit: the cache grows past it while the application holds every mask in it.
constexpr size_t kMaxRotatedMasks = 10;

int64_t nowMilliseconds() {
    using namespace std::chrono;
    // Whole seconds are counted, so masks made within one second have equal ticks. The strict
    // comparison in getMask() then picks the one that stands first in the list.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() * 1000;
}

// Two-byte pixels are stored low byte first and are read byte by byte, so the machine's own byte
// order does not matter.
uint16_t word16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void putWord16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

CImage::~CImage() {
    // The masks are owned here but handed to the application as plain pointers, so it must forget
    // them while they still exist. The application therefore has to outlive the image.
    if (app != nullptr) {
        app->forget(mask.get());
        app->forget(maskPlatform.get());
        if (maskRotation)
            for (auto& e : *maskRotation) app->forget(e.mask.get());
    }
    deleteTexture();
}

std::unique_ptr<CImage> CImage::init() { return std::make_unique<CImage>(); }

std::unique_ptr<CImage> CImage::initWithApp(CMaskHistory* application) {
    auto image = std::make_unique<CImage>();
    image->app = application;
    return image;
}

int CImage::getFormatByteSize(int f) {
    switch (f) {
        case 0: return 4;
        case 3: return 3;
        case 1:
        case 2:
        case 4: return 2;
        // load() takes a size of 0 as a damaged record.
        default: return 0;
    }
}

void CImage::computeLineWidths() {
    lineWidth = width * bytesPrPixel;
    // Rows are padded to a multiple of 4 bytes, OpenGL's default unpack alignment: 5 pixels of 3
    // bytes make 15, stored as 16.
    bLineWidth = (lineWidth + 3) & ~3;
}

bool CImage::loadHandle(CFile& reader) {
    handle = reader.readAShort();
    // These 16 bytes are the eight shorts that load() reads between the handle and the chunk size.
    reader.skipBytes(16);
    chunkSize = reader.readAInt();
    if (reader.failed() || chunkSize < 0 || !reader.has(chunkSize)) {
        // Without a usable length the next record cannot be found, so the rest of the data is used
        // up.
        reader.skipBytes(reader.remaining());
        return false;
    }
    reader.skipBytes(chunkSize);
    return true;
}

bool CImage::load(CFile& reader) {
    handle = reader.readAShort();
    format = reader.readAShort();
    flags = reader.readAShort();
    width = reader.readAShort();
    height = reader.readAShort();
    xSpot = reader.readAShort();
    ySpot = reader.readAShort();
    xAP = reader.readAShort();
    yAP = reader.readAShort();
    chunkSize = reader.readAInt();
    bytesPrPixel = static_cast<int16_t>(getFormatByteSize(format));
    computeLineWidths();
    // Only a pointer to the reader is kept, and later reloads go through it, so the reader must
    // live as long as the image may need its pixels.
    file = &reader;
    offset = reader.getFilePointer();
    replacedColors = std::make_unique<std::vector<ReplacedColor>>();
    hasMipMaps = false;
    useResampling = false;
    if (reader.failed() || bytesPrPixel == 0 || width <= 0 || height <= 0 || chunkSize < 0 || !reader.has(chunkSize)) {
        platform::logFormat("Image record %i is damaged", handle);
        // With no file, reload() gives up at once instead of trying the damaged record again.
        file = nullptr;
        return false;
    }
    if (!inflatePixels()) {
        platform::logFormat("Image record %i: its pixels do not inflate to its size", handle);
        file = nullptr;
        return false;
    }
    bCanRelease = true;
    return true;
}

bool CImage::inflatePixels() {
    if (file == nullptr || !file->has(0)) return false;
    file->seek(offset);
    if (!file->has(chunkSize)) return false;
    // The inflated length must match the padded rows exactly, because getPixel() and sendPixels()
    // index the buffer by them. An image 3 pixels wide and 10 high at 2 bytes per pixel needs 8 *
    // 10 = 80 bytes.
    size_t expected = static_cast<size_t>(height) * static_cast<size_t>(bLineWidth);
    if (expected > kMaxInflatedLength) return false;
    auto pixels = zlibInflate(std::span<const uint8_t>(file->pData + offset, static_cast<size_t>(chunkSize)), expected,
                              expected);
    if (!pixels || pixels->size() != expected) return false;
    data = std::move(*pixels);
    hasData = true;
    return true;
}

bool CImage::reload() {
    if (hasData) return true;
    if (file == nullptr) return false;
    if (!inflatePixels()) {
        platform::logFormat("Image %i: its pixels cannot be read again", handle);
        return false;
    }
    bCanRelease = true;
    hasMipMaps = false;
    useResampling = false;
    // hasData is already true, so the reload() inside replaceColors() returns at once. The fresh
    // pixels hold the original colours, and cleanPixelBuffer() has marked the replacements as not
    // applied, so they are all made again.
    replaceColors();
    return true;
}

void CImage::cleanPixelBuffer() {
    if (!hasData || !bCanRelease) return;
    // Assigning a new vector gives the memory back, whereas clear() would keep its capacity.
    data = std::vector<uint8_t>();
    hasData = false;
    if (replacedColors)
        for (auto& r : *replacedColors) r.applied = 0;
}

std::unique_ptr<CImage> CImage::initWithWidth(int32_t w, int32_t h) {
    auto image = std::make_unique<CImage>();
    // Width and height are 16-bit fields, hence the limit of 32767. A negative size becomes 0 and
    // gives an empty buffer.
    image->width = static_cast<int16_t>(std::clamp(w, 0, 32767));
    image->height = static_cast<int16_t>(std::clamp(h, 0, 32767));
    image->computeLineWidths();
    image->data.assign(static_cast<size_t>(image->bLineWidth) * image->height, 0);
    image->hasData = true;
    image->calculateTextureSize();
    return image;
}

std::unique_ptr<CImage> CImage::initWithBitmap(int32_t w, int32_t h, const uint32_t* pixels) {
    auto image = initWithWidth(w, h);
    // The length comes from this image's buffer, so pixels must hold at least width * height
    // words.
    if (pixels != nullptr && !image->data.empty()) std::memcpy(image->data.data(), pixels, image->data.size());
    return image;
}

std::unique_ptr<CImage> CImage::loadUIImage(const platform::RgbaImage& picture) {
    auto image = initWithWidth(picture.width, picture.height);
    // A picture with fewer bytes than its size calls for leaves the image clear, as copying would
    // read past its end.
    if (picture.pixels.size() >= image->data.size()) std::memcpy(image->data.data(), picture.pixels.data(), image->data.size());
    image->useCount = 1;
    image->useResampling = true;
    return image;
}

std::unique_ptr<CImage> CImage::createFullColorImage(CImage* source) {
    if (source == nullptr) return nullptr;
    auto image = initWithWidth(source->width, source->height);
    image->app = source->app;
    for (int y = 0; y < image->height; y++)
        for (int x = 0; x < image->width; x++) {
            // getPixel() converts from the source's format to 0xAABBGGRR, so taking the low byte
            // first stores red, green, blue, alpha. The colours arrive already multiplied by
            // alpha.
            uint32_t c = static_cast<uint32_t>(source->getPixel(x, y));
            uint8_t* p = image->data.data() + static_cast<size_t>(y) * image->bLineWidth + x * 4;
            p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF, p[3] = c >> 24;
        }
    return image;
}

int32_t CImage::getPixel(int32_t x, int32_t y) {
    // The buffer may have been dropped after the upload, so it is read back on demand. A point
    // outside the image, or pixels that cannot be had, give 0.
    reload();
    if (!hasData || x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* p = data.data() + static_cast<size_t>(y) * bLineWidth + static_cast<size_t>(x) * bytesPrPixel;
    uint32_t r = 0, g = 0, b = 0, a = 255;
    bool premultiply = true;
    switch (format) {
        case 0: r = p[0], g = p[1], b = p[2], a = p[3]; break;
        case 1: {
            uint32_t v = word16(p);
            // Multiplying by 17 spreads 0..15 evenly over 0..255: 8 becomes 136 and 15 becomes
            // 255.
            r = ((v >> 12) & 15) * 17, g = ((v >> 8) & 15) * 17, b = ((v >> 4) & 15) * 17, a = (v & 15) * 17;
            break;
        }
        case 2: {
            uint32_t v = word16(p);
            // Five bits are stretched by 255 / 31, rounded down: 16 becomes 131. The lowest bit is
            // the whole alpha, either clear or opaque.
            r = ((v >> 11) & 31) * 255 / 31, g = ((v >> 6) & 31) * 255 / 31, b = ((v >> 1) & 31) * 255 / 31;
            a = (v & 1) ? 255 : 0;
            break;
        }
        case 3: r = p[0], g = p[1], b = p[2], premultiply = false; break;
        case 4: {
            uint32_t v = word16(p);
            r = ((v >> 11) & 31) * 255 / 31, g = ((v >> 5) & 63) * 255 / 63, b = (v & 31) * 255 / 31;
            premultiply = false;
            break;
        }
        default: return 0;
    }
    // Colours are scaled by their alpha: red 200 at alpha 128 becomes 100. Formats 3 and 4 carry
    // no alpha and skip this.
    if (premultiply) {
        float f = static_cast<float>(a) / 255.0f;
        r = static_cast<uint32_t>(static_cast<float>(r) * f);
        g = static_cast<uint32_t>(static_cast<float>(g) * f);
        b = static_cast<uint32_t>(static_cast<float>(b) * f);
    }
    return static_cast<int32_t>((a << 24) | (b << 16) | (g << 8) | r);
}

std::unique_ptr<platform::RgbaImage> CImage::getCGImage() {
    // Going through a full colour copy gives the picture 4 bytes per pixel and rows without
    // padding, whatever this image's format.
    auto full = createFullColorImage(this);
    auto picture = std::make_unique<platform::RgbaImage>();
    picture->width = full->width;
    picture->height = full->height;
    picture->pixels.assign(full->data.begin(), full->data.end());
    return picture;
}

void CImage::copyImage(CImage* source) {
    // The bytes are taken over without conversion, so only a format 0 source is accepted. With any
    // other source this image stays as it was.
    if (source == nullptr || source->format != 0 || !source->reload()) return;
    if (hasData) {
        data = std::vector<uint8_t>();
        hasData = false;
        deleteTexture();
    }
    width = source->width, height = source->height;
    xSpot = source->xSpot, ySpot = source->ySpot, xAP = source->xAP, yAP = source->yAP;
    format = 0, bytesPrPixel = 4;
    computeLineWidths();
    data = source->data;
    hasData = true;
    calculateTextureSize();
}

void CImage::resizeWithWidth(int32_t w, int32_t h) {
    width = static_cast<int16_t>(std::clamp(w, 0, 32767));
    height = static_cast<int16_t>(std::clamp(h, 0, 32767));
    hasMipMaps = false;
    useResampling = false;
    computeLineWidths();
    // The old pixels are discarded, not scaled: the buffer comes out clear at the new size and in
    // the current format.
    data.assign(static_cast<size_t>(bLineWidth) * height, 0);
    hasData = true;
}

void CImage::loadBitmap(int32_t w, int32_t h, const uint32_t* pixels) {
    w = std::clamp(w, 0, 32767), h = std::clamp(h, 0, 32767);
    // If the size and format are the same and the buffer is still there, the texture is kept and
    // the new pixels are sent into it. Otherwise it is deleted, as a later partial update could
    // not change its dimensions.
    if (!hasData || width != w || height != h || format != 0) {
        deleteTexture();
        width = static_cast<int16_t>(w), height = static_cast<int16_t>(h);
        format = 0, bytesPrPixel = 4;
        computeLineWidths();
        data.assign(static_cast<size_t>(bLineWidth) * height, 0);
        hasData = true;
        calculateTextureSize();
    }
    if (pixels != nullptr && !data.empty()) std::memcpy(data.data(), pixels, data.size());
    float u = textureWidth ? static_cast<float>(width) / textureWidth : 0;
    float v = textureHeight ? static_cast<float>(height) / textureHeight : 0;
    // The rows of the bitmap run bottom-up, so the two top corners take v and the two bottom ones
    // 0. A height of 48 in a texture of 64 gives v = 0.75.
    const float flipped[8] = {0, v, u, v, 0, 0, u, 0};
    std::memcpy(textureCoordinates, flipped, sizeof flipped);
    // This must be set before the upload, or uploadTexture() would write the upright corners over
    // these.
    coordsAreSwapped = true;
    hasMipMaps = false;
    useResampling = false;
    computeLineWidths();
    if (textureId != -1)
        reUploadTexture();
    else
        uploadTexture();
}

uint32_t CImage::getReducedColorFromRed(uint32_t red, uint32_t green, uint32_t blue, int32_t f) {
    // Adding 0.49999 before the cut rounds to the nearest step: 200 on a scale to 15 is 11.76 and
    // becomes 12. The alpha bits of formats 1 and 2 are left 0 for replaceColor() to fill in.
    auto scale = [](uint32_t v, double top) { return static_cast<uint32_t>(v * top / 255.0 + 0.49999); };
    switch (f) {
        case 0:
        case 3: return red | (green << 8) | (blue << 16);
        case 1: return (scale(red, 15) << 12) | (scale(green, 15) << 8) | (scale(blue, 15) << 4);
        case 2: return (scale(red, 31) << 11) | (scale(green, 31) << 6) | (scale(blue, 31) << 1);
        case 4: return (scale(red, 31) << 11) | (scale(green, 63) << 5) | scale(blue, 31);
        default: return 0;
    }
}

void CImage::replaceColors() {
    if (!reload() || !replacedColors) return;
    bool any = false;
    // Applied records are passed over, so a new replacement works on the colours the earlier ones
    // left. The texture is sent again only if a record was handled.
    for (auto& r : *replacedColors)
        if (r.applied == 0) {
            replaceColor(r);
            any = true;
        }
    if (any) reUploadTexture();
}

void CImage::replaceColor(ReplacedColor& record) {
    record.applied = 1;
    if (!hasData) return;
    // Both colours are reduced to the stored format first, so colours that differ only in the lost
    // low bits match the same pixels.
    uint32_t from = getReducedColorFromRed(record.oldRed, record.oldGreen, record.oldBlue, format);
    uint32_t to = getReducedColorFromRed(record.newRed, record.newGreen, record.newBlue, format);
    for (int y = 0; y < height; y++) {
        uint8_t* row = data.data() + static_cast<size_t>(y) * bLineWidth;
        for (int x = 0; x < width; x++) {
            uint8_t* p = row + x * bytesPrPixel;
            switch (format) {
                case 0: {
                    uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
                    if (v == from) p[0] = to & 0xFF, p[1] = (to >> 8) & 0xFF, p[2] = (to >> 16) & 0xFF;
                    break;
                }
                case 1:
                    // Alpha is masked out of the comparison and carried into the result: replacing
                    // 0xF000 by 0x0F00 turns 0xF008 into 0x0F08.
                    if ((word16(p) & 0xFFF0u) == from) putWord16(p, to | (word16(p) & 0x000Fu));
                    break;
                case 2:
                    if ((word16(p) & 0xFFFEu) == from) putWord16(p, to | (word16(p) & 0x0001u));
                    break;
                case 3:
                    if ((p[0] | (p[1] << 8) | (p[2] << 16)) == static_cast<int>(from))
                        p[0] = to & 0xFF, p[1] = (to >> 8) & 0xFF, p[2] = (to >> 16) & 0xFF;
                    break;
                case 4:
                    if (word16(p) == from) putWord16(p, to);
                    break;
                default: return;
            }
        }
    }
}

CMask* CImage::ensureMask(int32_t maskFlags) {
    // The reference lets one path fill either cache. The slot is set only after everything has
    // succeeded, so a failure returns null and the next call tries again.
    auto& slot = (maskFlags & 1) ? maskPlatform : mask;
    if (!slot) {
        if (!reload()) return nullptr;
        auto m = std::make_unique<CMask>();
        if (!m->createMask(this, maskFlags & 1)) return nullptr;
        m->xSpot = xSpot;
        m->ySpot = ySpot;
        slot = std::move(m);
    }
    return slot.get();
}

CMask* CImage::getMask(int32_t maskFlags) {
    CMask* m = ensureMask(maskFlags);
    // Each mask handed out is reported to the application, whose holds() later keeps it from being
    // freed or replaced.
    if (m != nullptr && app != nullptr) app->add(m);
    return m;
}

CMask* CImage::getMask(int32_t maskFlags, int32_t angle, double scaleX, double scaleY) {
    // Platform masks are not turned or scaled: the angle and both scales are ignored for them.
    if (maskFlags & 1) return getMask(maskFlags);
    // The plain mask is the source of every rotated one and must exist before createRotatedMask()
    // reads it below.
    if (ensureMask(0) == nullptr) return nullptr;
    if (angle == 0 && scaleX == 1.0 && scaleY == 1.0) return getMask(0);
    if (!maskRotation) maskRotation = std::make_unique<std::vector<RotatedMask>>();
    // Scales are compared exactly, so even a tiny difference makes an entry of its own.
    for (auto& e : *maskRotation)
        if (e.angle == angle && e.scaleX == scaleX && e.scaleY == scaleY) {
            if (app != nullptr) app->add(e.mask.get());
            return e.mask.get();
        }
    auto turned = std::make_unique<CMask>();
    if (!turned->createRotatedMask(mask.get(), static_cast<double>(angle), scaleX, scaleY)) return nullptr;
    RotatedMask entry{std::move(turned), angle, scaleX, scaleY, nowMilliseconds()};
    // The pointer is taken before the entry is moved. It stays valid when the vector grows,
    // because the entries own their masks through pointers.
    CMask* answer = entry.mask.get();
    // A full cache replaces its oldest entry, but never a mask a collision test may be holding.
    RotatedMask* oldest = nullptr;
    if (maskRotation->size() >= kMaxRotatedMasks)
        for (auto& e : *maskRotation)
            if ((app == nullptr || !app->holds(e.mask.get())) && (oldest == nullptr || e.tick < oldest->tick)) oldest = &e;
    if (oldest != nullptr)
        *oldest = std::move(entry);
    else
        maskRotation->push_back(std::move(entry));
    if (app != nullptr) app->add(answer);
    return answer;
}

void CImage::releaseMask(std::unique_ptr<CMask>& m) {
    // Without an application nothing can tell whether the mask is in use, so it is kept.
    if (!m || app == nullptr || app->holds(m.get())) return;
    m.reset();
}

// The texture stays, so drawing goes on. Masks in use also stay, and the others are rebuilt when
// next asked for.
void CImage::cleanMemory() {
    releaseMask(mask);
    releaseMask(maskPlatform);
    if (maskRotation) {
        if (app != nullptr)
            std::erase_if(*maskRotation, [this](const RotatedMask& e) { return !app->holds(e.mask.get()); });
        if (maskRotation->empty()) maskRotation.reset();
    }
    cleanPixelBuffer();
}

// The picture decoders choose a picture's size by the same texture (platform::textureBytes).
void CImage::calculateTextureSize() {
    textureWidth = static_cast<int32_t>(platform::textureSide(width));
    textureHeight = static_cast<int32_t>(platform::textureSide(height));
}

void CImage::updateFilter() {
    // The parameters below apply to the bound texture. The binding also serves reUploadTexture(),
    // which calls this just before sendPixels(), and that binds nothing itself.
    CRenderer::bindTextureToChange(textureId);
    GLint mag = useResampling ? GL_LINEAR : GL_NEAREST;
    // A mipmap filter is chosen only once the levels exist; without them OpenGL would treat the
    // texture as incomplete and sample it as black.
    GLint min = hasMipMaps ? (useResampling ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : mag;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
}

// Sends the pixels with the stored format and type: straight from the buffer when the texture has the
// image's size, else into a texture of its size with the image in its top-left corner and a clear
// line of texels beyond its right and bottom edges (what a filtered edge blends with). The rows are
// 4-byte aligned, as the unpacking takes them, so the buffer goes as it is: no copy of it is made.
void CImage::sendPixels(bool fresh) {
    GLenum mode = static_cast<GLenum>(openGLmode), type = static_cast<GLenum>(openGLformat);
    int bpp = bytesPrPixel > 0 ? bytesPrPixel : 4;
    if (hasData && textureWidth == width && textureHeight == height && bytesPrPixel > 0) {
        if (fresh)
            glTexImage2D(GL_TEXTURE_2D, 0, mode, textureWidth, textureHeight, 0, mode, type, data.data());
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, textureWidth, textureHeight, mode, type, data.data());
        return;
    }
    if (fresh) glTexImage2D(GL_TEXTURE_2D, 0, mode, textureWidth, textureHeight, 0, mode, type, nullptr);
    const bool pixels = hasData && bytesPrPixel > 0 && width > 0 && height > 0;
    if (pixels) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, mode, type, data.data());
    // Without pixels the whole texture is clear; else the line beyond each edge. A row of one texel
    // takes 4 bytes as unpacked, whatever its size.
    const int32_t right = pixels ? width : 0, bottom = pixels ? height : 0;
    const int32_t columns = textureWidth - right, rows = textureHeight - bottom;
    // One buffer serves both edge lines, so it takes the larger need: a row of the texture's
    // width, or a column at 4 bytes per row. A 64 x 128 texture of 2-byte texels needs the larger
    // of 131 and 512 bytes.
    std::vector<uint8_t> clear(static_cast<size_t>(std::max(textureWidth * bpp + 3, textureHeight * 4)) *
                                   static_cast<size_t>(pixels ? 1 : textureHeight),
                               0);
    if (!pixels) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, textureWidth, textureHeight, mode, type, clear.data());
        return;
    }
    if (columns > 0) glTexSubImage2D(GL_TEXTURE_2D, 0, right, 0, 1, height, mode, type, clear.data());
    // The extra texel covers the corner where the two clear lines meet. A 60 x 60 image in a 64 x
    // 64 texture clears 61 texels of row 60.
    if (rows > 0) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, bottom, std::min(textureWidth, width + 1), 1, mode, type, clear.data());
}

int32_t CImage::uploadTexture() {
    if (textureId != -1 || isUploading) return 0;
    // The flag stops a recursion: reload() may repeat colour replacements and call
    // reUploadTexture(), which leads back here and returns 0 while the flag is set.
    isUploading = true;
    reload();
    calculateTextureSize();
    GLuint name = 0;
    glGenTextures(1, &name);
    textureId = static_cast<int32_t>(name);
    CRenderer::bindTextureToChange(textureId);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    updateFilter();
    // The pair is kept in the image because later updates must send the pixels in the same layout.
    switch (format) {
        case 1: openGLmode = GL_RGBA, openGLformat = GL_UNSIGNED_SHORT_4_4_4_4; break;
        case 2: openGLmode = GL_RGBA, openGLformat = GL_UNSIGNED_SHORT_5_5_5_1; break;
        case 3: openGLmode = GL_RGB, openGLformat = GL_UNSIGNED_BYTE; break;
        case 4: openGLmode = GL_RGB, openGLformat = GL_UNSIGNED_SHORT_5_6_5; break;
        default: openGLmode = GL_RGBA, openGLformat = GL_UNSIGNED_BYTE; break;
    }
    sendPixels(true);
    if (!coordsAreSwapped) {
        // The corners end where the image does, not at the texture's edge: 48 pixels in 64 texels
        // give u = 0.75.
        float u = static_cast<float>(width) / textureWidth, v = static_cast<float>(height) / textureHeight;
        const float corners[8] = {0, 0, u, 0, 0, v, u, v};
        std::memcpy(textureCoordinates, corners, sizeof corners);
    }
    // OpenGL has its own copy by now, so the buffer is no longer needed for drawing.
    cleanPixelBuffer();
    isUploading = false;
    return textureWidth * textureHeight * bytesPrPixel;
}

int32_t CImage::reUploadTexture() {
    if (textureId == -1 || isUploading) return uploadTexture();
    isUploading = true;
    // The buffer may be gone since the first upload. The flag set above keeps a colour replacement
    // made in here from starting another upload.
    reload();
    glActiveTexture(GL_TEXTURE0);
    updateFilter();
    // The texture's storage is reused, so its size and format must still be those of the first
    // upload.
    sendPixels(false);
    isUploading = false;
    return 0;
}

int32_t CImage::deleteTexture() {
    if (textureId == -1) {
        coordsAreSwapped = false;
        return 0;
    }
    // OpenGL may give a deleted name to the next texture, so the renderer is told before the name
    // is freed.
    CRenderer::textureWillBeDeleted(textureId);
    GLuint name = static_cast<GLuint>(textureId);
    glDeleteTextures(1, &name);
    textureId = -1;
    // The mipmap levels went with the texture, and a new one starts without any.
    hasMipMaps = false;
    return textureWidth * textureHeight * 4;
}

void CImage::generateMipMaps() {
    if (hasMipMaps || textureId == -1) return;
    CRenderer::bindTextureToChange(textureId);
    glHint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);
    glGenerateMipmap(GL_TEXTURE_2D);
    hasMipMaps = true;
    // hasMipMaps is true by now, so this call switches the minifying filter to one that uses the
    // new levels.
    updateFilter();
}

void CImage::setResampling(bool resample) {
    if (resample == useResampling) return;
    useResampling = resample;
    // The filter belongs to the texture object, so without one only the flag is changed.
    if (textureId != -1) updateFilter();
}

std::string CImage::description() const {
    char text[64];
    std::snprintf(text, sizeof text, "Tex[%i,%i] h:%i", width, height, handle);
    return text;
}
