#!/usr/bin/env python3
"""Measures the show's module the way a mixing engineer would, and checks the
score as a player's: the loudness of each stretch the show gives the music
(the credits pages, the build before the flash, the first chorus from the
flash's peak, the first verse, each part), the whole pass's integrated
loudness and true peak, the correlation of its left and right channels, each
part's loudness in the choruses (a stem: the module rendered with every
other channel muted), how soon any five seconds of the sound repeat sample
for sample, the lead's phrasing in the choruses and the rate of its timbre
sweep on held notes.

    measure_mix.py RENDER_MUSIC MODULE.xm WORK_DIR

RENDER_MUSIC is build/tools/music/render_music, with find_repeats beside it;
ffmpeg's ebur128 filter does the loudness. Section times come from
make_music.py's own schedule, and the score from its patterns.
"""

import array
import math
import os
import re
import subprocess
import sys
import wave

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_music as mm  # noqa: E402  (the score and its timing)

STEMS = {  # channel names of make_music.CHANNELS
    "lead": ["lead", "lead2"], "echoes": ["echo", "echo2"], "pad": ["pad", "pad2"], "arpeggio": ["arp"],
    "stab": ["stab"], "bass": ["bass"], "kick": ["kick"], "snare": ["snare"], "hats": ["hat"], "crash": ["crash"],
}
ACCOMPANIMENT = ["bass", "pad", "arpeggio", "echoes"]
RATE = mm.MIX_RATE


def render(tool, module, out, seconds, channels=None):
    args = [tool, module, out, f"{seconds:.3f}"]
    if channels is not None:
        args.append(",".join(str(mm.CH[c]) for c in channels))
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def loudness(path, start=None, end=None):
    """Integrated loudness (LUFS) and true peak (dBTP) of a stretch of a WAV."""
    chain = (f"atrim=start={start:.4f}:end={end:.4f}," if start is not None else "") + "ebur128=peak=true"
    result = subprocess.run(["ffmpeg", "-nostats", "-hide_banner", "-i", path, "-af", chain, "-f", "null", "-"],
                            check=True, capture_output=True, text=True)
    summary = result.stderr[result.stderr.rfind("Summary:"):]
    integrated = float(re.search(r"I:\s+(-?[\d.]+|-inf) LUFS", summary).group(1))
    peak = float(re.search(r"Peak:\s+(-?[\d.]+|-inf) dBFS", summary).group(1))
    return integrated, peak


def read_pcm(path):
    with wave.open(path) as w:
        return array.array("h", w.readframes(w.getnframes()))


def correlation(pcm, start_frame, end_frame):
    left, right = pcm[0::2], pcm[1::2]
    lr = ll = rr = 0
    for i in range(start_frame, end_frame):
        a, b = left[i], right[i]
        lr += a * b
        ll += a * a
        rr += b * b
    return lr / ((ll * rr) ** 0.5 or 1.0)


# ------------------------------------------------------------------ the score


def lead_notes(order):
    """(first row, rows held, note, slid into, vibrato's first row or None) of
    each lead note of an order's pattern; a note runs to the next note or off."""
    cells = [row[mm.CH["lead"]] for row in mm.PATTERNS[order].cells]
    notes = []
    for row, (note, _, _, effect, _) in enumerate(cells):
        if note == mm.NOTE_OFF or (note and notes and notes[-1][1] is None):
            notes[-1][1] = row - notes[-1][0]
        if note and note != mm.NOTE_OFF:
            notes.append([row, None, note, effect == 0x3, None])
        if effect == 0x4 and notes and notes[-1][1] is None and notes[-1][4] is None:
            notes[-1][4] = row
    if notes and notes[-1][1] is None:
        notes[-1][1] = len(cells) - notes[-1][0]
    return notes


def phrasing():
    """The chorus checks, one line each."""
    lines, bars_ok, bars, rhythms_ok, ties = [], 0, 0, 0, 0
    for order in mm.SECTIONS["chorus"]:
        notes = lead_notes(order)
        previous = {n[0]: None for n in notes}
        for k, n in enumerate(notes):
            previous[n[0]] = notes[k - 1][2] if k > 0 else None
        onsets = []
        for bar in range(4):
            first, last = 16 * bar, 16 * bar + 16
            bars += 1
            slide = any(first <= n[0] < last and n[3] and previous[n[0]] and abs(n[2] - previous[n[0]]) >= 5
                        for n in notes)
            vibrato = any(n[4] is not None and first <= n[4] < last and n[4] - n[0] >= 2 for n in notes)
            bars_ok += 1 if slide or vibrato else 0
            onsets.append(tuple(n[0] - first for n in notes if first <= n[0] < last))
            ties += sum(1 for n in notes if n[0] < last < n[0] + n[1] and last < 64)
        rhythms_ok += 1 if len(set(onsets)) >= 2 else 0
    lines.append(f"  chorus bars with a slide into a leap of a fourth or more, or a late vibrato: {bars_ok} of {bars}")
    lines.append(f"  chorus phrases with two rhythms or more: {rhythms_ok} of {len(mm.SECTIONS['chorus'])}")
    lines.append(f"  lead notes tied across a chorus bar line: {ties}")
    second = mm.PATTERNS[mm.SECTIONS["chorus"][1]].cells
    counter = sum(1 for row in second if row[mm.CH["stab"]][1] == mm.SAW)
    lines.append(f"  counter-voice notes in the second chorus: {counter}")
    return lines


def sweep_rates(stem, starts):
    """The lead's timbre sweep on its held chorus notes from C6 to A6: the
    brightness (first difference against the signal, in 5 ms frames) and the
    period of its swing, by autocorrelation."""
    rates = []
    hop = 220
    for order in mm.SECTIONS["chorus"][:2]:
        row_samples = [mm.row_samples(t) for t in mm.PATTERNS[order].timing]
        for first, held, note, _, _ in lead_notes(order):
            if held < 8 or not mm.note_number("C6") <= note <= mm.note_number("A6"):
                continue
            a = starts[order] + sum(row_samples[:first]) + 3 * mm.tick_samples(mm.BPM)
            b = starts[order] + sum(row_samples[:first + held])
            left = stem[2 * a:2 * b:2]
            series = []
            for f in range(0, len(left) - hop, hop):
                chunk = left[f:f + hop]
                energy = sum(v * v for v in chunk) or 1
                diff = sum((chunk[i] - chunk[i - 1]) ** 2 for i in range(1, len(chunk)))
                series.append(diff / energy)
            mean = sum(series) / len(series)
            series = [v - mean for v in series]
            lags = range(int(0.12 * RATE / hop), min(len(series) // 2, int(1.0 * RATE / hop)))
            if not lags:
                continue
            best = max(lags, key=lambda lag: sum(series[i] * series[i + lag] for i in range(len(series) - lag)))
            rates.append(RATE / (hop * best))
    return rates


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 64
    tool, module, work = argv[1:]
    repeats_tool = os.path.join(os.path.dirname(tool), "find_repeats")
    os.makedirs(work, exist_ok=True)
    starts = mm.order_start_samples()
    seconds = [s / RATE for s in starts]
    passes, loop = seconds[-1], seconds[-1] - seconds[mm.RESTART]
    peak = mm.FLASH_PEAK_SAMPLE / RATE
    page = mm.PAGE_SAMPLES / RATE

    mix = os.path.join(work, "mix.wav")
    render(tool, module, mix, passes + loop + 10.0)
    pass_wav = os.path.join(work, "pass.wav")
    render(tool, module, pass_wav, passes)
    song, true_peak = loudness(pass_wav)
    print(f"whole pass ({passes:.2f} s, going round to {seconds[mm.RESTART]:.2f} s, a loop of {loop:.2f} s): "
          f"{song:.1f} LUFS integrated, true peak {true_peak:.1f} dBTP")
    pcm = read_pcm(pass_wav)
    print(f"L/R correlation over the pass: {correlation(pcm, 0, len(pcm) // 2):.3f}")

    stretches = [(f"credits page {k + 1}", k * page, (k + 1) * page) for k in range(5)]
    stretches += [("build (3 s before the peak)", peak - 3.0, peak), ("first chorus (peak + 10 s)", peak, peak + 10.0),
                  ("first verse", seconds[mm.SECTIONS["verse"][0]], seconds[mm.SECTIONS["verse"][-1] + 1])]
    for name, orders in mm.SECTIONS.items():
        for k, order in enumerate(orders):
            stretches.append((f"{name} {k + 1} (order {order})", seconds[order], seconds[order + 1]))
    levels = {}
    for name, a, b in stretches:
        levels[name], _ = loudness(mix, a, b)
    chorus = levels["first chorus (peak + 10 s)"]
    print("stretches:")
    for name, a, b in stretches:
        print(f"  {name:28s} {a:7.3f}-{b:7.3f} s: {levels[name]:6.1f} LUFS ({levels[name] - chorus:+.1f} LU against the first chorus)")

    print("stems in the first two choruses:")
    stems = {}
    a, b = seconds[mm.SECTIONS["chorus"][0]], seconds[mm.SECTIONS["chorus"][1] + 1]
    for name, channels in STEMS.items():
        path = os.path.join(work, f"stem-{name}.wav")
        render(tool, module, path, b, channels)
        stems[name], _ = loudness(path, a, b)
    for name, level in stems.items():
        print(f"  {name:10s} {level:6.1f} LUFS ({level - stems['lead']:+.1f} LU against the lead)")
    print("  the lead above " + ", ".join(f"{n} {stems['lead'] - stems[n]:+.1f} LU" for n in ACCOMPANIMENT))

    result = subprocess.run([repeats_tool, mix, "5"], check=True, capture_output=True, text=True)
    print(f"repeats over {passes + loop + 10.0:.1f} s: {result.stdout.strip()}")

    print("phrasing:")
    print("\n".join(phrasing()))
    rates = sweep_rates(read_pcm(os.path.join(work, "stem-lead.wav")), starts)
    tick = mm.tick_samples(mm.BPM) / RATE
    print(f"  the lead's sweep: a loop of {mm.SWEEP_TICKS} ticks, {1.0 / (mm.SWEEP_TICKS * tick):.2f} Hz at {mm.BPM} BPM;"
          f" measured on {len(rates)} held chorus notes from C6 to A6: " +
          (f"{min(rates):.2f} to {max(rates):.2f} Hz" if rates else "none"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
