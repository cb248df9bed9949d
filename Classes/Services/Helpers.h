// Small free functions used across the engine: limits, rectangles, colours, 16-bit words, angles and
// the 3-by-3 matrix of point tests on turned and scaled sprites.
#pragma once

#include <cstdint>
#include <string_view>

class CFile;

struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct Vector3 {
    float x, y, z;
};

struct Matrix3 {
    float m[9];
};

inline int maxInt(int a, int b) { return a > b ? a : b; }
inline int minInt(int a, int b) { return a < b ? a : b; }
inline int clampInt(int value, int low, int high) {
    int m = value > low ? value : low;
    return m >= high ? high : m;
}
// A 64-bit value held to the 32-bit range.
inline int32_t saturate32(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}
// A position relative to the window (the position less the window's top-left in the frame), in 64
// bits and held to the 32-bit range: an object placed near either end of the range in a scrolled
// frame stays at the edge rather than wrapping to the other side.
inline int32_t windowRelative(int32_t position, int32_t windowOrigin) {
    return saturate32(int64_t{position} - windowOrigin);
}
inline double maxDouble(double a, double b) { return a > b ? a : b; }
inline double absDouble(double x) { return x < 0 ? -x : x; }
inline double clampDouble(double value, double low, double high) {
    double m = value > low ? value : low;
    return m < high ? m : high;
}

inline CRect makeEmptyRect() { return CRect{}; }
inline bool isEqualRect(const CRect& a, const CRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
bool rectsOverlap(int x1, int y1, int x2, int y2, int X1, int Y1, int X2, int Y2);
CRect readRect(CFile& file);

inline int getColorRed(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
inline int getColorGreen(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int getColorBlue(uint32_t c) { return static_cast<int>(c & 0xFF); }
inline uint32_t makeColorRGB(int r, int g, int b) {
    return (static_cast<uint32_t>(r & 0xFF) << 16) | (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(b & 0xFF);
}
inline uint32_t makeColorARGB(int a, int r, int g, int b) {
    return (static_cast<uint32_t>(a & 0xFF) << 24) | makeColorRGB(r, g, b);
}
uint32_t makePremultipliedColor(int a, int r, int g, int b);
inline uint32_t colorToRGBA(uint32_t c) {
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline uint32_t swapRedBlue(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// An opaque colour with components in 0..1, as the platform's colour objects take it.
struct ColorF {
    float red, green, blue, alpha;
};
ColorF colorToUIColor(uint32_t c);

inline int getHighWord(uint32_t v) { return static_cast<int>(v >> 16); }
inline int getLowWord(uint32_t v) { return static_cast<int>(v & 0xFFFF); }
inline int getSignedHighWord(uint32_t v) { return static_cast<int16_t>(v >> 16); }
inline int getSignedLowWord(uint32_t v) { return static_cast<int16_t>(v & 0xFFFF); }
inline int32_t makeLong(int low, int high) {
    return static_cast<int32_t>((static_cast<uint32_t>(low) & 0xFFFF) + (static_cast<uint32_t>(high) << 16));
}
int countUnichars(const char16_t* text);

float degreesToRadians(float degrees);
float radiansToDegrees(float radians);
float fastInverseSqrt(float x);

inline Vector3 makeVector3(float x, float y, float z) { return Vector3{x, y, z}; }
Vector3 multiplyMatrixVector(const Matrix3& m, const Vector3& v);
// Maps a frame point to a pixel of a sprite's image. Callers skip sprites whose scale is 0.
Matrix3 makePointToImageMatrix(float x, float y, float xSpot, float ySpot, float scaleX, float scaleY, float angle);
