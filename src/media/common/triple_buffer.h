#pragma once

// A value handed from one thread to another without either ever waiting: three slots, one being
// written, one being read and one in the middle holding the newest complete value. Publishing
// swaps the written slot with the middle one; taking swaps the read slot with the middle one
// when it holds something new. No value is ever torn and the reader always sees the newest.
//
// Threads: exactly one writer thread (`write`, `publish`) and one reader thread (`take`,
// `current`); both sides are wait-free and allocate nothing.

#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>

namespace rz::media {

template <typename T>
class TripleBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "slots are copied between threads");

public:
    // Any thread, before the two sides start. Every slot holds `initial`.
    explicit TripleBuffer(const T& initial = T{}) { slots_.fill(initial); }

    // Writer thread; wait-free. The slot to fill, then `publish`.
    T& write() { return slots_[back_]; }
    void publish() { back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & kIndex; }

    // Reader thread; wait-free. True when a newer value was published since the last take;
    // `current` is then that value (it stays the last taken value otherwise).
    bool take() {
        if ((middle_.load(std::memory_order_relaxed) & kFresh) == 0) {
            return false;
        }
        front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndex;
        return true;
    }
    const T& current() const { return slots_[front_]; }

private:
    static constexpr uint32_t kIndex = 3;  // the low two bits name the middle slot
    static constexpr uint32_t kFresh = 4;  // set while the middle slot was not taken yet
    static_assert(std::atomic<uint32_t>::is_always_lock_free);

    std::array<T, 3> slots_;
    std::atomic<uint32_t> middle_{1};
    uint32_t front_ = 0;  // reader's own
    uint32_t back_ = 2;   // writer's own
};

}  // namespace rz::media
