// A pipe that a thread polls beside its descriptors, so that other threads and signal
// handlers can wake it: a byte written ends the poll, draining it readies the next one. Both
// ends are above the standard descriptors, closed on exec and non-blocking; notify() is
// async-signal-safe.
#ifndef CONIO_CONSOLE_WAKE_PIPE_H
#define CONIO_CONSOLE_WAKE_PIPE_H

namespace wincon {

class WakePipe {
public:
    WakePipe();
    WakePipe(const WakePipe &) = delete;
    WakePipe &operator=(const WakePipe &) = delete;
    ~WakePipe();

    bool valid() const { return reader_ >= 0; }
    // Why the pipe could not be made (an errno value).
    int error() const { return error_; }
    int reader() const { return reader_; }
    int writer() const { return writer_; }
    void notify() const;
    void drain() const;

private:
    int reader_ = -1;
    int writer_ = -1;
    int error_ = 0;
};

} // namespace wincon

#endif
