/*
 * Carries the autorun from its single-instance check to its end. WinMain opens the window,
 * autorunstart loads and hooks up everything, and autorunframe repeats until the pump meets
 * WM_QUIT. The window procedure gathers mouse and typed input in autoin, which presentdib and the
 * frame loop then use up. During an install, waitframe spends the spare time of a frame on
 * copystep, and the hooks bring the pages back afterwards.
 */
#include "tools/autorun/autorun.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/instance.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "platform/windowname.h"
#include "tools/autorun/autobuttons.h"
#include "tools/autorun/autoclick.h"
#include "tools/autorun/autodx.h"
#include "tools/autorun/autoscreen.h"
#include "tools/autorun/autowave.h"
#include "tools/installer/installcopy.h"
#include "tools/installer/progman.h"
#include "tools/installer/script.h"
#include "tools/installer/toolbox.h"
#include "tools/installer/toolconfig.h"

int fps = autorunfps;

namespace {

bool endthrows = false;
// An untouched copy of the backdrop; sprites are drawn over dib, and restorebackdrop wipes them
// off with this.
std::vector<uint8_t> backdrop;
uint64_t lastframe = 0;

// WinMain needs the product name for findwindow; autorunstart reads it again and so works without
// WinMain.
void readidentity() {
    if (!readconfigtxt(ins.company, ins.product, ins.third)) fatalbox("Error", "Can't Read config.txt");
}

// The backdrop, 24 bits; another depth shows a box and leaves it black.
void loadbackdrop() {
    int w = 0, h = 0, bits = 0;
    backdrop = readtga("autodata\\backdrop.tga", w, h, bits);
    // readtga gives no pixels for 16 bits and four bytes a pixel for 32; both are replaced by
    // black of three bytes a pixel, the layout dib needs.
    if (bits != 24 && w > 0 && h > 0) {
        msgbox("hey", "only 24bit tga's are supported!");
        backdrop.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0);
    }
    // A picture that could not be read leaves size 0, and makedib then ends the program.
    if (backdrop.empty()) w = h = 0;
    makedib(w, h, 24);
}

void restorebackdrop() {
    if (backdrop.size() == dib.bits.size()) std::memcpy(dib.bits.data(), backdrop.data(), backdrop.size());
}

void installdone() {
    showfinishedpage();
    fps = autorunfps;
}

void installstopped() {
    but_back(row_back);
    // but_next set this frame to 1 when copying began; but_back does not touch it.
    autobuttons[row_path].frame = 0;
    fps = autorunfps;
}

void playwave(const char* file) { wav_play(file); }

// Waits out the frame period, copying while an install runs.
void waitframe() {
    // 24 frames a second give 41,666 microseconds, 5 give 200,000, and 0 means no wait.
    uint64_t period = fps ? 1000000u / static_cast<unsigned>(fps) : 0;
    while (true) {
        uint64_t spent = plat::micros() - lastframe;
        if (spent >= period) break;
        // The time is checked again after each copystep, so one long step may overrun the period
        // but no further step follows it.
        if (ins.copying && !ins.done)
            copystep();
        else
            plat::sleep_micros(period - spent);
    }
}

}  // namespace

void setautorunendthrows(bool on) { endthrows = on; }

void autorunend(int code) {
    if (endthrows) throw autorun_ended{code};
    std::exit(code);
}

void freeimages() {
    freebuttonimages();
    wav_close();
}

void closeautorun() {
    // freeimages calls wav_close as well, so wav_close must stand a second call.
    wav_close();
    havepalette = 0;
    freeimages();
    autorunend(0);
}

int gamefilepresent() {
    std::string folder = installpathvalue();
    if (folder.empty()) return 0;
    FILE* f = plat::openfile((folder + "\\dorn.exe").c_str(), "rb");
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

int installkeyspresent() {
    std::string key = installkey(ins.company, ins.product, ins.third);
    return !plat::registry::querystring(key, "InstallPath").value_or("").empty() &&
           !plat::registry::querystring(key, "CDDATADIR").value_or("").empty();
}

void resetautorun() {
    // Must come before resetbuttons, which puts the table back to unloaded frames and would lose
    // the pointers.
    freebuttonimages();
    wav_close();
    resetbuttons();
    dib = {};
    backdrop.clear();
    havepalette = 0;
    fps = autorunfps;
    lastframe = 0;
}

int WinMain(void*, void*, const char*, int) {
    if (plat::takenamedlock("AUTORUN") == plat::lockresult::held) return 0;
    readidentity();
    if (plat::findwindow(ins.product)) return 0;
    // Comes before the window exists, so declining the set-up ends the program without one being
    // shown.
    if (!dxversionok()) dxsetup();
    plat::registerclass(autorunclass, autorunwndproc);
    plat::windowparams p;
    p.classname = p.title = autorunclass;
    p.width = autorunwidth;
    p.height = autorunheight;
    p.fullscreen = false;
    if (!plat::createwindow(p)) fatalbox("error", "create window fail");
    autorunmain();
    return 0;
}

void autorunstart() {
    readidentity();
    resetbuttons();
    loadbackdrop();
    havepalette = readact("autodata\\pal2.act", palette);
    loadbuttons();
    pm_pump = [] { autorunpump(); };
    if (!InitProgMan()) msgbox("Error", "fail on InitProgMan()");
    insthooks.done = installdone;
    insthooks.stopped = installstopped;
    insthooks.playwave = playwave;
    restorebackdrop();
    showstartpage(installkeyspresent() && gamefilepresent());
    plat::audio_open();
    wav_play("autodata\\winter22.wav");
    runconfigscr();
    // Taken after runconfigscr, so that it fits the path as the script left it.
    ins.typedlength = static_cast<int>(ins.installpath.size());
    lastframe = plat::micros();
}

int autorunframe() {
    if (!autorunpump()) return 0;
    if (plat::findwindow(ins.product)) closeautorun();
    waitframe();
    // Pumped again after the wait, so input that arrived meanwhile counts in the frame about to be
    // drawn.
    if (!autorunpump()) return 0;
    presentdib(nullptr);
    restorebackdrop();
    // Cleared only after presentdib has run the buttons; earlier, a press just collected would be
    // lost.
    autoin.click = 0;
    // Every character typed since the last frame, in order.
    for (char c : autoin.typed) {
        autoin.key = static_cast<unsigned char>(c);
        if (pathpage) typepath();
    }
    // Characters typed while the path page is hidden are dropped here.
    autoin.typed.clear();
    autoin.key = 0;
    lastframe = plat::micros();
    return 1;
}

void autorunmain() {
    autorunstart();
    while (autorunframe()) {
    }
}

int autorunpump() {
    void* w = plat::mainwindow();
    if (w) wav_poll(w);
    plat::message m{};
    while (plat::peekmessage(m)) {
        if (!plat::getmessage(m)) return 0;
        plat::dispatchmessage(m);
    }
    return 1;
}

void presentdib(void*) {
    // Button logic and drawing are one call, so a WM_PAINT runs hover, click and animation too.
    updatebuttons();
    if (!dib.bits.empty()) plat::present24(dib.bits.data(), dib.width, dib.height, dib.width * 3);
}

intptr_t autorunwndproc(void* window, unsigned msg, uintptr_t wparam, intptr_t lparam) {
    switch (msg) {
    case plat::wm_mousemove:
        autoin.mousex = plat::loword(lparam);
        autoin.mousey = plat::hiword(lparam);
        return 0;
    case plat::wm_lbuttondown:
        autoin.click = 1;
        return 0;
    case plat::wm_rbuttondown:
        return 0;
    case plat::wm_char:
        // Appended and not overwritten, so several keys within one slow frame all arrive.
        autoin.typed += static_cast<char>(std::toupper(static_cast<int>(wparam & 0xFF)));
        return 0;
    case plat::wm_paint:
        presentdib(window);
        return 0;
    // Answered without defwindowproc, so a request to close does not destroy the window; row_exit
    // is the way out.
    case plat::wm_close:
        return 0;
    case plat::wm_destroy:
        havepalette = 0;
        freeimages();
        wav_close();
        autorunend(0);
    case plat::wm_activateapp:
        return 0;
    case mm_mcinotify:
        // Only a tune that played to its end on the current device starts again; other notices are
        // ignored.
        if (wparam == mci_notify_successful && lparam == wav_device()) wav_replay();
        return 0;
    default:
        return plat::defwindowproc(window, msg, wparam, lparam);
    }
}
