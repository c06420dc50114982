"""The output tree: writes files only when their bytes change, and keeps a
manifest of what was written so that stale files of earlier runs are removed."""
import pathlib


class datatree:
    def __init__(self, root: pathlib.Path):
        self.root = root
        self.written = set()
        root.mkdir(parents=True, exist_ok=True)

    def path(self, rel: str) -> pathlib.Path:
        return self.root / rel

    def write(self, rel: str, data: bytes):
        if rel in self.written:
            raise ValueError("written twice: " + rel)
        p = self.root / rel
        p.parent.mkdir(parents=True, exist_ok=True)
        if not p.exists() or p.read_bytes() != data:
            p.write_bytes(data)
        self.written.add(rel)

    def text(self, rel: str, text: str, crlf: bool = True):
        """Text files are written with DOS line ends, as the game's were."""
        if crlf:
            text = text.replace("\r\n", "\n").replace("\n", "\r\n")
        self.write(rel, text.encode("latin-1"))

    def finish(self):
        manifest = self.root / ".manifest"
        old = set(manifest.read_text().split("\n")) if manifest.exists() else set()
        for rel in sorted(old - self.written):
            if rel and (self.root / rel).is_file():
                (self.root / rel).unlink()
        manifest.write_text("\n".join(sorted(self.written)) + "\n")
