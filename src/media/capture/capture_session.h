#pragma once

// A capture session: the sound of one device input going to one movie-file output while the
// session runs. Made, connected and driven by the controller:
//
//   auto session = std::make_unique<QTCaptureSession>();
//   auto device = QTCaptureDevice::defaultInputDeviceWithMediaType(QTMediaTypeSound);
//   device->open(&error);                          // false: no input device
//   auto input = std::make_shared<QTCaptureDeviceInput>(device);
//   session->addInput(input, &error);              // false: cannot capture from it
//   auto output = std::make_shared<QTCaptureMovieFileOutput>();
//   session->startRunning();
//   session->addOutput(output, &error);            // false: cannot record to a file
//   output->recordToOutputFileURL(path, &error);   // starts a movie; std::nullopt finishes it
//
// Threads: every member is GUI thread only (the thread that drives the capture chain).

#include <memory>
#include <string>

namespace rz::media {

class QTCaptureDeviceInput;
class QTCaptureMovieFileOutput;

class QTCaptureSession {
public:
    // GUI thread. A session with no input or output, not running.
    QTCaptureSession();
    // GUI thread. Stops running (finishing a recording in progress) and lets go of the
    // output, which may then join another session.
    ~QTCaptureSession();
    QTCaptureSession(const QTCaptureSession&) = delete;
    QTCaptureSession& operator=(const QTCaptureSession&) = delete;

    // GUI thread. Takes the sound of `input`'s device, which must be open. A session has one
    // input. False, with the reason in `error`, when there is no input, its device is not open
    // or the session has an input already.
    bool addInput(std::shared_ptr<QTCaptureDeviceInput> input, std::string* error);
    // GUI thread. Sends the sound to `output`. A session has one output and an output belongs
    // to one session. False, with the reason in `error`, when there is no output, the session
    // has one already or the output belongs to another session.
    bool addOutput(std::shared_ptr<QTCaptureMovieFileOutput> output, std::string* error);

    // GUI thread. Lets the input's device deliver sound. A session without an input whose
    // device is open does not start (`isRunning` stays false).
    void startRunning();
    // GUI thread. Finishes a recording in progress (the file is complete afterwards) and
    // pauses the device.
    void stopRunning();
    // GUI thread. Started, and the device is still there and delivering.
    bool isRunning() const;

private:
    std::shared_ptr<QTCaptureDeviceInput> input_;
    std::shared_ptr<QTCaptureMovieFileOutput> output_;
    bool running_ = false;
};

}  // namespace rz::media
