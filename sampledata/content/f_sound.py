"""The sound effects (sound/sound.tag) and the movies' soundtracks
(intro/intro.kbt, credits/credits.kbt, win/win.kbt).

Effects are synthesised here: chimes and bells for buttons, whooshes and
blade scrapes from filtered noise, landings, a crowd's cheers and applause;
the judges' spoken scores and the goodbyes are spoken by espeak-ng. The
soundtracks are short tunes written here and encoded by formats.kbt.

Sound ids (the game plays them by number):
  0-36, 151-160  button presses (chimes, pops); 3 and 95-97 goodbyes
  15, 37-42      cheers; 45, 98, 99 crowd reactions
  43, 44         page turns; 23 magnify
  46-66          spoken scores 4.0 .. 6.0; 69 "six point oh!"
  67             a cheer; 68 the crowd's applause (loops)
  70-94          skating: glides, spins, take-offs
  100-147        landings, stumbles, falls, stops
  148-150        a miss, a near miss, a refusal
"""
import subprocess
import tempfile
import wave

import numpy as np

from art import synth
from formats import kbt, soundbank

RATE = 22050
LOW = 11025      # speech and crowds
COUNT = 161

# Notes of a bright pentatonic scale (Hz), for chimes by id.
PENTA = [523.25, 587.33, 659.25, 783.99, 880.00, 1046.5, 1174.7, 1318.5, 1568.0, 1760.0]

WORDS = ["four", "five", "six"]
DIGITS = ["oh", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]


def speak(text: str, pitch: int = 50, speed: int = 150, voice: str = "en+f3") -> np.ndarray:
    """espeak-ng's speech as float samples at LOW."""
    with tempfile.NamedTemporaryFile(suffix=".wav") as f:
        subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", f.name, text],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with wave.open(f.name, "rb") as w:
            assert w.getsampwidth() == 2 and w.getnchannels() == 1
            rate = w.getframerate()
            s = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
    if rate != LOW:
        if rate == 2 * LOW:  # halve with a small low-pass first
            s = np.convolve(s, [0.25, 0.5, 0.25], mode="same")[::2]
        else:
            x = np.arange(int(len(s) * LOW / rate)) * (rate / LOW)
            s = np.interp(x, np.arange(len(s)), s)
    nz = np.nonzero(np.abs(s) > 0.01)[0]  # trim the silence around the words
    if len(nz):
        s = s[max(0, nz[0] - 200):nz[-1] + 400]
    return synth.normalise(s, 0.85) * synth.envelope(len(s), LOW, 0.003, 0.02)


# ---- effects, each a function of the id's own random generator

def chime(i, rng):
    f = PENTA[i % len(PENTA)]
    a = synth.bell(f, 0.35, RATE, 6.0)
    b = synth.bell(f * 1.5, 0.3, RATE, 7.0)
    return synth.normalise(synth.place(len(a) + 900, [(0, a), (900, 0.6 * b)]), 0.7)


def pop(i, rng):
    t = synth.times(0.09, RATE)
    f = 900 - 5000 * t + 40 * (i % 7)
    return synth.normalise(synth.tone(f, 0.09, RATE, (1.0, 0.3), decay=30.0), 0.65)


def click(i, rng):
    s = synth.noise(0.03, RATE, rng, 1500, 8000)
    s *= np.exp(-np.arange(len(s)) / 120.0)
    return synth.normalise(s + 0.5 * synth.tone(2200, 0.03, RATE, decay=80.0), 0.55)


def arpeggio(notes, gap=0.07, each=0.3):
    step = int(gap * RATE)
    parts = [(k * step, synth.bell(f, each, RATE, 6.0)) for k, f in enumerate(notes)]
    return synth.normalise(synth.place(step * (len(notes) - 1) + int(each * RATE), parts), 0.7)


def whoosh(rng, dur=0.45, low=300, high=4000, peak=0.5):
    lo = synth.noise(dur, RATE, rng, low, low * 4)
    n = len(lo)
    hi = synth.noise(dur, RATE, rng, high / 3, high)
    x = np.linspace(0, 1, n)
    s = (lo * (1 - x) + hi * x) * synth.swell(n, RATE, peak)
    return synth.normalise(s, 0.6)


def scrape(rng, dur=0.6, bright=1.0):
    s = synth.noise(dur, RATE, rng, 2000 * bright, 9000, tilt=-2.0)
    n = len(s)
    grain = 0.6 + 0.4 * synth.noise(dur, RATE, rng, 5, 40)
    return synth.normalise(s * grain * synth.swell(n, RATE, 0.15, 1.0), 0.45)


def thump(rng, dur=0.25, f=90.0):
    t = synth.times(dur, RATE)
    body = synth.tone(f * (1.6 - 0.6 * np.minimum(t / 0.05, 1.0)), dur, RATE, (1.0, 0.4), decay=18.0)
    hit = synth.noise(dur, RATE, rng, 80, 1200) * np.exp(-t / 0.02)
    return synth.normalise(synth.mix(body, 0.5 * hit), 0.8)


def landing(i, rng):
    a = thump(rng, 0.25, 80 + 3 * (i % 10))
    b = scrape(rng, 0.28 + 0.01 * (i % 12))
    return synth.normalise(synth.place(len(b) + 500, [(0, a), (500, 0.8 * b)]), 0.75)


def fall(i, rng):
    a = thump(rng, 0.35, 60)
    b = thump(rng, 0.3, 75)
    c = scrape(rng, 0.3, 0.6)
    return synth.normalise(synth.place(int(0.62 * RATE), [(0, a), (int(0.16 * RATE), 0.7 * b),
                                                           (int(0.3 * RATE), 0.5 * c)]), 0.8)


def spin(i, rng):
    dur = 0.6
    s = synth.noise(dur, RATE, rng, 1500, 7000)
    n = len(s)
    wob = 0.55 + 0.45 * np.sin(2 * np.pi * (6 + i % 5) * synth.times(dur, RATE))
    return synth.normalise(s * wob * synth.swell(n, RATE, 0.3, 1.0), 0.45)


def crowd(rng, dur, per_second=260, voices=1.0, stereo=False):
    """A crowd at LOW: applause with a cheering murmur under it."""
    def side(seed_shift):
        r = np.random.default_rng(rng.integers(1 << 30) + seed_shift)
        clap = synth.claps(dur, LOW, r, per_second)
        cheer = synth.noise(dur, LOW, r, 350, 2600)
        cheer *= 0.6 + 0.4 * synth.noise(dur, LOW, r, 1, 6)
        return clap + 0.55 * voices * cheer
    if not stereo:
        return side(0)
    return np.stack([side(0), side(1)], axis=1)


def cheer(i, rng, dur=1.4):
    s = crowd(rng, dur, 300, 1.4)
    s = s * synth.swell(len(s), LOW, 0.2, 1.2)
    return synth.normalise(s, 0.8)


def ooh(i, rng):
    dur = 0.9
    t = synth.times(dur, LOW)
    f = 220 * (1 + 0.08 * np.sin(np.pi * t / dur))
    voices = sum(synth.tone(f * (1 + 0.01 * k), dur, LOW, (1.0, 0.5, 0.3, 0.2), decay=0.5)
                 for k in range(-3, 4))
    s = synth.mix(voices * synth.swell(len(t), LOW, 0.35), 0.2 * synth.noise(dur, LOW, rng, 300, 2000))
    return synth.normalise(s, 0.7)


def buzz(i, rng):
    a = synth.tone(196.0, 0.16, RATE, (1.0, 0.5, 0.33, 0.25), decay=2.0)
    b = synth.tone(147.0, 0.22, RATE, (1.0, 0.5, 0.33, 0.25), decay=2.0)
    return synth.normalise(synth.place(len(a) + len(b), [(0, a), (len(a), b)]), 0.6)


def nearmiss(i, rng):
    a = scrape(rng, 0.3, 0.8)
    t = synth.times(0.35, RATE)
    b = synth.tone(660 - 300 * t, 0.35, RATE, (1.0, 0.3), decay=5.0)
    return synth.normalise(synth.place(len(a) + len(b) // 2, [(0, a), (len(a) // 2, 0.7 * b)]), 0.65)


def miss(i, rng):
    t = synth.times(0.5, RATE)
    return synth.normalise(synth.mix(synth.tone(220 - 120 * t, 0.5, RATE, (1.0, 0.4, 0.2), decay=4.0),
                                     0.5 * thump(rng, 0.5, 70)), 0.7)


def sparkle(i, rng):
    notes = [PENTA[(i + k * 2) % len(PENTA)] * 2 for k in range(5)]
    return arpeggio(notes, 0.045, 0.25)


def effect(i: int, rng) -> tuple:
    """(name, samples) of sound i; samples are frames or frames x 2."""
    if i == 0:
        return "click", click(i, rng)
    if i == 3:
        return "goodbye", speak("Goodbye!", 60)
    if i == 95:
        return "see you soon", speak("See you soon!", 62)
    if i == 96:
        return "bye bye", speak("Bye bye!", 66)
    if i == 97:
        return "come back soon", speak("Come back soon!", 58)
    if i == 4:
        return "to activities", synth.normalise(synth.mix(whoosh(rng, 0.35), arpeggio([784, 1047, 1319], 0.06, 0.25)), 0.7)
    if i in (15, 37, 38, 39, 40, 41, 42):
        return "cheer %d" % i, cheer(i, rng, 1.2 + 0.1 * (i % 4))
    if i == 16:
        return "meter tick", click(i, rng)
    if i == 18:
        return "sparkle", sparkle(i, rng)
    if i == 20:
        return "delete", arpeggio([880, 659, 523], 0.07, 0.22)
    if i == 21:
        return "save", arpeggio([523, 659, 784, 1047], 0.07, 0.3)
    if i == 23:
        return "magnify", whoosh(rng, 0.5, 200, 6000, 0.7)
    if i == 35:
        return "play program", arpeggio([523, 659, 784, 1047, 1319], 0.06, 0.3)
    if i in (43, 44):
        return "page turn", whoosh(rng, 0.35, 500, 5000, 0.35)
    if i == 45:
        return "crowd wow", synth.normalise(synth.mix(ooh(i, rng), 0.6 * cheer(i, rng, 0.9)), 0.75)
    if 46 <= i <= 66:
        k = i - 46 + 40
        return "score %d.%d" % (k // 10, k % 10), speak("%s point %s" % (WORDS[k // 10 - 4], DIGITS[k % 10]), 48, 140, "en+m3")
    if i == 67:
        dur = 2.6
        s = crowd(rng, dur, 320, 1.6, stereo=True)
        s = s * synth.swell(len(s), LOW, 0.15, 1.0)[:, None]
        return "crowd cheer", synth.normalise(s, 0.8)
    if i == 68:
        return "crowd applause loop", synth.normalise(synth.loopable(crowd(rng, 4.25, 240, 0.8, stereo=True), LOW), 0.6)
    if i == 69:
        return "six point oh", speak("Six point oh!", 70, 130, "en+m3")
    if 70 <= i <= 94:
        kind = (i - 70) % 3
        if kind == 0:
            return "glide %d" % i, scrape(rng, 0.5 + 0.04 * (i % 6))
        if kind == 1:
            return "spin %d" % i, spin(i, rng)
        return "take-off %d" % i, whoosh(rng, 0.4, 250, 3500, 0.4)
    if i in (98, 99):
        return "crowd %d" % i, cheer(i, rng, 1.0) if i == 98 else ooh(i, rng)
    if 100 <= i <= 147:
        kind = (i - 100) % 4
        if kind == 3:
            return "fall %d" % i, fall(i, rng)
        if kind == 2:
            return "stop %d" % i, scrape(rng, 0.35, 1.3)
        return "landing %d" % i, landing(i, rng)
    if i == 148:
        return "miss", miss(i, rng)
    if i == 149:
        return "near miss", nearmiss(i, rng)
    if i == 150:
        return "refused", buzz(i, rng)
    if i % 3 == 0:
        return "pop %d" % i, pop(i, rng)
    return "chime %d" % i, chime(i, rng)


# Spoken words and the crowd are made at LOW, the rest at RATE.
LOW_IDS = {3, 95, 96, 97, 69, 15, 37, 38, 39, 40, 41, 42, 45, 67, 68, 98, 99} | set(range(46, 67))


def bankbytes() -> bytes:
    sounds = []
    for i in range(COUNT):
        rng = np.random.default_rng(1000 + i)
        name, s = effect(i, rng)
        channels = 1 if s.ndim == 1 else s.shape[1]
        sounds.append((name, channels, LOW if i in LOW_IDS else RATE, soundbank.pcm16(s)))
    return soundbank.bank(sounds)


# ---- soundtracks

def note(m: int) -> float:
    return 440.0 * 2 ** ((m - 69) / 12.0)


def render(rate: int, bpm: float, melody, chords, bars: int, bell_melody: bool = True) -> np.ndarray:
    """melody: (beat, midi note, beats); chords: one list of notes a bar (4 beats)."""
    beat = 60.0 / bpm
    length = int((bars * 4 * beat + 2.0) * rate)
    parts = []
    for b, m, d in melody:
        if bell_melody:
            s = synth.bell(note(m), d * beat + 0.6, rate, 2.5)
        else:
            s = synth.tone(note(m), d * beat + 0.4, rate, (1.0, 0.45, 0.2, 0.1), decay=2.2, attack=0.01)
        parts.append((int(b * beat * rate), 0.55 * s))
    for bar in range(bars):
        ch = chords[bar % len(chords)]
        for m in ch:
            s = synth.tone(note(m), 4 * beat, rate, (1.0, 0.25), decay=0.6, attack=0.08)
            parts.append((int(bar * 4 * beat * rate), 0.16 * s * synth.envelope(len(s), rate, 0.08, 0.3)))
        parts.append((int(bar * 4 * beat * rate), 0.3 * synth.tone(note(ch[0] - 12), 2 * beat, rate, (1.0, 0.5), decay=2.0)))
        parts.append((int((bar * 4 + 2) * beat * rate), 0.25 * synth.tone(note(ch[0] - 12), 2 * beat, rate, (1.0, 0.5), decay=2.0)))
    s = synth.place(length, parts)
    s *= synth.envelope(len(s), rate, 0.02, 1.5)
    return np.round(synth.normalise(s, 0.7) * 32767).astype(np.int16)


def phrase(start_beat, notes):
    """notes: (midi, beats) in a row from start_beat."""
    out, b = [], start_beat
    for m, d in notes:
        if m:
            out.append((b, m, d))
        b += d
    return out


# C major: C, Am, F, G
POP = [[60, 64, 67], [57, 60, 64], [53, 57, 60], [55, 59, 62]]
TUNE_A = [(72, 1), (76, 1), (79, 1), (84, 1), (83, 1), (79, 1), (76, 2),
          (77, 1), (81, 1), (84, 1), (81, 1), (79, 2), (74, 2)]
TUNE_B = [(76, 1), (77, 1), (79, 2), (81, 1), (79, 1), (77, 1), (76, 1),
          (74, 1), (76, 1), (77, 1), (74, 1), (72, 4)]


def intro_track() -> np.ndarray:
    melody = phrase(0, TUNE_A) + phrase(16, TUNE_B)
    return render(22050, 120, melody, POP, 8)  # 16 s of bars and the ring-out


def win_track() -> np.ndarray:
    fanfare = [(72, 0.5), (72, 0.5), (72, 0.5), (79, 2.5), (77, 0.5), (76, 0.5), (74, 0.5), (84, 2.5),
               (79, 1), (81, 1), (83, 1), (84, 5)]
    melody = phrase(0, fanfare) + phrase(16, TUNE_A)
    return render(22050, 132, melody, [[60, 64, 67], [53, 57, 60], [55, 59, 62], [60, 64, 67]], 8)


def credits_track() -> np.ndarray:
    # A gentle waltz-like tune over four-bar chords, repeated with variations.
    waltz = [[57, 60, 64], [53, 57, 60], [48, 52, 55], [55, 59, 62]]
    lines = [TUNE_B, TUNE_A, [(69, 2), (72, 2), (76, 4), (74, 2), (72, 2), (71, 4)], TUNE_B]
    melody = []
    for k in range(15):
        line = lines[k % len(lines)]
        shift = 0 if k % 2 == 0 else -12
        melody += phrase(16 * k, [(m + shift if m else 0, d) for m, d in line])
    return render(11025, 100, melody, waltz, 58, bell_melody=False)


def generate(tree):
    tree.write("sound/sound.tag", bankbytes())
    tree.write("intro/intro.kbt", kbt.kbt(intro_track(), 22050))
    tree.write("win/win.kbt", kbt.kbt(win_track(), 22050))
    tree.write("credits/credits.kbt", kbt.kbt(credits_track(), 11025))
