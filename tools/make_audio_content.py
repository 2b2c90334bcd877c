#!/usr/bin/env python3
"""Writes the game's sounds: one short clip per cue id under Resources/Sfx/<id>.wav and the two
ambience loops Resources/Ambience/sea_loop.wav and dive_loop.wav, as 16-bit mono PCM WAV files
that the program's sound reader loads.

Everything is synthesised here from tones, sweeps and filtered noise; nothing is recorded or
downloaded. Each cue is shaped after what it signals: a tap is a click, a confirmation a rising
chime, a refusal a low falling buzz, a warning an alternating alarm, a shot a chirp or a burst,
an explosion a low decaying rumble, a shell a falling whistle, and the mode changes sweep up
(raise), down (flatten) or deep down (dive). The loops are seamless: every tone and swell has a
whole number of cycles over the loop, and the noise is filtered around the loop as a circle.

Deterministic: the noise comes from a fixed-seed xorshift generator, so a second run writes the
same bytes. Standard library only.

Usage: python3 tools/make_audio_content.py [resource-root]   (default: Resources/)
"""

import math
import os
import struct
import sys
import wave

RATE = 16000
PEAK = 0.7          # cues are normalised to this share of full scale
LOOP_PEAK = 0.5     # the loops sit lower: they play under everything
EDGE_S = 0.004      # fade at a cue's two ends, so it starts and stops without a click


class Noise:
    """Uniform white noise in [-1, 1) from a 32-bit xorshift generator."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return (x >> 8) / 8388608.0 - 1.0


def count(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * count(seconds)


def mix(into, sound, at=0.0, gain=1.0):
    start = count(at)
    need = start + len(sound)
    if need > len(into):
        into.extend([0.0] * (need - len(into)))
    for i, s in enumerate(sound):
        into[start + i] += s * gain
    return into


def decay(seconds, tau):
    return [math.exp(-(i / RATE) / tau) for i in range(count(seconds))]


def envelope(n, attack, release):
    """Linear attack and release (seconds) over n samples, flat in between."""
    a = max(1, count(attack))
    r = max(1, count(release))
    out = []
    for i in range(n):
        g = 1.0
        if i < a:
            g = i / a
        if i >= n - r:
            g = min(g, (n - 1 - i) / r)
        out.append(max(0.0, g))
    return out


def tone(freq, seconds, tau=None, harmonics=((1, 1.0),), attack=0.002, release=0.02):
    """A tone with the given harmonics; an exponential decay when tau is given."""
    n = count(seconds)
    env = envelope(n, attack, release)
    out = []
    for i in range(n):
        t = i / RATE
        s = sum(a * math.sin(2 * math.pi * freq * k * t) for k, a in harmonics)
        g = env[i] * (math.exp(-t / tau) if tau else 1.0)
        out.append(s * g)
    return out


def sweep(f0, f1, seconds, tau=None, harmonics=((1, 1.0),), attack=0.005, release=0.03, exponential=True):
    """A tone gliding from f0 to f1 (geometrically by default)."""
    n = count(seconds)
    env = envelope(n, attack, release)
    out = []
    phase = 0.0
    for i in range(n):
        u = i / max(1, n - 1)
        f = f0 * (f1 / f0) ** u if exponential else f0 + (f1 - f0) * u
        phase += 2 * math.pi * f / RATE
        s = sum(a * math.sin(phase * k) for k, a in harmonics)
        g = env[i] * (math.exp(-(i / RATE) / tau) if tau else 1.0)
        out.append(s * g)
    return out


def noise(seconds, seed, cutoff_hz, tau=None, attack=0.001, release=0.03, highpass_hz=None):
    """White noise through a one-pole low-pass (and an optional high-pass), optionally decaying."""
    n = count(seconds)
    src = Noise(seed)
    a = 1.0 - math.exp(-2 * math.pi * cutoff_hz / RATE)
    h = 1.0 - math.exp(-2 * math.pi * highpass_hz / RATE) if highpass_hz else None
    env = envelope(n, attack, release)
    y = 0.0
    low = 0.0
    out = []
    for i in range(n):
        y += a * (src.next() - y)
        s = y
        if h is not None:
            low += h * (s - low)
            s -= low
        g = env[i] * (math.exp(-(i / RATE) / tau) if tau else 1.0)
        out.append(s * g)
    return out


def sweep_noise(seconds, seed, c0, c1, tau=None, attack=0.02, release=0.05):
    """Noise whose low-pass cutoff glides from c0 to c1: a whoosh."""
    n = count(seconds)
    src = Noise(seed)
    env = envelope(n, attack, release)
    y = 0.0
    out = []
    for i in range(n):
        u = i / max(1, n - 1)
        c = c0 * (c1 / c0) ** u
        a = 1.0 - math.exp(-2 * math.pi * c / RATE)
        y += a * (src.next() - y)
        g = env[i] * (math.exp(-(i / RATE) / tau) if tau else 1.0)
        out.append(y * g)
    return out


def square(freq, seconds, tau=None, attack=0.002, release=0.02):
    """A soft square (odd harmonics to the 7th): a buzzer."""
    return tone(freq, seconds, tau, ((1, 1.0), (3, 0.33), (5, 0.2), (7, 0.14)), attack, release)


def lowpass(samples, cutoff_hz):
    a = 1.0 - math.exp(-2 * math.pi * cutoff_hz / RATE)
    y = 0.0
    out = []
    for x in samples:
        y += a * (x - y)
        out.append(y)
    return out


def explosion(seconds, seed, thump_hz, cutoff_hz, tau):
    """A crack that darkens into a rumble, over a low thump."""
    out = lowpass(noise(seconds, seed, cutoff_hz, tau=tau, attack=0.002, release=0.08), cutoff_hz)
    mix(out, sweep(thump_hz * 1.6, thump_hz * 0.6, min(seconds, 0.35), tau=0.12, attack=0.002), gain=1.4)
    return out


def bell(freq, seconds, tau):
    return tone(freq, seconds, tau, ((1, 1.0), (2, 0.35), (3, 0.15), (4.2, 0.08)))


def notes(freqs, step, length, tau, voice=bell):
    out = []
    for i, f in enumerate(freqs):
        mix(out, voice(f, length, tau), at=i * step)
    return out


def finish(samples, peak=PEAK, edge=EDGE_S):
    """Normalises to the peak and fades both ends."""
    top = max(abs(s) for s in samples) or 1.0
    n = len(samples)
    e = max(1, count(edge))
    out = []
    for i, s in enumerate(samples):
        g = peak / top
        if i < e:
            g *= i / e
        if i >= n - e:
            g *= (n - 1 - i) / e
        out.append(s * g)
    return out


# --- The cues ---------------------------------------------------------------------------------------

C5, D5, E5, F5, G5, A5, B5 = 523.25, 587.33, 659.26, 698.46, 783.99, 880.0, 987.77
C6, E6, G6 = 1046.5, 1318.5, 1568.0


def cue_ui_tap():
    out = tone(2200, 0.05, tau=0.008, attack=0.0005, release=0.005)
    mix(out, noise(0.01, 11, 6000, tau=0.002), gain=0.5)
    return out


def cue_ui_select():
    out = tone(1200, 0.04, tau=0.015, attack=0.001)
    mix(out, tone(1800, 0.05, tau=0.015, attack=0.001), at=0.04)
    return out


def cue_ui_confirm():
    return notes([E5 * 2, B5 * 2], 0.07, 0.15, 0.06)


def cue_ui_deny():
    out = square(220, 0.12, tau=0.12)
    mix(out, square(165, 0.14, tau=0.12), at=0.11)
    return out


def cue_ui_hold_charge():
    out = sweep(300, 900, 0.8, harmonics=((1, 1.0), (2, 0.3)), attack=0.02, release=0.05)
    return [s * (0.75 + 0.25 * math.sin(2 * math.pi * 14 * i / RATE)) for i, s in enumerate(out)]


def cue_mode_raise():
    out = sweep_noise(0.6, 21, 300, 4000)
    mix(out, sweep(200, 600, 0.6, harmonics=((1, 1.0), (2, 0.25))), gain=0.5)
    return out


def cue_mode_flatten():
    out = sweep_noise(0.6, 22, 4000, 300)
    mix(out, sweep(600, 200, 0.6, harmonics=((1, 1.0), (2, 0.25))), gain=0.5)
    return out


def cue_mode_dive():
    out = sweep_noise(0.8, 23, 3000, 150)
    mix(out, sweep(400, 70, 0.8, harmonics=((1, 1.0), (2, 0.3))), gain=0.6)
    mix(out, sweep(90, 45, 0.4, tau=0.2), at=0.4, gain=0.8)
    return out


def cue_order_move():
    out = tone(660, 0.06, tau=0.04)
    mix(out, tone(880, 0.07, tau=0.04), at=0.05)
    return out


def cue_order_attack():
    out = square(880, 0.06, tau=0.04)
    mix(out, square(587, 0.08, tau=0.05), at=0.055)
    mix(out, noise(0.03, 31, 5000, tau=0.01), gain=0.4)
    return out


def cue_build_place():
    out = sweep(180, 110, 0.2, tau=0.06, attack=0.001)
    mix(out, noise(0.02, 41, 4000, tau=0.005), gain=0.6)
    return out


def cue_build_complete():
    return notes([C5, E5, G5], 0.09, 0.25, 0.1)


def cue_production_ready():
    return notes([G5, C6], 0.1, 0.25, 0.08)


def cue_alloy_low():
    out = square(330, 0.12, attack=0.005, release=0.02)
    mix(out, square(330, 0.12, attack=0.005, release=0.02), at=0.22)
    return out


def cue_shot_skimmer():
    out = sweep(1500, 600, 0.12, tau=0.05, attack=0.001)
    mix(out, noise(0.04, 51, 6000, tau=0.01), gain=0.6)
    return out


def cue_shot_bulwark():
    return explosion(0.25, 52, 120, 1500, 0.06)


def cue_shot_lancer():
    return sweep(3000, 800, 0.2, tau=0.08, harmonics=((1, 1.0), (2, 0.4), (3, 0.25)), attack=0.001)


def cue_hit_small():
    return noise(0.08, 61, 3500, tau=0.015, attack=0.0005)


def cue_destroy_unit():
    return explosion(0.6, 62, 90, 1200, 0.15)


def cue_destroy_structure():
    out = explosion(1.0, 63, 70, 900, 0.3)
    mix(out, noise(0.8, 64, 300, tau=0.35), at=0.1, gain=0.8)
    return out


def cue_relay_tick():
    return tone(1000, 0.1, tau=0.025, attack=0.001)


def cue_relay_captured():
    return notes([C5, E5, G5, C6], 0.12, 0.4, 0.18)


def cue_relay_contested():
    out = []
    for i in range(4):
        mix(out, square(700 if i % 2 == 0 else 500, 0.14), at=i * 0.15)
    return out


def cue_victory():
    out = notes([C5, E5, G5], 0.14, 0.3, 0.15, voice=lambda f, s, t: tone(f, s, t, ((1, 1.0), (2, 0.5), (3, 0.3))))
    mix(out, tone(C6, 0.75, 0.35, ((1, 1.0), (2, 0.5), (3, 0.3))), at=0.42)
    return out


def cue_defeat():
    return notes([G5 / 2, 311.13, C5 / 2], 0.3, 0.6, 0.25, voice=lambda f, s, t: square(f, s, t))


def cue_howler_launch():
    out = sweep_noise(0.4, 71, 400, 5000, tau=0.25, attack=0.005)
    mix(out, sweep(150, 400, 0.3, tau=0.15), gain=0.5)
    return out


def cue_shell_whistle():
    return sweep(2000, 700, 0.6, attack=0.05, release=0.05)


def cue_shell_impact():
    return explosion(0.5, 72, 100, 1600, 0.12)


def cue_barrage_flare():
    out = noise(0.05, 81, 6000, tau=0.01)
    mix(out, noise(0.65, 82, 5000, attack=0.05, release=0.3, highpass_hz=1500), at=0.03, gain=0.6)
    mix(out, sweep(800, 1400, 0.25, tau=0.1), gain=0.4)
    return out


def cue_barrage_rain():
    out = []
    for i, (f0, f1) in enumerate([(2100, 700), (1900, 650), (2300, 800), (2000, 600)]):
        mix(out, sweep(f0, f1, 0.5, attack=0.04, release=0.05), at=i * 0.13, gain=0.6)
    return out


def cue_field_repair():
    out = notes([E5, A5, E6 / 1.0], 0.1, 0.35, 0.12, voice=lambda f, s, t: tone(f, s, t, ((1, 1.0), (3, 0.2))))
    mix(out, tone(3200, 0.06, tau=0.01), at=0.0, gain=0.4)
    mix(out, tone(3500, 0.06, tau=0.01), at=0.25, gain=0.4)
    return out


def cue_unit_promoted():
    return notes([D5, F5 * 1.06, A5 * 1.06], 0.08, 0.3, 0.12)


def cue_command_star():
    out = notes([C6, E6, G6], 0.06, 0.4, 0.15)
    mix(out, noise(0.5, 91, 8000, tau=0.15, highpass_hz=4000), gain=0.3)
    return out


def cue_objective_captured():
    out = []
    for f in (C5, E5, G5):
        mix(out, bell(f, 0.3, 0.12), gain=0.5)
    for f in (F5, A5, C6):
        mix(out, bell(f, 0.4, 0.18), at=0.25, gain=0.5)
    return out


def cue_deposit_depleted():
    return sweep(500, 250, 0.5, tau=0.25, harmonics=((1, 1.0), (1.5, 0.3)))


def cue_wright_build():
    out = []
    for i in range(2):
        mix(out, noise(0.06, 101 + i, 2500, tau=0.015, attack=0.0005), at=i * 0.14)
        mix(out, tone(420, 0.08, tau=0.02, attack=0.0005), at=i * 0.14, gain=0.6)
    return out


def cue_unit_ready():
    out = sweep(700, 1300, 0.12, tau=0.1)
    mix(out, tone(1300, 0.2, tau=0.07), at=0.12)
    return out


def cue_match_draw():
    return notes([A5 / 2, A5 / 2], 0.35, 0.55, 0.25, voice=lambda f, s, t: tone(f, s, t, ((1, 1.0), (2, 0.2))))


CUES = [
    "ui_tap", "ui_select", "ui_confirm", "ui_deny", "ui_hold_charge",
    "mode_raise", "mode_flatten", "mode_dive",
    "order_move", "order_attack", "build_place", "build_complete", "production_ready", "alloy_low",
    "shot_skimmer", "shot_bulwark", "shot_lancer", "hit_small", "destroy_unit", "destroy_structure",
    "relay_tick", "relay_captured", "relay_contested", "victory", "defeat",
    "howler_launch", "shell_whistle", "shell_impact", "barrage_flare", "barrage_rain", "field_repair",
    "unit_promoted", "command_star", "objective_captured", "deposit_depleted", "wright_build",
    "unit_ready", "match_draw",
]


# --- The loops ------------------------------------------------------------------------------------

LOOP_S = 4.0


def circular_lowpass(values, cutoff_hz, passes=2):
    """A one-pole low-pass run around the loop: the state carried over the wrap makes the
    filtered signal continuous from the last sample to the first."""
    a = 1.0 - math.exp(-2 * math.pi * cutoff_hz / RATE)
    y = 0.0
    out = list(values)
    for _ in range(passes):
        for i, x in enumerate(values):
            y += a * (x - y)
            out[i] = y
    return out


def loop_noise(seed, n):
    src = Noise(seed)
    return [src.next() for _ in range(n)]


def sea_loop():
    """Surf: low rolling noise swelling twice per loop, with a hiss on the crests."""
    n = count(LOOP_S)
    low = circular_lowpass(loop_noise(201, n), 350)
    hiss = loop_noise(202, n)
    hiss_low = circular_lowpass(hiss, 2500)
    hiss_band = [h - l for h, l in zip(hiss, circular_lowpass(hiss, 900))]
    out = []
    for i in range(n):
        u = i / n
        swell = 0.55 + 0.45 * math.sin(2 * math.pi * 2 * u) ** 2
        crest = max(0.0, math.sin(2 * math.pi * 2 * u + 0.6)) ** 3
        out.append(low[i] * 3.0 * swell + (0.25 * hiss_band[i] + 0.4 * hiss_low[i]) * crest)
    return out


def dive_loop():
    """The wide bed: a low drone (whole cycles per loop) under a slow airy wind."""
    n = count(LOOP_S)
    wind = circular_lowpass(loop_noise(301, n), 700)
    out = []
    for i in range(n):
        t = i / RATE
        u = i / n
        drone = (math.sin(2 * math.pi * 55 * t) + 0.5 * math.sin(2 * math.pi * 82.5 * t) +
                 0.25 * math.sin(2 * math.pi * 110 * t + 0.4))
        breath = 0.6 + 0.4 * math.sin(2 * math.pi * u)
        out.append(0.35 * drone * (0.8 + 0.2 * math.sin(2 * math.pi * 3 * u)) + 2.5 * wind[i] * breath)
    return out


def finish_loop(samples):
    top = max(abs(s) for s in samples) or 1.0
    return [s * LOOP_PEAK / top for s in samples]


# --- Writing ------------------------------------------------------------------------------------------

def write_wav(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Resources")
    for cue in CUES:
        write_wav(os.path.join(root, "Sfx", cue + ".wav"), finish(globals()["cue_" + cue]()))
    write_wav(os.path.join(root, "Ambience", "sea_loop.wav"), finish_loop(sea_loop()))
    write_wav(os.path.join(root, "Ambience", "dive_loop.wav"), finish_loop(dive_loop()))


if __name__ == "__main__":
    main()
