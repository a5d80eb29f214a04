#!/usr/bin/env python3
"""Measures the show's module the way a mixing engineer would: the loudness of
each part (a stem: the module rendered with every other channel muted) in the
choruses, the breakdown against the choruses, the whole song's integrated
loudness and true peak, and the correlation of its left and right channels.

    measure_mix.py RENDER_MUSIC MODULE.xm WORK_DIR

RENDER_MUSIC is build/tools/music/render_music; ffmpeg's ebur128 filter does
the loudness. Section times come from make_music.py's own schedule.
"""

import array
import os
import re
import subprocess
import sys
import wave

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_music  # noqa: E402  (the score and its timing)

STEMS = {  # channel names of make_music.CHANNELS
    "lead": ["lead"], "echoes": ["echo", "echo2"], "pad": ["pad", "pad2"], "arpeggio": ["arp"],
    "stab": ["stab"], "bass": ["bass"], "kick": ["kick"], "snare": ["snare"], "hats": ["hat"], "crash": ["crash"],
}


def render(tool, module, out, seconds, channels=None):
    args = [tool, module, out, f"{seconds:.3f}"]
    if channels is not None:
        args.append(",".join(str(make_music.CH[c]) for c in channels))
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


def correlation(path, start_frame=0, end_frame=None):
    with wave.open(path) as w:
        pcm = array.array("h", w.readframes(w.getnframes()))
    left, right = pcm[0::2], pcm[1::2]
    end_frame = len(left) if end_frame is None else end_frame
    lr = ll = rr = 0
    for i in range(start_frame, end_frame):
        a, b = left[i], right[i]
        lr += a * b
        ll += a * a
        rr += b * b
    return lr / ((ll * rr) ** 0.5 or 1.0)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 64
    tool, module, work = argv[1:]
    os.makedirs(work, exist_ok=True)
    starts = [s / make_music.MIX_RATE for s in make_music.order_start_samples()]
    passes = starts[-1]
    sections = {
        "choruses": (starts[7], starts[9]),
        "verses": (starts[9], starts[11]),
        "breakdown": (starts[11], starts[12]),
        "breakdown and build": (starts[11], starts[13]),
        "credits": (0.0, starts[5]),
    }
    mix = os.path.join(work, "mix.wav")
    render(tool, module, mix, passes)
    song, peak = loudness(mix)
    print(f"whole pass ({passes:.2f} s): {song:.1f} LUFS integrated, true peak {peak:.1f} dBTP")
    print(f"L/R correlation over the pass: {correlation(mix):.3f}")
    chorus, _ = loudness(mix, *sections["choruses"])
    for name, (a, b) in sections.items():
        level, _ = loudness(mix, a, b)
        print(f"  {name:20s} {a:7.3f}-{b:7.3f} s: {level:6.1f} LUFS ({level - chorus:+.1f} LU against the choruses)")
    print("stems in the choruses:")
    levels = {}
    for name, channels in STEMS.items():
        path = os.path.join(work, f"stem-{name}.wav")
        render(tool, module, path, sections["choruses"][1], channels)
        levels[name], _ = loudness(path, *sections["choruses"])
    for name, level in levels.items():
        print(f"  {name:10s} {level:6.1f} LUFS ({level - levels['lead']:+.1f} LU against the lead)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
