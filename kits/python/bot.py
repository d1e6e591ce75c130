#!/usr/bin/env python3
"""A Vantor player in Python 3, standard library only.

The engine starts the player with -cp CMDPIPE -sp STATEPIPE. Every turn it sends one
124-line state message on the state pipe; the player answers with one move line on the
command pipe. A message whose turn number is -1 ends the match: no answer, exit status 0.

Change choose_move() below; the rest is the plumbing.

    python3 bot.py -cp CMD -sp STATE     play through the engine's pipes
    python3 bot.py --dump FILE           print the records of the messages in FILE
"""

import errno
import math
import os
import re
import select
import stat
import sys
import time

# The engine must keep its data coming: a silence this long means it is gone.
READ_TIMEOUT_S = 0.2
# How long the command pipe's open waits for the engine to open its end.
OPEN_TIMEOUT_S = 3.0
TRAIL_SIZE = 175
RED, BLUE, NEUTRAL = 0, 1, 2


class Puck:
    def __init__(self, x, y, vx, vy, color):
        self.x, self.y, self.vx, self.vy, self.color = x, y, vx, vy, color


class Bumper:
    def __init__(self, x, y, vx, vy):
        self.x, self.y, self.vx, self.vy = x, y, vx, vy


class Sled:
    def __init__(self, x, y, dir, trail):
        self.x, self.y, self.dir = x, y, dir  # dir: heading in radians
        self.trail = trail  # [(x, y), ...] in the order the engine sent them


class State:
    def __init__(self, turn, pucks, bumpers, sleds):
        self.turn, self.pucks, self.bumpers, self.sleds = turn, pucks, bumpers, sleds


class Move:
    def __init__(self):
        self.bump1 = (0.0, 0.0)  # acceleration asked for the first bumper
        self.bump2 = (0.0, 0.0)  # ... and for the second
        self.sled_turn = 0.0     # turn asked of the sled


# ---------------------------------------------------------------------------------------
# The strategy: the one place to change.
# ---------------------------------------------------------------------------------------
def choose_move(state, draw):
    """Turns sled 0 toward the nearest neutral puck and shows which one it chose."""
    move = Move()
    sled = state.sleds[0]
    free = [p for p in state.pucks if p.color == NEUTRAL]
    if not free:
        return move
    target = min(free, key=lambda p: (p.x - sled.x) ** 2 + (p.y - sled.y) ** 2)
    wanted = math.atan2(target.y - sled.y, target.x - sled.x)
    # The shorter way round, at most 0.2 radians a turn.
    delta = (wanted - sled.dir + math.pi) % (2 * math.pi) - math.pi
    move.sled_turn = max(-0.2, min(0.2, delta))
    draw.line("aim", "yellow", sled.x, sled.y, target.x, target.y)
    draw.circle("aim", "white", target.x, target.y, 12)
    draw.log("target %.0f,%.0f turn %.2f" % (target.x, target.y, move.sled_turn))
    return move


# ---------------------------------------------------------------------------------------
# Drawing records: what the player wants to see over the field when the match is replayed.
# Written to the file named by VANTOR_DEBUG_FILE; without it nothing is written.
# ---------------------------------------------------------------------------------------
COLOURS = ("black", "white", "blue", "green", "cyan", "red", "magenta", "darkyellow", "yellow")


class Drawing:
    def __init__(self):
        name = os.environ.get("VANTOR_DEBUG_FILE", "")
        self._file = open(name, "a", encoding="utf-8") if name else None
        self._lines = []
        self.turn = 0

    def _add(self, text):
        if self._file:
            self._lines.append("%d %s\n" % (self.turn, text))

    @staticmethod
    def _layer(name):
        safe = "".join(c if c.isascii() and (c.isalnum() or c in "_.-") else "_" for c in name)
        return (safe or "_")[:32]

    @staticmethod
    def _text(text):
        return "".join(" " if ord(c) < 32 or ord(c) == 127 else c for c in str(text)).strip()

    def _shape(self, kind, layer, colour, numbers, text=""):
        if colour not in COLOURS:
            raise ValueError("colour must be one of " + " ".join(COLOURS))
        # A value that is not finite would not read: it is written as 0.
        nums = " ".join("%.2f" % (v + 0.0 if math.isfinite(v) else 0.0) for v in numbers)
        self._add(" ".join(f for f in (kind, self._layer(layer), colour, nums, text) if f))

    def circle(self, layer, colour, x, y, radius):
        self._shape("circle", layer, colour, (x, y, abs(radius)))

    def line(self, layer, colour, x1, y1, x2, y2):
        self._shape("line", layer, colour, (x1, y1, x2, y2))

    def cross(self, layer, colour, x, y, size):
        self._shape("cross", layer, colour, (x, y, abs(size)))

    def text(self, layer, colour, x, y, text):
        text = self._text(text)
        if text:  # a text record without text would not read
            self._shape("text", layer, colour, (x, y), text)

    def log(self, text):
        self._add("log " + self._text(text))

    def flush(self):
        """Appends the turn's records in one write; called before the move is sent."""
        if self._file and self._lines:
            self._file.write("".join(self._lines))
            self._file.flush()
        self._lines = []


# ---------------------------------------------------------------------------------------
# Reading the state message.
# ---------------------------------------------------------------------------------------
class BadMessage(Exception):
    pass


def _take(tokens, index, convert, what):
    """Token `index` of a line, converted; a missing or bad token stops with `what`."""
    try:
        return convert(tokens[index])
    except (IndexError, ValueError):
        raise BadMessage(what) from None


INT = re.compile(r"[+-]?[0-9]+")
REAL = re.compile(r"[+-]?[0-9]+(\.[0-9]*)?([eE][+-]?[0-9]+)?")
FLOAT_MAX = 3.4028234663852886e38


def _int(token):
    if not INT.fullmatch(token) or not -2**31 <= int(token) < 2**31:
        raise ValueError(token)
    return int(token)


def _real(token):
    # Plain decimal numbers only: no inf, nan, hexadecimal forms or digit separators.
    if not REAL.fullmatch(token) or abs(float(token)) > FLOAT_MAX:
        raise ValueError(token)
    return float(token)


def _color(token):
    if token not in ("0", "1", "2"):
        raise ValueError(token)
    return int(token)


def read_state(next_line):
    """Reads one whole message; next_line() gives the next line without its line feed."""

    XY = ("Vec[X]?", "Vec[Y]?")  # what a bad coordinate of a point stops with

    def tokens():
        return next_line().replace("\t", " ").split()

    def count(expected, what):
        if _take(tokens(), 0, _int, "ReadInt?") != expected:
            raise BadMessage(what)

    turn = _take(tokens(), 0, _int, "ReadInt?")
    count(112, "NumPucksSent?")
    pucks = []
    for _ in range(112):
        t = tokens()
        x, y, vx, vy = (_take(t, i, _real, XY[i % 2]) for i in range(4))
        pucks.append(Puck(x, y, vx, vy, _take(t, 4, _color, "color?")))
    count(4, "NumBumpersSent?")
    bumpers = []
    for _ in range(4):
        t = tokens()
        bumpers.append(Bumper(*(_take(t, i, _real, XY[i % 2]) for i in range(4))))
    count(2, "NumSledsSent?")
    sleds = []
    for _ in range(2):
        t = tokens()
        x, y = (_take(t, i, _real, XY[i]) for i in range(2))
        dir = _take(t, 2, _real, "ReadReal?")
        t = tokens()
        # More points than a trail holds: the first TRAIL_SIZE are kept.
        n = min(_take(t, 0, _int, "ReadInt?"), TRAIL_SIZE)
        values = [_take(t, i, _real, XY[(i - 1) % 2]) for i in range(1, 1 + 2 * max(n, 0))]
        sleds.append(Sled(x, y, dir, list(zip(values[0::2], values[1::2]))))
    return State(turn, pucks, bumpers, sleds)


def format_move(move):
    values = (move.bump1[0], move.bump1[1], move.bump2[0], move.bump2[1], move.sled_turn)
    # Rounded first, so that -0.001 is written 0.00; adding 0.0 turns -0.0 into 0.0.
    return " ".join("%.2f" % (round(v, 2) + 0.0) for v in values) + "\n"


# ---------------------------------------------------------------------------------------
# The pipes.
# ---------------------------------------------------------------------------------------
class EngineGone(Exception):
    pass


def pipe_directory():
    """The folder of the pipe files, as the engine finds it."""
    folder = os.environ.get("VANTOR_PIPE_DIR")
    if not folder:
        run = os.environ.get("XDG_RUNTIME_DIR")
        folder = run + "/vantor-pipes" if run else "/tmp/vantor-pipes-%d" % os.geteuid()
    os.makedirs(folder, mode=0o700, exist_ok=True)
    return folder


def pipe_file(name):
    """The file of a pipe name: without a PIPE: prefix and options, in upper case."""
    if name[:5].upper() == "PIPE:":
        name = name[5:]
    return os.path.join(pipe_directory(), name.split("/")[0].upper())


def _make_fifo(path):
    try:
        os.mkfifo(path, 0o600)
    except FileExistsError:
        if not stat.S_ISFIFO(os.stat(path).st_mode):
            raise


def open_state_pipe(name):
    path = pipe_file(name)
    _make_fifo(path)
    return os.open(path, os.O_RDONLY | os.O_NONBLOCK)  # returns at once


def open_command_pipe(name):
    path = pipe_file(name)
    _make_fifo(path)
    deadline = time.monotonic() + OPEN_TIMEOUT_S
    while True:
        try:
            fd = os.open(path, os.O_WRONLY | os.O_NONBLOCK)
            os.set_blocking(fd, True)
            return fd
        except OSError as e:  # ENXIO: the engine has not opened its end yet
            if e.errno != errno.ENXIO or time.monotonic() > deadline:
                raise
            time.sleep(0.005)


class PipeLines:
    """Lines of the state pipe; a silence of READ_TIMEOUT_S or the engine gone ends the bot."""

    def __init__(self, fd):
        self.fd, self.buffer = fd, b""

    def __call__(self):
        while b"\n" not in self.buffer:
            ready, _, _ = select.select([self.fd], [], [], READ_TIMEOUT_S)
            if not ready:
                raise EngineGone("no state data for %d ms" % (READ_TIMEOUT_S * 1000))
            try:
                chunk = os.read(self.fd, 65536)
            except BlockingIOError:
                continue
            if not chunk:
                raise EngineGone("the engine closed the state pipe")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode("latin-1")


def play(cmd_name, state_name):
    state_fd = open_state_pipe(state_name)  # the state pipe first, then the command pipe
    cmd_fd = open_command_pipe(cmd_name)
    lines, draw = PipeLines(state_fd), Drawing()
    while True:
        state = read_state(lines)
        if state.turn == -1:
            break
        draw.turn = state.turn
        move = choose_move(state, draw)
        draw.flush()
        os.write(cmd_fd, format_move(move).encode())
    os.close(cmd_fd)
    os.close(state_fd)


def dump(path):
    """Prints the records of every message in a file, in the kits' common text form."""
    with open(path, encoding="latin-1", newline="\n") as f:
        lines = f.read().split("\n")[:-1]  # text after the last line feed is no line
    position = 0

    def next_line():
        nonlocal position
        if position == len(lines):
            raise BadMessage("NxtLine?")
        position += 1
        return lines[position - 1]

    out = []
    r = lambda v: "%.3f" % (v + 0.0)
    while position < len(lines):
        s = read_state(next_line)
        out.append("turn %d" % s.turn)
        for i, p in enumerate(s.pucks):
            out.append("puck %d %s %s %s %s %d" % (i, r(p.x), r(p.y), r(p.vx), r(p.vy), p.color))
        for i, b in enumerate(s.bumpers):
            out.append("bumper %d %s %s %s %s" % (i, r(b.x), r(b.y), r(b.vx), r(b.vy)))
        for i, d in enumerate(s.sleds):
            out.append("sled %d %s %s %s %d" % (i, r(d.x), r(d.y), r(d.dir), len(d.trail)))
            out.append(" ".join(["trail %d" % i] + ["%s %s" % (r(x), r(y)) for x, y in d.trail]))
    sys.stdout.write("\n".join(out) + "\n")


USAGE = "usage: bot.py -cp CMDPIPE -sp STATEPIPE | --dump FILE\n"


def main(args):
    if args == ["--help"]:
        sys.stdout.write(USAGE)
        return 0
    if len(args) == 2 and args[0] == "--dump":
        dump(args[1])
        return 0
    names = dict(zip(args[0::2], args[1::2]))
    if len(args) != 4 or set(names) != {"-cp", "-sp"}:
        sys.stderr.write(USAGE)
        return 2
    play(names["-cp"], names["-sp"])
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except BadMessage as e:
        sys.exit("%s\nthe state message does not read" % e)
    except EngineGone as e:
        sys.exit("PipeIOTimeOut\n%s" % e)
