// The installer's script language. A script (config.scr, files.scr,
// setup.scr, finish.scr in the disc root) is read whole, then run a line at
// a time: a line's command word is its first word when split at "#", blank
// and line feed, compared without regard to case with the 13 commands; any
// other line is ignored. Parameters are read three ways: comma parameters
// (strtok over the rest of the line at ","; the last one keeps the line
// feed), the rest of the line, and words (scriptword).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xdg.h"

// One entry of the copy list: the source below the disc root and the
// destination below the install folder, as the script gave them (the
// destination without its line's last character) and as path components.
struct copyentry {
    std::string source, destination;
    std::vector<std::string> from, to;
};

// The installer's state (the autorun's globals).
struct installstate {
    std::string company, product, third;  // config.txt, replaced by !global->company, !appname
    std::string installpath;              // Windows form, "C:\GAMES\DORN"
    int typedlength = 0;
    int usedialog = 1;
    std::string windowsfolder = plat::windowsfolder();  // host form
    std::vector<copyentry> copylist;
    int nextentry = 0;
    int copying = 0, done = 0;
    int percent = 0;
    // What the installs into this folder created, in order: "folder <path>"
    // and "file <path>" below the install folder.
    std::vector<std::string> created;
};
extern installstate ins;

constexpr int maxscriptlines = 6000;
constexpr size_t maxcopies = 6000;
constexpr int scriptlinebytes = 255;  // fgets buffer: 254 characters a line

// Runs one script of the current folder; the number of lines read, 0 when
// the file cannot be opened (callers end the program on 0).
int runscript(const char* file);
// Runs one line (index counted from 0, for the error texts).
void runscriptline(const std::string& line, int index);

// The next word of a raw line from position pos (0 for a line's first word
// parameter; pos is moved on), or nothing at the line's end. A word ends at
// a blank, or at the line feed unless a double quote was met; a double
// quote starts a word (the quote included) or ends one.
std::optional<std::string> scriptword(std::string_view line, size_t& pos);
