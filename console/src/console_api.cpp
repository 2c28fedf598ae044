// The platform functions of the emulation. Each resolves its handle to the active console,
// locks it when a host thread shares it, and does the Windows console's work on the model:
// positions outside the buffer are refused or clipped as the system does, and failures set
// the last error.
#include "console_registry.h"
#include "wincon_api.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

// Keeps a function out of line, or puts it in line, where the compiler offers a way to say so.
#if defined(__GNUC__)
#define WINCON_NOINLINE __attribute__((noinline))
#define WINCON_ALWAYS_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define WINCON_NOINLINE __declspec(noinline)
#define WINCON_ALWAYS_INLINE __forceinline
#else
#define WINCON_NOINLINE
#define WINCON_ALWAYS_INLINE inline
#endif

namespace wincon {

namespace {

using registry::kConsoleError;
using registry::kConsoleInput;
using registry::kConsoleOutput;
// A standard stream that is not the console: a handle of its own that no console call takes.
HANDLE stream_handle(int fd) { return reinterpret_cast<HANDLE>(std::intptr_t{0x100 + fd}); }

thread_local DWORD last_error = 0;

struct Registry {
    std::unique_ptr<Console> console;
    bool attached = false;
    HANDLE std_handles[3] = {nullptr, nullptr, nullptr};
    bool std_set[3] = {false, false, false};
};

// Never destroyed: a console call from an exit handler or a static object's destructor that
// runs after the library's own exit steps still finds its console, and a forked child that
// exits destroys nothing its parent's host thread uses.
Registry &reg() {
    static Registry *r = new Registry;
    return *r;
}

// The registry's console as a plain pointer, for the single-cell writes: reading it costs no
// check of the registry's construction. Null until a console is attached or installed.
Console *current = nullptr;

int std_index(DWORD which) {
    switch (which) {
    case STD_INPUT_HANDLE:
        return 0;
    case STD_OUTPUT_HANDLE:
        return 1;
    case STD_ERROR_HANDLE:
        return 2;
    default:
        return -1;
    }
}

// What the host hears of a call: a whole call is told to it at its start and its end; a
// quick one (which cannot wait: on the owner's thread it may pass the console's lock,
// console_lock.h) at its start only while the host asks for quick calls, and at its end only
// when it asks for every end.
enum class CallKind { whole, quick };

// Holds the console for one call: locked when shared (or held by the owner's fast way),
// captured output taken in first.
class Call {
public:
    explicit Call(Console *c, CallKind kind = CallKind::whole)
        : console(c), lock(c->mutex, std::defer_lock), kind_(kind) {
        if (c->shared) {
            fast_ = kind != CallKind::whole && c->mutex.enter_fast();
            if (!fast_) {
                c->mutex.lock_for_call();
                lock = std::unique_lock<ConsoleLock>(c->mutex, std::adopt_lock);
            }
            if (c->host && (kind == CallKind::whole ||
                            c->quick_calls_need_host.load(std::memory_order_relaxed)))
                c->host->before_call(*c);
        }
    }
    ~Call() {
        if (!fast_ && !lock.owns_lock())
            return;
        if ((kind_ == CallKind::whole || console->every_call_ends) && console->host)
            console->host->after_call(*console);
        const bool interrupted = console->interrupts.load(std::memory_order_relaxed) != 0;
        if (fast_)
            console->mutex.leave_fast();
        else if (interrupted)
            lock.unlock();
        if (interrupted)
            console->raise_interrupts();
    }
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;
    Console *console;
    std::unique_lock<ConsoleLock> lock;

private:
    CallKind kind_;
    bool fast_ = false;
};

// The light way for a quick call on the owner's thread: held by the busy mark of the fast
// way alone, while the host asks nothing of quick calls. True when it holds the console; then
// leave_quick() ends the call. Otherwise the call takes the Call way.
WINCON_ALWAYS_INLINE bool enter_quick(Console *c) {
    if (!c->shared || !c->mutex.enter_fast())
        return false;
    if (!c->quick_calls_need_host.load(std::memory_order_relaxed) && !c->every_call_ends)
        return true;
    c->mutex.leave_fast();
    return false;
}

WINCON_ALWAYS_INLINE void leave_quick(Console *c) {
    c->mutex.leave_fast();
    if (c->interrupts.load(std::memory_order_relaxed) != 0)
        c->raise_interrupts();
}

BOOL fail(DWORD code) {
    last_error = code;
    return FALSE;
}

} // namespace

namespace registry {

Console *active() {
    Registry &r = reg();
    if (!r.attached) {
        r.attached = true;
        r.console = make_terminal_console();
        current = r.console.get();
    }
    return r.console.get();
}

void install(std::unique_ptr<Console> console) {
    Registry &r = reg();
    r.console = std::move(console);
    r.attached = r.console != nullptr;
    current = r.console.get();
    for (bool &set : r.std_set)
        set = false;
}

Console *console_for(HANDLE handle, bool for_input) {
    bool ours = for_input ? handle == kConsoleInput
                          : (handle == kConsoleOutput || handle == kConsoleError);
    // The attached console, once there is one, without the registry's look-up.
    Console *c = !ours ? nullptr : current ? current : active();
    if (!c)
        last_error = ERROR_INVALID_HANDLE;
    return c;
}

} // namespace registry

using registry::console_for;

HANDLE GetStdHandle(DWORD which) {
    int i = std_index(which);
    if (i < 0) {
        last_error = ERROR_INVALID_HANDLE;
        return INVALID_HANDLE_VALUE;
    }
    Registry &r = reg();
    if (r.std_set[i])
        return r.std_handles[i];
    Console *c = registry::active();
    if (c && c->host) {
        if (i == 0 && c->host->input_is_console())
            return kConsoleInput;
        if (i > 0 && c->host->output_is_console(i))
            return i == 1 ? kConsoleOutput : kConsoleError;
    }
    return stream_handle(i);
}

BOOL SetStdHandle(DWORD which, HANDLE handle) {
    int i = std_index(which);
    if (i < 0)
        return fail(ERROR_INVALID_HANDLE);
    reg().std_handles[i] = handle;
    reg().std_set[i] = true;
    return TRUE;
}

namespace {

// A quick call's act the locked way, out of line: the light way in front of it then needs
// no stack frame.
template <typename Act> WINCON_NOINLINE BOOL act_locked(Console *c, const Act &act) {
    Call call(c, CallKind::quick);
    return act(*c);
}

// The shape of a quick call on the output console: resolve, refuse missing or bad arguments
// (args_ok false), lock, act.
template <typename Act> BOOL on_output(HANDLE output, bool args_ok, Act act) {
    Console *c = console_for(output, false);
    if (!c)
        return FALSE;
    if (!args_ok)
        return fail(ERROR_INVALID_PARAMETER);
    if (!enter_quick(c))
        return act_locked(c, act);
    const BOOL result = act(*c);
    leave_quick(c);
    return result;
}

} // namespace

BOOL GetConsoleScreenBufferInfo(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO *info) {
    return on_output(output, info != nullptr, [&](Console &c) {
        // Both sizes from the one value: read back from *info, the size would wait for its
        // two halves' stores to reach memory.
        const COORD size{static_cast<SHORT>(c.screen.width()), static_cast<SHORT>(c.screen.height())};
        info->dwSize = size;
        info->dwCursorPosition = c.cursor;
        info->wAttributes = c.attributes;
        info->srWindow = c.window;
        info->dwMaximumWindowSize = size;
        return TRUE;
    });
}

BOOL SetConsoleCursorPosition(HANDLE output, COORD position) {
    return on_output(output, true, [&](Console &c) {
        if (!c.screen.contains(position))
            return fail(ERROR_INVALID_PARAMETER);
        c.place_cursor(position);
        return TRUE;
    });
}

BOOL GetConsoleCursorInfo(HANDLE output, CONSOLE_CURSOR_INFO *info) {
    return on_output(output, info != nullptr, [&](Console &c) {
        *info = c.cursor_info;
        return TRUE;
    });
}

BOOL SetConsoleCursorInfo(HANDLE output, const CONSOLE_CURSOR_INFO *info) {
    const bool valid = info && info->dwSize >= 1 && info->dwSize <= 100;
    return on_output(output, valid, [&](Console &c) {
        c.cursor_info = {info->dwSize, info->bVisible ? TRUE : FALSE};
        c.cursor_changed = true;
        return TRUE;
    });
}

BOOL SetConsoleTextAttribute(HANDLE output, WORD attributes) {
    return on_output(output, true, [&](Console &c) {
        c.attributes = attributes;
        return TRUE;
    });
}

namespace {

// The shared shape of the run operations: resolve, lock, refuse a position outside the buffer
// (nothing done, the count 0), run.
template <typename Run>
BOOL run_cells(HANDLE output, COORD position, LPDWORD count, Run run,
               CallKind kind = CallKind::quick) {
    if (count)
        *count = 0;
    Console *c = console_for(output, false);
    if (!c)
        return FALSE;
    Call call(c, kind);
    if (!c->screen.contains(position))
        return fail(ERROR_INVALID_PARAMETER);
    DWORD n = run(c->screen);
    if (count)
        *count = n;
    return TRUE;
}

} // namespace

namespace {

// A write of characters or of attributes: the value each cell takes, the buffer's single-cell
// and run writes of it.
template <typename T, void (ScreenBuffer::*put)(int, int, T),
          DWORD (ScreenBuffer::*write_run)(COORD, const T *, DWORD)>
struct CellWrite {
    // The general path, out of line: the single-cell fast paths in front of it then need no
    // stack frame.
    WINCON_NOINLINE static BOOL general(HANDLE output, const T *values, DWORD length,
                                        COORD position, LPDWORD written) {
        return run_cells(
            output, position, written,
            [&](ScreenBuffer &s) { return (s.*write_run)(position, values, length); },
            length == 1 ? CallKind::quick : CallKind::whole);
    }

    // A single cell's write on a console a host thread shares, the light way where it can:
    // without a frame of its own, the locked way being a call of its own.
    WINCON_NOINLINE static BOOL put_shared(Console *c, const T *value, COORD position,
                                           LPDWORD written) {
        if (!c->screen.contains(position) || !enter_quick(c))
            return put_locked(c, value, position, written);
        (c->screen.*put)(position.X, position.Y, *value);
        leave_quick(c);
        if (written)
            *written = 1;
        return TRUE;
    }

    // Locked, as a quick call, without the general path's resolving and clipping (which still
    // decides a position outside).
    WINCON_NOINLINE static BOOL put_locked(Console *c, const T *value, COORD position,
                                           LPDWORD written) {
        {
            Call call(c, CallKind::quick);
            if (c->screen.contains(position)) {
                (c->screen.*put)(position.X, position.Y, *value);
                if (written)
                    *written = 1;
                return TRUE;
            }
        }
        return general(kConsoleOutput, value, 1, position, written);
    }

    // The hot path of the library: one cell at a time. Every way out is a tail call or a
    // return, so that the unshared console's path needs no stack frame.
    static BOOL write(HANDLE output, const T *values, DWORD length, COORD position,
                      LPDWORD written) {
        if (length == 1 && output == kConsoleOutput) {
            Console *c = current;
            if (c && !c->shared && c->screen.contains(position)) {
                (c->screen.*put)(position.X, position.Y, *values);
                if (written)
                    *written = 1;
                return TRUE;
            }
            if (c && c->shared)
                return put_shared(c, values, position, written);
        }
        return general(output, values, length, position, written);
    }
};

using CharWrite = CellWrite<CHAR, &ScreenBuffer::put_char, &ScreenBuffer::write_chars>;
using AttrWrite = CellWrite<WORD, &ScreenBuffer::put_attr, &ScreenBuffer::write_attrs>;

} // namespace

BOOL WriteConsoleOutputCharacterA(HANDLE output, const CHAR *text, DWORD length, COORD position,
                                  LPDWORD written) {
    return CharWrite::write(output, text, length, position, written);
}

BOOL WriteConsoleOutputAttribute(HANDLE output, const WORD *attributes, DWORD length,
                                 COORD position, LPDWORD written) {
    return AttrWrite::write(output, attributes, length, position, written);
}

BOOL ReadConsoleOutputCharacterA(HANDLE output, CHAR *text, DWORD length, COORD position,
                                 LPDWORD read) {
    return run_cells(output, position, read,
                     [&](ScreenBuffer &s) { return s.read_chars(position, text, length); });
}

BOOL ReadConsoleOutputAttribute(HANDLE output, WORD *attributes, DWORD length, COORD position,
                                LPDWORD read) {
    return run_cells(output, position, read,
                     [&](ScreenBuffer &s) { return s.read_attrs(position, attributes, length); });
}

BOOL FillConsoleOutputCharacterA(HANDLE output, CHAR ch, DWORD length, COORD position,
                                 LPDWORD written) {
    return run_cells(output, position, written,
                     [&](ScreenBuffer &s) { return s.fill_chars(position, ch, length); });
}

BOOL FillConsoleOutputAttribute(HANDLE output, WORD attribute, DWORD length, COORD position,
                                LPDWORD written) {
    return run_cells(output, position, written,
                     [&](ScreenBuffer &s) { return s.fill_attrs(position, attribute, length); });
}

namespace {

// The part of a rectangle copy that both the caller's array and the buffer hold. `region` is
// cut to the array (counted from `origin`) and then to the buffer; `origin` moves with every
// cut of the region's top or left. Returns false when nothing is left, with `region` then
// reported empty.
bool clip_copy(const ScreenBuffer &s, COORD size, COORD &origin, SMALL_RECT &region) {
    int left = region.Left, top = region.Top;
    int right = region.Right, bottom = region.Bottom;
    int ox = origin.X, oy = origin.Y;
    bool ok = right >= left && bottom >= top && ox >= 0 && oy >= 0 && ox < size.X && oy < size.Y;
    if (ok) {
        right = std::min(right, left + (size.X - 1 - ox));
        bottom = std::min(bottom, top + (size.Y - 1 - oy));
        if (left < 0) {
            ox -= left;
            left = 0;
        }
        if (top < 0) {
            oy -= top;
            top = 0;
        }
        right = std::min(right, s.width() - 1);
        bottom = std::min(bottom, s.height() - 1);
        ok = right >= left && bottom >= top;
    }
    if (!ok) {
        region.Right = static_cast<SHORT>(region.Left - 1);
        region.Bottom = static_cast<SHORT>(region.Top - 1);
        return false;
    }
    region = {static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
              static_cast<SHORT>(bottom)};
    origin = {static_cast<SHORT>(ox), static_cast<SHORT>(oy)};
    return true;
}

// The shape of both rectangle copies: resolve, lock, clip, then each row of the region with
// its part of the caller's array: copy_row(screen, x, y, n, cells) for the n cells from (x, y).
template <typename CallerCell, typename CopyRow>
BOOL copy_region(HANDLE output, CallerCell *cells, COORD size, COORD origin, SMALL_RECT *region,
                 CopyRow copy_row) {
    return on_output(output, cells && region, [&](Console &c) {
        if (!clip_copy(c.screen, size, origin, *region))
            return TRUE;
        const int n = region->Right - region->Left + 1;
        for (int y = region->Top; y <= region->Bottom; ++y)
            copy_row(c.screen, region->Left, y, n,
                     cells + (origin.Y + y - region->Top) * size.X + origin.X);
        return TRUE;
    });
}

} // namespace

BOOL ReadConsoleOutputA(HANDLE output, CHAR_INFO *cells, COORD size, COORD origin,
                        SMALL_RECT *region) {
    return copy_region(output, cells, size, origin, region,
                       [](const ScreenBuffer &s, int x, int y, int n, CHAR_INFO *out) {
                           const Cell *cell = s.row(y) + x;
                           for (int i = 0; i < n; ++i) {
                               out[i].Char.UnicodeChar = 0;
                               out[i].Char.AsciiChar = cell[i].ch;
                               out[i].Attributes = cell[i].attr;
                           }
                       });
}

BOOL WriteConsoleOutputA(HANDLE output, const CHAR_INFO *cells, COORD size, COORD origin,
                         SMALL_RECT *region) {
    return copy_region(output, cells, size, origin, region,
                       [](ScreenBuffer &s, int x, int y, int n, const CHAR_INFO *in) {
                           s.change_row(x, y, n, [in](Cell &c, int i) {
                               c = Cell{in[i].Char.AsciiChar, in[i].Attributes};
                           });
                       });
}

BOOL ScrollConsoleScreenBufferA(HANDLE output, const SMALL_RECT *scroll, const SMALL_RECT *clip,
                                COORD destination, const CHAR_INFO *fill) {
    Console *c = console_for(output, false);
    if (!c)
        return FALSE;
    if (!scroll || !fill)
        return fail(ERROR_INVALID_PARAMETER);
    Call call(c, CallKind::quick);
    const int bw = c->screen.width(), bh = c->screen.height();
    // The source, cut to the buffer; the destination moves with every cut of its top or left.
    int left = std::max<int>(scroll->Left, 0), top = std::max<int>(scroll->Top, 0);
    int right = std::min<int>(scroll->Right, bw - 1), bottom = std::min<int>(scroll->Bottom, bh - 1);
    if (right < left || bottom < top)
        return TRUE;
    int dx = destination.X + (left - scroll->Left), dy = destination.Y + (top - scroll->Top);
    SMALL_RECT cut_clip{0, 0, static_cast<SHORT>(bw - 1), static_cast<SHORT>(bh - 1)};
    if (clip) {
        cut_clip = {static_cast<SHORT>(std::max<int>(clip->Left, 0)),
                    static_cast<SHORT>(std::max<int>(clip->Top, 0)),
                    static_cast<SHORT>(std::min<int>(clip->Right, bw - 1)),
                    static_cast<SHORT>(std::min<int>(clip->Bottom, bh - 1))};
        if (cut_clip.Right < cut_clip.Left || cut_clip.Bottom < cut_clip.Top)
            return TRUE;
    }
    c->screen.scroll({static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                      static_cast<SHORT>(bottom)},
                     cut_clip, dx, dy, Cell{fill->Char.AsciiChar, fill->Attributes});
    return TRUE;
}

BOOL WriteConsoleA(HANDLE output, const void *text, DWORD length, LPDWORD written, void *) {
    if (written)
        *written = 0;
    Console *c = console_for(output, false);
    if (!c)
        return FALSE;
    Call call(c);
    c->write_text(static_cast<const char *>(text), length);
    if (written)
        *written = length;
    return TRUE;
}

namespace {

// The shape of both mode calls: resolve the handle (input or output), refuse missing
// arguments, lock, act on that side's mode.
template <typename Act> BOOL on_mode(HANDLE handle, bool args_ok, Act act) {
    const bool input = handle == kConsoleInput;
    Console *c = console_for(handle, input);
    if (!c)
        return FALSE;
    if (!args_ok)
        return fail(ERROR_INVALID_PARAMETER);
    Call call(c);
    act(input ? c->input_mode : c->output_mode);
    return TRUE;
}

} // namespace

BOOL GetConsoleMode(HANDLE handle, LPDWORD mode) {
    return on_mode(handle, mode != nullptr, [&](DWORD &current) { *mode = current; });
}

BOOL SetConsoleMode(HANDLE handle, DWORD mode) {
    return on_mode(handle, true, [&](DWORD &current) { current = mode; });
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    if (handle == kConsoleInput) {
        Console *c = registry::active();
        if (!c) {
            last_error = ERROR_INVALID_HANDLE;
            return WAIT_FAILED;
        }
        Call call(c);
        if (!c->input.empty())
            return WAIT_OBJECT_0;
        if (!c->host)
            return WAIT_FAILED;
        DWORD r = c->host->wait_for_input(*c, call.lock, milliseconds);
        if (r == WAIT_FAILED)
            last_error = ERROR_BROKEN_PIPE;
        return r;
    }
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        last_error = ERROR_INVALID_HANDLE;
        return WAIT_FAILED;
    }
    // Any other handle is a stream or a screen buffer, which is always signalled.
    return WAIT_OBJECT_0;
}

BOOL GetNumberOfConsoleInputEvents(HANDLE input, LPDWORD count) {
    Console *c = console_for(input, true);
    if (!c)
        return FALSE;
    if (!count)
        return fail(ERROR_INVALID_PARAMETER);
    Call call(c);
    if (c->host)
        c->host->take_in_input(*c);
    // Once the input has gone and nothing is left, the count fails, so a reader stops asking.
    if (c->input.empty() && c->host && !c->host->input_alive())
        return fail(ERROR_BROKEN_PIPE);
    *count = static_cast<DWORD>(c->input.size());
    return TRUE;
}

namespace {

BOOL take_input(HANDLE input, INPUT_RECORD *records, DWORD length, LPDWORD read, bool remove) {
    if (read)
        *read = 0;
    Console *c = console_for(input, true);
    if (!c)
        return FALSE;
    if (!records || !read)
        return fail(ERROR_INVALID_PARAMETER);
    Call call(c);
    if (remove && length > 0 && c->input.empty()) {
        // A read blocks until there is something to read.
        if (!c->host || c->host->wait_for_input(*c, call.lock, INFINITE) != WAIT_OBJECT_0 ||
            c->input.empty())
            return fail(ERROR_BROKEN_PIPE);
    }
    DWORD n = static_cast<DWORD>(std::min<std::size_t>(length, c->input.size()));
    std::copy_n(c->input.begin(), n, records);
    if (remove)
        c->input.pop_front(n);
    *read = n;
    return TRUE;
}

} // namespace

BOOL ReadConsoleInputA(HANDLE input, INPUT_RECORD *records, DWORD length, LPDWORD read) {
    return take_input(input, records, length, read, true);
}

BOOL PeekConsoleInputA(HANDLE input, INPUT_RECORD *records, DWORD length, LPDWORD read) {
    return take_input(input, records, length, read, false);
}

BOOL WriteConsoleInputA(HANDLE input, const INPUT_RECORD *records, DWORD length,
                        LPDWORD written) {
    if (written)
        *written = 0;
    Console *c = console_for(input, true);
    if (!c)
        return FALSE;
    if (!records || !written)
        return fail(ERROR_INVALID_PARAMETER);
    Call call(c);
    c->queue_input(records, length);
    *written = length;
    return TRUE;
}

BOOL FlushConsoleInputBuffer(HANDLE input) {
    Console *c = console_for(input, true);
    if (!c)
        return FALSE;
    Call call(c);
    c->input.clear();
    return TRUE;
}

BOOL ReadConsoleA(HANDLE input, void *buffer, DWORD length, LPDWORD read, void *) {
    if (read)
        *read = 0;
    Console *c = console_for(input, true);
    if (!c)
        return FALSE;
    if (!buffer || !read)
        return fail(ERROR_INVALID_PARAMETER);
    Call call(c);
    auto wait = [&] {
        return c->host && c->host->wait_for_input(*c, call.lock, INFINITE) == WAIT_OBJECT_0;
    };
    std::string got;
    if (c->input_mode & ENABLE_LINE_INPUT) {
        const bool echo = (c->input_mode & ENABLE_ECHO_INPUT) != 0;
        while (c->line_rest.empty()) {
            if (c->line_editor.take_keys(*c, echo))
                c->line_rest = c->line_editor.take_line();
            else if (!wait())
                return fail(ERROR_BROKEN_PIPE);
        }
        got = c->line_rest.substr(0, length);
        c->line_rest.erase(0, got.size());
    } else {
        while (length > 0 && (got = take_raw_characters(c->input, length)).empty())
            if (!wait())
                return fail(ERROR_BROKEN_PIPE);
    }
    std::copy(got.begin(), got.end(), static_cast<char *>(buffer));
    *read = static_cast<DWORD>(got.size());
    return TRUE;
}

DWORD GetLastError() { return last_error; }

void SetLastError(DWORD code) { last_error = code; }

DWORD GetTickCount() {
    using namespace std::chrono;
    return static_cast<DWORD>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Sleep(DWORD milliseconds) {
    Console *c = reg().console.get();
    if (c && c->host)
        c->host->sleep(*c, milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

BOOL MessageBeep(UINT) {
    Console *c = registry::active();
    if (c && c->host) {
        Call call(c);
        c->host->bell(*c);
    }
    return TRUE;
}

int _kbhit() {
    Console *c = registry::active();
    if (!c || !c->host || !c->host->input_is_console())
        return 0;
    Call call(c);
    c->host->take_in_input(*c);
    for (const INPUT_RECORD &r : c->input)
        if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown)
            return 1;
    return 0;
}

} // namespace wincon
