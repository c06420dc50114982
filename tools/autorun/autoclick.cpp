/*
 * Answers clicks on the buttons: a handler switches pages by flipping row visibility, starts a
 * program, or ends the autorun. The install path travels in ins.installpath: but_install prepares
 * it, typing on the path page edits it, and but_next checks and normalises it before startinstall.
 * Handlers that end the autorun do so last, since closeautorun does not return.
 */
#include "tools/autorun/autoclick.h"

#include <algorithm>
#include <cctype>

#include "platform/folderdialog.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/spawn.h"
#include "tools/autorun/autobuttons.h"
#include "tools/autorun/autopath.h"
#include "tools/autorun/autorun.h"
#include "tools/autorun/autowave.h"
#include "tools/installer/installcopy.h"
#include "tools/installer/script.h"
#include "tools/installer/toolconfig.h"

namespace {

// A folder of the disc root (host form, found without regard to case).
std::string discfolder(const char* folder) { return plat::currentdir() + "/" + plat::mappath(folder); }

// Runs a program of a folder of the disc in that folder and waits for it.
void rundiscprogram(const char* folder, const char* program) {
    std::string path = std::string(folder) + "\\" + program;
    runandwait({plat::currentdir() + "/" + plat::mappath(path)}, discfolder(folder));
}

// A program of the install folder, started without waiting.
void startinstalled(const std::string& folder, const char* program) {
    std::string dir = plat::mappath(folder);
    plat::spawnprogram({plat::mappath(folder + "\\" + program)}, dir);
}

}  // namespace

void showstartpage(int installed) {
    // row_install and the pair row_play and row_setup exclude each other. row_unin is only
    // switched on here, so with installed 0 it keeps the visibility it had.
    showrows({row_install}, !installed);
    showrows({row_play, row_setup}, installed);
    if (installed) showrows({row_unin}, 1);
}

void showfinishedpage() {
    showrows({row_install, row_path, row_next, row_back, row_warning}, 0);
    showrows({row_play, row_readme, row_movie, row_exit, row_register, row_hot, row_support, row_setup, row_unin}, 1);
}

void but_install(int) {
    // While this is set, the frame loop hands typed characters to typepath.
    pathpage = 1;
    showrows({row_install, row_play, row_readme, row_register, row_hot, row_support, row_setup}, 0);
    showrows({row_path, row_next, row_back, row_warning}, 1);
    autobuttons[row_path].frame = 0;
    if (ins.usedialog == 1) {
        // Cleared before the dialog opens, so when nothing is chosen the path stays empty and
        // but_next refuses it as malformed.
        ins.installpath.clear();
        if (std::optional<std::string> chosen = plat::folderdialog().choose("Select Directory"))
            ins.installpath = plat::windowspath(*chosen);
    }
    std::transform(ins.installpath.begin(), ins.installpath.end(), ins.installpath.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // typedlength must follow whenever the whole path is replaced, as in but_next and
    // autorunstart.
    ins.typedlength = static_cast<int>(ins.installpath.size());
    updatewarning();
}

void but_back(int) {
    pathpage = 0;
    showrows({row_install, row_readme, row_register, row_hot, row_support}, 1);
    showrows({row_play, row_path, row_next, row_back, row_setup, row_warning}, 0);
}

void but_next(int) {
    if (checkinstallpath(ins.installpath) != pathverdict::ok) return;
    // A drive that is not mapped counts as 0 and stops here too; 99 shows the warning and stays on
    // the page, 100 goes on.
    if (freediskmb() < 100) {
        autobuttons[row_warning].frame = 1;
        return;
    }
    autobuttons[row_warning].frame = 0;
    // The normalised form is the one that was tested, so it must replace the typed text before
    // startinstall.
    ins.installpath = normalpath(ins.installpath);
    ins.typedlength = static_cast<int>(ins.installpath.size());
    startinstall();
    autobuttons[row_path].frame = 1;
    showrows({row_next, row_back, row_warning}, 0);
    pathpage = 0;
    wav_close();
    // At 5 frames a second a period lasts 200 ms instead of about 42, which leaves waitframe more
    // time for copying.
    fps = copyingfps;
}

void but_play(int) {
    startinstalled(installpathvalue(), "dorn.exe");
    closeautorun();
}

void but_setup(int) {
    std::string folder = installpathvalue();
    if (folder.empty()) return;
    startinstalled(folder, "config.exe");
    closeautorun();
}

// The desktop's default viewer stands in for the Windows text and help
// viewers.
void but_readme(int) { runandwait({"xdg-open", "readme.txt"}); }
void but_support(int) { runandwait({"xdg-open", "qzhelp.hlp"}, discfolder("qzhelp")); }
void but_register(int) { rundiscprogram("Oblat", "oblatip.exe"); }
void but_hot(int) { rundiscprogram("hot", "hot.exe"); }

void but_unin(int) {
    // The three identity names travel as one argument, joined by commas.
    plat::spawnprogram({ins.windowsfolder + "/xtvun99.exe", ins.company + "," + ins.product + "," + ins.third});
    showrows({row_install}, 1);
    showrows({row_play, row_setup, row_unin}, 0);
    closeautorun();
}

void but_exit(int) {
    // The button does nothing during a copy, so it cannot end the autorun halfway through an
    // install.
    if (ins.copying) return;
    closeautorun();
}

int runandwait(const std::vector<std::string>& argv, const std::string& dir) {
    int pid = plat::spawnprogram(argv, dir);
    if (pid < 0) return 0;
    // 0 also stands for a failed wait; the program's own exit code is not passed on.
    return plat::waitprogram(pid) >= 0 ? 1 : 0;
}

std::string installpathvalue() {
    return plat::registry::querystring(installkey(ins.company, ins.product, ins.third), "InstallPath").value_or("");
}
