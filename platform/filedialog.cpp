/*
 * Asks the user for a file to open or save and gives back its path with the default extension
 * filled in. filedialog() picks the installed backend or the GTK one, and both pass the name
 * through withdefaultext(), so scripted answers get the same extension as real ones. The GTK
 * backend turns the filters into case-blind patterns, then repeats the dialog until a usable name
 * is accepted or the user gives up.
 */
#include "platform/filedialog.h"

#include <gtk/gtk.h>

#include <cctype>
#include <filesystem>

#include "platform/window.h"

namespace plat {

namespace {

// GTK works on its queued events only while its loop turns, so the closing of a destroyed dialog
// is handled here before run() returns.
void settle() {
    while (gtk_events_pending()) gtk_main_iteration();
}

// Cuts at semicolons and drops empty pieces: "*.cos;;*.txt" gives "*.cos" and "*.txt". The last
// piece ends at the string's end, which puts start one past the size and stops the loop.
std::vector<std::string> splitpatterns(const std::string& patterns) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        if (end > start) out.push_back(patterns.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool askreplace(GtkWidget* parent, const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    GtkWidget* ask = gtk_message_dialog_new(GTK_WINDOW(parent), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                            GTK_BUTTONS_YES_NO, "A file named \"%s\" already exists.",
                                            name.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(ask), "Do you want to replace it?");
    gtk_window_set_keep_above(GTK_WINDOW(ask), TRUE);
    gint answer = gtk_dialog_run(GTK_DIALOG(ask));
    gtk_widget_destroy(ask);
    return answer == GTK_RESPONSE_YES;
}

struct gtk_filedialog final : filedialog_backend {
    std::optional<std::string> run(const filerequest& r) override {
        if (headless() || !gtk_init_check(nullptr, nullptr)) return std::nullopt;
        GtkFileChooserAction action = r.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
        GtkWidget* dlg = gtk_file_chooser_dialog_new(r.title.c_str(), nullptr, action, "_Cancel",
                                                     GTK_RESPONSE_CANCEL, r.save ? "_Save" : "_Open",
                                                     GTK_RESPONSE_ACCEPT, nullptr);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dlg);
        gtk_window_set_keep_above(GTK_WINDOW(dlg), TRUE);
        gtk_window_set_position(GTK_WINDOW(dlg), GTK_WIN_POS_CENTER);
        gtk_file_chooser_set_local_only(chooser, TRUE);
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        std::string folder = r.folder.empty() ? std::filesystem::current_path().string() : r.folder;
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
        for (const filefilter& f : r.filters) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, f.description.c_str());
            for (const std::string& p : splitpatterns(f.pattern))
                gtk_file_filter_add_pattern(filter, caseblindpattern(p).c_str());
            gtk_file_chooser_add_filter(chooser, filter);  // the chooser owns it
        }

        std::optional<std::string> chosen;
        // A continue in this loop shows the same dialog again with what the user had entered;
        // leaving it with chosen still empty means cancelled.
        while (gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT) {
            gchar* name = gtk_file_chooser_get_filename(chooser);
            if (!name) continue;
            std::string typed = name;
            g_free(name);
            std::string path = withdefaultext(typed, r.defaultext);
            // The chooser asked about the name as typed; a name that gained
            // its extension is asked about here.
            std::error_code ec;
            // Typing "level" with the extension "cos" gives "level.cos", a name the chooser never
            // checked. A refusal goes back to the open dialog. With ec, an error while looking
            // counts as not existing instead of throwing.
            if (r.save && path != typed && std::filesystem::exists(path, ec) && !askreplace(dlg, path)) continue;
            chosen = path;
            break;
        }
        gtk_widget_destroy(dlg);
        settle();
        focusmainwindow();
        return chosen;
    }
};

gtk_filedialog gtkdialog;
// Not owned: whoever installs a backend keeps it alive until another one, or null, is set.
filedialog_backend* current = nullptr;

}  // namespace

std::optional<std::string> scripted_filedialog::run(const filerequest& request) {
    shown.push_back(request);
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> a = answers.front();
    answers.pop_front();
    if (a) *a = withdefaultext(*a, request.defaultext);
    return a;
}

void set_filedialog(filedialog_backend* b) { current = b; }

filedialog_backend& filedialog() { return current ? *current : gtkdialog; }

// With "cos", "maps/level" and "maps/level." both become "maps/level.cos", while "level.txt"
// stays. A leading dot does not start an extension, so ".level" becomes ".level.cos", and dots in
// folder names are not looked at.
std::string withdefaultext(const std::string& path, const std::string& ext) {
    if (ext.empty()) return path;
    size_t slash = path.find_last_of('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = last.rfind('.');
    if (dot != std::string::npos && dot > 0 && dot + 1 < last.size()) return path;
    if (dot != std::string::npos && dot + 1 == last.size()) return path + ext;
    return path + "." + ext;
}

std::string caseblindpattern(const std::string& pattern) {
    std::string out;
    for (char c : pattern) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            out += '[';
            out += static_cast<char>(std::tolower(u));
            out += static_cast<char>(std::toupper(u));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace plat
