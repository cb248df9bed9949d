/*
 * Finds the first video device that delivers a frame and reads RGB24 pictures from it through
 * libv4l2 without blocking. available() probes the devices once and keeps the index found; start()
 * opens that device anew, and nextFrame() polls it until it fails, stalls or is stopped. The probe
 * closes whatever it opens, so the camera is held only from start() to stop().
 */
#include "CameraSource.h"

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/select.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

constexpr int CAMERA_DEVICES = 64;
constexpr int64_t CAMERA_STALL_MS = 3000;          // a started camera that sends nothing for this long has stopped
constexpr int CAMERA_PROBE_WAIT_MS = 1500;         // how long a device may take to send its first frame
constexpr int CAMERA_MAX_SIDE = 8192;              // frame sides refused beyond this

// A steady clock, so a change of the system time cannot make a camera look stalled.
int64_t cameraNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits up to `ms` for the descriptor to be cameraReadable.
bool cameraReadable(int fd, int ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    // Split into seconds and microseconds: 1500 ms gives 1 and 500000.
    timeval wait{ms / 1000, (ms % 1000) * 1000};
    return ::select(fd + 1, &set, nullptr, nullptr, &wait) > 0;
}

// Reads one frame of the format into `frame`, through `bytes` (whose storage is kept): 1 read, 0
// none ready, -1 failed. The frame and the buffer trade their storage, so neither is allocated
// again while the format stays.
int readCameraFrame(int fd, const CameraFrame& format, std::vector<uint8_t>& bytes, CameraFrame& frame) {
    // Three bytes a pixel, so 640 x 480 needs 921600 bytes.
    bytes.resize(static_cast<size_t>(format.width) * static_cast<size_t>(format.height) * 3);
    ssize_t n = v4l2_read(fd, bytes.data(), bytes.size());
    if (n < 0) return errno == EAGAIN || errno == EINTR ? 0 : -1;
    // A short read counts as no frame and leaves `frame` untouched, so a partial picture is not
    // passed on.
    if (static_cast<size_t>(n) != bytes.size()) return 0;
    frame.width = format.width;
    frame.height = format.height;
    frame.rgb.swap(bytes);
    return 1;
}

V4l2CameraSource& machineCamera() {
    static V4l2CameraSource source;
    return source;
}

CameraSource* installedCamera = nullptr;

}  // namespace

V4l2CameraSource::~V4l2CameraSource() { stop(); }

int V4l2CameraSource::openDevice(int index, CameraFrame& format) {
    char path[32];
    std::snprintf(path, sizeof path, "/dev/video%d", index);
    int fd = v4l2_open(path, O_RDWR | O_NONBLOCK);
    if (fd < 0) return -1;
    v4l2_capability cap{};
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = 640;
    fmt.fmt.pix.height = 480;
    fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    // The driver may accept the request yet settle on another size or pixel format, which it
    // writes back into fmt; hence the checks after the call. The side limit bounds a frame at 8192
    // x 8192 x 3 = 201326592 bytes.
    if (v4l2_ioctl(fd, VIDIOC_QUERYCAP, &cap) != 0 || (cap.capabilities & V4L2_CAP_VIDEO_CAPTURE) == 0 ||
        v4l2_ioctl(fd, VIDIOC_S_FMT, &fmt) != 0 || fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24 ||
        fmt.fmt.pix.width == 0 || fmt.fmt.pix.height == 0 || fmt.fmt.pix.width > CAMERA_MAX_SIDE ||
        fmt.fmt.pix.height > CAMERA_MAX_SIDE) {
        v4l2_close(fd);
        return -1;
    }
    format.width = static_cast<int>(fmt.fmt.pix.width);
    format.height = static_cast<int>(fmt.fmt.pix.height);
    return fd;
}

bool V4l2CameraSource::available() {
    if (!probed_) {
        // Set before the search, so a machine without a camera is searched only once; each silent
        // device can cost the full probe wait.
        probed_ = true;
        for (int i = 0; i < CAMERA_DEVICES && device_ < 0; i++) {
            CameraFrame format, frame;
            std::vector<uint8_t> bytes;
            int fd = openDevice(i, format);
            if (fd < 0) continue;
            // Opening is not proof enough: a device that accepts the format but sends no whole
            // frame is passed over.
            if (cameraReadable(fd, CAMERA_PROBE_WAIT_MS) && readCameraFrame(fd, format, bytes, frame) == 1) device_ = i;
            v4l2_close(fd);
        }
    }
    return device_ >= 0;
}

bool V4l2CameraSource::start() {
    if (fd_ >= 0) return true;
    if (!available()) return false;
    fd_ = openDevice(device_, format_);
    // The stall time counts from here, giving the first frame 3000 ms to arrive.
    lastFrameMs_ = cameraNowMs();
    return fd_ >= 0;
}

CameraRead V4l2CameraSource::nextFrame(CameraFrame& frame) {
    if (fd_ < 0) return CameraRead::Stopped;
    int got = readCameraFrame(fd_, format_, buffer_, frame);
    if (got < 0) return CameraRead::Stopped;
    if (got > 0) lastFrameMs_ = cameraNowMs();
    // With the last frame at 10000 ms, reads without a new one answer Stopped from 13000 ms on.
    // The descriptor stays open until stop() is called.
    if (cameraNowMs() - lastFrameMs_ >= CAMERA_STALL_MS) return CameraRead::Stopped;
    return got > 0 ? CameraRead::NewFrame : CameraRead::NoNewFrame;
}

void V4l2CameraSource::stop() {
    if (fd_ >= 0) v4l2_close(fd_);
    // Marks the device closed, so a repeated stop(), such as the destructor's, does not close it
    // twice and start() can open it again.
    fd_ = -1;
    buffer_ = {};
}

// Chosen at each call: a reference obtained earlier does not follow a later setCameraSource().
CameraSource& cameraSource() { return installedCamera != nullptr ? *installedCamera : machineCamera(); }

CameraSource* setCameraSource(CameraSource* source) {
    CameraSource* before = installedCamera;
    installedCamera = source;
    return before;
}

}  // namespace platform
