#pragma once

// SDL's disk driver as the sound device of a test process. The driver writes every block the
// device is handed to one file for the life of the process, so a case notes how much of the
// file there was when it started something and reads what came after.

#include <cstddef>
#include <string>

#include "support/media_fixtures.h"
#include "support/sound_analysis.h"

namespace rz::test {

class DiskDevice {
public:
    // Makes the disk driver the device, writing into a fresh folder of its own. Before the
    // output first opens: every case of the process shares one device.
    DiskDevice();

    // A file beside the device's, for a case's fixture media.
    std::string file(const std::string& name) const { return dir_.file(name); }
    // Whole stereo frames the device has been handed so far.
    size_t written() const;
    // Frames [from, from + count) of what the device was handed, at the device's `rate`.
    StereoSound captured(int rate, size_t from, size_t count) const;

private:
    TempDir dir_;
    std::string capture_;
};

}  // namespace rz::test
