/*
 * Removes an installed game: its listed files and folders, Program Manager items, desktop link and
 * registry key. xtvun99main prepares the window and calls uninstallmain, which parses the identity
 * and lets rununinstall ask, check the folder and do the removal steps. The steps share un, whose
 * game member is usable only after openinstalled has accepted the folder. The install's own
 * scripts tell which folders and items to remove, so they must be read before removefiles deletes
 * them.
 */
#include "tools/xtvun99/xtvun99.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/clock.h"
#include "platform/desktopentry.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "platform/windowname.h"
#include "tools/installer/installcopy.h"
#include "tools/installer/progman.h"
#include "tools/installer/regwrite.h"
#include "tools/installer/toolbox.h"
#include "tools/installer/toolconfig.h"

uninstallstate un;

// Names looked for directly in the install folder. Being named here is not enough: removefiles
// also wants the manifest to list the file.
const char* const deletelist[] = {"readme.txt", "dorn.exe",   "eztw32.dll", "config.txt", "config.exe",
                                  "uninstall.exe", "dxeula.txt", "finish.scr", "setup.scr",  "qzhelp.hlp",
                                  "qzhelp.gid",    "ip.exe",     "ip.cfg"};
const int ndeletelist = sizeof deletelist / sizeof deletelist[0];

namespace {

constexpr size_t maxscriptlines = 1024;
constexpr size_t maxleftshown = 20;

bool is(const std::string& word, const char* command) { return strcasecmp(word.c_str(), command) == 0; }

// A script of the install folder by lines; nothing (after the box) when it
// cannot be read.
std::optional<std::vector<std::string>> installscript(const char* name, const char* format) {
    std::optional<std::string> text = un.game.dir->readfile({name});
    if (!text) {
        std::string path = un.game.host + "/" + name;
        msgbox("Error", format, path.c_str());
        return std::nullopt;
    }
    return scriptlines(*text, maxscriptlines);
}

// The folders of setup.scr's !makedir lines, from the last line to the
// first: the listed files in each, then the folder when it is listed and empty.
void removefolders() {
    std::optional<std::vector<std::string>> lines = installscript("setup.scr", "Trouble reading %s");
    if (!lines) return;
    // Backwards, because a script makes a parent before its child. With "data" and then
    // "data\sub", the child is removed first; the other way round "data" would not yet be empty.
    for (auto line = lines->rbegin(); line != lines->rend(); ++line) {
        std::string rest;
        if (!is(firstword(*line, rest), "!makedir")) continue;
        std::optional<components> folder = confinedpath(rest);
        // An empty path would mean the install folder itself, which is left to uninstallmain.
        if (!folder || folder->empty()) continue;
        deletefilesindir(un.game, *folder);
        if (listed(un.game, true, *folder)) un.game.dir->removedir(*folder);
    }
}

void removefiles() {
    for (int i = 0; i < ndeletelist; i++)
        if (listed(un.game, false, {deletelist[i]})) un.game.dir->removefile({deletelist[i]});
}

void removedesktoplink() {
    std::string link = plat::shortcutfile(desktoplinkname);
    if (!link.empty()) unlink(link.c_str());
}

void showresult() {
    std::vector<std::string> left = leftover(un.game);
    if (left.empty()) {
        // The manifest goes only once nothing it lists is left. It has to go before
        // uninstallmain's rmdir, which needs an empty folder.
        un.game.dir->removefile({manifestname});
        msgbox("Success", "Velmiria Dorn Figure Skating has been successfully removed from your Hard Drive.\n");
        return;
    }
    std::string list;
    for (size_t i = 0; i < left.size() && i < maxleftshown; i++) list += "\n" + left[i];
    // With 23 entries left, the box names 20 and ends with "... and 3 more".
    if (left.size() > maxleftshown) list += "\n... and " + std::to_string(left.size() - maxleftshown) + " more";
    msgbox("Warning", "Velmiria Dorn Figure Skating could not be removed completely. Still in %s:\n%s",
           un.game.host.c_str(), list.c_str());
}

void printnotice(const char* caption, const char* text) { std::fprintf(stderr, "%s: %s\n", caption, text); }

}  // namespace

bool parseargs(const std::string& cmdline) {
    std::vector<std::string> pieces;
    for (size_t pos = 0;;) {
        size_t end = cmdline.find(',', pos);
        pieces.push_back(cmdline.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    // Guarantees the three reads below: "A,B" gets an empty third piece and is then refused.
    // Pieces after the third are ignored.
    pieces.resize(std::max<size_t>(pieces.size(), 3));
    un.company = pieces[0];
    un.product = pieces[1];
    un.third = pieces[2];
    if (!un.company.empty() && !un.product.empty() && !un.third.empty()) return true;
    msgbox("Error", "The uninstaller needs the company, product and key names as \"company,product,key\", not \"%s\".",
           cmdline.c_str());
    return false;
}

void removepmitems() {
    std::optional<std::vector<std::string>> lines = installscript("finish.scr", "can't open %s\n");
    // Without the script or without Program Manager the step is skipped, and the rest of the
    // uninstall still runs.
    if (!lines || !InitProgMan()) return;
    std::string group;
    for (const std::string& line : *lines) {
        std::string rest;
        std::string word = firstword(line, rest);
        if (is(word, "!pm->addgroup")) {
            group = rest;
            pm_showgroup(group);
        } else if (is(word, "!pm->addun") || is(word, "!pm->additem")) {
            // The item's name is what stands before the first comma, so "Play,dorn.exe" deletes
            // "Play". Without a comma the whole rest is the name.
            pm_deleteitem(rest.substr(0, rest.find(',')));
        }
    }
    // Comes after the loop because a group is deleted only when it is empty. If the script names
    // several groups, only the last one is removed.
    if (!group.empty() && !pm_nukegroup(group)) msgbox("Error", "Couldn't remove group:%s", group.c_str());
}

void rununinstall() {
    if (!askyesno("Warning",
                  "You are about to uninstall Velmiria Dorn Figure Skating, and all saved data.\n\n\n   ARE YOU SURE?"))
        return;
    // A value that does not exist is treated like an empty one, and both stop before anything is
    // touched.
    un.installpath = plat::registry::querystring(installkey(un.company, un.product, un.third), "InstallPath").value_or("");
    if (un.installpath.empty()) {
        msgbox("hey", "getinstallpath is null");
        return;
    }
    std::string refused = openinstalled(un.game, un.installpath, un.company, un.product, un.third);
    if (!refused.empty()) {
        msgbox("Error", "Nothing was removed: the install folder %s %s.", un.installpath.c_str(), refused.c_str());
        return;
    }
    // Set only once the folder has been accepted; uninstallmain takes it as leave to remove the
    // folder itself.
    un.removing = true;
    // removefolders reads setup.scr and removepmitems reads finish.scr, and both names are in
    // deletelist, so removefiles has to follow them.
    removefolders();
    removepmitems();
    removefiles();
    removedesktoplink();
    deleteinstallkey(un.company, un.product, un.third);
    plat::sleep_micros(uninstallwait);
    // Moves the process out of the install folder before uninstallmain removes it.
    plat::changedir(std::filesystem::path(un.game.host).parent_path().c_str());
    showresult();
}

void uninstallmain(const std::string& cmdline) {
    // Starts from a fresh state, so neither an opened folder nor the removing flag of an earlier
    // run carries over.
    un = uninstallstate{};
    // Sent before the arguments are checked, so an open autorun window gets it even when the
    // uninstall then goes no further.
    if (plat::findwindow(autorunclass)) plat::sendwindowmessage(autorunclass, plat::wm_destroy, 1, 0);
    if (!parseargs(cmdline)) return;
    rununinstall();
    // rmdir takes only an empty folder, so one that still holds files, such as any the manifest
    // does not list, stays.
    if (un.removing) rmdir(un.game.host.c_str());
}

intptr_t uninstwndproc(void* window, unsigned msg, uintptr_t wparam, intptr_t lparam) {
    switch (msg) {
    case plat::wm_destroy: plat::postquitmessage(0); return 0;
    case plat::wm_paint:
    case plat::wm_activateapp:
    case plat::wm_char:
    case plat::wm_mousemove:
    case plat::wm_lbuttondown:
    case plat::wm_rbuttondown: return 0;
    default: return plat::defwindowproc(window, msg, wparam, lparam);
    }
}

int xtvun99main(int argc, char** argv) {
    std::string cmdline;
    // Joins the arguments with blanks again, so an identity split at a blank becomes whole: "A,My"
    // and "Game,C" give "A,My Game,C".
    for (int i = 1; i < argc; i++) cmdline += (i > 1 ? " " : "") + std::string(argv[i]);
    plat::registerclass(uninstallclass, uninstwndproc);
    plat::windowparams p;
    p.classname = p.title = uninstallclass;
    p.fullscreen = false;
    p.hidden = true;
    // The hidden window is there to own the boxes; if it cannot be created, they are shown without
    // an owner.
    if (!plat::createwindow(p)) toolscreenboxes();
    // Has to be set before uninstallmain, whose Program Manager calls may raise notices; on stderr
    // they do not hold up the removal.
    pm_notice = printnotice;
    uninstallmain(cmdline);
    plat::destroywindow();
    return 1;
}
