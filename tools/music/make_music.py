#!/usr/bin/env python3
"""Writes the show's music, "Quenmar Drift", as a FastTracker 2 module (XM).

A chiptune in A minor at 125 BPM: every instrument is computed below (pulse
waves, one with a sweeping duty cycle, saw, triangle and noise drums) and the
song is written out from the score at the end of this file. Only the standard
library is used, and the output is the same byte for byte on every run.

    make_music.py OUTPUT.xm
"""

import math
import struct
import sys

# ------------------------------------------------------------------ timing

SPEED = 6          # ticks per row
BPM = 125          # 50 ticks a second: a row is a sixteenth note at 125 beats a minute
ROWS = 64          # a pattern is four bars of sixteen rows
C4_RATE = 8363     # the rate at which an XM sample plays note C-4 with no transpose

# ------------------------------------------------------------------ notes

NOTE_OFF = 97
SEMITONES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note_number(name):
    """XM note number of a name like "A5", "C#6" or "Bb4" (1 is C-0)."""
    semitone = SEMITONES[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semitone += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semitone -= 1
        rest = rest[1:]
    return 12 * int(rest) + semitone + 1


# ------------------------------------------------------------------ synthesis

class Noise:
    """A small xorshift generator, so the drums come out the same on every run."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0


def to_8bit(values, peak=1.0):
    """Scales a wave so its largest value reaches `peak` of full scale."""
    top = max(abs(v) for v in values) or 1.0
    return [max(-128, min(127, int(round(v / top * 127 * peak)))) for v in values]


def pulse_cycle(length, duty):
    """One cycle of a pulse wave without its DC offset. Each sample is the mean
    of the ideal wave over its interval, so the duty moves smoothly rather than
    in whole samples."""
    edge = duty * length
    cycle = []
    for i in range(length):
        high = max(0.0, min(1.0, edge - i))
        cycle.append(2.0 * high - 1.0 - (2.0 * duty - 1.0))
    return cycle


def sweeping_pulse(cycle_length, cycles, widest, narrowest):
    """A pulse whose duty falls from `widest` to `narrowest` and back over the
    sample, so the looped sample sweeps for as long as a note is held."""
    wave = []
    for k in range(cycles):
        depth = 0.5 - 0.5 * math.cos(2.0 * math.pi * k / cycles)
        wave.extend(pulse_cycle(cycle_length, widest + (narrowest - widest) * depth))
    return wave


def rotate(cycle, fraction):
    """Starts a cycle part of the way in. The waves start in different phases
    so that notes struck together do not all begin on the same peak."""
    shift = int(round(fraction * len(cycle)))
    return cycle[shift:] + cycle[:shift]


def saw_cycle(length, harmonics):
    """A band-limited falling saw; the sigma factors keep the ringing down."""
    cycle = []
    for i in range(length):
        phase = 2.0 * math.pi * i / length
        v = 0.0
        for k in range(1, harmonics + 1):
            sigma = math.sin(math.pi * k / (harmonics + 1)) / (math.pi * k / (harmonics + 1))
            v += sigma * math.sin(k * phase) / k
        cycle.append(v)
    return cycle


def triangle_cycle(length):
    return [1.0 - 4.0 * abs((i + 0.5) / length - 0.5) for i in range(length)]


def fade_tail(values, count):
    """Brings the last `count` samples down to zero so a one-shot ends silently."""
    n = len(values)
    for i in range(count):
        values[n - count + i] *= (count - 1 - i) / count
    return values


def kick(rate):
    noise = Noise(0x1234567)
    length = int(rate * 0.26)
    out, phase = [], 0.0
    for i in range(length):
        t = i / rate
        freq = 44.0 + 120.0 * math.exp(-t / 0.028)   # the pitch drop gives the punch
        phase += 2.0 * math.pi * freq / rate
        # A little saturation squares the body off: more weight for the same peak.
        body = -math.tanh(1.8 * math.sin(phase)) * math.exp(-t / 0.15)
        click = noise.next() * math.exp(-t / 0.0015) * 0.12
        out.append(body + click)
    return fade_tail(out, int(rate * 0.02))


def snare(rate):
    noise = Noise(0x2468ACE)
    length = int(rate * 0.2)
    out, low, phase = [], 0.0, 0.0
    for i in range(length):
        t = i / rate
        white = noise.next()
        low += 0.35 * (white - low)          # one-pole low pass; white minus it is the bright part
        hiss = (white - 0.6 * low) * math.exp(-t / 0.06)
        phase += 2.0 * math.pi * (175.0 + 60.0 * math.exp(-t / 0.01)) / rate
        tone = math.sin(phase) * math.exp(-t / 0.035) * 0.8
        out.append(hiss + tone)
    return fade_tail(out, int(rate * 0.02))


def hi_hat(rate):
    noise = Noise(0x0BADF00)
    length = int(rate * 0.06)
    out, previous = [], 0.0
    for i in range(length):
        t = i / rate
        white = noise.next()
        out.append((white - previous) * math.exp(-t / 0.014))   # first difference: a high pass
        previous = white
    return fade_tail(out, int(rate * 0.01))


def crash_noise(rate, length):
    """Bright noise for a looped crash; the instrument's envelope shapes it."""
    noise = Noise(0x7777777)
    out, previous = [], 0.0
    for _ in range(length):
        white = noise.next()
        out.append(white - 0.7 * previous)
        previous = white
    return out


# ------------------------------------------------------------------ instruments

class Instrument:
    def __init__(self, name, data, volume, panning, relative_note, finetune=0,
                 loop=None, envelope=None, sustain=None, fadeout=0, vibrato=(0, 0, 0, 0)):
        self.name = name
        self.data = data              # signed 8-bit samples
        self.volume = volume          # 0..64, used when a note carries no volume
        self.panning = panning        # 0..255, 128 is the centre
        self.relative_note = relative_note
        self.finetune = finetune
        self.loop = loop              # (start, length) in samples, forward loop
        self.envelope = envelope      # [(tick, level 0..64), ...]
        self.sustain = sustain        # index of the envelope point held until key off
        self.fadeout = fadeout
        self.vibrato = vibrato        # type, sweep, depth, rate


def whole_loop(data):
    return (0, len(data))


# Waves of 32 samples a cycle play C-4 at 8363/32 Hz = 261.3 Hz with no
# transpose; finetune 2 (1/128 semitones) lifts that to concert pitch. Waves of
# 64 samples sound an octave lower, which the relative note puts back.
TUNE = 2

LEAD_WAVE = to_8bit(sweeping_pulse(32, 160, 0.5, 0.16), 0.9)
BASS_WAVE = to_8bit(rotate(pulse_cycle(64, 0.25), 0.5), 0.9)
ARP_WAVE = to_8bit(rotate(pulse_cycle(32, 0.5), 0.5), 0.9)
SAW_WAVE = to_8bit(saw_cycle(64, 24), 0.9)
TRIANGLE_WAVE = to_8bit(rotate(triangle_cycle(64), 0.25), 0.9)
DRUM_RATE = 2 * C4_RATE          # kick and snare: C-4 plays them at 16726 Hz
BRIGHT_RATE = 4 * C4_RATE        # hats and crash: 33452 Hz
KICK_DATA = to_8bit(kick(DRUM_RATE))
SNARE_DATA = to_8bit(snare(DRUM_RATE))
HAT_DATA = to_8bit(hi_hat(BRIGHT_RATE))
CRASH_DATA = to_8bit(crash_noise(BRIGHT_RATE, 2048))

INSTRUMENTS = [
    # 1: the lead, a pulse sweeping between 50% and 16% duty, with a slow vibrato
    Instrument("lead pulse sweep", LEAD_WAVE, 60, 112, 0, TUNE, whole_loop(LEAD_WAVE),
               [(0, 64), (3, 56), (24, 44), (34, 0)], 2, 512, (0, 24, 3, 10)),
    # 2: bass, a 25% pulse
    Instrument("bass pulse", BASS_WAVE, 54, 128, 12, TUNE, whole_loop(BASS_WAVE),
               [(0, 64), (5, 46), (40, 38), (44, 0)], 2, 1024),
    # 3: the arpeggio, a plucked square
    Instrument("arp square", ARP_WAVE, 26, 88, 0, TUNE, whole_loop(ARP_WAVE),
               [(0, 64), (8, 34), (48, 22), (52, 0)], 2, 1024),
    # 4: a soft saw for the breakdown's melody
    Instrument("saw lead", SAW_WAVE, 56, 120, 12, TUNE, whole_loop(SAW_WAVE),
               [(0, 24), (8, 64), (32, 52), (44, 0)], 2, 512, (0, 40, 4, 8)),
    # 5: triangle pad
    Instrument("triangle pad", TRIANGLE_WAVE, 56, 164, 12, TUNE, whole_loop(TRIANGLE_WAVE),
               [(0, 0), (12, 64), (60, 54), (80, 0)], 2, 512),
    # 6..9: drums; kick, snare and hat are one-shots, the crash loops under an envelope
    Instrument("kick", KICK_DATA, 64, 128, 12),
    Instrument("snare", SNARE_DATA, 50, 120, 12),
    Instrument("hi-hat", HAT_DATA, 32, 150, 24),
    Instrument("crash", CRASH_DATA, 30, 108, 24, 0, whole_loop(CRASH_DATA),
               [(0, 64), (8, 42), (50, 16), (110, 0)], None),
    # 10: a short saw stab for the choruses
    Instrument("saw stab", SAW_WAVE, 22, 176, 12, TUNE, whole_loop(SAW_WAVE),
               [(0, 64), (4, 30), (14, 0)], None),
]

LEAD, BASS, ARP, SAW, PAD, KICK, SNARE, HAT, CRASH, STAB = range(1, 11)

# ------------------------------------------------------------------ channels

CHANNELS = ["kick", "snare", "hat", "crash", "bass", "arp", "lead", "echo", "pad", "stab"]
CH = {name: index for index, name in enumerate(CHANNELS)}

ECHO_DELAY = 3                   # a dotted eighth behind the lead
ECHO_VOLUME = 26
ECHO_PANNING = 0xC8

# A chord is its arpeggio's root and the 0xy arpeggio effect that adds its third
# and fifth; the bass takes the root two octaves down.
CHORDS = {
    "Am": ("A4", 0x37), "Dm": ("D4", 0x37), "Em": ("E4", 0x37),
    "F": ("F4", 0x47), "C": ("C5", 0x47), "G": ("G4", 0x47), "E": ("E4", 0x47),
}
BASS_ROOTS = {"Am": "A2", "Dm": "D2", "Em": "E2", "F": "F2", "C": "C3", "G": "G2", "E": "E2"}

# Hits: a letter or digit is a drum hit at that level, "." is nothing.
HAT_SCALE = 0.6                  # hats sit under the snare
KICK_SCALE = 0.8                 # the kick's peaks are the song's peaks
HIT_LEVELS = {"x": 64, "o": 36, **{str(d): 7 * d for d in range(1, 10)}}


def volume_cell(level):
    return 0x10 + max(0, min(64, level))


class Pattern:
    def __init__(self):
        # note, instrument, volume column, effect, parameter; 0 is empty
        self.cells = [[[0, 0, 0, 0, 0] for _ in CHANNELS] for _ in range(ROWS)]

    def put(self, row, channel, note=0, instrument=0, volume=0, effect=0, param=0):
        cell = self.cells[row][CH[channel]]
        if note:
            cell[0] = note
        if instrument:
            cell[1] = instrument
        if volume:
            cell[2] = volume
        if effect or param:
            cell[3], cell[4] = effect, param


def bars(text):
    """Four bars of sixteen tokens, one bar a line."""
    lines = [line.split() for line in text.strip().splitlines()]
    assert len(lines) == 4 and all(len(line) == 16 for line in lines), text
    return [token for line in lines for token in line]


def four(bar):
    return "\n".join([bar] * 4)


def write_hits(pattern, channel, instrument, score, scale=1.0):
    for row, token in enumerate(bars(score)):
        if token != ".":
            pattern.put(row, channel, note_number("C4"), instrument,
                        volume_cell(int(HIT_LEVELS[token] * scale)))


def write_melody(pattern, channel, instrument, score, level=None):
    """Note names start notes, "-" releases the held one, "." holds."""
    for row, token in enumerate(bars(score)):
        if token == "-":
            pattern.put(row, channel, NOTE_OFF)
        elif token != ".":
            pattern.put(row, channel, note_number(token), instrument,
                        volume_cell(level) if level else 0)


def write_echo(pattern):
    """The echo repeats the lead a dotted eighth later, quieter and to the right.
    What would fall past the pattern's end is left out; the lead's last note
    keeps sounding there until the next pattern's echo takes over."""
    for row in range(ROWS - ECHO_DELAY):
        note, instrument = pattern.cells[row][CH["lead"]][:2]
        if note == NOTE_OFF:
            pattern.put(row + ECHO_DELAY, "echo", NOTE_OFF)
        elif note:
            pattern.put(row + ECHO_DELAY, "echo", note, instrument, volume_cell(ECHO_VOLUME), 0x8, ECHO_PANNING)


def write_bass(pattern, chords, score, level=None):
    """R is the chord's root, O the root an octave up, 5 its fifth."""
    for row, token in enumerate(bars(score)):
        root = note_number(BASS_ROOTS[chords[row // 16]])
        if token == "-":
            pattern.put(row, "bass", NOTE_OFF)
        elif token != ".":
            offset = {"R": 0, "O": 12, "5": 7}[token]
            pattern.put(row, "bass", root + offset, BASS, volume_cell(level) if level else 0)


def write_arpeggio(pattern, channel, instrument, chords, score, level, octave=0):
    """x strikes the bar's chord again, "." lets it ring; the arpeggio effect
    runs on every row so the chord keeps cycling between strikes."""
    for row, token in enumerate(bars(score)):
        root, arp = CHORDS[chords[row // 16]]
        if token == "x":
            pattern.put(row, channel, note_number(root) + 12 * octave, instrument, volume_cell(level), 0x0, arp)
        else:
            pattern.put(row, channel, effect=0x0, param=arp)


# ------------------------------------------------------------------ the score

VERSE = "Am F C G".split()
CHORUS_1 = "F G Em Am".split()
CHORUS_2 = "F G E E".split()
BREAK_1 = "Dm Am F E".split()
BREAK_2 = "F C Dm E".split()


KICK_VERSE = four("x . . . . . . x . . x . . . . .")
KICK_FLOOR = four("x . . . x . . . x . . . x . . .")
SNARE_BEAT = four(". . . . x . . . . . . . x . . .")
HATS_8THS = four("o . x . o . x . o . x . o . x .")
HATS_16THS = four("2 2 x 2 2 2 x 2 2 2 x 2 2 2 x o")
ARP_RHYTHM = four("x . . x . . x . x . . x . . x .")
BASS_VERSE = four("R . O . R R O . R . O . R R O .")
BASS_DRIVE = four("R . O . R . O . R . O . R . O .")

SNARE_FILL = """
. . . . x . . . . . . . x . . .
. . . . x . . . . . . . x . . .
. . . . x . . . . . . . x . . .
. . . . x . . . x . 5 6 x 7 8 x
"""
HATS_FILL = """
o . x . o . x . o . x . o . x .
o . x . o . x . o . x . o . x .
o . x . o . x . o . x . o . x .
o . x . o . x . . . . . . . . .
"""

LEAD_VERSE_1 = """
A5 . . . . . E5 . . . A5 . C6 . B5 .
C6 . . . . . A5 . . . F5 . A5 . C6 .
E6 . . . . . D6 . C6 . . . G5 . . .
D6 . . . . . B5 . . . G5 . . . - .
"""
LEAD_VERSE_2 = """
E6 . . . . . D6 . C6 . . . B5 . A5 .
A5 . . . . . . . F5 . A5 . C6 . . .
E6 . . . G6 . . . E6 . D6 . C6 . . .
D6 . . . . . . . B5 . G5 . B5 . - .
"""
LEAD_CHORUS_1 = """
C6 . . . A5 . C6 . F6 . . . E6 . C6 .
D6 . . . B5 . D6 . G6 . . . E6 . D6 .
B5 . . . G5 . B5 . E6 . . . D6 . B5 .
C6 . . . . . . . B5 . . . A5 . . .
"""
# Ends released by row 60, so the echo is silent too when the song goes round.
LEAD_CHORUS_2 = """
C6 . . . A5 . C6 . F6 . . . E6 . C6 .
D6 . . . B5 . D6 . G6 . . . A6 . G6 .
G#5 . . . B5 . . . E6 . . . D6 . B5 .
G#5 . . . . . . . E5 . . . - . . .
"""
SAW_BREAK_1 = """
F5 . . . . . . . E5 . . . D5 . . .
E5 . . . . . . . . . . . C5 . . .
A5 . . . . . . . G5 . . . F5 . . .
E5 . . . . . . . G#5 . . . B5 . - .
"""
SAW_BREAK_2 = """
C6 . . . . . . . A5 . . . F5 . . .
G5 . . . . . . . . . . . E5 . G5 .
A5 . . . . . . . F5 . . . D6 . . .
B5 . . . . . . . G#5 . . . E5 . - .
"""

PAD_VERSE = """
C5 . . . . . . . . . . . . . . .
A4 . . . . . . . . . . . . . . .
G4 . . . . . . . . . . . . . . .
B4 . . . . . . . . . . . . . - .
"""
PAD_CHORUS_1 = """
A4 . . . . . . . . . . . . . . .
B4 . . . . . . . . . . . . . . .
B4 . . . . . . . . . . . . . . .
C5 . . . . . . . . . . . . . . .
"""
PAD_CHORUS_2 = """
A4 . . . . . . . . . . . . . . .
B4 . . . . . . . . . . . . . . .
G#4 . . . . . . . . . . . . . . .
B4 . . . . . . . . . . . - . . .
"""
PAD_BREAK_1 = """
A4 . . . . . . . . . . . . . . .
. . . . . . . . . . . . . . . .
. . . . . . . . . . . . . . . .
G#4 . . . . . . . . . . . . . - .
"""
PAD_BREAK_2 = """
A4 . . . . . . . . . . . . . . .
G4 . . . . . . . . . . . . . . .
F4 . . . . . . . . . . . . . . .
G#4 . . . . . . . . . . . . . - .
"""


def intro():
    p = Pattern()
    write_arpeggio(p, "arp", ARP, VERSE, ARP_RHYTHM, 38)
    write_hits(p, "hat", HAT, """
. . . . . . . . . . . . . . . .
o . x . o . x . o . x . o . x .
o . x . o . x . o . x . o . x .
o . x . o . x . o . x . o . x .
""", HAT_SCALE)
    write_bass(p, VERSE, """
. . . . . . . . . . . . . . . .
. . . . . . . . . . . . . . . .
R . O . R . O . R . O . R . O .
R . O . R . O . R . O . R . O .
""")
    write_hits(p, "kick", KICK, """
. . . . . . . . . . . . . . . .
. . . . . . . . . . . . . . . .
. . . . . . . . . . . . . . . .
x . . . x . . . x . . . x . . .
""", KICK_SCALE)
    write_hits(p, "snare", SNARE, """
. . . . . . . . . . . . . . . .
. . . . . . . . . . . . . . . .
. . . . . . . . . . . . . . . .
. . . . x . . . . . . . 4 6 8 x
""")
    return p


def verse(lead=None, pad=None, fill=False):
    p = Pattern()
    p.put(0, "crash", note_number("C4"), CRASH)
    write_hits(p, "kick", KICK, KICK_VERSE, KICK_SCALE)
    write_hits(p, "snare", SNARE, SNARE_FILL if fill else SNARE_BEAT, 0.8)
    write_hits(p, "hat", HAT, HATS_FILL if fill else HATS_8THS, HAT_SCALE)
    write_bass(p, VERSE, BASS_VERSE)
    write_arpeggio(p, "arp", ARP, VERSE, ARP_RHYTHM, 38)
    if lead:
        write_melody(p, "lead", LEAD, lead)
        write_echo(p)
    if pad:
        write_melody(p, "pad", PAD, pad)
    return p


def chorus(chords, lead, pad, fill=False):
    p = Pattern()
    p.put(0, "crash", note_number("C4"), CRASH)
    write_hits(p, "kick", KICK, KICK_FLOOR, KICK_SCALE)
    write_hits(p, "snare", SNARE, SNARE_FILL if fill else SNARE_BEAT, 0.8)
    write_hits(p, "hat", HAT, HATS_FILL if fill else HATS_16THS, HAT_SCALE)
    write_bass(p, chords, BASS_DRIVE)
    write_arpeggio(p, "arp", ARP, chords, ARP_RHYTHM, 38)
    write_arpeggio(p, "stab", STAB, chords, four(". . x . . . x . . . x . . . x ."), 30, octave=1)
    write_melody(p, "lead", LEAD, lead)
    write_echo(p)
    write_melody(p, "pad", PAD, pad)
    return p


def breakdown(chords, lead, pad, build=False):
    p = Pattern()
    write_hits(p, "hat", HAT, HATS_8THS, 0.7 * HAT_SCALE)
    write_bass(p, chords, four("R . . . . . . . 5 . . . . . - ."))
    write_arpeggio(p, "arp", ARP, chords, four("x . . . . . x . . . x . . . . ."), 24)
    write_melody(p, "lead", SAW, lead)
    write_echo(p)
    write_melody(p, "pad", PAD, pad)
    if build:
        write_hits(p, "kick", KICK, """
. . . . . . . . . . . . . . . .
. . . . . . . . . . . . . . . .
x . . . x . . . x . . . x . . .
x . . . x . . . x . . . x . . .
""", KICK_SCALE)
        write_hits(p, "snare", SNARE, """
. . . . . . . . . . . . . . . .
. . . . . . . . . . . . . . . .
. . . . x . . . . . . . x . . .
1 1 2 2 3 3 4 4 5 5 6 6 7 8 9 x
""")
    return p


PATTERNS = [
    intro(),                                         # 0
    verse(),                                         # 1: the song comes back here
    verse(LEAD_VERSE_1),                             # 2
    verse(LEAD_VERSE_2, PAD_VERSE, fill=True),       # 3
    chorus(CHORUS_1, LEAD_CHORUS_1, PAD_CHORUS_1),   # 4
    chorus(CHORUS_2, LEAD_CHORUS_2, PAD_CHORUS_2, fill=True),  # 5
    breakdown(BREAK_1, SAW_BREAK_1, PAD_BREAK_1),    # 6
    breakdown(BREAK_2, SAW_BREAK_2, PAD_BREAK_2, build=True),  # 7
]
ORDERS = [0, 1, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5]
RESTART = 1          # the second chorus's E resolves into the verse's A minor

# ------------------------------------------------------------------ XM writer


def fixed_text(text, length):
    return text.encode("ascii")[:length].ljust(length, b"\0")


def pack_pattern(pattern):
    out = bytearray()
    for row in pattern.cells:
        for cell in row:
            if all(cell):
                out += bytes(cell)
                continue
            mask = 0x80
            for bit, value in enumerate(cell):
                if value:
                    mask |= 1 << bit
            out.append(mask)
            out += bytes(value for value in cell if value)
    return bytes(out)


def envelope_block(points):
    block = bytearray()
    for tick, level in (points or [])[:12]:
        block += struct.pack("<HH", tick, level)
    return bytes(block.ljust(48, b"\0"))


def instrument_bytes(ins):
    envelope = ins.envelope or []
    volume_type = 0
    if envelope:
        volume_type |= 1
    if ins.sustain is not None:
        volume_type |= 2
    head = bytearray()
    head += fixed_text(ins.name, 22)
    head += struct.pack("<BH", 0, 1)                 # type, one sample
    head += struct.pack("<I", 40)                    # sample header size
    head += bytes(96)                                # every note plays sample 0
    head += envelope_block(envelope)
    head += envelope_block(None)                     # no panning envelope
    head += struct.pack("<BB", len(envelope), 0)
    head += struct.pack("<BBB", ins.sustain or 0, 0, 0)
    head += struct.pack("<BBB", 0, 0, 0)
    head += struct.pack("<BB", volume_type, 0)
    head += struct.pack("<BBBB", *ins.vibrato)
    head += struct.pack("<H", ins.fadeout)
    head += bytes(22)                                # reserved
    header = struct.pack("<I", 4 + len(head)) + head

    loop_start, loop_length = ins.loop or (0, 0)
    sample = struct.pack("<III", len(ins.data), loop_start, loop_length)
    sample += struct.pack("<BbBBbB", ins.volume, ins.finetune, 1 if ins.loop else 0,
                          ins.panning, ins.relative_note, 0)
    sample += fixed_text(ins.name, 22)

    deltas, previous = bytearray(), 0
    for value in ins.data:
        deltas.append((value - previous) & 0xFF)
        previous = value
    return header + sample + bytes(deltas)


def module_bytes():
    out = bytearray()
    out += b"Extended Module: "
    out += fixed_text("Quenmar Drift", 20)
    out += b"\x1a"
    out += fixed_text("quenmar make_music", 20)
    out += struct.pack("<H", 0x0104)
    orders = bytes(ORDERS).ljust(256, b"\0")
    out += struct.pack("<IHHHHHHHH", 20 + len(orders), len(ORDERS), RESTART, len(CHANNELS),
                       len(PATTERNS), len(INSTRUMENTS), 1, SPEED, BPM)   # flag 1: linear frequencies
    out += orders
    for pattern in PATTERNS:
        packed = pack_pattern(pattern)
        out += struct.pack("<IBHH", 9, 0, ROWS, len(packed)) + packed
    for ins in INSTRUMENTS:
        out += instrument_bytes(ins)
    return bytes(out)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_music.py OUTPUT.xm\n")
        return 64
    data = module_bytes()
    with open(argv[1], "wb") as f:
        f.write(data)
    seconds = len(ORDERS) * ROWS * SPEED * 2.5 / BPM
    print(f"{argv[1]}: {len(data)} bytes, {seconds:.2f} s before it goes round")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
