#pragma once

// A bounded single-producer single-consumer queue of plain values: one thread pushes, one thread
// pops, neither ever waits or allocates. Used for the commands the GUI thread sends to a voice.
//
// Threads: `push` on the producer thread only, `pop` on the consumer thread only; both
// wait-free. The capacity is fixed at compile time (a power of two).

#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

namespace rz::media {

template <typename T, std::size_t kCapacity>
class SpscQueue {
    static_assert((kCapacity & (kCapacity - 1)) == 0, "the index mask needs a power of two");
    static_assert(std::is_trivially_copyable_v<T>, "values are copied between threads");
    static_assert(std::atomic<std::size_t>::is_always_lock_free);

public:
    // Producer thread; wait-free. False when the queue is full (nothing is written).
    bool push(const T& value) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == kCapacity) {
            return false;
        }
        slots_[tail & (kCapacity - 1)] = value;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer thread; wait-free. False when the queue is empty.
    bool pop(T* value) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) {
            return false;
        }
        *value = slots_[head & (kCapacity - 1)];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, kCapacity> slots_{};
    // Apart so that the two threads do not share a cache line for their indices.
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace rz::media
