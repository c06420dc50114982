/*
 * Runs modal dialogs described by a layout, either as GTK windows or against a test's script. In
 * both, the caller's procedure gets init first, then command and close messages, and acts on the
 * controls through the dialogwindow it is handed. Calling end only records the result; the running
 * loop stops once the procedure has returned. Dialogs may nest, and a quit ends all of them and
 * makes later runs return 0 at once.
 */
#include "platform/dialogbox.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "platform/gtklayout.h"
#include "platform/window.h"

namespace plat {

namespace {

// ---- the script

struct scriptedwindow final : dialogwindow {
    int dialog;
    std::map<int, scripted_dialogbox::control> controls;
    std::map<int, controlkind> kinds;
    // Refers to the backend's own string, so the message outlives this window.
    std::string& mismatch;
    bool ended = false;
    int result = 0;

    // Controls with id -1 get no entry and cannot be addressed; the rest start with default state.
    scriptedwindow(const dialoglayout& l, std::string& m) : dialog(l.id), mismatch(m) {
        for (const auto& c : l.controls)
            if (c.id != -1) {
                controls[c.id] = {};
                kinds[c.id] = c.kind;
            }
    }
    // Keeps only the first mismatch, since later ones are often its consequences.
    void fail(const std::string& what) {
        if (mismatch.empty()) mismatch = "dialog " + std::to_string(dialog) + ": " + what;
    }
    // A wrong id or kind is recorded as a mismatch and gives nullptr, which the callers turn into
    // -1, false or no action.
    scripted_dialogbox::control* at(int id, controlkind kind) {
        auto k = kinds.find(id);
        if (k == kinds.end() || k->second != kind) {
            fail("no control " + std::to_string(id) + " of that kind");
            return nullptr;
        }
        return &controls[id];
    }
    // The cast lets the const getters share the lookup, which may write the mismatch.
    const scripted_dialogbox::control* at(int id, controlkind kind) const {
        return const_cast<scriptedwindow*>(this)->at(id, kind);
    }

    int additem(int id, const std::string& text) override {
        auto* c = at(id, controlkind::list);
        if (!c) return -1;
        c->items.push_back(text);
        return static_cast<int>(c->items.size()) - 1;
    }
    void resetitems(int id) override {
        if (auto* c = at(id, controlkind::list)) {
            c->items.clear();
            c->cursel = -1;
        }
    }
    void setcursel(int id, int item) override {
        auto* c = at(id, controlkind::list);
        if (!c) return;
        // An item outside the list clears the selection: with three items, 3 gives -1.
        c->cursel = item >= 0 && item < static_cast<int>(c->items.size()) ? item : -1;
    }
    int getcursel(int id) const override {
        const auto* c = at(id, controlkind::list);
        return c ? c->cursel : -1;
    }
    void setcheck(int id, bool on) override {
        if (auto* c = at(id, controlkind::check)) c->checked = on;
    }
    bool getcheck(int id) const override {
        const auto* c = at(id, controlkind::check);
        return c && c->checked;
    }
    void end(int r) override {
        ended = true;
        result = r;
    }
};

// ---- GTK

bool quitposted = false;

struct gtkwindow;
// Each dialog is on this list from before its init message until its loop has returned. The
// pointers refer to windows on the stack of gtk_dialogbox::run.
std::vector<gtkwindow*> running;  // innermost last

struct gtkwindow final : dialogwindow {
    GtkWidget* window = nullptr;
    std::map<int, GtkWidget*> widgets;
    // Items per list, kept in step by additem and resetitems; it supplies the next index and the
    // range check in setcursel.
    std::map<int, int> itemcounts;
    const dialogproc* proc = nullptr;
    GMainLoop* loop = nullptr;
    bool ended = false;
    int result = 0;
    int quiet = 0;  // changes made by the program send no command

    GtkWidget* widget(int id) const {
        auto w = widgets.find(id);
        return w == widgets.end() ? nullptr : w->second;
    }
    // Gives nullptr for an unknown id or another kind of control, so a wrong call does nothing.
    GtkComboBox* list(int id) const {
        GtkWidget* w = widget(id);
        return w && GTK_IS_COMBO_BOX(w) ? GTK_COMBO_BOX(w) : nullptr;
    }
    GtkToggleButton* check(int id) const {
        GtkWidget* w = widget(id);
        return w && GTK_IS_CHECK_BUTTON(w) ? GTK_TOGGLE_BUTTON(w) : nullptr;
    }

    int additem(int id, const std::string& text) override {
        GtkComboBox* c = list(id);
        if (!c) return -1;
        quiet++;
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(c), text.c_str());
        quiet--;
        return itemcounts[id]++;
    }
    void resetitems(int id) override {
        GtkComboBox* c = list(id);
        if (!c) return;
        quiet++;
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(c));
        quiet--;
        itemcounts[id] = 0;
    }
    void setcursel(int id, int item) override {
        GtkComboBox* c = list(id);
        if (!c) return;
        quiet++;
        gtk_combo_box_set_active(c, item >= 0 && item < itemcounts[id] ? item : -1);
        quiet--;
    }
    int getcursel(int id) const override {
        GtkComboBox* c = list(id);
        return c ? gtk_combo_box_get_active(c) : -1;
    }
    void setcheck(int id, bool on) override {
        GtkToggleButton* c = check(id);
        if (!c) return;
        // GTK emits "toggled" inside this call, so quiet must already be raised for oncommand to
        // ignore it.
        quiet++;
        gtk_toggle_button_set_active(c, on);
        quiet--;
    }
    bool getcheck(int id) const override {
        GtkToggleButton* c = check(id);
        return c && gtk_toggle_button_get_active(c);
    }
    // The loop is left running here; dispatch quits it after the procedure returns, so the window
    // stays valid for the rest of the procedure.
    void end(int r) override {
        ended = true;
        result = r;
    }

    // Hands a message to the procedure, then ends what it asked to end.
    void dispatch(dialogmsg msg, int id) {
        (*proc)(*this, msg, id);
        // A quit stops the outer loops too; each one returns when control unwinds to it.
        if (quitposted)
            for (gtkwindow* w : running) g_main_loop_quit(w->loop);
        else if (ended)
            g_main_loop_quit(loop);
    }
};

// Signal data for one control, telling oncommand which window and id to report.
struct controlref {
    gtkwindow* window;
    int id;
};

void oncommand(GtkWidget*, gpointer data) {
    auto* c = static_cast<controlref*>(data);
    if (!c->window->quiet) c->window->dispatch(dialogmsg::command, c->id);
}

// TRUE keeps GTK from destroying the window itself, so it stays open until the procedure calls
// end.
gboolean onclose(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<gtkwindow*>(data)->dispatch(dialogmsg::close, 0);
    return TRUE;  // the procedure decides
}

// The dialogs' text: 8 points, as the layouts are measured.
void addstyle() {
    // The style is attached to the screen, not to a window, so once per process is enough. GTK
    // must be initialised by then.
    static bool added = false;
    if (added) return;
    added = true;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    ".dorn-dialog, .dorn-dialog * { font-family: Sans; font-size: 8pt; }\n"
                                    ".dorn-dialog button { padding: 1px 2px; min-height: 0; min-width: 0; }\n",
                                    -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen holds its own reference to the provider.
    g_object_unref(css);
}

GtkWidget* makecontrol(const dialogcontrol& c) {
    switch (c.kind) {
        case controlkind::button:
            return gtk_button_new_with_label(c.text.c_str());
        case controlkind::list:
            return gtk_combo_box_text_new();
        case controlkind::check: {
            // The text on the left of the box.
            GtkWidget* w = gtk_check_button_new_with_label(c.text.c_str());
            // Right-to-left direction is what moves the box to the right of its label.
            gtk_widget_set_direction(w, GTK_TEXT_DIR_RTL);
            return w;
        }
        case controlkind::text:
        case controlkind::centredtext: {
            GtkWidget* w = gtk_label_new(c.text.c_str());
            bool centred = c.kind == controlkind::centredtext;
            gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
            gtk_label_set_max_width_chars(GTK_LABEL(w), 1);  // wraps at the control's width
            gtk_label_set_justify(GTK_LABEL(w), centred ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
            gtk_label_set_xalign(GTK_LABEL(w), centred ? 0.5f : 0.0f);
            gtk_label_set_yalign(GTK_LABEL(w), 0.0f);
            return w;
        }
    }
    return nullptr;
}

struct gtk_dialogbox final : dialogbox_backend {
    int run(const dialoglayout& layout, const dialogproc& proc) override {
        using gtklayout::placed;
        // Nothing clears quitposted, so after a quit no further dialog opens.
        if (quitposted) return 0;
        if (headless() || !gtk_init_check(nullptr, nullptr)) {
            std::fprintf(stderr, "dialog %d: no display to show it on\n", layout.id);
            return dialognotshown;
        }
        addstyle();
        gtkwindow w;
        w.proc = &proc;
        w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWindow* win = GTK_WINDOW(w.window);
        gtk_window_set_title(win, layout.caption.c_str());
        gtk_window_set_resizable(win, FALSE);
        gtk_window_set_position(win, GTK_WIN_POS_CENTER);
        gtk_window_set_modal(win, TRUE);
        // A nested dialog belongs to the innermost one already running, which must be looked up
        // before this one is added.
        if (!running.empty()) gtk_window_set_transient_for(win, GTK_WINDOW(running.back()->window));
        gtk_style_context_add_class(gtk_widget_get_style_context(w.window), "dorn-dialog");

        GtkWidget* fixed = gtk_fixed_new();
        gtk_widget_set_size_request(fixed, gtklayout::px(layout.w), gtklayout::py(layout.h));
        gtk_container_add(GTK_CONTAINER(w.window), fixed);
        std::vector<controlref> refs;
        // The handlers keep pointers to elements of refs. Without this reserve, a growing vector
        // would move them and leave those pointers dangling.
        refs.reserve(layout.controls.size());
        for (const auto& c : layout.controls) {
            GtkWidget* cw = makecontrol(c);
            placed(GTK_FIXED(fixed), cw, c.x, c.y, c.w, c.kind == controlkind::list ? 0 : c.h);
            if (c.id == -1) continue;
            w.widgets[c.id] = cw;
            // Lists send no command; the procedure reads their selection with getcursel when it
            // needs it.
            if (c.kind != controlkind::button && c.kind != controlkind::check) continue;
            refs.push_back({&w, c.id});
            g_signal_connect(cw, c.kind == controlkind::check ? "toggled" : "clicked", G_CALLBACK(oncommand),
                             &refs.back());
        }
        g_signal_connect(w.window, "delete-event", G_CALLBACK(onclose), &w);

        running.push_back(&w);
        w.loop = g_main_loop_new(nullptr, FALSE);
        // The window is already in running, so a dialog opened during init finds its parent and a
        // quit reaches this loop.
        w.dispatch(dialogmsg::init, 0);
        // Quitting a loop that has not started has no lasting effect, because g_main_loop_run
        // would start it anyway. An end or a quit during init must therefore be caught here, and
        // the window is then never shown.
        if (!w.ended && !quitposted) {
            gtk_widget_show_all(w.window);
            g_main_loop_run(w.loop);
        }
        running.pop_back();
        g_main_loop_unref(w.loop);
        gtk_widget_destroy(w.window);
        gtklayout::settle();
        // A recorded result counts even if a quit arrived as well; a quit alone gives 0.
        return w.ended ? w.result : 0;
    }
    void quit() override {
        quitposted = true;
        for (gtkwindow* w : running) g_main_loop_quit(w->loop);
    }
};

gtk_dialogbox gtkbox;
// Not owned; nullptr selects the GTK backend.
dialogbox_backend* current = nullptr;

}  // namespace

// Plays steps from the front of the script until the dialog ends. A procedure that opens another
// dialog re-enters this method, and the nested run takes its steps from the same queue.
int scripted_dialogbox::run(const dialoglayout& layout, const dialogproc& proc) {
    if (quitasked) return 0;
    opened.push_back(layout.id);
    scriptedwindow w(layout, mismatch);
    proc(w, dialogmsg::init, 0);
    while (!w.ended && !quitasked) {
        // With no steps left the dialog is closed, and ended with 0 if its procedure refuses, so a
        // short script cannot hang a test.
        if (script.empty()) {
            proc(w, dialogmsg::close, 0);
            if (!w.ended && !quitasked) w.end(0);
            break;
        }
        step s = script.front();
        // The step stays in the queue, and quitasked also stops the outer runs.
        if (s.dialog != layout.id) {
            w.fail("a step for dialog " + std::to_string(s.dialog) + " came while it ran");
            quitasked = true;
            break;
        }
        // Removed before the procedure runs, because a nested dialog must find its own step at the
        // front. s is a copy and stays valid.
        script.pop_front();
        switch (s.what) {
            case step::click: {
                auto k = w.kinds.find(s.id);
                if (k == w.kinds.end() || (k->second != controlkind::button && k->second != controlkind::check)) {
                    w.fail("nothing to click at " + std::to_string(s.id));
                    quitasked = true;
                    // This leaves only the switch; quitasked is what ends the loop.
                    break;
                }
                // The box flips before the command goes out, as in GTK, so the procedure reads the
                // new state.
                if (k->second == controlkind::check) w.controls[s.id].checked = !w.controls[s.id].checked;
                proc(w, dialogmsg::command, s.id);
                break;
            }
            case step::choose: {
                auto* c = w.at(s.id, controlkind::list);
                if (!c || s.item < 0 || s.item >= static_cast<int>(c->items.size())) {
                    w.fail("no item " + std::to_string(s.item) + " to choose in " + std::to_string(s.id));
                    quitasked = true;
                    break;
                }
                // No command follows, matching the GTK lists.
                c->cursel = s.item;
                break;
            }
            case step::close:
                proc(w, dialogmsg::close, 0);
                break;
            case step::look:
                // Stores a copy of the controls, so later steps do not alter what was seen.
                looks.push_back({layout.id, w.controls});
                break;
        }
    }
    return w.ended ? w.result : 0;
}

void set_dialogbox(dialogbox_backend* b) { current = b; }

dialogbox_backend& dialogbox() { return current ? *current : gtkbox; }

}  // namespace plat
