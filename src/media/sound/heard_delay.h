#pragma once

// What a voice published for each of its last blocks, so that with a delay after the voice (the
// pan isolation's) it can tell what is heard rather than what it has just made: the position,
// its speed, the last command taken and the end reached, as they were that many frames before.
//
// Threads: the audio thread alone; wait-free, no allocation (a fixed ring).

#include <array>
#include <cstdint>

namespace rz::media {

class HeardDelay {
public:
    struct Entry {
        double position = 0;  // frames of the store, at the block's first frame
        double velocity = 0;  // frames of the store a second
        uint64_t serial = 0;
        bool atBound = false;
        int frames = 0;  // the block's length at the device
        double deviceRate = 48000;
    };

    // Audio thread. The block just made.
    void push(const Entry& entry) {
        newest_ = (newest_ + 1) % kEntries;
        entries_[newest_] = entry;
        count_ = count_ < kEntries ? count_ + 1 : kEntries;
    }

    // Audio thread. What was made `delayFrames` before the newest block's first frame: the block
    // that frame belongs to, its position moved on to it. The oldest kept when the ring does not
    // reach back that far.
    Entry heard(int delayFrames) const {
        int index = newest_;
        for (int seen = 1; delayFrames > 0 && seen < count_; ++seen) {
            index = (index + kEntries - 1) % kEntries;
            Entry e = entries_[index];
            if (delayFrames <= e.frames) {
                e.position += e.velocity * (e.frames - delayFrames) / e.deviceRate;
                return e;
            }
            delayFrames -= e.frames;
        }
        return entries_[index];
    }

private:
    // Blocks of 16 frames over 4096: more than the delay and the smallest block a device asks.
    static constexpr int kEntries = 256;
    std::array<Entry, kEntries> entries_{};
    int newest_ = -1;
    int count_ = 0;
};

}  // namespace rz::media
