#pragma once

// The computer's sound input for recording, and the input that connects it to a capture
// session. The device is SDL's default capture device, which under PipeWire or PulseAudio is the
// source chosen in the desktop's sound settings.
//
// Threads: every member is GUI thread only (the thread that drives the capture chain). The
// device's sound is taken on SDL's audio thread and written by the movie-file output's own
// writer thread; neither is visible here. Objects are shared (std::shared_ptr): a session keeps
// its input and output, an input its device, as long as they are connected.

#include <memory>
#include <string>
#include <string_view>

namespace rz::media {

class CaptureStream;  // private: the SDL device and the ring its callback fills

// Media types of capture devices; only sound can be recorded.
inline constexpr std::string_view QTMediaTypeSound = "soun";

class QTCaptureDevice {
public:
    // GUI thread. The default input device for `mediaType`, not yet opened; none for a media
    // type other than sound. Whether a device is really there shows when it is opened.
    static std::shared_ptr<QTCaptureDevice> defaultInputDeviceWithMediaType(
        std::string_view mediaType);

    QTCaptureDevice();
    ~QTCaptureDevice();
    QTCaptureDevice(const QTCaptureDevice&) = delete;
    QTCaptureDevice& operator=(const QTCaptureDevice&) = delete;

    // GUI thread. Opens the device for capture (it delivers sound only while a running session
    // uses it). False, with the reason in `error`, when there is no sound system or no input
    // (no sound server, no microphone, a driver without capture). Opening an open device is
    // true and does nothing.
    bool open(std::string* error);
    // GUI thread. Closes the device; a recording that was taking its sound ends, keeping what
    // it captured, and reports the device as lost.
    void close();
    // GUI thread.
    bool isOpen() const;

    // GUI thread. The sound behind the device, for the session and the movie-file output in
    // this layer.
    const std::shared_ptr<CaptureStream>& stream() const { return stream_; }

private:
    std::shared_ptr<CaptureStream> stream_;
};

// Connects a device to a session.
class QTCaptureDeviceInput {
public:
    // GUI thread. An input taking the sound of `device`.
    explicit QTCaptureDeviceInput(std::shared_ptr<QTCaptureDevice> device);

    // GUI thread.
    const std::shared_ptr<QTCaptureDevice>& device() const { return device_; }

private:
    std::shared_ptr<QTCaptureDevice> device_;
};

}  // namespace rz::media
