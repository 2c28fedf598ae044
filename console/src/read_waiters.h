// Who waits to read a terminal device: a thread of this process, or of a process descended
// from it (a child started with system() and its own children), blocked in read() on a
// descriptor of that device, or waiting in poll, select or epoll for input on one. On Linux each
// thread's system call and its arguments are in /proc/PID/task/TID/syscall while it is blocked
// there, the descriptors a poll or select waits on in its memory, an epoll instance's in its
// fdinfo; elsewhere nothing can be seen and `read_waiters_visible` is false.
//
// Not seen: readv and other calls than these, processes that are not descendants, and
// descendants that the system does not let this process inspect.
#ifndef CONIO_CONSOLE_READ_WAITERS_H
#define CONIO_CONSOLE_READ_WAITERS_H

#include <cstddef>
#include <optional>

#include <sys/types.h>

namespace wincon {

bool read_waiters_visible();

// What a wait for input says of how much it will read: nothing, so as much as a terminal's
// line holds.
constexpr std::size_t kUnsaid = 4095;

// The largest count that a read blocked on the character device `device` asks for (kUnsaid for
// a wait for input), or nothing when no thread waits there.
std::optional<std::size_t> waiting_read(dev_t device);

} // namespace wincon

#endif
