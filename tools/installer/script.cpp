/*
 * Runs installer scripts by turning each line into a call of one handler from the commands table.
 * runscript collects the lines, runscriptline splits off the command word and looks it up, and the
 * handler pulls its parameters out of the scriptline it is given. Handlers leave their results in
 * the shared ins, or act at once through the Program Manager, folder and box functions. Order
 * matters: !pm->additem, for example, uses the install path that earlier lines have set.
 */
#include "tools/installer/script.h"

#include <strings.h>

#include <cctype>
#include <cstdio>

#include "platform/paths.h"
#include "tools/installer/installcopy.h"
#include "tools/installer/progman.h"
#include "tools/installer/toolbox.h"

installstate ins;

namespace {

// strtok over a copy of the line: leading delimiters are skipped, a token
// ends at the next delimiter, which is used up.
struct tokens {
    std::string s;
    size_t pos = 0;
    // Because runs of delimiters are skipped, a token is never empty: "a,,b" split at "," gives
    // "a" and then "b", and an empty parameter cannot be written.
    std::optional<std::string> next(std::string_view delims) {
        while (pos < s.size() && delims.find(s[pos]) != std::string_view::npos) pos++;
        if (pos >= s.size()) return std::nullopt;
        size_t start = pos;
        while (pos < s.size() && delims.find(s[pos]) == std::string_view::npos) pos++;
        std::string token = s.substr(start, pos - start);
        if (pos < s.size()) pos++;
        return token;
    }
};

// One line being run, with two separate read positions. rest goes on after the command word and
// serves commaparam and restparam; wordpos starts at 0 in the raw line and serves wordparam.
// Reading with one does not move the other. raw refers to the caller's string, so a scriptline
// must not outlive it.
struct scriptline {
    const std::string& raw;
    int index;
    const char* name;
    tokens rest;
    size_t wordpos = 0;
};

// Does not come back, since fatalbox exits or throws; that is why the parameter readers can
// dereference their optional straight after calling it.
[[noreturn]] void missing(const scriptline& l, int n) {
    fatalbox("Error", "Error Line(%d) '%s', Param(%d) is NULL, which is not good!", l.index, l.name, n);
}

std::string commaparam(scriptline& l, int n) {
    std::optional<std::string> p = l.rest.next(",");
    if (!p) missing(l, n);
    return *p;
}

std::string restparam(scriptline& l, int n) {
    std::optional<std::string> p = l.rest.next("\n");
    if (!p) missing(l, n);
    return *p;
}

std::string wordparam(scriptline& l, int n) {
    std::optional<std::string> p = scriptword(l.raw, l.wordpos);
    if (!p) missing(l, n);
    return *p;
}

// Drops the last character without looking at it, so pass only text that still carries the line's
// end.
std::string cutlast(std::string s) {
    if (!s.empty()) s.pop_back();
    return s;
}

// Shows the box and returns, so only the refused line is skipped and the script goes on, unlike a
// missing parameter.
void refuse(const scriptline& l, const std::string& path, const char* where) {
    msgbox("Error", "Error Line(%d) '%s', %s is not a path below the %s", l.index, l.name, path.c_str(), where);
}

void do_copy(scriptline& l) {
    std::string source = commaparam(l, 1);
    // For "!copy a.dat,b.dat" the second parameter arrives as "b.dat" plus the line feed, which
    // has to go before the path is checked.
    std::string destination = cutlast(commaparam(l, 2));
    std::optional<std::vector<std::string>> from = confinedpath(source), to = confinedpath(destination);
    // A path with no components would name the disc root itself, so it is refused like one that
    // leads outside.
    if (!from || from->empty()) return refuse(l, source, "disc");
    if (!to || to->empty()) return refuse(l, destination, "install folder");
    if (ins.copylist.size() >= maxcopies) {
        msgbox("Error", "Error Line(%d) '%s', more than %zu files to copy", l.index, l.name, maxcopies);
        return;
    }
    ins.copylist.push_back({source, destination, *from, *to});
}

void do_installpath(scriptline& l) {
    std::string path = restparam(l, 1);
    if (strcasecmp(path.c_str(), "usedialog") == 0) {
        ins.usedialog = 1;
        return;
    }
    for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ins.installpath = path;
    ins.usedialog = 0;
    // For "!installpath c:\games" this stores "C:\GAMES" and the length 8.
    ins.typedlength = static_cast<int>(path.size());
}

void do_appname(scriptline& l) { ins.product = wordparam(l, 1); }

void do_makedir(scriptline& l) {
    std::string folder = wordparam(l, 1);
    std::optional<std::vector<std::string>> to = confinedpath(folder);
    // Only a path that cannot be confined is refused here; an empty list of components is passed
    // on, unlike in do_copy.
    if (!to) return refuse(l, folder, "install folder");
    installmakedir(*to);
}

void do_defaultpath(scriptline& l) { ins.installpath = wordparam(l, 1); }

void do_makekey(scriptline&) { fatalbox("hey", "!reg->makekey is disabled"); }

void do_addstring(scriptline& l) {
    std::string a = wordparam(l, 1);
    std::string b = wordparam(l, 2);
    std::string c = wordparam(l, 3);
    msgbox("parms", "%s %s %s", a.c_str(), b.c_str(), c.c_str());
}

void do_addvalue(scriptline& l) {
    wordparam(l, 1);
    wordparam(l, 2);
    wordparam(l, 3);
}

// The line feed that ends the parameter is not part of the name (with it the
// registry key would not be the one the game reads).
void do_company(scriptline& l) {
    std::string company = commaparam(l, 1);
    if (!company.empty() && company.back() == '\n') company.pop_back();
    ins.company = company;
}

void do_addgroup(scriptline& l) {
    std::string group = cutlast(commaparam(l, 1));
    if (!pm_creategroup(group)) msgbox("hey", "Couldn't create program group:%s", group.c_str());
}

void do_nukegroup(scriptline& l) {
    std::string group = wordparam(l, 1);
    // pm_nukegroup reports whether Program Manager could be reached, so a group that is kept
    // because it still has items brings no box.
    if (!pm_nukegroup(group)) msgbox("hey", "Couldn't remove group:%s", group.c_str());
}

// The command line: the file in double quotes below folder (the file's last
// character, the line feed, gives way to the closing quote).
std::string quotedcommand(const std::string& folder, const std::string& file) {
    return "\"" + folder + "\\" + cutlast(file) + "\"";
}

void do_addun(scriptline& l) {
    std::string item = commaparam(l, 1);
    std::string file = commaparam(l, 2);
    std::string cmdline = quotedcommand(ins.windowsfolder, file);
    if (!pm_additem(item, cmdline, ins.windowsfolder)) msgbox("Error", "Fail to AddItem:%s", cmdline.c_str());
}

void do_additem(scriptline& l) {
    std::string item = commaparam(l, 1);
    std::string file = commaparam(l, 2);
    if (!pm_additem(item, quotedcommand(ins.installpath, file), ins.installpath)) msgbox("Error", "Fail to AddItem");
}

struct scriptcommand {
    const char* name;
    void (*run)(scriptline&);
};

// The lookup in runscriptline stops at the first match. The name as spelled here, not as typed in
// the script, is what the error texts show.
const scriptcommand commands[] = {
    {"!copy", do_copy},
    {"!installpath", do_installpath},
    {"!appname", do_appname},
    {"!makedir", do_makedir},
    {"!defaultpath", do_defaultpath},
    {"!reg->makekey", do_makekey},
    {"!reg->addstring", do_addstring},
    {"!reg->addvalue", do_addvalue},
    {"!global->company", do_company},
    {"!pm->addgroup", do_addgroup},
    {"!pm->nukegroup", do_nukegroup},
    {"!pm->addun", do_addun},
    {"!pm->additem", do_additem},
};
constexpr int ncommands = sizeof commands / sizeof commands[0];

}  // namespace

std::optional<std::string> scriptword(std::string_view line, size_t& pos) {
    size_t start = std::string_view::npos;
    bool quote = false;
    for (size_t i = pos; i < line.size(); i++) {
        char c = line[i];
        bool ends = c == ' ' || (c == '\n' && !quote);
        if (!ends && c != '"') continue;
        if (start == std::string_view::npos) {
            if (ends) {
                // The first blank only opens a word. In "!makedir Dorn" plus a line feed, the
                // blank at 8 sets start to 9 and the line feed at 13 ends the word, giving "Dorn".
                // Two blanks in a row give an empty word.
                start = i + 1;
            } else {
                start = i;
                quote = true;
            }
            continue;
        }
        pos = c == '\n' ? 0 : i;
        return std::string(line.substr(start, i - start));
    }
    // Also reached when a word was opened but no ending character followed it.
    return std::nullopt;
}

void runscriptline(const std::string& line, int index) {
    tokens t{line};
    // "#" is only a delimiter here and does not turn the line into a comment: "# !pm->addgroup X"
    // still finds its command.
    std::optional<std::string> word = t.next("# \n");
    if (!word) return;
    for (int i = 0; i < ncommands; i++) {
        if (strcasecmp(word->c_str(), commands[i].name) != 0) continue;
        // t is copied after the command word was taken, so the handler's first comma parameter
        // starts right behind it.
        scriptline l{line, index, commands[i].name, t};
        commands[i].run(l);
        return;
    }
}

int runscript(const char* file) {
    FILE* f = plat::openfile(file, "rt");
    if (!f) return 0;
    std::vector<std::string> lines;
    char buf[scriptlinebytes];
    bool more = false;
    // A line longer than the buffer comes back in pieces, and each piece counts and runs as a line
    // of its own.
    while (std::fgets(buf, sizeof buf, f)) {
        // Tested only after another read succeeded, so a script of exactly 6000 lines brings no
        // box; the 6001st does.
        if (static_cast<int>(lines.size()) == maxscriptlines) {
            more = true;
            break;
        }
        lines.emplace_back(buf);
    }
    std::fclose(f);
    if (more) msgbox("Error", "%s has more than %d lines: the rest is not run", file, maxscriptlines);
    for (size_t i = 0; i < lines.size(); i++) runscriptline(lines[i], static_cast<int>(i));
    // An empty script gives 0 too, the same as one that cannot be opened.
    return static_cast<int>(lines.size());
}
