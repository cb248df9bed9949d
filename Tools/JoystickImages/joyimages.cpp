// Draws the on-screen joystick's six pictures into a folder: the stick's base and knob, and the two
// fire buttons up and down. `joyimages FOLDER`. A picture already holding the same bytes is left
// untouched, so the build does not see it change.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "FileWriting.h"

namespace {

struct Rgba {
    // Because the alpha is straight, the colour parts are not scaled by a, so mixing has to weight
    // them by alpha itself.
    double r, g, b, a;  // 0..1, straight alpha
};

// Pixels lie row by row from the top, the pixel at x, y at index y * width + x, and start fully
// transparent.
struct Picture {
    int width, height;
    std::vector<Rgba> pixels;
    Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, Rgba{0, 0, 0, 0}) {}
    // Lays a colour over the picture where coverage (0..1) says.
    void over(int x, int y, Rgba c, double coverage) {
        // Clamping here lets ring pass coverages below 0 or above 1. Neither x nor y is checked,
        // so callers must stay inside the picture.
        double a = c.a * std::clamp(coverage, 0.0, 1.0);
        if (a <= 0) return;
        Rgba& d = pixels[static_cast<size_t>(y) * width + x];
        double outA = a + d.a * (1 - a);
        // Colours are weighted by alpha and divided by the resulting alpha. White at half coverage
        // over an empty pixel gives alpha 0.5 and stays pure white instead of darkening towards
        // the empty pixel's black.
        auto mix = [&](double s, double t) { return outA > 0 ? (s * a + t * d.a * (1 - a)) / outA : 0; };
        d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), outA};
    }
    // A ring (or a disc when inner is 0) centred on the picture, smoothed over one pixel.
    void ring(double outer, double inner, Rgba c, double offsetX = 0, double offsetY = 0) {
        double cx = width / 2.0 + offsetX, cy = height / 2.0 + offsetY;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                // Distance is measured from the pixel's centre, hence the 0.5. With outer 47, a
                // centre 46.5 away is fully covered, one 47 away half covered and one 47.5 away
                // not at all.
                double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                double coverage = std::min(outer - d + 0.5, inner > 0 ? d - inner + 0.5 : 1.0);
                over(x, y, c, coverage);
            }
    }
    std::vector<uint8_t> rgba() const {
        std::vector<uint8_t> out;
        out.reserve(pixels.size() * 4);
        // Bytes come out in the order red, green, blue, alpha that the PNG rows need; an alpha of
        // 0.35 becomes 89.
        for (const Rgba& p : pixels)
            for (double v : {p.r, p.g, p.b, p.a}) out.push_back(static_cast<uint8_t>(std::lround(v * 255)));
        return out;
    }
};

// Returns an empty vector when encoding fails, which save takes as failure.
std::vector<uint8_t> encodePng(const Picture& picture) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> rows = picture.rgba();
    // libpng reports an error by jumping back here with a nonzero value, which leads to the branch
    // that drops the partial output. The two vectors are built before this point, so the jump
    // skips no destructor.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(
            png, &out,
            [](png_structp p, png_bytep data, png_size_t n) {
                auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
                o->insert(o->end(), data, data + n);
            },
            nullptr);
        png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int r = 0; r < picture.height; r++) png_write_row(png, &rows[static_cast<size_t>(r) * picture.width * 4]);
        png_write_end(png, nullptr);
    } else {
        out.clear();
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

bool save(const std::string& folder, const char* name, const Picture& picture) {
    std::vector<uint8_t> bytes = encodePng(picture);
    if (bytes.empty()) return false;
    std::string path = folder + "/" + name + ".png";
    // A missing or differing file falls through to the write; the length test rules out a match on
    // a mere prefix.
    if (auto existing = ByteBuffer::readFile(path))
        if (std::equal(bytes.begin(), bytes.end(), existing->bytes(), existing->bytes() + existing->length()) &&
            existing->length() == bytes.size())
            return true;
    std::string error;
    if (platform::writeFileWhole(path, bytes, &error)) return true;
    std::fprintf(stderr, "joyimages: %s\n", error.c_str());
    return false;
}

// The outer radius of 47 in a half width of 48 leaves room for the smoothed edge, which ends at
// 47.5.
Picture stickBase() {
    Picture p(96, 96);
    p.ring(47, 0, {0.15, 0.15, 0.18, 0.35});
    p.ring(47, 44, {0.85, 0.85, 0.9, 0.8});
    p.ring(25, 23, {0.85, 0.85, 0.9, 0.35});
    return p;
}

Picture stickKnob() {
    Picture p(48, 48);
    p.ring(23, 0, {0.55, 0.56, 0.62, 0.9});
    // Shifted up and left as a highlight; the dark rim is drawn last so that it covers the
    // highlight's edge.
    p.ring(19, 0, {0.8, 0.81, 0.86, 0.95}, -2, -2);
    p.ring(23, 21, {0.2, 0.2, 0.25, 0.9});
    return p;
}

// Up and down differ in brightness and opacity alone: a red of 0.85 is drawn as 0.595 when up.
Picture fireButton(Rgba colour, int dots, bool down) {
    Picture p(56, 56);
    double shade = down ? 1.0 : 0.7;
    p.ring(27, 0, {colour.r * shade, colour.g * shade, colour.b * shade, down ? 0.95 : 0.75});
    p.ring(27, 24, {1, 1, 1, down ? 0.9 : 0.6});
    // One dot for button 1, two for button 2.
    for (int i = 0; i < dots; i++) {
        // Two dots of radius 5 at -7 and 7 leave a gap of 4 pixels between them.
        double dx = dots == 1 ? 0 : (i == 0 ? -7 : 7);
        p.ring(5, 0, {1, 1, 1, down ? 1.0 : 0.8}, dx, 0);
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: joyimages FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    Rgba red{0.85, 0.2, 0.2, 1}, blue{0.2, 0.4, 0.9, 1};
    // The chain stops at the first picture that fails, leaving those already written in place.
    bool ok = save(folder, "joyback", stickBase()) && save(folder, "joyfront", stickKnob()) &&
              save(folder, "fire1U", fireButton(red, 1, false)) && save(folder, "fire1D", fireButton(red, 1, true)) &&
              save(folder, "fire2U", fireButton(blue, 2, false)) && save(folder, "fire2D", fireButton(blue, 2, true));
    return ok ? 0 : 1;
}
