"""Standard MIDI files: "MThd", u32 6, u16 format (0: one track, 1: several
played together), u16 track count, u16 division (ticks a quarter note), then
per track "MTrk", u32 size and its events, each a variable-length delta time
(7 bits a byte, high bit set on all but the last) and a message: a channel
message (running status: the status byte may be left out when it repeats),
a meta event (FF type length data) or a system exclusive (F0 length data).
All numbers are big-endian. Every track ends with the meta event 2F."""
import struct


def varlen(n: int) -> bytes:
    if n < 0 or n > 0x0FFFFFFF:
        raise ValueError("delta time out of range")
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


class track:
    """Events at absolute ticks. At one tick, note-offs go before the rest,
    so that a note repeated on the beat is not cut by its own end."""

    def __init__(self, name: str = ""):
        self.events = []  # (tick, order, serial, message bytes)
        if name:
            self.meta(0, 0x03, name.encode("latin-1"))

    def _add(self, tick: int, order: int, msg: bytes):
        self.events.append((tick, order, len(self.events), msg))

    def meta(self, tick: int, kind: int, data: bytes):
        self._add(tick, 1, bytes([0xFF, kind]) + varlen(len(data)) + data)

    def tempo(self, tick: int, bpm: float):
        self.meta(tick, 0x51, struct.pack(">I", round(60000000 / bpm))[1:])

    def timesig(self, tick: int, num: int, den: int):
        self.meta(tick, 0x58, bytes([num, den.bit_length() - 1, 24, 8]))

    def program(self, tick: int, ch: int, prog: int):
        self._add(tick, 1, bytes([0xC0 | ch, prog]))

    def control(self, tick: int, ch: int, cc: int, value: int):
        self._add(tick, 1, bytes([0xB0 | ch, cc, value]))

    def note(self, tick: int, ch: int, key: int, vel: int, length: int):
        self._add(tick, 2, bytes([0x90 | ch, key, vel]))
        # A note-off as a note-on of velocity 0 (lets running status run on).
        self._add(tick + length, 0, bytes([0x90 | ch, key, 0]))

    def merge(self, other: "track"):
        for tick, order, _, msg in other.events:
            self._add(tick, order, msg)

    def chunk(self, end: int, running: bool) -> bytes:
        body = bytearray()
        now, status = 0, 0
        for tick, _, _, msg in sorted(self.events):
            if tick > end:
                raise ValueError("event after the end of the track")
            body += varlen(tick - now)
            now = tick
            if msg[0] < 0xF0 and running and msg[0] == status:
                body += msg[1:]
            else:
                body += msg
            status = msg[0] if msg[0] < 0xF0 else 0
        body += varlen(end - now) + b"\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def smf(tracks, division: int, fmt: int, end: int, running: bool = True) -> bytes:
    """A file of the tracks, all ending at tick end; format 0 merges them
    into one track."""
    if fmt == 0:
        one = track()
        for t in tracks:
            one.merge(t)
        tracks = [one]
    head = b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division)
    return head + b"".join(t.chunk(end, running) for t in tracks)
