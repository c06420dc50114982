/*
 * Carries an install through the shared state in ins, a step at a time. startinstall resets the
 * counters and runs the scripts, then each copystep call copies one entry of ins.copylist, until
 * completeinstall or stopinstall ends the run and writes the manifest. ins.copying and ins.done
 * decide whether copystep still acts. Copies into the install folder go through
 * plat::confinedfolder with paths already split into components, and record notes what was made.
 */
#include "tools/installer/installcopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/clock.h"
#include "platform/confined.h"
#include "platform/desktopentry.h"
#include "platform/paths.h"
#include "tools/installer/regwrite.h"
#include "tools/installer/script.h"
#include "tools/installer/toolbox.h"

installhooks insthooks;

namespace {

constexpr uint64_t copypause = 2000;  // microseconds after each copied file

bool separator(char c) { return c == '\\' || c == '/'; }

// The parts "data" and "setup.txt" give "data\setup.txt"; no parts give an empty string.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "\\") + p;
    return out;
}

// Keeps a line once, at its first place, so installing again into the same folder does not repeat
// entries.
void record(const std::string& line) {
    for (const std::string& l : ins.created)
        if (l == line) return;
    ins.created.push_back(line);
}

// The entries of an earlier install's manifest, so that a second install
// into the same folder keeps them.
void loadmanifest() {
    ins.created.clear();
    std::string folder = installfolder();
    if (folder.empty()) return;
    // With O_NOFOLLOW the open fails when the manifest is a symbolic link, which then counts as no
    // manifest.
    int fd = open((folder + "/" + manifestname).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    FILE* f = fd >= 0 ? fdopen(fd, "r") : nullptr;
    if (!f) {
        // When fdopen fails the descriptor still belongs to this function; otherwise fclose closes
        // it with the stream.
        if (fd >= 0) close(fd);
        return;
    }
    char buf[1024];
    while (std::fgets(buf, sizeof buf, f)) {
        std::string line(buf);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        for (const char* kind : {"folder ", "file "}) {
            std::string k(kind);
            if (line.compare(0, k.size(), k) != 0) continue;
            // Entries read back obey the same rule as script paths: one that leaves the folder is
            // dropped, and "file data/./a.txt" is kept as "file data\a.txt".
            std::optional<std::vector<std::string>> p = confinedpath(line.substr(k.size()));
            if (p && !p->empty()) record(k + joined(*p));
        }
    }
    std::fclose(f);
}

void writemanifest() {
    plat::confinedfolder dir(installfolder());
    // This line starts with neither "folder " nor "file ", so loadmanifest passes over it.
    std::string text = "# Folders and files the install created, in order.\n";
    for (const std::string& l : ins.created) text += l + "\n";
    if (dir) dir.writefile({manifestname}, text);
}

// The disc root with exactly one separator at its end.
std::string discroot() {
    // "/mnt/cd//" becomes "/mnt/cd/", and a lone "/" stays as it is.
    std::string d = plat::currentdir();
    while (d.size() > 1 && separator(d.back())) d.pop_back();
    if (d.empty() || !separator(d.back())) d += "/";
    return d;
}

void copyuninstaller() {
    if (ins.windowsfolder.empty()) return;
    // Taking the error code keeps create_directories from throwing; whether the folder can be used
    // is tested on windows below.
    std::error_code ec;
    std::filesystem::create_directories(ins.windowsfolder, ec);
    plat::confinedfolder windows(ins.windowsfolder);
    if (windows) windows.copyin(plat::mappath("xtvun99.e__"), {"xtvun99.exe"});
}

// The manifest is written here too, so that it lists the files copied before the stop.
void stopinstall() {
    ins.copying = 0;
    writemanifest();
    if (insthooks.stopped) insthooks.stopped();
}

void completeinstall() {
    // Both flags change before the hooks and the script run, so a copystep call made from them
    // returns at once and cannot complete the install twice.
    ins.done = 1;
    ins.copying = 0;
    writemanifest();
    if (insthooks.done) insthooks.done();
    if (!runscript("finish.scr")) fatalbox("Error", "Couldn't Read finish.scr!");
    reg_makekey(ins.company, ins.product, ins.third);
    std::string folder = installfolder();
    // The registry gets the host path of the folder, or the path as entered when its drive is not
    // mapped.
    reg_setstring(ins.company, ins.product, ins.third, "InstallPath", folder.empty() ? ins.installpath : folder);
    reg_setstring(ins.company, ins.product, ins.third, "CDDATADIR", discroot());
    copyuninstaller();
    makeshortcut(ins.installpath + "\\dorn.exe", ins.windowsfolder + "\\DESKTOP\\" + desktoplinkname,
                 ins.installpath, "");
    if (insthooks.playwave) insthooks.playwave("autodata\\winter22.wav");
}

}  // namespace

// "data\..\setup.txt" gives just "setup.txt", while "a\..\..\b" is refused at the second "..",
// when nothing is left to go back from. A leading separator is ignored. An empty path gives an
// empty list rather than nothing, so callers that need a name must test for that.
std::optional<std::vector<std::string>> confinedpath(std::string_view path) {
    std::vector<std::string> out;
    std::string comp;
    auto flush = [&]() {
        bool ok = true;
        if (comp == "..") {
            ok = !out.empty();
            if (ok) out.pop_back();
        } else if (comp.find(':') != std::string::npos) {
            ok = false;
        } else if (!comp.empty() && comp != ".") {
            out.push_back(comp);
        }
        comp.clear();
        return ok;
    };
    for (char c : path) {
        if (!separator(c))
            comp += c;
        else if (!flush())
            return std::nullopt;
    }
    // The last component has no separator behind it and is still waiting in comp.
    if (!flush()) return std::nullopt;
    return out;
}

std::string installfolder() { return plat::mappath(ins.installpath); }

int makedirtree(const std::string& path) {
    size_t i = 0;
    std::string sofar;
    if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && separator(path[2]))
        i = 3;
    else if (!path.empty() && separator(path[0]))
        i = 1;
    sofar = path.substr(0, i);
    while (i < path.size()) {
        size_t end = i;
        while (end < path.size() && !separator(path[end])) end++;
        if (end > i) {
            // For "C:\GAMES\DORN" this makes C:\GAMES, then C:\GAMES\DORN. mkdir fails on a folder
            // that exists, and the walk just goes on.
            sofar += path.substr(i, end - i);
            std::string host = plat::mappath(sofar);
            if (!host.empty()) mkdir(host.c_str(), 0755);
            sofar += "\\";
        }
        i = end + 1;
    }
    return 1;
}

void installmakedir(const std::vector<std::string>& folder) {
    if (folder.empty()) return;
    plat::confinedfolder dir(installfolder());
    // Only a folder that was really created is recorded; one that was there before does not count
    // as the install's own.
    if (dir && dir.makedir(folder) == plat::confinedfolder::made::created) record("folder " + joined(folder));
}

void runconfigscr() {
    if (!runscript("config.scr")) fatalbox("Error", "Couldn't Read config.scr");
}

void startinstall() {
    makedirtree(ins.installpath);
    // Later code appends "\" and a name to this path, which would double the separator.
    if (ins.installpath.size() > 1 && separator(ins.installpath.back())) ins.installpath.pop_back();
    ins.copying = 1;
    ins.done = 0;
    ins.nextentry = 0;
    ins.percent = 0;
    ins.copylist.clear();
    // Has to come before the scripts, since it empties ins.created and would lose the folders they
    // record. The old entries are needed because writemanifest writes the whole file anew.
    loadmanifest();
    if (!runscript("files.scr")) fatalbox("Error", "Couldn't Read files.scr");
    if (!runscript("setup.scr")) fatalbox("Error", "Couldn't Read setup.scr");
}

void copystep() {
    if (!ins.copying || ins.done) return;
    int count = static_cast<int>(ins.copylist.size());
    if (ins.nextentry < count) {
        const copyentry& e = ins.copylist[static_cast<size_t>(ins.nextentry)];
        plat::confinedfolder dir(installfolder());
        if (!dir || !dir.copyin(plat::mappath(joined(e.from)), e.to)) {
            std::string destination = ins.installpath + "\\" + e.destination;
            if (!askretry("Copy Fail", "Please Re-Insert %s CD (%s->%s)", ins.product.c_str(), e.source.c_str(),
                          destination.c_str()))
                stopinstall();
            // nextentry has not moved, so after Retry the next call takes the same file again.
            return;
        }
        record("file " + joined(e.to));
        plat::sleep_micros(copypause);
        ins.nextentry++;
        // Whole percents, rounded down: 1 file of 3 gives 33.
        ins.percent = ins.nextentry * 100 / count;
    }
    // Tested again rather than in an else, so the last file completes the install in the same
    // call, and an empty copy list completes it at the first.
    if (ins.nextentry >= count) {
        ins.percent = 100;
        completeinstall();
    }
}

int makeshortcut(const std::string& target, const std::string& linkfile, const std::string& workdir,
                 const std::string& description) {
    return plat::makeshortcut(target, linkfile, workdir, description) ? 1 : 0;
}
