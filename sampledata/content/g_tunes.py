"""The tunes: routine/tunes.txt and the General MIDI files sound/tuneNN.mid.

Each tune is a short, cheerful piece of eight bars that loops without a seam
(every track ends on the bar line): a melody over a chord pad, a bass line
and a drum kit on channel 10. Melodies are drawn from the chords by a seeded
generator, so every run writes the same bytes. Tempos, metres, divisions and
file formats (0 and 1) differ from tune to tune. Tune 10 is the menu tune;
two tunes are disabled (the jukebox's next and previous buttons skip them).
"""
import random

from formats import smf

BARS = 8
MAJOR = [0, 2, 4, 5, 7, 9, 11]
TRIADS = {"I": (0, 4, 7), "ii": (2, 5, 9), "iii": (4, 7, 11), "IV": (5, 9, 12),
          "V": (7, 11, 14), "vi": (9, 12, 16)}

# Rhythms of a melody bar, in beats.
RHYTHMS = {
    4: [[1, 1, 1, 1], [0.5, 0.5, 1, 1, 1], [1, 0.5, 0.5, 2], [1.5, 0.5, 1, 1],
        [0.5, 0.5, 0.5, 0.5, 2], [1, 1, 2]],
    3: [[1, 1, 1], [2, 1], [1, 0.5, 0.5, 1], [0.5, 0.5, 1, 1]],
}

# (file, title, enabled, key, beats a bar, bpm, division, format, lead, pad, bass, chords, drums)
TUNES = [
    ("tune00.mid", "Silver Blades", 1, 60, 4, 128, 480, 1, 11, 48, 33, "I V vi IV I V IV I", "pop"),
    ("tune01.mid", "Snowflake Waltz", 1, 65, 3, 156, 192, 0, 73, 0, 32, "I IV V I vi ii V I", "waltz"),
    ("tune02.mid", "Frosty Morning", 1, 67, 4, 108, 96, 1, 9, 89, 33, "I vi IV V I vi V I", "soft"),
    ("tune03.mid", "Pink Ribbon Polka", 1, 62, 4, 150, 120, 0, 21, 0, 58, "I V V I I IV V I", "polka"),
    ("tune04.mid", "Northern Lights", 1, 57, 4, 100, 384, 1, 80, 88, 38, "I iii IV V vi IV V I", "pop"),
    ("tune05.mid", "Jump For Joy", 1, 58, 4, 140, 240, 0, 56, 61, 34, "I IV I V I IV V I", "pop"),
    ("tune06.mid", "Starlight Spin", 1, 64, 3, 132, 960, 1, 8, 49, 32, "I vi ii V I IV V I", "waltz"),
    ("tune07.mid", "Crystal March", 0, 60, 4, 116, 480, 0, 13, 61, 58, "I I IV I V V I I", "march"),
    ("tune08.mid", "Winter Lullaby", 0, 65, 3, 96, 96, 1, 10, 89, 32, "I IV I V vi IV V I", "soft"),
    ("tune09.mid", "Golden Medal", 1, 62, 4, 124, 768, 1, 61, 48, 33, "I V vi iii IV I ii V", "march"),
    ("tune10.mid", "Welcome To The Rink", 1, 67, 4, 120, 192, 1, 0, 11, 33, "I V vi IV I IV V I", "pop"),
    ("tune11.mid", "Happy Laces", 1, 69, 4, 136, 120, 0, 114, 4, 36, "I IV V IV I vi V I", "pop"),
]

LEAD, PAD, BASS, DRUMS = 0, 1, 2, 9
KICK, SNARE, RIM, HAT, OPENHAT, CRASH, TAMB = 36, 38, 37, 42, 46, 49, 54

# Drum hits of a bar: (beat, note, velocity).
KITS = {
    "pop": [(b / 2, HAT, 70 if b % 2 else 88) for b in range(8)]
           + [(0, KICK, 110), (2, KICK, 104), (2.5, KICK, 80), (1, SNARE, 100), (3, SNARE, 104)],
    "soft": [(b, HAT, 60) for b in range(4)] + [(0, KICK, 90), (2, KICK, 84), (3, RIM, 70)],
    "polka": [(b / 2, HAT, 64) for b in range(8)]
             + [(0, KICK, 110), (2, KICK, 110), (1, SNARE, 96), (3, SNARE, 96), (3.5, TAMB, 70)],
    "march": [(0, KICK, 112), (2, KICK, 104), (1, SNARE, 100), (3, SNARE, 100), (3.5, SNARE, 70),
              (3.75, SNARE, 76)] + [(b, HAT, 66) for b in range(4)],
    "waltz": [(0, KICK, 104), (1, HAT, 72), (2, HAT, 72), (1, RIM, 60), (2, RIM, 56), (2.5, HAT, 54)],
}


def chordnotes(key: int, name: str):
    return [key + n for n in TRIADS[name]]


def scale(key: int):
    """The key's major scale over three octaves below and above."""
    return sorted(key + 12 * o + s for o in range(-2, 3) for s in MAJOR)


def nearest(notes, target):
    return min(notes, key=lambda n: (abs(n - target), n))


def melody(rng, key, beats, chords):
    """(beat, length, note) of the lead over all bars: bars 5-6 repeat
    bars 1-2, and the last bar rests on the key note."""
    notes = scale(key + 12)
    bars = []
    pitch = key + 12 + 4
    for bar, chord in enumerate(chords):
        if bar in (4, 5):
            bars.append(bars[bar - 4])
            continue
        if bar == len(chords) - 1:
            bars.append([(0, 1, nearest(chordnotes(key + 12, chord), pitch)), (1, beats - 1, key + 12)])
            continue
        rhythm = rng.choice(RHYTHMS[beats])
        tones = chordnotes(key + 12, chord) + chordnotes(key + 24, chord)
        at, line = 0.0, []
        for length in rhythm:
            if at == int(at) and int(at) % 2 == 0:  # strong beats: a chord tone
                pitch = nearest(tones, pitch + rng.choice([-5, -3, 0, 2, 4, 5]))
            else:  # a step up or down the scale
                i = notes.index(nearest(notes, pitch)) + rng.choice([-1, 1, 1, 2])
                pitch = notes[max(0, min(len(notes) - 1, i))]
            pitch = max(key + 7, min(key + 31, pitch))
            line.append((at, length, pitch))
            at += length
        bars.append(line)
    return [(bar * beats + b, length, n) for bar, line in enumerate(bars) for b, length, n in line]


def tune(index, spec):
    (_, title, _, key, beats, bpm, division, fmt, lead, pad, bass, chords, kit) = spec
    rng = random.Random(1000 + index)
    chords = chords.split()
    assert len(chords) == BARS
    q = division  # ticks a beat
    end = BARS * beats * q

    def t(beat):
        return int(round(beat * q))

    conductor = smf.track(title)
    conductor.tempo(0, bpm)
    conductor.timesig(0, beats, 4)

    lt = smf.track("melody")
    lt.program(0, LEAD, lead)
    lt.control(0, LEAD, 7, 110)
    lt.control(0, LEAD, 91, 40)
    for beat, length, note in melody(rng, key, beats, chords):
        vel = 96 + rng.randint(-8, 8) + (10 if beat == int(beat) and int(beat) % beats == 0 else 0)
        lt.note(t(beat), LEAD, note, min(127, vel), max(1, t(length) - t(0.08)))

    pt = smf.track("chords")
    pt.program(0, PAD, pad)
    pt.control(0, PAD, 7, 72)
    pt.control(0, PAD, 10, 40)
    bt = smf.track("bass")
    bt.program(0, BASS, bass)
    bt.control(0, BASS, 7, 100)
    for bar, chord in enumerate(chords):
        start = bar * beats
        root = key - 24 + TRIADS[chord][0]
        if beats == 3:  # oom-pah-pah
            bt.note(t(start), BASS, root, 104, t(0.9))
            for b in (1, 2):
                for n in chordnotes(key - 12, chord):
                    pt.note(t(start + b), PAD, n, 70, t(0.6))
        else:
            for n in chordnotes(key - 12, chord):
                pt.note(t(start), PAD, n, 64, t(beats) - t(0.1))
            walk = [(0, root), (1, root + 12 if kit == "pop" else root), (2, root + 7), (3, root + 7 + 2 * (bar % 2))]
            for b, n in walk:
                bt.note(t(start + b), BASS, n, 100 if b % 2 == 0 else 88, t(0.8))

    dt = smf.track("drums")
    for bar in range(BARS):
        start = bar * beats
        if bar == 0:
            dt.note(0, DRUMS, CRASH, 96, t(1))
        for beat, note, vel in KITS[kit]:
            if beat < beats:
                dt.note(t(start + beat), DRUMS, note, vel, t(0.1))

    tracks = [conductor, lt, pt, bt, dt]
    return smf.smf(tracks, division, fmt, end, running=index % 2 == 0)


def generate(tree):
    tree.text("routine/tunes.txt", "".join("%s,%s,%d\n" % spec[:3] for spec in TUNES))
    for i, spec in enumerate(TUNES):
        tree.write("sound/" + spec[0], tune(i, spec))
