/*
 * Turns console state into terminal output: draw has the renderer fill frame_ with what changed
 * and writes it out, while repaint first marks everything changed. The dirty marks are cleared
 * once rendered, before the write. A failed write clears alive_, after which can_draw refuses
 * later frames.
 */
#include "terminal_frames.h"

#include "terminal_modes.h"
#include "write_all.h"

namespace wincon {

namespace {

// Turned on while the console is attached, where the terminal supports it: pasted text comes
// bracketed.
constexpr char kTakeSequence[] = "\x1b[?2004h";

} // namespace

TerminalFrames::TerminalFrames(int out_fd, const Renderer::Options &drawing, const winsize &size)
    : out_fd_(out_fd), alive_(out_fd >= 0), renderer_(drawing) {
    renderer_.resize(size.ws_col, size.ws_row);
}

void TerminalFrames::take_features(const KeyDecoder::Features &features, bool keys_read) {
    if (out_fd_ < 0)
        return;
    paste_ = keys_read && features.bracketed_paste;
    Renderer::Options drawing;
    drawing.synchronized = features.synchronized;
    drawing.cursor_shape = features.cursor_shape;
    renderer_.set_features(drawing.synchronized, drawing.cursor_shape);
    // Prepared before bracketed paste is turned on, so that a hand-back between the two steps
    // already accounts for it.
    terminal_modes::prepare_hand_back(out_fd_, Renderer::restore_sequence(drawing, paste_));
    if (paste_)
        write_all(out_fd_, kTakeSequence, sizeof kTakeSequence - 1);
}

void TerminalFrames::resumed() {
    if (alive_ && paste_)
        write_all(out_fd_, kTakeSequence, sizeof kTakeSequence - 1);
}

void TerminalFrames::note_cursor(const Console &c) {
    // Buffer position to window position: row 30 with the window's top at 10 is row 20.
    terminal_modes::set_cursor(c.cursor.X - c.window.Left, c.cursor.Y - c.window.Top);
}

bool TerminalFrames::draw(Console &c, bool with_bell) {
    if (!can_draw())
        return false;
    frame_.clear();
    if (changed(c)) {
        renderer_.render(c.screen, c.window, c.cursor, c.cursor_info, frame_);
        c.screen.clear_dirty();
        c.cursor_changed = false;
        note_cursor(c);
    }
    if (with_bell)
        renderer_.bell(frame_);
    if (!frame_.empty() && !write_all(out_fd_, frame_.data(), frame_.size()))
        alive_ = false;
    return true;
}

bool TerminalFrames::repaint(Console &c) {
    renderer_.resize(c.window.Right - c.window.Left + 1, c.window.Bottom - c.window.Top + 1);
    // Makes changed() true even when nothing was altered; if draw cannot draw now, the marks stay
    // for a later frame.
    c.screen.mark_all_dirty();
    c.cursor_changed = true;
    return draw(c, false);
}

} // namespace wincon
