// The install: the install folder, the copy of the copy list a file a call,
// and the completion (finish.scr, registry values, the uninstaller in the
// Windows folder, the desktop link, the manifest of what was created).
//
// Paths from scripts stay where they belong: a destination is taken below
// the install folder and a source below the disc root (the current folder),
// with "." and ".." resolved and a drive letter refused; files are written
// through a temporary file and a rename, never through a symbolic link.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the autorun does at the install's turning points (each may be null).
struct installhooks {
    void (*done)() = nullptr;                    // the copy is complete: the finished page, 24 frames a second
    void (*stopped)() = nullptr;                 // the player gave up on a file that cannot be copied
    void (*playwave)(const char* file) = nullptr;  // the closing sound
};
extern installhooks insthooks;

// The manifest in the install folder: one line a folder or file the
// installs created there ("folder data", "file data\setup.txt"), in order.
constexpr const char* manifestname = "manifest.txt";
// The link on the desktop, as the installer names it.
constexpr const char* desktoplinkname = "Velmiria Dorn Figure Skating.lnk";

// The components of a relative path (split at "\" and "/", "." dropped,
// ".." going back one); nothing when it would leave its folder or names a
// drive (":").
std::optional<std::vector<std::string>> confinedpath(std::string_view path);

// Creates every folder along the path ("C:\" kept, then a part at a time);
// failures are ignored. Returns 1.
int makedirtree(const std::string& path);
// Creates a folder below the install folder (!makedir); failures are ignored.
void installmakedir(const std::vector<std::string>& folder);

// Runs config.scr of the current folder (the disc root); ends the program
// when it cannot be read.
void runconfigscr();
// The install starts (the install path accepted): the folder tree, then
// files.scr and setup.scr; ends the program when one cannot be read.
void startinstall();
// Copies the next entry of the copy list; after the last one the install is
// completed. A file that cannot be copied asks for the disc: Retry leaves
// the entry for the next call, Cancel stops the install.
void copystep();

// A desktop link (shell link) as a launcher on the desktop; 1 when written.
int makeshortcut(const std::string& target, const std::string& linkfile, const std::string& workdir,
                 const std::string& description);

// The install folder in host form ("" when its drive is not mapped).
std::string installfolder();
