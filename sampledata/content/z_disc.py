"""The disc the installer runs from, written beside the data tree (the
folder disc/ next to data/): the tools' config.txt (the same three lines as
the game's setup.txt, so both name one registry key), the installer's
scripts, lang.ins and the readme. The built programs are copied in by the
build; the disc's data/ is the data tree itself (a link).

Runs last: files.scr lists every file the other modules wrote. The texture
movies, films and soundtracks stay on the disc, so the installed game reads
them from there through the registry's CDDATADIR.
"""
import os
import pathlib

from formats.tree import datatree

# The built programs that go into the install folder, by their file names on
# the disc (the build copies each one there).
PROGRAMS = ["dorn.exe", "config.exe", "uninstall.exe"]

GROUP = "Dorn Skating"
ITEMS = [
    # (menu item, program in the install folder)
    ("Dorn Skating", "dorn.exe"),
    ("Dorn Skating Setup", "config.exe"),
    ("Uninstall Dorn Skating", "uninstall.exe"),
]

DISC_ONLY = (".555", ".565", ".1ba", ".4ba", ".mpg", ".kbt")

CONFIG_SCR = """\
# Read when the autorun starts: the install folder offered on the path page.
!installpath C:\\GAMES\\DORN
"""

LANG_INS = """\
Dorn Skating#Dorn Skating needs DirectX 7. Install DirectX from this disc now?
Dorn Skating#DirectX could not be set up on this computer. Close the other programs and try again.
Dorn Skating#DirectX is ready once the computer has restarted. Restart now?
"""

README = """\
DORN SKATING
============

Skate your own figure-skating program! Dress your skater, pick the moves
on the move wheel, choose a tune and skate for the judges at the
regionals, sectionals, nationals and the worlds.

Installing
----------
Click "Install", choose the folder for the game and click "Next". The
game, its menu entry and a link on the desktop are set up for you. Leave
the disc in the drive while you play: the films and the skating pictures
are read from it.

Playing
-------
Point with the mouse and click. On the ice, click when the power meter is
full to land each move.

Removing the game
-----------------
Click "Uninstall" on the disc's start page, or choose "Uninstall Dorn
Skating" from the game's menu. Files of your own in the game's folder
are kept.

Have fun on the ice!
"""


def _win(rel):
    return rel.replace("/", "\\")


def _installed(tree):
    files = sorted(rel for rel in tree.written if not rel.endswith(DISC_ONLY))
    folders = set()
    for rel in tree.written:
        parts = pathlib.PurePosixPath(rel).parts[:-1]
        for n in range(1, len(parts) + 1):
            folders.add("/".join(parts[:n]))
    return files, sorted(folders)


def _files_scr(files):
    lines = ["# Copied into the install folder, source (on the disc), destination.",
             "# The programs"]
    lines += ["!copy %s,%s" % (p, p) for p in PROGRAMS]
    lines += ["# The identity, the readme and the scripts the uninstaller reads",
              "!copy config.txt,config.txt", "!copy readme.txt,readme.txt",
              "!copy setup.scr,setup.scr", "!copy finish.scr,finish.scr",
              "# The game's data"]
    lines += ["!copy data\\%s,data\\%s" % (_win(f), _win(f)) for f in files]
    return "\n".join(lines) + "\n"


def _setup_scr(folders):
    lines = ["# The install folder's folders, a parent before its children."]
    lines += ["!makedir \\data"] + ["!makedir \\data\\%s" % _win(f) for f in folders]
    return "\n".join(lines) + "\n"


def _finish_scr():
    lines = ["# After the copy: the menu group and its items.", "!pm->addgroup %s" % GROUP]
    lines += ["!pm->additem %s,%s" % (name, prog) for name, prog in ITEMS if prog in PROGRAMS]
    return "\n".join(lines) + "\n"


def _link_data(disc: pathlib.Path, data: pathlib.Path):
    link = disc / "data"
    target = os.path.relpath(data, disc)
    if link.is_symlink() and os.readlink(link) == target:
        return
    if link.is_symlink() or link.is_file():
        link.unlink()
    link.symlink_to(target, target_is_directory=True)


def generate(tree):
    disc = datatree(tree.root.parent / "disc")
    files, folders = _installed(tree)
    disc.write("config.txt", tree.path("config/setup.txt").read_bytes())
    disc.text("config.scr", CONFIG_SCR)
    disc.text("files.scr", _files_scr(files))
    disc.text("setup.scr", _setup_scr(folders))
    disc.text("finish.scr", _finish_scr())
    disc.text("lang.ins", LANG_INS)
    disc.text("readme.txt", README)
    _link_data(disc.root, tree.root)
    disc.finish()
