// The console's lock between its owner, whose calls that cannot wait pass it with a busy mark
// alone, and any other thread, which locks it: the other thread excludes the owner and waits
// until the owner's call in progress has ended, and the owner stays out while it is excluded.
#include "console_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using wincon::ConsoleLock;

void wait_for(const std::atomic<bool> &flag) {
    while (!flag.load())
        std::this_thread::yield();
}

TEST(ConsoleLock, AnotherThreadGetsTheLockOnlyOnceTheOwnersCallHasEnded) {
    ConsoleLock lock;
    if (!lock.begin_fast())
        GTEST_SKIP() << "no process-wide memory barrier: every thread locks the mutex";
    ASSERT_TRUE(lock.enter_fast());
    // Written in the owner's call only; the other thread must see its last value.
    std::atomic<int> value{1};
    std::atomic<bool> locking{false}, locked{false};
    int seen = 0;
    std::thread other([&] {
        locking = true;
        lock.lock();
        locked = true;
        seen = value.load(std::memory_order_relaxed);
        lock.unlock();
    });
    wait_for(locking);
    // However long the owner's call takes, the lock is not taken in the middle of it: the
    // other thread gets past the barrier at once, so a tenth of a second shows it waits.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (!locked.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    EXPECT_FALSE(locked.load()) << "locked in the middle of the owner's call";
    value.store(2, std::memory_order_relaxed);
    lock.leave_fast();
    other.join();
    EXPECT_EQ(seen, 2);
    lock.end_fast();
}

TEST(ConsoleLock, TheOwnerStaysOutWhileAnotherThreadHoldsTheLock) {
    ConsoleLock lock;
    if (!lock.begin_fast())
        GTEST_SKIP() << "no process-wide memory barrier: every thread locks the mutex";
    std::atomic<bool> holding{false}, release{false};
    std::thread other([&] {
        lock.lock();
        holding = true;
        wait_for(release);
        lock.unlock();
    });
    wait_for(holding);
    const bool passed = lock.enter_fast();
    if (passed)
        lock.leave_fast();
    EXPECT_FALSE(passed) << "the owner passed a lock another thread holds";
    release = true;
    other.join();
    // Unlocked again, the way is open again.
    EXPECT_TRUE(lock.enter_fast());
    lock.leave_fast();
    lock.end_fast();
}

} // namespace
