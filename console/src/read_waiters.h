// Who waits to read a terminal device: a thread of this process, or of a process descended
// from it (a child started with system() and its own children), blocked in read() on a
// descriptor of that device. On Linux each thread's system call and its arguments are in
// /proc/PID/task/TID/syscall while it is blocked there; elsewhere nothing can be seen and
// `read_waiters_visible` is false.
//
// Not seen: a wait in poll, select or epoll (their descriptors are in the waiter's memory),
// readv and other calls than read, processes that are not descendants, and descendants whose
// threads the system does not let this process inspect.
#ifndef CONIO_CONSOLE_READ_WAITERS_H
#define CONIO_CONSOLE_READ_WAITERS_H

#include <cstddef>
#include <optional>

#include <sys/types.h>

namespace wincon {

bool read_waiters_visible();

// The largest count that a read blocked on the character device `device` asks for, or
// nothing when no thread waits there.
std::optional<std::size_t> waiting_read(dev_t device);

} // namespace wincon

#endif
