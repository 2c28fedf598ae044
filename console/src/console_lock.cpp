#include "console_lock.h"

#if defined(__linux__) && __has_include(<linux/membarrier.h>)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#define CONIO_HAS_MEMBARRIER 1
#endif

#if defined(__SANITIZE_THREAD__)
#define CONIO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CONIO_THREAD_SANITIZER 1
#endif
#endif

namespace wincon {

namespace {

std::atomic<bool> fast_allowed{true};

#ifdef CONIO_HAS_MEMBARRIER
long membarrier(int command) { return syscall(SYS_membarrier, command, 0, 0); }
#endif

// A full memory barrier in every running thread of the process; false where there is none.
bool barrier_everywhere() {
#ifdef CONIO_HAS_MEMBARRIER
    return membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0;
#else
    return false;
#endif
}

bool barrier_available() {
#if defined(CONIO_HAS_MEMBARRIER) && !defined(CONIO_THREAD_SANITIZER)
    return membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
#else
    return false;
#endif
}

} // namespace

void ConsoleLock::allow_fast(bool allowed) { fast_allowed.store(allowed); }

void ConsoleLock::lock() {
    mutex_.lock();
    const ThreadMark me = this_thread_mark();
    holder_.store(me, std::memory_order_relaxed);
    // The owner's own locked calls need not exclude it: it is in none of its fast ones.
    if (!fast_.load(std::memory_order_relaxed) || owner_.load(std::memory_order_relaxed) == me)
        return;
    excluded_.store(true, std::memory_order_relaxed);
    // The barrier fails only in a forked child, which does not inherit the registration:
    // the fast way ends there. Its owner is then the child's one thread until it starts
    // others, and a fence on this side is all there is.
    if (!barrier_everywhere()) {
        fast_.store(false, std::memory_order_relaxed);
        available_ = false;
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }
    while (busy_.load(std::memory_order_acquire))
        std::this_thread::yield();
}

void ConsoleLock::unlock() {
    holder_.store(nullptr, std::memory_order_relaxed);
    excluded_.store(false, std::memory_order_release);
    mutex_.unlock();
}

void ConsoleLock::lock_for_call() {
    lock();
    if (!available_)
        return;
    const ThreadMark me = this_thread_mark();
    if (fast_.load(std::memory_order_relaxed)) {
        // Another program thread calls: the owner is excluded now, and the way closes.
        if (owner_.load(std::memory_order_relaxed) != me) {
            fast_.store(false, std::memory_order_relaxed);
            last_caller_ = me;
            calls_in_a_row_ = 1;
        }
        return;
    }
    if (me != last_caller_) {
        last_caller_ = me;
        calls_in_a_row_ = 0;
    }
    if (++calls_in_a_row_ >= kOwnAfter) {
        owner_.store(me, std::memory_order_relaxed);
        fast_.store(true, std::memory_order_release);
    }
}

bool ConsoleLock::begin_fast() {
    if (!fast_allowed.load() || !barrier_available())
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    available_ = true;
    owner_.store(this_thread_mark(), std::memory_order_relaxed);
    fast_.store(true, std::memory_order_release);
    return true;
}

void ConsoleLock::end_fast() {
    lock();
    available_ = false;
    fast_.store(false, std::memory_order_relaxed);
    unlock();
}

} // namespace wincon
