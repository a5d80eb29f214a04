#!/usr/bin/env python3
"""Writes the show's music, "Quenmar Drift", as a FastTracker 2 module (XM).

A chiptune in A minor at 102 BPM, laid out on the show's clock: each credits
page lasts two bars, the build-up fills the rising transition flash, and the
chorus drops with a crash on the flash's brightest frame. From there the song
runs chorus, chorus, verse, verse, a bridge in the relative major, two more
choruses with counter-lines, a drums-and-bass break and the breakdown, and
goes round to the drop: 113 s before anything plays again. Every instrument
is computed below (pulse waves, the lead's two layers crossing to sweep its
timbre, saw, triangle and noise drums) and the song is written out from the
score at the end of this file. Only the standard library is used, and the output is the same byte for
byte on every run.

    make_music.py OUTPUT.xm
"""

import math
import struct
import sys

# ------------------------------------------------------------------ timing

SPEED = 6          # ticks per row: a row is a sixteenth note
BPM = 102          # two bars of sixteen rows last about one 4.7 s credits page
MIX_RATE = 44100   # the show plays and captures at this rate
C4_RATE = 8363     # the rate at which an XM sample plays note C-4 with no transpose

# The show's moments, in samples at 44100 Hz on the capture's 60 fps timeline:
# a credits page changes every 4700 ms (frame 282 k), and the transition flash
# is brightest on the frame at 26516 ms (frame 1591, whose sound starts at
# sample 1169385), where the background and the swarm appear beneath it.
PAGE_SAMPLES = 4700 * MIX_RATE // 1000
FLASH_PEAK_SAMPLE = 1591 * MIX_RATE // 60


def tick_samples(bpm):
    """A tick lasts 2.5 / BPM seconds, which the player cuts to whole samples."""
    return MIX_RATE * 5 // (2 * bpm)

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
    length = int(rate * 0.24)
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
    length = int(rate * 0.16)
    out, low, phase = [], 0.0, 0.0
    for i in range(length):
        t = i / rate
        white = noise.next()
        low += 0.35 * (white - low)          # one-pole low pass; white minus it is the bright part
        hiss = (white - 0.6 * low) * math.exp(-t / 0.09)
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
        out.append((white - previous) * math.exp(-t / 0.022))   # first difference: a high pass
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
                 loop=None, envelope=None, sustain=None, fadeout=0, vibrato=(0, 0, 0, 0), envelope_loop=None):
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
        self.envelope_loop = envelope_loop  # (first point, last point) the envelope repeats


def whole_loop(data):
    return (0, len(data))


# Waves of 32 samples a cycle play C-4 at 8363/32 Hz = 261.3 Hz with no
# transpose; finetune 2 (1/128 semitones) lifts that to concert pitch. Waves of
# 64 samples sound an octave lower, which the relative note puts back.
TUNE = 2
DETUNE = 14                      # the right-hand pad voice sits 9 cents sharp

# The lead's two layers: a square and a narrow pulse in the same phase. Their
# mix sweeps from one timbre to the other and back as the layers' envelopes
# cross, at the same rate for every note: the sweep follows the song's ticks,
# not the pitch (a sweep baked into a looped sample would run faster the
# higher the note).
LEAD_WIDE_WAVE = to_8bit(pulse_cycle(32, 0.5), 0.9)
LEAD_NARROW_WAVE = to_8bit(pulse_cycle(32, 0.14), 0.9)
ECHO_WAVE = to_8bit(pulse_cycle(32, 0.3), 0.9)
BASS_WAVE = to_8bit(rotate(pulse_cycle(64, 0.25), 0.5), 0.9)
ARP_WAVE = to_8bit(rotate(pulse_cycle(32, 0.5), 0.5), 0.9)
SAW_WAVE = to_8bit(saw_cycle(64, 24), 0.9)
TRIANGLE_WAVE = to_8bit(rotate(triangle_cycle(64), 0.25), 0.9)
KICK_RATE = C4_RATE              # the kick is all low end: C-4 plays it at 8363 Hz
DRUM_RATE = 2 * C4_RATE          # the snare: C-4 plays it at 16726 Hz
BRIGHT_RATE = 4 * C4_RATE        # hats and crash: 33452 Hz
KICK_DATA = to_8bit(kick(KICK_RATE))
SNARE_DATA = to_8bit(snare(DRUM_RATE))
HAT_DATA = to_8bit(hi_hat(BRIGHT_RATE))
CRASH_DATA = to_8bit(crash_noise(BRIGHT_RATE, 2048))

# The credits pad swells for sixteen rows (96 ticks) and sinks for sixteen,
# as each page's flash rises and falls with it.
SWELL_ENVELOPE = [(0, 6), (48, 40), (96, 64), (150, 30), (192, 8), (200, 0)]

# The sweep: each layer's level runs round a loop of SWEEP_TICKS ticks, the two
# half a loop apart, so their sum stays level while the timbre moves.
SWEEP_TICKS = 14                 # 0.34 s at 102 BPM: 2.9 Hz on every note
LEAD_WIDE_ENVELOPE = [(0, 64), (3, 50), (3 + SWEEP_TICKS // 2, 14), (3 + SWEEP_TICKS, 50)]
LEAD_NARROW_ENVELOPE = [(0, 24), (3, 14), (3 + SWEEP_TICKS // 2, 50), (3 + SWEEP_TICKS, 14)]

INSTRUMENTS = [
    # 1: the lead's square layer; 15 is its narrow layer, always struck with it
    Instrument("lead square", LEAD_WIDE_WAVE, 64, 112, 0, TUNE, whole_loop(LEAD_WIDE_WAVE),
               LEAD_WIDE_ENVELOPE, None, 2048, envelope_loop=(1, 3)),
    # 2: bass, a 25% pulse
    Instrument("bass pulse", BASS_WAVE, 44, 128, 12, TUNE, whole_loop(BASS_WAVE),
               [(0, 64), (5, 46), (40, 38), (44, 0)], 2, 1024),
    # 3: the arpeggio, a plucked square, to the left
    Instrument("arp square", ARP_WAVE, 20, 64, 0, TUNE, whole_loop(ARP_WAVE),
               [(0, 64), (8, 34), (48, 22), (52, 0)], 2, 1024),
    # 4: a soft saw for the breakdown's melody and the choruses' counter-lines
    Instrument("saw lead", SAW_WAVE, 56, 112, 12, TUNE, whole_loop(SAW_WAVE),
               [(0, 24), (8, 64), (32, 52), (44, 0)], 2, 512, (0, 40, 4, 8)),
    # 5: triangle pad, left voice
    Instrument("triangle pad", TRIANGLE_WAVE, 40, 40, 12, TUNE, whole_loop(TRIANGLE_WAVE),
               [(0, 0), (12, 64), (60, 54), (80, 0)], 2, 512),
    # 6..9: drums; kick, snare and hat are one-shots, the crash loops under an envelope
    Instrument("kick", KICK_DATA, 64, 128, 0),
    Instrument("snare", SNARE_DATA, 56, 108, 12),
    Instrument("hi-hat", HAT_DATA, 40, 176, 24),
    Instrument("crash", CRASH_DATA, 34, 84, 24, 0, whole_loop(CRASH_DATA),
               [(0, 64), (8, 42), (50, 16), (110, 0)], None),
    # 10: a short saw stab for the choruses, to the right
    Instrument("saw stab", SAW_WAVE, 22, 200, 12, TUNE, whole_loop(SAW_WAVE),
               [(0, 64), (4, 30), (14, 0)], None),
    # 11, 12: the credits pad, a triangle swelling with each page's flash, in
    # two voices a few cents apart on either side
    Instrument("swell pad left", TRIANGLE_WAVE, 40, 48, 12, TUNE, whole_loop(TRIANGLE_WAVE),
               SWELL_ENVELOPE, None),
    Instrument("swell pad right", TRIANGLE_WAVE, 40, 208, 12, DETUNE, whole_loop(TRIANGLE_WAVE),
               SWELL_ENVELOPE, None),
    # 13: the riser, noise whose level climbs while a portamento lifts its pitch
    Instrument("riser", CRASH_DATA, 40, 150, 0, 0, whole_loop(CRASH_DATA),
               [(0, 4), (60, 24), (123, 64), (126, 0)], None),
    # 14: triangle pad, right voice, a few cents sharp
    Instrument("triangle pad right", TRIANGLE_WAVE, 40, 216, 12, DETUNE, whole_loop(TRIANGLE_WAVE),
               [(0, 0), (12, 64), (60, 54), (80, 0)], 2, 512),
    # 15: the lead's narrow layer, a 14% pulse
    Instrument("lead narrow", LEAD_NARROW_WAVE, 64, 112, 0, TUNE, whole_loop(LEAD_NARROW_WAVE),
               LEAD_NARROW_ENVELOPE, None, 2048, envelope_loop=(1, 3)),
    # 16: the echoes' voice, a steady 30% pulse: the lead's sweep would make them tremble
    Instrument("lead echo", ECHO_WAVE, 64, 112, 0, TUNE, whole_loop(ECHO_WAVE),
               [(0, 64), (3, 58), (24, 48), (34, 0)], 2, 512),
]

LEAD, BASS, ARP, SAW, PAD, KICK, SNARE, HAT, CRASH, STAB, SWELL_L, SWELL_R, RISER, PAD_R, LEAD_NARROW, ECHO = range(1, 17)

# ------------------------------------------------------------------ channels

# The pads carry no effects: the tempo's Fxx commands ride on the second pad's column.
CHANNELS = ["kick", "snare", "hat", "crash", "bass", "arp", "lead", "lead2", "echo", "echo2",
            "pad", "pad2", "stab"]
TEMPO_CHANNEL = "pad2"
CH = {name: index for index, name in enumerate(CHANNELS)}

# The echo answers the lead a dotted eighth later on the right, and again,
# fainter, a dotted quarter later on the left.
ECHOES = [("echo", 3, 24, 0xE0), ("echo2", 6, 14, 0x30)]

# A chord is its arpeggio's root and the 0xy arpeggio effect that adds its third
# and fifth; the bass takes the root two octaves down, the pads two chord tones.
CHORDS = {
    "Am": ("A4", 0x37), "Dm": ("D4", 0x37), "Em": ("E4", 0x37),
    "F": ("F4", 0x47), "C": ("C5", 0x47), "G": ("G4", 0x47), "E": ("E4", 0x47),
}
BASS_ROOTS = {"Am": "A2", "Dm": "D2", "Em": "E2", "F": "F2", "C": "C3", "G": "G2", "E": "E2"}
PAD_TONES = {"Am": ("C5", "E5"), "Dm": ("F4", "A4"), "Em": ("G4", "B4"), "F": ("A4", "C5"),
             "C": ("E4", "G4"), "G": ("B4", "D5"), "E": ("G#4", "B4")}

# Hits: a letter or digit is a drum hit at that level, "." is nothing.
HIT_LEVELS = {"x": 64, "o": 40, **{str(d): 7 * d for d in range(1, 10)}}
KICK_SCALE = 0.84               # the kick's peaks are the song's peaks

def volume_cell(level):
    return 0x10 + max(0, min(64, int(level)))


class Pattern:
    def __init__(self, rows=64):
        self.rows = rows
        # note, instrument, volume column, effect, parameter; 0 is empty
        self.cells = [[[0, 0, 0, 0, 0] for _ in CHANNELS] for _ in range(rows)]
        # (speed, BPM) of each row; the schedule turns changes into commands
        self.timing = [(SPEED, BPM)] * rows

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


def grid(text, rows):
    """Bars of sixteen tokens, one bar a line; the last line may be shorter."""
    tokens = [token for line in text.strip().splitlines() for token in line.split()]
    assert len(tokens) == rows, (len(tokens), rows, text)
    return tokens


def repeat(bar, count):
    return "\n".join([bar] * count)


def write_hits(pattern, channel, instrument, score, scale=1.0, pans=None):
    """pans, if given, alternates the hits between panning positions."""
    for row, token in enumerate(grid(score, pattern.rows)):
        if token != ".":
            effect, param = (0x8, pans[row % len(pans)]) if pans else (0, 0)
            pattern.put(row, channel, note_number("C4"), instrument,
                        volume_cell(HIT_LEVELS[token] * scale), effect, param)


VIBRATO = 0x63                  # 4xy: speed 6, depth 3
SLIDE = 0x14                    # 3xx: 1.25 semitones a tick, a leap of a fifth in two rows


def write_melody(pattern, channel, instrument, score, level=None, layer=None):
    """Note names start notes, "-" releases the held one, "." holds. A note
    written "E6/" slides into E6 from the note before (3xx, held on for the
    rows that follow), and "~" holds with vibrato (4xy). With `layer` the same
    line is struck on the lead's second channel with that instrument."""
    sliding = False
    for row, token in enumerate(grid(score, pattern.rows)):
        cells = [(channel, instrument)] + ([("lead2", layer)] if layer else [])
        for name, ins in cells:
            if token == "-":
                pattern.put(row, name, NOTE_OFF)
            elif token.endswith("/"):
                # No instrument: the slide is legato, the envelope runs on.
                pattern.put(row, name, note_number(token[:-1]), 0, 0, 0x3, SLIDE)
            elif token == "~":
                pattern.put(row, name, effect=0x4, param=VIBRATO)
            elif token == ".":
                if sliding:
                    pattern.put(row, name, effect=0x3, param=0)
            else:
                pattern.put(row, name, note_number(token), ins, volume_cell(level) if level else 0)
        sliding = token.endswith("/") or (sliding and token == ".")


def write_lead(pattern, score, level):
    """The lead: both layers in step."""
    write_melody(pattern, "lead", LEAD, score, level, layer=LEAD_NARROW)


def write_echoes(pattern):
    """Each echo repeats the lead later and quieter, in its own steady voice,
    slides included. What would fall past the pattern's end is left out; the
    last note keeps sounding there until the next pattern's echo takes over."""
    for channel, delay, level, panning in ECHOES:
        for row in range(pattern.rows - delay):
            note, instrument, _, effect, param = pattern.cells[row][CH["lead"]]
            if note == NOTE_OFF:
                pattern.put(row + delay, channel, NOTE_OFF)
            elif note and effect == 0x3:
                pattern.put(row + delay, channel, note, 0, 0, 0x3, param)
            elif note:
                voice = ECHO if instrument == LEAD else instrument
                pattern.put(row + delay, channel, note, voice, volume_cell(level), 0x8, panning)
            elif effect == 0x3:
                pattern.put(row + delay, channel, effect=0x3, param=0)


def chord_at(chords, row):
    return chords[min(row // 16, len(chords) - 1)]


def write_bass(pattern, chords, score, level=None):
    """R is the chord's root, O the root an octave up, 5 its fifth."""
    for row, token in enumerate(grid(score, pattern.rows)):
        root = note_number(BASS_ROOTS[chord_at(chords, row)])
        if token == "-":
            pattern.put(row, "bass", NOTE_OFF)
        elif token != ".":
            offset = {"R": 0, "O": 12, "5": 7}[token]
            pattern.put(row, "bass", root + offset, BASS, volume_cell(level) if level else 0)


def write_arpeggio(pattern, channel, instrument, chords, score, level, octave=0):
    """x strikes the bar's chord again, "." lets it ring; the arpeggio effect
    runs on every row so the chord keeps cycling between strikes."""
    for row, token in enumerate(grid(score, pattern.rows)):
        root, arp = CHORDS[chord_at(chords, row)]
        if token == "x":
            pattern.put(row, channel, note_number(root) + 12 * octave, instrument, volume_cell(level), 0x0, arp)
        else:
            pattern.put(row, channel, effect=0x0, param=arp)


def write_pads(pattern, chords, instruments, level, every=16, release=None):
    """The two pad voices hold two tones of each chord, one on either side."""
    for row in range(0, pattern.rows, every):
        low, high = PAD_TONES[chord_at(chords, row)]
        pattern.put(row, "pad", note_number(low), instruments[0], volume_cell(level))
        pattern.put(row, "pad2", note_number(high), instruments[1], volume_cell(level))
    if release is not None:
        pattern.put(release, "pad", NOTE_OFF)
        pattern.put(release, "pad2", NOTE_OFF)


# ------------------------------------------------------------------ the score

VERSE = "Am F C G".split()
CHORUS_1 = "F G Em Am".split()
CHORUS_2 = "F G E E".split()
BREAK_1 = "Dm Am F E".split()
BREAK_2 = "F C Dm E".split()
BRIDGE_1 = "C G Am Em".split()
BRIDGE_2 = "F C Dm E".split()
BREAK_DRUMS = "Am Am F G".split()
BREAK_DRUMS_2 = "Am Am F E".split()
CHORUS_BASS = 48                # the chorus's bass and lead levels, above the verse's
CHORUS_LEAD = 42
PAGE_LEAD = {3: 19, 4: 21}      # the lead's first lines on the credits
BUILD_LEAD = 32

# Drums. The kick plays a broken beat, the snare the backbeat with ghost notes
# before it, the hats sixteenths that alternate between right and left.
HAT_PANS = [0xB8, 0x50]
KICK_BROKEN = repeat("x . . . . . x . . . x . . . . .", 4)
KICK_VERSE = repeat("x . . . . . . x . . x . . . . .", 4)
SNARE_BEAT = repeat(". . . . x . . 2 . . . . x . . 3", 4)
HATS_8THS = repeat("x . 6 . x . 6 . x . 6 . x . 6 .", 4)
HATS_16THS = repeat("x 6 9 6 x 6 9 6 x 6 9 6 x 6 9 x", 4)
ARP_RHYTHM = repeat("x . . x . . x . x . . x . . x .", 4)
BASS_VERSE = repeat("R . O . R R O . R . O . R R O .", 4)
BASS_DRIVE = repeat("R . O R . R O . R . O R . R O 5", 4)

SNARE_FILL = """
. . . . x . . 2 . . . . x . . 3
. . . . x . . 2 . . . . x . . 3
. . . . x . . 2 . . . . x . . 3
. . . . x . . . x . 5 6 x 7 8 x
"""
HATS_FILL = """
x 6 9 6 x 6 9 6 x 6 9 6 x 6 9 x
x 6 9 6 x 6 9 6 x 6 9 6 x 6 9 x
x 6 9 6 x 6 9 6 x 6 9 6 x 6 9 x
x 6 9 6 x 6 9 6 . . . . . . . .
"""

# The credits: two bars a page, each page opening with a new chord under its flash.
LEAD_PAGE_3 = """
E6 . . . D6 . C6 . D6 . E6 . G6 . . .
D6 . . . . . B5 . . . G5 . A5 . B5 .
"""
LEAD_PAGE_4 = """
F6 . . . E6 . D6 . A5 . . . D6 . F6 .
E6 . . . . . . . G#5 . B5 . D6 . - .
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
# The choruses' lead is phrased as a player would: each bar slides up into a
# leap of a fourth or more ("/") or leans into a vibrato after the note has
# sounded a while ("~"), notes tie across bar lines, and the bars of a phrase
# take different rhythms.
LEAD_CHORUS_1 = """
C6 . . . A5 . C6 . F6/ . . ~ ~ ~ E6 .
. . D6 . B5 . D6 . G6/ . . . ~ ~ ~ ~
E6 . . . B5 . . E6/ . . ~ ~ D6 . B5 .
C6 . . . . . ~ ~ ~ ~ B5 . A5 . . .
"""
# Ends released by row 60, so the echoes are silent too when the verse comes.
LEAD_CHORUS_2 = """
A5 . C6 . F6/ . . . ~ ~ ~ . E6 . C6 .
D6 . . . B5 . D6 . G6 . . ~ ~ ~ A6 .
. . G#6 . E6 . B5 . E6/ . . ~ ~ ~ D6 .
. . B5 . G#5 . . . E5 . ~ ~ - . . .
"""
# The third and fourth: the same chords, the line turned round.
LEAD_CHORUS_3 = """
F6 . . . E6 . C6 . A5 . . . C6 . ~ ~
. . . . B5 . D6 . G6/ . . ~ ~ ~ F6 .
E6 . . . D6 . B5 . E6/ . . . ~ ~ G6 .
. . E6 . C6 . . . A5 . . ~ ~ ~ ~ .
"""
LEAD_CHORUS_4 = """
C6 . A5 . C6 . F6 . . . ~ ~ E6 . D6 .
D6 . . . G5 . . . D6/ . . . B5 . D6 .
E6 . . . . . . . B5 . G#5 . E6/ . ~ ~
. . . . D6 . B5 . G#5 . . ~ ~ - . .
"""
# Counter-voices on the saw, below the lead: in the second chorus it moves
# against the lead in half notes, in the third it answers each phrase, in the
# fourth it holds the chord's third.
COUNTER_2 = """
A4 . . . . . . . C5 . . . . . . .
B4 . . . . . . . D5 . . . . . . .
B4 . . . . . . . G#4 . . . . . . .
E5 . . . . . . . D5 . . . - . . .
"""
COUNTER_3 = """
. . . . . . . . A4 . C5 . F5 . . .
D5 . . . . . . . B4 . D5 . G5 . . .
E5 . . . . . . . G5 . . . B4 . . .
C5 . . . . . . . E5 . . . A4 . - .
"""
COUNTER_4 = """
A4 . . . . . . . . . . . C5 . . .
B4 . . . . . . . D5 . . . . . . .
G#4 . . . . . . . B4 . . . . . . .
E5 . . . . . . . . . . . - . . .
"""
# The bridge: the relative major, the lead in long notes over the drive.
LEAD_BRIDGE_1 = """
E6 . . . . . . . D6 . . . . . C6 .
B5 . . . . . . . . . . . G5 . A5 .
C6 . . . . . . . E6 . . . . . A5 .
B5 . . . . . . . G5 . . . E5 . . .
"""
LEAD_BRIDGE_2 = """
A5 . . . C6 . . . F6 . . . . . E6 .
E6 . . . . . . . G5 . . . C6 . . .
D6 . . . . . . . F6 . . . A6 . . .
G#6 . . . . . . . . . . . B5 . - .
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
B5 . . . . . . . G#5 . . . - . . .
"""


def credits_page(page, chords):
    """One page of the credits, two bars. The pad swells with the page's flash;
    from the second page on a crash marks the change of page."""
    p = Pattern(32)
    write_pads(p, chords[:1], (SWELL_L, SWELL_R), 44, every=32)
    write_arpeggio(p, "arp", ARP, chords, repeat("x . . x . . x . x . . x . . x .", 2),
                   [28, 30, 32, 29, 31][page])
    if page >= 1:
        p.put(0, "crash", note_number("C4"), CRASH, volume_cell([0, 26, 34, 34, 34][page]))
        write_bass(p, chords, repeat("R . . . . . . . O . . . . . . .", 2) if page == 1 else
                   repeat("R . O . R R O . R . O . R R O .", 2), 36)
        write_hits(p, "hat", HAT, ". . . . . . . . . . . . . . . .\n" + HATS_8THS.splitlines()[0]
                   if page == 1 else repeat(HATS_16THS.splitlines()[0], 2), 0.8, HAT_PANS)
    if page >= 2:
        write_hits(p, "kick", KICK, repeat(KICK_VERSE.splitlines()[0], 2), 0.7)
        write_hits(p, "snare", SNARE, repeat(SNARE_BEAT.splitlines()[0], 2) if page < 4 else
                   SNARE_BEAT.splitlines()[0] + "\n. . . . x . . . x . 5 6 x 7 8 x", 0.8)
    if page == 3:
        write_lead(p, LEAD_PAGE_3, PAGE_LEAD[3])
    if page == 4:
        write_lead(p, LEAD_PAGE_4, PAGE_LEAD[4])
    if page >= 3:
        write_echoes(p)
    return p


def build():
    """The bar under the rising transition flash: the snare rolls up, the riser
    climbs, the bass pounds the dominant, and then a breath of silence."""
    p = Pattern(16)
    # Held under the chorus it drops into: the drop is the loudest moment.
    write_hits(p, "kick", KICK, "x . . . x . . . x . . . x . x .", KICK_SCALE * 0.8)
    write_hits(p, "snare", SNARE, "2 . 3 . 3 . 4 . 4 4 5 5 6 6 7 8", 0.75)
    write_bass(p, ["E"], "R . R . R . R . R R R R O O O O", 32)
    write_arpeggio(p, "arp", ARP, ["E"], "x . x . x . x . x x x x x x x x", 24)
    p.put(0, "crash", note_number("E3"), RISER, volume_cell(30), 0x1, 0x04)   # portamento up
    for row in range(1, 16):
        p.put(row, "crash", effect=0x1, param=0x04)
    write_lead(p, "B5 . . . . . . . E6 . . . G#6 . . .", BUILD_LEAD)
    write_echoes(p)
    p.put(0, "pad", note_number("G#4"), PAD, volume_cell(26))
    p.put(0, "pad2", note_number("B4"), PAD_R, volume_cell(26))
    return p


# The breath before the drop: four sixteenths and a half, so that the chorus
# lands on the flash's brightest frame. The riser goes on to the last tick.
GAP_SPEEDS = [6, 6, 6, 6, 3]


def gap():
    p = Pattern(len(GAP_SPEEDS))
    for channel in ("bass", "arp", "lead", "lead2", "echo", "echo2", "pad", "pad2"):
        p.put(0, channel, NOTE_OFF)
    for row in range(p.rows):
        p.put(row, "crash", effect=0x1, param=0x06)
    p.timing = [(speed, BPM) for speed in GAP_SPEEDS]
    return p


def chorus(chords, lead, fill=False, counter=None):
    """The loudest part of the song: the whole kit, the driving bass, the lead
    on top. With a counter-line the saw takes the stab's channel."""
    p = Pattern()
    p.put(0, "crash", note_number("C4"), CRASH, volume_cell(44))
    write_hits(p, "kick", KICK, KICK_BROKEN, KICK_SCALE)
    write_hits(p, "snare", SNARE, SNARE_FILL if fill else SNARE_BEAT)
    write_hits(p, "hat", HAT, HATS_FILL if fill else HATS_16THS, 1.0, HAT_PANS)
    write_bass(p, chords, BASS_DRIVE, CHORUS_BASS)
    write_arpeggio(p, "arp", ARP, chords, ARP_RHYTHM, 27)
    if counter:
        write_melody(p, "stab", SAW, counter, 24)
    else:
        write_arpeggio(p, "stab", STAB, chords, repeat(". . x . . . x . . . x . . . x .", 4), 28, octave=1)
    write_lead(p, lead, CHORUS_LEAD)
    write_echoes(p)
    write_pads(p, chords, (PAD, PAD_R), 24, release=60 if fill else None)
    return p


def verse(lead, fill=False):
    """A step back from the chorus: the kick's verse beat, eighth-note hats,
    a lighter bass and lead."""
    p = Pattern()
    p.put(0, "crash", note_number("C4"), CRASH, volume_cell(30))
    write_hits(p, "kick", KICK, KICK_VERSE, KICK_SCALE * 0.8)
    write_hits(p, "snare", SNARE, SNARE_FILL if fill else SNARE_BEAT, 0.7)
    write_hits(p, "hat", HAT, HATS_FILL if fill else HATS_8THS, 0.8, HAT_PANS)
    write_bass(p, VERSE, BASS_VERSE, 32)
    write_arpeggio(p, "arp", ARP, VERSE, ARP_RHYTHM, 18)
    write_lead(p, lead, 38)
    write_echoes(p)
    write_pads(p, VERSE, (PAD, PAD_R), 16)
    return p


def bridge(chords, lead, fill=False):
    """The B section, in the relative major: the arpeggio climbs an octave,
    the stab answers on the offbeats, the lead sings long notes."""
    p = Pattern()
    p.put(0, "crash", note_number("C4"), CRASH, volume_cell(34))
    write_hits(p, "kick", KICK, KICK_VERSE, KICK_SCALE * 0.85)
    write_hits(p, "snare", SNARE, SNARE_FILL if fill else SNARE_BEAT, 0.75)
    write_hits(p, "hat", HAT, HATS_FILL if fill else HATS_16THS, 0.7, HAT_PANS)
    write_bass(p, chords, BASS_VERSE, 34)
    write_arpeggio(p, "arp", ARP, chords, repeat("x . x . x . x . x . x . x . x .", 4), 18, octave=1)
    write_arpeggio(p, "stab", STAB, chords, repeat(". . . . x . . . . . . . x . . .", 4), 24, octave=1)
    write_lead(p, lead, 40)
    write_echoes(p)
    write_pads(p, chords, (PAD, PAD_R), 16)
    return p


def drum_break(chords, arpeggio=False):
    """Drums and bass alone, the second time with the arpeggio back and a
    snare fill into the breakdown."""
    p = Pattern()
    for channel in ("lead", "lead2", "echo", "echo2", "stab", "pad", "pad2"):
        p.put(0, channel, NOTE_OFF)
    write_hits(p, "kick", KICK, KICK_BROKEN, KICK_SCALE)
    write_hits(p, "snare", SNARE, SNARE_FILL if arpeggio else SNARE_BEAT, 0.9)
    write_hits(p, "hat", HAT, HATS_16THS, 0.9, HAT_PANS)
    write_bass(p, chords, BASS_DRIVE, 40)
    if arpeggio:
        p.put(0, "crash", note_number("C4"), CRASH, volume_cell(30))
        write_arpeggio(p, "arp", ARP, chords, ARP_RHYTHM, 20)
    return p


def breakdown(chords, lead, build_up=False):
    p = Pattern()
    write_hits(p, "hat", HAT, HATS_8THS, 0.45, HAT_PANS)
    write_bass(p, chords, repeat("R . . . . . . . 5 . . . . . - .", 4), 34)
    write_arpeggio(p, "arp", ARP, chords, repeat("x . . . . . x . . . x . . . . .", 4), 20)
    write_melody(p, "lead", SAW, lead, 34)
    write_echoes(p)
    write_pads(p, chords, (PAD, PAD_R), 17)
    if build_up:
        write_hits(p, "kick", KICK, """
. . . . . . . . . . . . . . . .
. . . . . . . . . . . . . . . .
x . . . x . . . x . . . x . . .
x . . . x . . . x . . . x . x .
""", KICK_SCALE)
        write_hits(p, "snare", SNARE, """
. . . . . . . . . . . . . . . .
. . . . . . . . . . . . . . . .
. . . . x . . . . . . . x . . .
1 1 2 2 3 3 4 4 5 6 7 8 . . . .
""")
        # The same breath as before the first drop: the last four rows are still.
        for channel in ("bass", "arp", "pad", "pad2", "hat"):
            p.put(60, channel, NOTE_OFF)
        for channel in ("echo", "echo2"):
            p.put(63, channel, NOTE_OFF)
    return p


CREDITS = [["Am", "F"], ["C", "G"], ["Am", "F"], ["C", "G"], ["Dm", "E"]]
PATTERNS = [credits_page(page, chords) for page, chords in enumerate(CREDITS)] + [
    build(),                                                   # 5: under the rising flash
    gap(),                                                     # 6: the breath
    chorus(CHORUS_1, LEAD_CHORUS_1),                           # 7: the drop; the song comes back here
    chorus(CHORUS_2, LEAD_CHORUS_2, fill=True, counter=COUNTER_2),  # 8
    verse(LEAD_VERSE_1),                                       # 9
    verse(LEAD_VERSE_2, fill=True),                            # 10
    bridge(BRIDGE_1, LEAD_BRIDGE_1),                           # 11
    bridge(BRIDGE_2, LEAD_BRIDGE_2, fill=True),                # 12
    chorus(CHORUS_1, LEAD_CHORUS_3, counter=COUNTER_3),        # 13
    chorus(CHORUS_2, LEAD_CHORUS_4, fill=True, counter=COUNTER_4),  # 14
    drum_break(BREAK_DRUMS),                                   # 15
    drum_break(BREAK_DRUMS_2, arpeggio=True),                  # 16
    breakdown(BREAK_1, SAW_BREAK_1),                           # 17
    breakdown(BREAK_2, SAW_BREAK_2, build_up=True),            # 18
]
# Where the parts of the song start, by order (measure_mix.py reads them).
SECTIONS = {"chorus": [7, 8, 13, 14], "verse": [9, 10], "bridge": [11, 12], "drum break": [15, 16],
            "breakdown": [17, 18]}
ORDERS = list(range(len(PATTERNS)))
RESTART = 7          # the breakdown's E falls into the chorus's F, as the build's did
DROP_ORDER = 7

# ------------------------------------------------------------------ sync

# Rows of 102 BPM last 6480 samples, 90 too many for a page of 32 rows to
# last 4700 ms; a row at 103 BPM is 60 samples shorter and one at 101 BPM 66
# longer. Each stretch between two of the show's moments gets the number of
# such rows that brings its end closest to the moment, spread over the stretch.
FASTER, SLOWER = BPM + 1, BPM - 1

SYNC_POINTS = [  # (the moment, the order whose first row falls there)
    *((f"page {k + 1} ends", PAGE_SAMPLES * (k + 1), k + 1) for k in range(5)),
    ("flash peak", FLASH_PEAK_SAMPLE, DROP_ORDER),
]


def row_samples(timing):
    speed, bpm = timing
    return speed * tick_samples(bpm)


def order_start_samples():
    """Where each order starts, in samples, on the module's first pass."""
    starts, at = [], 0
    for order in ORDERS:
        starts.append(at)
        at += sum(row_samples(t) for t in PATTERNS[order].timing)
    return starts + [at]


def fit_tempo():
    """Sets the few 103 or 101 BPM rows of each stretch before a sync point."""
    first = 0
    for _, target, order in SYNC_POINTS:
        rows = [(o, r) for o in ORDERS[first:order] for r in range(PATTERNS[o].rows)]
        start = order_start_samples()[first]
        plain = start + sum(row_samples(PATTERNS[o].timing[r]) for o, r in rows)
        # The breath's rows keep their speeds alone: one command a row.
        free = [(o, r) for o, r in rows if PATTERNS[o].rows >= 16]
        best = (abs(plain - target), 0, BPM)
        for count in range(1, len(free) // 2):
            for bpm in (FASTER, SLOWER):
                end = plain + count * SPEED * (tick_samples(bpm) - tick_samples(BPM))
                best = min(best, (abs(end - target), count, bpm))
        _, count, bpm = best
        for i in range(count):
            o, r = free[(2 * i + 1) * len(free) // (2 * count)]
            PATTERNS[o].timing[r] = (SPEED, bpm)
        first = order


def write_timing():
    """Turns the rows' speeds and tempos into Fxx commands on the tempo channel
    wherever they change along the song. The restart row follows two rows, the
    one before it on the first pass and the song's last when it comes round."""
    for index, order in enumerate(ORDERS):
        pattern = PATTERNS[order]
        for row, (speed, bpm) in enumerate(pattern.timing):
            if row > 0:
                before = [pattern.timing[row - 1]]
            elif index == 0:
                before = [(SPEED, BPM)]          # the module header's
            else:
                before = [PATTERNS[ORDERS[index - 1]].timing[-1]]
            if index == RESTART and row == 0:
                before.append(PATTERNS[ORDERS[-1]].timing[-1])
            changes = sorted({speed for s, _ in before if s != speed} | {bpm for _, t in before if t != bpm})
            assert len(changes) <= 1, (order, row, changes)
            if changes:
                pattern.put(row, TEMPO_CHANNEL, effect=0xF, param=changes[0])


def sync_report():
    starts = order_start_samples()
    lines = []
    for name, target, order in SYNC_POINTS:
        offset = (starts[order] - target) * 1000.0 / MIX_RATE
        lines.append(f"  {name}: order {order} row 0 at {starts[order] / MIX_RATE:.4f} s, {offset:+.2f} ms")
    return lines


# The song's global volume: the kick, the bass and the lead meeting on a beat
# then stay more than a decibel under full scale after the show's master gain.
GLOBAL_VOLUME = 60
PATTERNS[ORDERS[0]].put(0, "kick", effect=0x10, param=GLOBAL_VOLUME)
PATTERNS[ORDERS[RESTART]].put(0, "kick", effect=0x10, param=GLOBAL_VOLUME)

fit_tempo()
write_timing()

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
    if ins.envelope_loop is not None:
        volume_type |= 4
    head = bytearray()
    head += fixed_text(ins.name, 22)
    head += struct.pack("<BH", 0, 1)                 # type, one sample
    head += struct.pack("<I", 40)                    # sample header size
    head += bytes(96)                                # every note plays sample 0
    head += envelope_block(envelope)
    head += envelope_block(None)                     # no panning envelope
    head += struct.pack("<BB", len(envelope), 0)
    head += struct.pack("<BBB", ins.sustain or 0, *(ins.envelope_loop or (0, 0)))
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
        out += struct.pack("<IBHH", 9, 0, pattern.rows, len(packed)) + packed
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
    starts = order_start_samples()
    print(f"{argv[1]}: {len(data)} bytes, {starts[-1] / MIX_RATE:.3f} s before it goes round"
          f" to {starts[RESTART] / MIX_RATE:.4f} s")
    print("\n".join(sync_report()))
    for name, orders in SECTIONS.items():
        for k, order in enumerate(orders):
            print(f"  {name} {k + 1}: order {order}, {starts[order] / MIX_RATE:.3f} s to {starts[order + 1] / MIX_RATE:.3f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
