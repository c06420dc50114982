"""MPEG-1 movies, encoded by Debian's ffmpeg from frames rendered here.

The encoder runs with one thread, bit-exact flags and a fixed quantiser, so
the same frames give the same bytes on every run. A movie is either a video
elementary stream or an MPEG-1 system stream (packs with one video stream)."""
import os
import shutil
import subprocess
import tempfile

# MPEG-1 allows only a few frame rates; the game paces the frames itself.
RATE = 30


def encode(frames, width: int, height: int, system: bool, quality: int = 4, gop: int = 15) -> bytes:
    """frames: arrays of height x width x 3 bytes (R, G, B), rows top-down."""
    ffmpeg = shutil.which("ffmpeg") or "/usr/bin/ffmpeg"
    with tempfile.TemporaryDirectory(prefix="dornmpeg") as tmp:
        out = os.path.join(tmp, "movie.mpg")
        cmd = [ffmpeg, "-v", "error", "-nostdin", "-y",
               "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "%dx%d" % (width, height), "-r", str(RATE), "-i", "-",
               "-an", "-c:v", "mpeg1video", "-threads", "1", "-flags", "+bitexact", "-fflags", "+bitexact",
               "-q:v", str(quality), "-g", str(gop), "-bf", "2", "-pix_fmt", "yuv420p",
               "-f", "mpeg" if system else "mpeg1video", out]
        p = subprocess.Popen(cmd, stdin=subprocess.PIPE)
        count = 0
        for f in frames:
            if f.shape != (height, width, 3):
                raise ValueError("frame of shape %s, not %dx%d" % (f.shape, width, height))
            p.stdin.write(f.tobytes())
            count += 1
        p.stdin.close()
        if p.wait() != 0:
            raise RuntimeError("ffmpeg failed on a %dx%d movie" % (width, height))
        with open(out, "rb") as fh:
            data = fh.read()
    if not count:
        raise ValueError("a movie needs frames")
    return data
