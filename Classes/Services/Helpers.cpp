/*
 * Provides the larger helpers for rectangles, colours, angles and matrices. They keep no state;
 * readRect alone has a side effect, advancing the file by four integers read in the order left,
 * top, right, bottom.
 */
#include "Helpers.h"

#include <cmath>
#include <cstring>

#include "CFile.h"

namespace {
// Each end of one span is tested against the other, so spans that merely touch also meet: with
// 0..10 and 10..20, the shared 10 lies in the second.
bool spansMeet(int a1, int a2, int b1, int b2) {
    auto in = [](int v, int lo, int hi) { return v >= lo && v < hi; };
    return in(b1, a1, a2) || in(b2, a1, a2) || in(a1, b1, b2) || in(a2, b1, b2);
}
}  // namespace

bool rectsOverlap(int x1, int y1, int x2, int y2, int X1, int Y1, int X2, int Y2) {
    return spansMeet(x1, x2, X1, X2) && spansMeet(y1, y2, Y1, Y2);
}

CRect readRect(CFile& file) {
    CRect r;
    r.left = file.readAInt();
    r.top = file.readAInt();
    r.right = file.readAInt();
    r.bottom = file.readAInt();
    return r;
}

uint32_t makePremultipliedColor(int a, int r, int g, int b) {
    float f = static_cast<float>(a) / 255.0f;
    // Truncates rather than rounds: with alpha 51 the factor is 0.2, and 99 becomes 19.
    auto component = [f](int v) { return static_cast<uint32_t>(static_cast<int>(static_cast<float>(v) * f)) & 0xFF; };
    return (static_cast<uint32_t>(a & 0xFF) << 24) | (component(r) << 16) | (component(g) << 8) | component(b);
}

ColorF colorToUIColor(uint32_t c) {
    return ColorF{static_cast<float>(getColorRed(c)) / 255.0f, static_cast<float>(getColorGreen(c)) / 255.0f,
                  static_cast<float>(getColorBlue(c)) / 255.0f, 1.0f};
}

int countUnichars(const char16_t* text) {
    int n = 0;
    if (text == nullptr) return 0;
    while (text[n] != 0) n++;
    return n;
}

float degreesToRadians(float degrees) { return (degrees * 3.1415927f) / 180.0f; }

// Negative angles are shifted by one turn, so -90 degrees becomes 270.
float radiansToDegrees(float radians) {
    float d = (radians * 180.0f) / 3.1415927f;
    return d < 0 ? d + 360.0f : d;
}

float fastInverseSqrt(float x) {
    int32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Estimates the root from the float's bit pattern; the return line refines it with one Newton
    // step. Meant for positive x.
    bits = 0x5F3759DF - (bits >> 1);
    float y;
    std::memcpy(&y, &bits, sizeof y);
    return y * (1.5f - 0.5f * x * y * y);
}

Vector3 multiplyMatrixVector(const Matrix3& m, const Vector3& v) {
    return Vector3{m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z, m.m[3] * v.x + m.m[4] * v.y + m.m[5] * v.z,
                   m.m[6] * v.x + m.m[7] * v.y + m.m[8] * v.z};
}

// Moves the point relative to (x, y), rotates it, divides by the scale and adds the spot. With
// angle 0, x 100, scaleX 2 and xSpot 8, a point at 110 maps to 10 / 2 + 8 = 13. The point's z must
// be 1 for the offsets to apply.
Matrix3 makePointToImageMatrix(float x, float y, float xSpot, float ySpot, float scaleX, float scaleY, float angle) {
    float a = angle * 0.017453292f;
    float s = std::sin(a);
    float c = std::cos(a);
    float kx = scaleX != 0.0f ? 1.0f / scaleX : 0.0f;
    float ky = scaleY != 0.0f ? 1.0f / scaleY : 0.0f;
    Matrix3 r;
    r.m[0] = c * kx;
    r.m[1] = -(s * kx);
    r.m[2] = xSpot - x * c * kx + y * s * kx;
    r.m[3] = s * ky;
    r.m[4] = c * ky;
    r.m[5] = ySpot - y * c * ky - x * s * ky;
    r.m[6] = 0.0f;
    r.m[7] = 0.0f;
    r.m[8] = 1.0f;
    return r;
}
