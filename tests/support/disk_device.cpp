#include "support/disk_device.h"

#include <cstdlib>

namespace rz::test {

DiskDevice::DiskDevice() : capture_(dir_.file("device.raw")) {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", capture_.c_str(), 1);
    // A block every 2 ms instead of every block's own length: several times faster than real
    // time where the machine keeps up (the device clock is the driver's writes).
    ::setenv("SDL_DISKAUDIODELAY", "2", 1);
}

size_t DiskDevice::written() const {
    return diskAudioFrames(capture_);
}

StereoSound DiskDevice::captured(int rate, size_t from, size_t count) const {
    return readDiskAudio(capture_, rate, from, count);
}

}  // namespace rz::test
