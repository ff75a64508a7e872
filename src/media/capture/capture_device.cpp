/*
 * Passes opening, closing and the open check to the one CaptureStream made with the device, so
 * whoever shares that stream sees the same state.
 */
#include "media/capture/capture_device.h"

#include "media/capture/capture_stream.h"

namespace rz::media {

std::shared_ptr<QTCaptureDevice> QTCaptureDevice::defaultInputDeviceWithMediaType(
    std::string_view mediaType) {
    if (mediaType != QTMediaTypeSound) {
        return nullptr;
    }
    return std::make_shared<QTCaptureDevice>();
}

QTCaptureDevice::QTCaptureDevice() : stream_(std::make_shared<CaptureStream>()) {}

QTCaptureDevice::~QTCaptureDevice() {
    // The stream is shared and can outlive the device, so it is closed here explicitly.
    stream_->close();
}

bool QTCaptureDevice::open(std::string* error) {
    return stream_->open(error);
}

void QTCaptureDevice::close() {
    stream_->close();
}

bool QTCaptureDevice::isOpen() const {
    return stream_->isOpen();
}

QTCaptureDeviceInput::QTCaptureDeviceInput(std::shared_ptr<QTCaptureDevice> device)
    : device_(std::move(device)) {}

}  // namespace rz::media
