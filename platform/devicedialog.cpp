/*
 * Asks for a device and a resolution in a modal GTK dialog, or lets an installed backend answer
 * instead. Callers go through devicedialog(), which picks the installed backend or else the GTK
 * one. The chosen list positions travel back through the reference arguments, and only when Start
 * ended the dialog.
 */
#include "platform/devicedialog.h"

#include <gtk/gtk.h>

#include "platform/gtklayout.h"
#include "platform/window.h"

namespace plat {

namespace {

using gtklayout::placed;
using gtklayout::px;
using gtklayout::py;
using gtklayout::settle;

// Item order is kept, so the active index read later is also the index into items. With an empty
// list nothing can be active and that index is -1.
GtkWidget* combo(const std::vector<std::string>& items) {
    GtkWidget* c = gtk_combo_box_text_new();
    for (const auto& s : items) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(c), s.c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(c), 0);
    return c;
}

struct gtk_devicedialog final : devicedialog_backend {
    dialogend run(const std::vector<std::string>& devices, const std::vector<std::string>& modes, int& device,
                  int& mode) override {
        // headless() is tested first, so GTK is not even initialised in that case.
        if (headless() || !gtk_init_check(nullptr, nullptr)) return dialogend::notshown;

        GtkWidget* dlg = gtk_dialog_new();
        gtk_window_set_title(GTK_WINDOW(dlg), "Skating Demo");
        gtk_window_set_position(GTK_WINDOW(dlg), GTK_WIN_POS_CENTER);
        gtk_window_set_resizable(GTK_WINDOW(dlg), FALSE);
        gtk_window_set_default_size(GTK_WINDOW(dlg), px(222), py(123));

        GtkWidget* fixed = gtk_fixed_new();
        gtk_widget_set_size_request(fixed, px(222), py(123));
        gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dlg))), fixed);
        GtkFixed* f = GTK_FIXED(fixed);

        GtkWidget* title = gtk_label_new("Select Rendering Device:");
        gtk_label_set_justify(GTK_LABEL(title), GTK_JUSTIFY_CENTER);
        placed(f, title, 69, 19, 82, 8);
        GtkWidget* devicelist = placed(f, combo(devices), 23, 34, 176, 0);
        placed(f, gtk_label_new("Select Resolution"), 24, 65, 61, 9);
        GtkWidget* modelist = placed(f, combo(modes), 87, 63, 71, 0);
        GtkWidget* start = placed(f, gtk_button_new_with_label("Start"), 169, 91, 33, 16);
        // The swapped connection passes dlg as the first argument, so the button can answer for
        // the dialog and make gtk_dialog_run return.
        g_signal_connect_swapped(start, "clicked", G_CALLBACK(+[](GtkDialog* d) {
                                     gtk_dialog_response(d, GTK_RESPONSE_OK);
                                 }),
                                 dlg);
        // GTK requires a widget to be allowed as default before it can grab that role.
        gtk_widget_set_can_default(start, TRUE);
        gtk_widget_grab_default(start);

        gtk_widget_show_all(dlg);
        gint response = gtk_dialog_run(GTK_DIALOG(dlg));
        dialogend end = dialogend::closed;
        // Closing the window gives another response, and device and mode then keep the caller's
        // values.
        if (response == GTK_RESPONSE_OK) {
            device = gtk_combo_box_get_active(GTK_COMBO_BOX(devicelist));
            mode = gtk_combo_box_get_active(GTK_COMBO_BOX(modelist));
            end = dialogend::start;
        }
        // The lists go with the dialog, so their positions have to be read before this.
        gtk_widget_destroy(dlg);
        settle();
        return end;
    }
};

gtk_devicedialog gtkdialog;
// Not owned: an installed backend must outlive its use here.
devicedialog_backend* current = nullptr;

}  // namespace

dialogend scripted_devicedialog::run(const std::vector<std::string>& devices, const std::vector<std::string>& modes,
                                     int& dev, int& m) {
    runs++;
    showndevices = devices;
    shownmodes = modes;
    // As with the real dialog, the outputs change only on Start.
    if (answer == dialogend::start) {
        dev = device;
        m = mode;
    }
    return answer;
}

void set_devicedialog(devicedialog_backend* b) { current = b; }

devicedialog_backend& devicedialog() { return current ? *current : gtkdialog; }

}  // namespace plat
