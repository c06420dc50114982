"""Sound synthesis with numpy: tones, chimes, filtered noise, envelopes.

Every function returns float samples in -1..1 at the given rate; noise
comes from a numpy generator the caller seeds, so output is the same on
every run."""
import numpy as np


def times(dur: float, rate: int) -> np.ndarray:
    return np.arange(int(round(dur * rate))) / float(rate)


def envelope(n: int, rate: int, attack: float = 0.005, release: float = 0.03) -> np.ndarray:
    """A flat envelope with a linear attack and release (no clicks at the ends)."""
    e = np.ones(n)
    a = min(n, max(1, int(attack * rate)))
    r = min(n, max(1, int(release * rate)))
    e[:a] *= np.linspace(0.0, 1.0, a)
    e[n - r:] *= np.linspace(1.0, 0.0, r)
    return e


def tone(freq, dur: float, rate: int, partials=(1.0,), decay: float = 6.0, attack: float = 0.004):
    """A decaying tone; freq may be an array (a glide) of the tone's length."""
    t = times(dur, rate)
    f = np.broadcast_to(np.asarray(freq, dtype=np.float64), t.shape)
    phase = 2 * np.pi * np.cumsum(f) / rate
    s = np.zeros_like(t)
    for k, amp in enumerate(partials, start=1):
        s += amp * np.sin(k * phase)
    s *= np.exp(-decay * t) * envelope(len(t), rate, attack)
    return s / max(1e-9, sum(abs(p) for p in partials))


def bell(freq: float, dur: float, rate: int, decay: float = 5.0):
    """A small bell: inharmonic partials that fade at different speeds."""
    t = times(dur, rate)
    s = np.zeros_like(t)
    for ratio, amp, d in ((1.0, 1.0, 1.0), (2.76, 0.5, 1.6), (5.40, 0.25, 2.4), (8.93, 0.12, 3.5)):
        s += amp * np.sin(2 * np.pi * freq * ratio * t) * np.exp(-decay * d * t)
    return s * envelope(len(t), rate, 0.002, 0.02) / 1.87


def noise(dur: float, rate: int, rng: np.random.Generator, low: float, high: float, tilt: float = 0.0):
    """White noise band-limited to low..high Hz (by FFT), tilt in dB an octave."""
    n = int(round(dur * rate))
    spec = np.fft.rfft(rng.standard_normal(n))
    f = np.fft.rfftfreq(n, 1.0 / rate)
    width = max(1.0, (high - low) * 0.1)
    band = np.clip(np.minimum((f - low + width) / width, (high + width - f) / width), 0, 1)
    if tilt:
        band *= np.power(np.maximum(f, 1.0) / max(low, 1.0), tilt / 6.02)
    s = np.fft.irfft(spec * band, n)
    return s / max(1e-9, np.max(np.abs(s)))


def swell(n: int, rate: int, peak: float, attack_shape: float = 2.0):
    """An envelope that rises to its peak at fraction peak and falls away."""
    x = np.linspace(0.0, 1.0, n)
    up = np.clip(x / max(peak, 1e-6), 0, 1) ** attack_shape
    down = np.clip((1 - x) / max(1 - peak, 1e-6), 0, 1) ** 1.5
    return np.minimum(up, down)


def convolve(a: np.ndarray, b: np.ndarray) -> np.ndarray:
    n = len(a) + len(b) - 1
    size = 1 << (n - 1).bit_length()
    return np.fft.irfft(np.fft.rfft(a, size) * np.fft.rfft(b, size), size)[:n]


def claps(dur: float, rate: int, rng: np.random.Generator, per_second: float):
    """Applause: many short hand claps at random times."""
    n = int(round(dur * rate))
    hits = np.zeros(n)
    count = int(per_second * dur)
    at = rng.integers(0, n, count)
    np.add.at(hits, at, rng.uniform(0.3, 1.0, count))
    kernel = noise(0.012, rate, rng, 700, 5000)
    kernel *= np.exp(-np.arange(len(kernel)) / (0.0025 * rate))
    s = convolve(hits, kernel)[:n]
    return s / max(1e-9, np.max(np.abs(s)))


def loopable(s: np.ndarray, rate: int, fade: float = 0.25) -> np.ndarray:
    """Folds the tail over the head with a crossfade, so the sound loops
    without a seam (the result is shorter by the fade)."""
    k = int(fade * rate)
    head, body, tail = s[:k], s[k:-k] if s.ndim == 1 else s[k:-k, :], s[-k:]
    w = np.linspace(0.0, 1.0, k)
    if s.ndim > 1:
        w = w[:, None]
    mixed = tail * (1 - w) + head * w
    return np.concatenate([body, mixed])


def normalise(s: np.ndarray, peak: float = 0.8) -> np.ndarray:
    m = np.max(np.abs(s))
    return s * (peak / m) if m > 0 else s


def place(length: int, parts) -> np.ndarray:
    """Mixes (offset in samples, samples) pairs into one track."""
    out = np.zeros(length)
    for at, s in parts:
        end = min(length, at + len(s))
        if end > at:
            out[at:end] += s[:end - at]
    return out


def mix(*tracks) -> np.ndarray:
    """Sums tracks of different lengths (the shorter are padded with silence)."""
    return place(max(len(t) for t in tracks), [(0, t) for t in tracks])
