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
    if (!fast_.load(std::memory_order_relaxed))
        return;
    excluded_.store(true, std::memory_order_relaxed);
    // The barrier fails only in a forked child, which does not inherit the registration:
    // the fast way ends there. Its owner is then the child's one thread until it starts
    // others, and a fence on this side is all there is.
    if (!barrier_everywhere()) {
        fast_.store(false, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }
    while (busy_.load(std::memory_order_acquire))
        std::this_thread::yield();
}

void ConsoleLock::unlock() {
    excluded_.store(false, std::memory_order_release);
    mutex_.unlock();
}

bool ConsoleLock::begin_fast() {
    if (!fast_allowed.load() || !barrier_available())
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    owner_ = std::this_thread::get_id();
    fast_.store(true, std::memory_order_release);
    return true;
}

void ConsoleLock::end_fast() {
    lock();
    fast_.store(false, std::memory_order_relaxed);
    unlock();
}

} // namespace wincon
