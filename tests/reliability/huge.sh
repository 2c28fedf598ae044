#!/bin/sh
# A terminal reporting sizes beyond what a console's 16-bit coordinates hold: each side is cut
# to 32766 and the whole to 2^24 cells (the rows give way). Run in a pseudo-terminal of the
# test's own, which answers the start-up queries and takes whatever is drawn.
PROBE=$1 WORK=$2
command -v python3 >/dev/null 2>&1 || { echo "python3 is not installed: skipped"; exit 77; }

check() {
    python3 - "$PROBE" "$WORK/log" "$1" "$2" <<'PY' || exit 1
import fcntl, os, select, struct, subprocess, sys, termios, time
probe, log, cols, rows = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
master, slave = os.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
child = subprocess.Popen([probe, "size", log], stdin=slave, stdout=slave, stderr=slave,
                         env=dict(os.environ, TERM="xterm"), start_new_session=True)
os.close(slave)
deadline = time.time() + 30
pending = b""
while child.poll() is None and time.time() < deadline:
    ready, _, _ = select.select([master], [], [], 0.1)
    if not ready:
        continue
    try:
        pending += os.read(master, 65536)
    except OSError:
        break
    for query, reply in ((b"\x1b[6n", b"\x1b[1;1R"), (b"\x1b[c", b"\x1b[?1;2c")):
        if query in pending:
            os.write(master, reply)
            pending = pending.replace(query, b"")
    pending = pending[-16:]
try:
    child.wait(timeout=max(0.0, deadline - time.time()))
except subprocess.TimeoutExpired:
    child.kill()
    sys.exit("FAIL: %dx%d: the probe did not end" % (cols, rows))
sys.exit(0 if child.returncode == 0 else "FAIL: %dx%d: exit status %d" % (cols, rows, child.returncode))
PY
    grep -qx "size $3 buffer $3" "$WORK/log" || { echo "FAIL: $1x$2: $(head -1 "$WORK/log")" >&2; exit 1; }
}

check 40000 40000 32766x512
check 65535 1 32766x1
check 300 65535 300x32766
check 32767 32767 32766x512
echo "ok"
