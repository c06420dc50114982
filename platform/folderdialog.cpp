/*
 * Lets the user pick a folder and gives back its path, or nothing. folderdialog() returns the
 * installed backend, or the GTK one while none is set. The GTK backend runs one modal chooser per
 * call, and the scripted one returns its preset answer and notes the title and the number of
 * calls.
 */
#include "platform/folderdialog.h"

#include <gtk/gtk.h>

#include "platform/window.h"

namespace plat {
namespace {

struct gtk_folderdialog final : folderdialog_backend {
    std::optional<std::string> choose(const std::string& title) override {
        if (headless() || !gtk_init_check(nullptr, nullptr)) return std::nullopt;
        GtkWidget* dlg = gtk_file_chooser_dialog_new(title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                                     "_Cancel", GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT,
                                                     nullptr);
        gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dlg), TRUE);
        std::optional<std::string> chosen;
        if (gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT) {
            // The name can be null even after Select; chosen then stays empty, as for a cancel.
            // GTK hands over the string, so it is freed once copied.
            if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dlg))) {
                chosen = name;
                g_free(name);
            }
        }
        gtk_widget_destroy(dlg);
        while (gtk_events_pending()) gtk_main_iteration();
        return chosen;
    }
};

gtk_folderdialog gtkdialog;
folderdialog_backend* current = nullptr;

}  // namespace

std::optional<std::string> scripted_folderdialog::choose(const std::string& title) {
    runs++;
    showntitle = title;
    return answer;
}

void set_folderdialog(folderdialog_backend* b) { current = b; }

folderdialog_backend& folderdialog() { return current ? *current : gtkdialog; }

}  // namespace plat
