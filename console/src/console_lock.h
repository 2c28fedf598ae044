// The lock of a console that a host thread shares. It is a mutex, with a way past it for one
// thread, the owner (the program thread that makes the calls: at first the one that attached
// the console): a call of the owner that cannot wait takes no lock at all, only marks itself
// busy, unless another thread has excluded it. Every other thread (the host's included) locks
// the mutex, excludes the owner and waits until the owner's busy mark is clear.
//
// The owner's side is a plain store and load, ordered for the compiler alone; the other side
// pays for both with a process-wide memory barrier (Linux's membarrier), which puts a full
// barrier into every running thread of the process, so that the owner either sees the
// exclusion or is seen busy. Where that barrier is missing, or the fast way is switched off,
// every thread locks the mutex. ThreadSanitizer cannot see that barrier; the fast way is left
// out of builds with it.
#ifndef CONIO_CONSOLE_CONSOLE_LOCK_H
#define CONIO_CONSOLE_CONSOLE_LOCK_H

#include <atomic>
#include <mutex>
#include <thread>

namespace wincon {

// Marks a thread's identity without a library call: the address of an object each thread has
// its own of (in the initial-exec model where the compiler has it, so that reaching it costs
// no call even in a shared library).
#if defined(__GNUC__)
#define WINCON_INITIAL_EXEC __attribute__((tls_model("initial-exec")))
#else
#define WINCON_INITIAL_EXEC
#endif
using ThreadMark = const void *;
inline ThreadMark this_thread_mark() {
    WINCON_INITIAL_EXEC static thread_local const char mark = 0;
    return &mark;
}

class ConsoleLock {
public:
    // The mutex's side, for every thread (BasicLockable, for std::unique_lock and friends).
    void lock();
    void unlock();
    // lock() for a call of a program thread, after which the fast way follows the thread that
    // makes the calls: a call of another thread while one owns the way closes it (everybody
    // locks the mutex then), and kOwnAfter calls in a row of one thread open it for that one.
    void lock_for_call();

    // The owner's way past the mutex: true when the calling thread is the owner and nobody
    // excludes it; then leave_fast() ends the call.
    bool enter_fast() {
        if (!fast_.load(std::memory_order_acquire))
            return false;
        const ThreadMark me = this_thread_mark();
        if (owner_.load(std::memory_order_relaxed) != me)
            return false;
        busy_.store(true, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (!excluded_.load(std::memory_order_acquire) && fast_.load(std::memory_order_relaxed) &&
            owner_.load(std::memory_order_relaxed) == me)
            return true;
        busy_.store(false, std::memory_order_release);
        return false;
    }
    void leave_fast() { busy_.store(false, std::memory_order_release); }

    // Whether the calling thread holds the console, locked or on the fast way (for a signal
    // handler, which must not wait for a console its own thread holds).
    bool held_here() const {
        const ThreadMark me = this_thread_mark();
        return holder_.load(std::memory_order_relaxed) == me ||
               (busy_.load(std::memory_order_relaxed) && owner_.load(std::memory_order_relaxed) == me);
    }

    // Opens the fast way for the calling thread, where the system has the barrier (and the way
    // is not switched off); returns whether it did. end_fast() closes it for good.
    bool begin_fast();
    void end_fast();

    // Switches the fast way off for locks made fast afterwards (for the tests of the way
    // without it).
    static void allow_fast(bool allowed);

private:
    static constexpr int kOwnAfter = 1000;

    std::mutex mutex_;
    std::atomic<bool> fast_{false};
    std::atomic<bool> excluded_{false};
    std::atomic<bool> busy_{false};
    std::atomic<ThreadMark> owner_{nullptr};
    std::atomic<ThreadMark> holder_{nullptr}; // the thread that has the mutex
    // Under the mutex: whether the fast way may open, and who made the last calls in a row.
    bool available_ = false;
    ThreadMark last_caller_ = nullptr;
    int calls_in_a_row_ = 0;
};

} // namespace wincon

#endif
