// key_feeder: types a scripted key session into the console it shares with a child program, as
// a person at a Windows console would, and writes down what the console shows.
//
//   key_feeder SESSION DUMP PROGRAM [ARGUMENTS...]
//
// It starts PROGRAM in its own console, then runs SESSION line by line:
//   type TEXT    the keys that type TEXT (letters, digits, space, US punctuation)
//   key NAME     one named key: Esc, Enter, Backspace, Tab, Up, Down, Left, Right, Home, End,
//                PageUp, PageDown, Insert, Delete, F1 ... F12
//   wait TEXT    until the visible window shows TEXT somewhere and has not changed for
//                100 ms (at most 15 s)
//   pause MS     a pause
//   snap NAME    the visible window, written to DUMP as screen NAME
// Blank lines and lines starting with '#' are skipped. Each key becomes the records a Windows
// console queues for it (see us_keyboard.h), with Shift held for a shifted character. When the session is done it waits for PROGRAM (at most 30 s), writes the
// final screen and PROGRAM's exit status to DUMP and exits with that status.
//
// DUMP is text: "screen NAME WIDTH HEIGHT CURSORX CURSORY", then a line per row of the window
// with its characters and attributes in hex ("CC" and "AAAA" a cell), and finally
// "status N" or "error WHAT". The feeder itself writes nothing to the console.
#include <windows.h>

#include "us_keyboard.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWaitForTextMs = 15000;
constexpr DWORD kWaitForExitMs = 30000;
constexpr DWORD kPollMs = 20;
constexpr DWORD kSettleMs = 100;

HANDLE console_in;
HANDLE console_out;

struct Key {
    WORD vk;
    char ch;
    DWORD state;
};

// A keystroke, Shift held around it when its state has Shift.
void press(const Key &key) {
    static constexpr wincon::us_keyboard::Modifier shift_held[] = {wincon::us_keyboard::kShift};
    const wincon::us_keyboard::Key pressed{key.vk, 0, (key.state & ENHANCED_KEY) != 0};
    std::vector<INPUT_RECORD> records;
    wincon::us_keyboard::append_keystroke(records, pressed, key.ch, key.state & SHIFT_PRESSED,
                                          shift_held);
    for (INPUT_RECORD &record : records) {
        // Each record with the scan code the system's layout gives its key.
        KEY_EVENT_RECORD &k = record.Event.KeyEvent;
        k.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyA(k.wVirtualKeyCode, MAPVK_VK_TO_VSC));
        DWORD written = 0;
        WriteConsoleInputA(console_in, &record, 1, &written);
    }
}

// The key that types c on a US keyboard.
std::optional<Key> key_for(char c) {
    std::optional<wincon::us_keyboard::Typed> key = wincon::us_keyboard::key_for(c);
    if (!key)
        return std::nullopt;
    return Key{key->key.vk, c, key->shifted ? DWORD{SHIFT_PRESSED} : DWORD{0}};
}

std::optional<Key> named_key(const std::string &name) {
    struct Named {
        const char *name;
        Key key;
    };
    static const Named keys[] = {
        {"Esc", {VK_ESCAPE, 27, 0}},
        {"Enter", {VK_RETURN, 13, 0}},
        {"Backspace", {VK_BACK, 8, 0}},
        {"Tab", {VK_TAB, 9, 0}},
        {"Up", {VK_UP, 0, ENHANCED_KEY}},
        {"Down", {VK_DOWN, 0, ENHANCED_KEY}},
        {"Left", {VK_LEFT, 0, ENHANCED_KEY}},
        {"Right", {VK_RIGHT, 0, ENHANCED_KEY}},
        {"Home", {VK_HOME, 0, ENHANCED_KEY}},
        {"End", {VK_END, 0, ENHANCED_KEY}},
        {"PageUp", {VK_PRIOR, 0, ENHANCED_KEY}},
        {"PageDown", {VK_NEXT, 0, ENHANCED_KEY}},
        {"Insert", {VK_INSERT, 0, ENHANCED_KEY}},
        {"Delete", {VK_DELETE, 0, ENHANCED_KEY}},
    };
    for (const Named &n : keys)
        if (name == n.name)
            return n.key;
    if (name.size() >= 2 && name[0] == 'F') {
        int f = std::atoi(name.c_str() + 1);
        if (f >= 1 && f <= 12)
            return Key{static_cast<WORD>(VK_F1 + f - 1), 0, 0};
    }
    return std::nullopt;
}

struct Screen {
    int width = 0, height = 0;
    COORD cursor{};
    std::vector<CHAR_INFO> cells;
};

// The visible window's cells and the cursor relative to it.
bool read_screen(Screen &screen) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console_out, &info))
        return false;
    SMALL_RECT region = info.srWindow;
    screen.width = region.Right - region.Left + 1;
    screen.height = region.Bottom - region.Top + 1;
    screen.cursor = {static_cast<SHORT>(info.dwCursorPosition.X - region.Left),
                     static_cast<SHORT>(info.dwCursorPosition.Y - region.Top)};
    screen.cells.assign(static_cast<std::size_t>(screen.width * screen.height), CHAR_INFO{});
    return ReadConsoleOutputA(console_out, screen.cells.data(),
                              {static_cast<SHORT>(screen.width), static_cast<SHORT>(screen.height)},
                              {0, 0}, &region) != 0;
}

bool shows(const Screen &screen, const std::string &text) {
    for (int y = 0; y < screen.height; ++y) {
        std::string row;
        for (int x = 0; x < screen.width; ++x)
            row += screen.cells[static_cast<std::size_t>(y * screen.width + x)].Char.AsciiChar;
        if (row.find(text) != std::string::npos)
            return true;
    }
    return false;
}

bool same(const Screen &a, const Screen &b) {
    if (a.width != b.width || a.height != b.height || a.cursor.X != b.cursor.X ||
        a.cursor.Y != b.cursor.Y)
        return false;
    for (std::size_t i = 0; i < a.cells.size(); ++i)
        if (a.cells[i].Char.AsciiChar != b.cells[i].Char.AsciiChar ||
            a.cells[i].Attributes != b.cells[i].Attributes)
            return false;
    return true;
}

void write_screen(std::ofstream &dump, const std::string &name) {
    Screen screen;
    if (!read_screen(screen)) {
        dump << "error cannot read the screen for " << name << "\n";
        return;
    }
    dump << "screen " << name << ' ' << screen.width << ' ' << screen.height << ' '
         << screen.cursor.X << ' ' << screen.cursor.Y << '\n';
    char hex[8];
    for (int y = 0; y < screen.height; ++y) {
        std::string chars, attrs;
        for (int x = 0; x < screen.width; ++x) {
            const CHAR_INFO &c = screen.cells[static_cast<std::size_t>(y * screen.width + x)];
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c.Char.AsciiChar));
            chars += hex;
            std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c.Attributes));
            attrs += hex;
        }
        dump << chars << ' ' << attrs << '\n';
    }
    dump.flush();
}

// Runs one line of the session; false, with the reason in `error`, when it cannot.
bool run_step(const std::string &line, std::ofstream &dump, std::string &error) {
    std::size_t space = line.find(' ');
    std::string verb = line.substr(0, space);
    std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
    if (verb == "type") {
        for (char c : arg) {
            std::optional<Key> key = key_for(c);
            if (!key) {
                error = "no key types '" + std::string(1, c) + "'";
                return false;
            }
            press(*key);
        }
        return true;
    }
    if (verb == "key") {
        std::optional<Key> key = named_key(arg);
        if (!key) {
            error = "unknown key " + arg;
            return false;
        }
        press(*key);
        return true;
    }
    if (verb == "wait") {
        // The text, on a screen that has stopped changing: a line is written cell by cell.
        Screen last;
        DWORD settled = 0;
        for (DWORD waited = 0; waited < kWaitForTextMs; waited += kPollMs) {
            Screen screen;
            if (read_screen(screen) && shows(screen, arg)) {
                settled = same(screen, last) ? settled + kPollMs : 0;
                if (settled >= kSettleMs)
                    return true;
                last = screen;
            }
            Sleep(kPollMs);
        }
        error = "the screen never showed \"" + arg + "\"";
        return false;
    }
    if (verb == "pause") {
        Sleep(static_cast<DWORD>(std::atoi(arg.c_str())));
        return true;
    }
    if (verb == "snap") {
        write_screen(dump, arg);
        return true;
    }
    error = "unknown step: " + line;
    return false;
}

std::string quoted(const char *arg) {
    std::string s = "\"";
    for (const char *p = arg; *p; ++p) {
        if (*p == '"')
            s += '\\';
        s += *p;
    }
    return s + "\"";
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: key_feeder SESSION DUMP PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    std::ifstream session(argv[1]);
    std::ofstream dump(argv[2], std::ios::binary | std::ios::trunc);
    if (!session || !dump) {
        std::fprintf(stderr, "key_feeder: cannot open %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    // The console itself, whatever the standard handles have become.
    console_in = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    console_out = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (console_in == INVALID_HANDLE_VALUE || console_out == INVALID_HANDLE_VALUE) {
        dump << "error no console\n";
        return 2;
    }

    std::string command;
    for (int i = 3; i < argc; ++i)
        command += (i > 3 ? " " : "") + quoted(argv[i]);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &child)) {
        dump << "error cannot start " << command << ": code " << GetLastError() << "\n";
        return 2;
    }

    std::string line, error;
    while (error.empty() && std::getline(session, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        run_step(line, dump, error);
    }

    DWORD status = 0;
    if (error.empty() && WaitForSingleObject(child.hProcess, kWaitForExitMs) != WAIT_OBJECT_0)
        error = "the program did not end";
    if (error.empty())
        GetExitCodeProcess(child.hProcess, &status);
    write_screen(dump, "final");
    if (!error.empty()) {
        TerminateProcess(child.hProcess, 99);
        dump << "error " << error << "\n";
        return 2;
    }
    dump << "status " << status << "\n";
    return static_cast<int>(status);
}
