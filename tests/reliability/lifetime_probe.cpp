// A program of the reliability tests that meets the ends of a process's life: console calls
// after the library's exit steps, exit from another thread, forked children, a Ctrl+C handler
// that uses the console. Run on a real terminal (a tmux pane), it reports to a log file.
//
//   lifetime_probe late LOG         returns 3 from main; an exit handler and a static object's
//                                   destructor, both older than the library, then draw, and
//                                   the handler reads a key
//   lifetime_probe exit-output LOG  a second thread calls exit(7) while main writes
//   lifetime_probe exit-getch LOG   a second thread calls exit(7) while main waits for a key
//   lifetime_probe fork LOG         children forked after start-up return from main and call
//                                   exit; the parent then reads a key
//   lifetime_probe interrupt LOG    processed input on, a SIGINT handler that writes to the
//                                   console; keys until q
//   lifetime_probe interrupt-drawing LOG  the same while the program draws without pause
//
// Each mode writes "ready PID" to the log once it is set up, and "done" when it ends normally.
// The Windows build, run under Wine, has the modes `late`, `exit-output` and `exit-getch`; its
// late handler queues its own key (Wine types into a console only while a program waits).
#include "console_platform.h"

#include <conio.h>

#include "probe_log.h"
#include "key_log.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#if !defined(_WIN32)
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using probe::note;

#if defined(_WIN32)
int process_id() { return static_cast<int>(GetCurrentProcessId()); }
#else
int process_id() { return static_cast<int>(getpid()); }
#endif

void ready() { note("ready %d", process_id()); }

bool late_mode = false;

// Constructed before main, so destroyed after everything registered later, the library's own
// exit steps included.
struct LateDrawer {
    ~LateDrawer() {
        if (!late_mode)
            return;
        gotoxy(1, 7);
        cputs("drawn by a destructor");
        // What the console holds, read back through the console itself.
        for (SHORT row : {2, 4, 6}) {
            char text[40] = {};
            DWORD read = 0;
            ReadConsoleOutputCharacterA(GetStdHandle(STD_OUTPUT_HANDLE), text, sizeof text - 1,
                                        {0, row}, &read);
            for (DWORD i = read; i > 0 && text[i - 1] == ' '; --i)
                text[i - 1] = '\0';
            note("row %d '%s'", row + 1, text);
        }
        note("destructor done");
    }
} late_drawer;

void late_handler() {
    gotoxy(1, 5);
    textattr(0x1E);
    cputs("drawn at exit");
#if defined(_WIN32)
    INPUT_RECORD key_records[2] = {};
    for (int i = 0; i < 2; ++i) {
        key_records[i].EventType = KEY_EVENT;
        key_records[i].Event.KeyEvent.bKeyDown = i == 0;
        key_records[i].Event.KeyEvent.wRepeatCount = 1;
        key_records[i].Event.KeyEvent.wVirtualKeyCode = 'X';
        key_records[i].Event.KeyEvent.uChar.AsciiChar = 'x';
    }
    DWORD queued = 0;
    WriteConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), key_records, 2, &queued);
#endif
    note("handler waiting");
    int key = getch();
    cputs(" then a key");
    textattr(0x07);
    note("handler key %d", key);
}

int late() {
    late_mode = true;
    // Registered before the library starts: runs after its exit steps.
    std::atexit(late_handler);
    gotoxy(1, 3);
    cputs("drawn in main");
    ready();
    return 3;
}

#if !defined(_WIN32)
// Whether thread `tid` of this process sleeps in the kernel (a wait for input).
bool sleeping(long tid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/stat", tid);
    FILE *f = std::fopen(path, "r");
    if (!f)
        return false;
    char buffer[512] = {};
    std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    const char *end = std::strrchr(buffer, ')');
    return end && end[1] == ' ' && end[2] == 'S';
}

#endif

std::atomic<long> main_tid{0};
std::atomic<unsigned long> written{0};

// Whether main waits in the kernel for a key: asked of the system where it says, else taken
// as true a quarter of a second after main set main_tid (Windows has no such question).
bool main_waits() {
    if (!main_tid.load())
        return false;
#if defined(_WIN32)
    static const auto since = std::chrono::steady_clock::now();
    return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(250);
#else
    return sleeping(main_tid.load());
#endif
}

// Ends the process from a thread of its own once main is busy in the console: writing (some
// hundreds of strings out), or waiting for a key.
void exit_when(bool waiting) {
    std::thread([waiting] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (waiting ? main_waits() : written.load() > 500)
                break;
            std::this_thread::yield();
        }
        note("exiting");
        std::exit(7);
    }).detach();
}

int exit_output() {
    ready();
    exit_when(false);
    for (unsigned long i = 0;; ++i) {
        textattr(static_cast<int>(1 + i % 15));
        cputs("text written while another thread ends the process ");
        written.fetch_add(1);
    }
}

int exit_getch() {
    cputs("waiting for a key");
    ready();
#if defined(_WIN32)
    main_tid.store(static_cast<long>(GetCurrentThreadId()));
#else
    main_tid.store(static_cast<long>(syscall(SYS_gettid)));
#endif
    exit_when(true);
    int key = getch();
    note("getch returned %d", key);
    return 0;
}

#if !defined(_WIN32)
// Forks a child that does `how` (return from main or exit) with `status`; the parent waits
// for it and logs how it ended.
void child(bool returns, int status) {
    pid_t pid = fork();
    if (pid == 0) {
        if (returns)
            throw status; // caught in main, which returns it
        std::exit(status);
    }
    int how = 0;
    waitpid(pid, &how, 0);
    if (WIFEXITED(how))
        note("child exited %d", WEXITSTATUS(how));
    else if (WIFSIGNALED(how))
        note("child killed by %d", WTERMSIG(how));
}

int fork_children() {
    clrscr();
    textattr(0x1F);
    cputs("parent drawing");
    child(true, 4);
    child(false, 5);
    gotoxy(1, 2);
    cputs("parent still here");
    ready();
    note("parent key %d", getch());
    textattr(0x07);
    note("done");
    return 0;
}

volatile std::sig_atomic_t interrupts = 0;

void on_interrupt(int) {
    interrupts = interrupts + 1;
    cputs(" interrupted");
    note("handled %d", static_cast<int>(interrupts));
}

void processed_input_with_handler() {
    std::signal(SIGINT, on_interrupt);
    clrscr();
    cputs("Ctrl+C is an interrupt here:");
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    GetConsoleMode(in, &mode);
    SetConsoleMode(in, mode | ENABLE_PROCESSED_INPUT);
}

int interrupt() {
    processed_input_with_handler();
    ready();
    probe::note_keys_until_q();
    note("done");
    return 0;
}

// Console calls without pause, so that the Ctrl+C comes while one is under way.
int interrupt_drawing() {
    processed_input_with_handler();
    ready();
    for (unsigned long i = 0;; ++i) {
        gotoxy(1, 3);
        cprintf("frame %lu", i);
        if (kbhit() && getch() == 'q')
            break;
    }
    note("done");
    return 0;
}
#endif

} // namespace

int main(int argc, char **argv) {
    const probe::Mode modes[] = {
        {"late", late},           {"exit-output", exit_output}, {"exit-getch", exit_getch},
#if !defined(_WIN32)
        {"fork", fork_children}, {"interrupt", interrupt}, {"interrupt-drawing", interrupt_drawing},
#endif
    };
    try {
        return probe::run(argc, argv, modes);
    } catch (int status) {
        return status;
    }
}
