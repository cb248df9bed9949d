// The camera that takes photos: the first video device of the machine that delivers frames, read
// through libv4l2, which converts them to RGB24. A machine without one reports no camera. Tests put
// a scripted source in place.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct CameraFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // width x height x 3 bytes, rows from the top
};

// What a read of the camera gave.
enum class CameraRead { Stopped, NoNewFrame, NewFrame };

class CameraSource {
public:
    virtual ~CameraSource() = default;
    // Whether a camera can deliver frames now.
    virtual bool available() = 0;
    // Starts delivering frames; false when the camera cannot.
    virtual bool start() = 0;
    // The newest frame into `frame`, whose storage the caller keeps from one read to the next
    // (left as it is when none came since the last read); Stopped once the camera has stopped
    // delivering.
    virtual CameraRead nextFrame(CameraFrame& frame) = 0;
    virtual void stop() = 0;
};

// The machine's video devices, /dev/video0 to /dev/video63; the first that delivers a frame is the
// camera, found at the first question and kept.
class V4l2CameraSource : public CameraSource {
public:
    ~V4l2CameraSource() override;
    bool available() override;
    bool start() override;
    CameraRead nextFrame(CameraFrame& frame) override;
    void stop() override;

private:
    // Opens the device in RGB24; the descriptor, or -1.
    int openDevice(int index, CameraFrame& format);
    bool probed_ = false;
    int device_ = -1;  // the index of the camera, or -1
    int fd_ = -1;      // open while started
    CameraFrame format_;
    std::vector<uint8_t> buffer_;  // the bytes of the read under way, kept from one read to the next
    int64_t lastFrameMs_ = 0;
};

// The source the engine uses.
CameraSource& cameraSource();
// Puts a source in place of the machine's (null restores it); answers the one in place before, null
// for the machine's. It stays its owner's.
CameraSource* setCameraSource(CameraSource* source);

}  // namespace platform
