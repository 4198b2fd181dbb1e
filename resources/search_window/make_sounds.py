#!/usr/bin/env python3
"""Writes the three dialog clips as RIFF WAVE files (standard library only).

sndOPEN: 16-bit mono 22050 Hz, about 0.74 s, a rising glide with a soft chime on top.
sndSTOP: 16-bit mono 22050 Hz, about 0.53 s, a two-note bell falling a fourth.
sndABOUT: 8-bit mono 11025 Hz, about 1 s, a bright major arpeggio.

usage: make_sounds.py OUTPUT_FOLDER
"""
import math
import struct
import sys


def envelope(t, attack, decay):
    """Quick attack, exponential decay."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def bell(t, freq, decay):
    # A few inharmonic partials give a bell-like tone instead of a bare beep.
    partials = ((1.0, 1.0), (2.01, 0.45), (3.02, 0.22), (4.17, 0.12))
    return sum(a * math.sin(2 * math.pi * freq * k * t) * math.exp(-t * k / decay)
               for k, a in partials) / 1.79


def fade(t, length, edge=0.012):
    # Soft ends so the clips start and stop without clicks.
    return min(1.0, t / edge, (length - t) / edge)


def snd_open(rate):
    length = 0.74
    out = []
    phase = 0.0
    for i in range(int(rate * length)):
        t = i / rate
        # Glide from 330 Hz up to 880 Hz, easing out.
        glide = 330 + 550 * (1 - (1 - min(t / 0.45, 1)) ** 2)
        phase += 2 * math.pi * glide / rate
        body = 0.55 * math.sin(phase) * envelope(t, 0.02, 0.30)
        chime = 0.0
        if t >= 0.30:
            chime = 0.45 * bell(t - 0.30, 1318.5, 0.28)
        out.append((body + chime) * fade(t, length))
    return out


def snd_stop(rate):
    length = 0.53
    out = []
    for i in range(int(rate * length)):
        t = i / rate
        s = 0.7 * bell(t, 1046.5, 0.22)
        if t >= 0.16:
            s += 0.75 * bell(t - 0.16, 784.0, 0.26)
        out.append(0.62 * s * fade(t, length))
    return out


def snd_about(rate):
    length = 1.0
    notes = ((0.00, 523.25), (0.12, 659.25), (0.24, 783.99), (0.36, 1046.5))
    out = []
    for i in range(int(rate * length)):
        t = i / rate
        s = 0.0
        for start, freq in notes:
            if t >= start:
                s += bell(t - start, freq, 0.45)
        out.append(0.34 * s * fade(t, length))
    return out


def write(path, samples, rate, width):
    """A canonical RIFF WAVE file; samples are rounded to the nearest step, so the clip has no
    DC offset, and a data chunk of odd length gets the pad byte that RIFF requires."""
    if width == 2:
        data = b"".join(struct.pack("<h", round(max(-1, min(1, s)) * 32000)) for s in samples)
    else:
        data = bytes(128 + round(max(-1, min(1, s)) * 120) for s in samples)
    pad = b"\0" if len(data) % 2 else b""
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * width, width, 8 * width)
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
            + b"data" + struct.pack("<I", len(data)) + data + pad)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    write(f"{out}/sndOPEN.wav", snd_open(22050), 22050, 2)
    write(f"{out}/sndSTOP.wav", snd_stop(22050), 22050, 2)
    write(f"{out}/sndABOUT.wav", snd_about(11025), 11025, 1)


if __name__ == "__main__":
    main()
