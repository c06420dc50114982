/*
 * Lays out and runs the two dialogs, which share the rows of cfgtoolvars. Clicks on the check
 * boxes of dialog 111 go straight into their rows, while the two lists of dialog 101 are read only
 * at Save And Play. The changes last as long as the program runs; only writeconfig2 puts them on
 * disk. runmaindialog has to enumerate the devices before it runs the dialog, whose init message
 * fills the lists from them.
 */
#include "tools/config/cfgdialogs.h"

#include <string>

#include "engine/screen.h"
#include "tools/config/cfgtool.h"
#include "tools/installer/toolbox.h"
#include "tools/installer/toolconfig.h"

namespace cfgtool {

using plat::controlkind;
using plat::dialogmsg;

// The texts have the id -1 because the procedures never address them.
const plat::dialoglayout maindialog = {
    101,
    "",
    290,
    202,
    {
        {id_advanced, controlkind::button, "Advanced Settings", 95, 169, 88, 18},
        {id_devices, controlkind::list, "", 83, 63, 110, 50},
        {id_resolutions, controlkind::list, "", 83, 126, 106, 49},
        {id_saveandplay, controlkind::button, "Save And Play", 191, 169, 76, 18},
        {id_quit, controlkind::button, "Quit Without Saving", 6, 170, 80, 18},
        {-1, controlkind::text, "Resolution", 116, 111, 42, 12},
        {-1, controlkind::centredtext, "Select Rendering Device:", 85, 47, 99, 13},
    },
};

const plat::dialoglayout advdialog = {
    111,
    "",
    290,
    202,
    {
        {id_back, controlkind::button, "Back To Main", 198, 167, 73, 26},
        {id_extendedres, controlkind::check, "Allow Extended Resolutions", 11, 74, 100, 11},
        {id_sound, controlkind::check, "Sound On", 46, 98, 66, 11},
        {id_music, controlkind::check, "Music On", 45, 53, 66, 11},
        {id_gdi, controlkind::check, "Use GDI", 44, 30, 66, 11},
        {id_notrans, controlkind::check, "Disable Translucency", 13, 118, 99, 11},
        {id_virtscreen, controlkind::check, "Use Virt Screen", 21, 138, 92, 11},
        {id_shadows, controlkind::check, "Shadows On", 100, 177, 66, 11},
        {id_onebitalpha, controlkind::check, "Use 1bit Alpha", 53, 158, 84, 11},
        {-1, controlkind::centredtext,
         "Advanced options are intended for modification and optimization.  Some settings may be incompatible "
         "with your system.",
         145, 65, 118, 85},
    },
};

namespace {

// The check boxes of dialog 111 and the rows they set.
struct checkrow {
    // id is a control of advdialog, row an index into cfgtoolvars.
    int id, row;
};
// Looked up by id, so the order is free. A check box without an entry here would neither show its
// row at init nor store a click.
constexpr checkrow checkrows[] = {
    {id_gdi, row_usegdi},           {id_music, row_domusic},         {id_extendedres, row_extendedres},
    {id_sound, row_dosound},        {id_notrans, row_disabletrans},  {id_virtscreen, row_usesysmembuffer},
    {id_onebitalpha, row_onebitalpha}, {id_shadows, row_doshadows},
};

// Lets advdlgproc refill the resolution list of dialog 101 while dialog 111 is open in front of
// it.
plat::dialogwindow* mainwindow = nullptr;  // dialog 101 while it runs

bool extended() { return cfgtoolvars[row_extendedres].value != 0; }

void addmodes(plat::dialogwindow& dialog, bool full) {
    // By reference, since the item has to land in the shared list, where takechoices looks for it.
    for (cfgres& r : resolutions(full)) r.item = dialog.additem(id_resolutions, resname(r));
}

// Save And Play's choices: the device and the resolution of the current
// items (a list without a selection leaves its rows as they are).
void takechoices(const plat::dialogwindow& dialog) {
    int device = dialog.getcursel(id_devices);
    // The list gives an item, but the row wants the slot in the device table; the dialogitem kept
    // by filldevicecombo leads from one to the other.
    for (int i = 0; i < devicecount; i++)
        if (device >= 0 && devices[i].dialogitem == device) cfgtoolvars[row_selected].value = i;
    int mode = dialog.getcursel(id_resolutions);
    // Only the list on show is searched, as the same item means different modes in each: counted
    // from 0, item 1 is 640x480 in the short list and 320x240 in the full one.
    for (const cfgres& r : resolutions(extended()))
        if (mode >= 0 && r.item == mode) {
            cfgtoolvars[row_xres].value = r.width;
            cfgtoolvars[row_yres].value = r.height;
        }
}

}  // namespace

void fullmodes(plat::dialogwindow& dialog) { addmodes(dialog, true); }

void shortmodes(plat::dialogwindow& dialog) { addmodes(dialog, false); }

void filldevicecombo(plat::dialogwindow& dialog) {
    for (int i = 0; i < devicecount; i++) devices[i].dialogitem = dialog.additem(id_devices, devices[i].description);
}

// Returns 1 for a message it has handled and 0 for the rest.
int maindlgproc(plat::dialogwindow& dialog, dialogmsg msg, int id) {
    switch (msg) {
        case dialogmsg::init:
            mainwindow = &dialog;
            filldevicecombo(dialog);
            dialog.setcursel(id_devices, 0);
            if (extended())
                fullmodes(dialog);
            else
                shortmodes(dialog);
            // The entry has to come from the same list that was just filled, so both depend on
            // extended().
            dialog.setcursel(id_resolutions, defaultresolution(extended()));
            return 1;
        case dialogmsg::command:
            if (id == id_advanced) {
                // Dialog 111 runs within this call, with dialog 101 and mainwindow still in place.
                plat::dialogbox().run(advdialog, advdlgproc);
                return 1;
            }
            if (id == id_saveandplay) {
                // The order matters: the choices are read while the dialog still runs, and the
                // settings are written before the game starts, so that it finds the new ones.
                takechoices(dialog);
                dialog.end(1);
                writeconfig2();
                rungame();
                plat::dialogbox().quit();
                return 1;
            }
            if (id == id_quit) {
                // The rows are dropped with the program, and config2.txt stays as it was.
                plat::dialogbox().quit();
                return 1;
            }
            return 0;
        case dialogmsg::close:
            plat::dialogbox().quit();
            return 1;
    }
    return 0;
}

int advdlgproc(plat::dialogwindow& dialog, dialogmsg msg, int id) {
    switch (msg) {
        case dialogmsg::init:
            for (const auto& c : checkrows) dialog.setcheck(c.id, cfgtoolvars[c.row].value != 0);
            return 1;
        case dialogmsg::command:
            if (id == id_back) {
                // Nothing is left to store here, as each click has already set its row.
                dialog.end(1);
                return 1;
            }
            for (const auto& c : checkrows) {
                if (c.id != id) continue;
                // Set before the list is refilled, because extended() reads this very row.
                cfgtoolvars[c.row].value = dialog.getcheck(id) ? 1 : 0;
                if (id == id_extendedres && mainwindow) {
                    // Without emptying the list first, the new modes would be added below the old
                    // ones. The refill also gives up the user's earlier choice and selects 640x480
                    // again.
                    mainwindow->resetitems(id_resolutions);
                    if (extended())
                        fullmodes(*mainwindow);
                    else
                        shortmodes(*mainwindow);
                    mainwindow->setcursel(id_resolutions, defaultresolution(extended()));
                }
                return 1;
            }
            return 0;
        case dialogmsg::close:
            // Closing this dialog ends the whole program, unlike Back To Main, which returns to
            // dialog 101.
            plat::dialogbox().quit();
            return 1;
    }
    return 0;
}

int runmaindialog() {
    if (!readconfigtxt(company, product, third)) {
        // Cleared so that no part of a half-read identity remains; the dialog is still shown
        // afterwards.
        company.clear();
        product.clear();
        third.clear();
        msgbox("Error", "Can't Read config.txt");
    }
    enumeratedevices();
    int result = plat::dialogbox().run(maindialog, maindlgproc);
    // The dialog is over, so the pointer must not outlive it.
    mainwindow = nullptr;
    return result;
}

int WinMain(void*, void*, const char*, int) {
    resetcfgtoolvars();
    // Any result other than dialognotshown counts as success, whichever button ended the dialog.
    return runmaindialog() == plat::dialognotshown ? 0 : 1;
}

}  // namespace cfgtool
