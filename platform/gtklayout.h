// Dialogs laid out in dialog units (of 8-point text), their controls put at
// fixed places. For the stand-in layer's GTK dialogs only.
#pragma once
#include <gtk/gtk.h>

namespace plat::gtklayout {

// Dialog units in pixels.
constexpr double dlux = 1.5, dluy = 1.625;

inline int px(int dlu) { return static_cast<int>(dlu * dlux); }
inline int py(int dlu) { return static_cast<int>(dlu * dluy); }

// Puts a control at its place; a height of 0 keeps the control's own height
// (a combo box's height in a layout includes its drop-down list).
inline GtkWidget* placed(GtkFixed* fixed, GtkWidget* w, int x, int y, int cx, int cy) {
    gtk_widget_set_size_request(w, px(cx), cy > 0 ? py(cy) : -1);
    gtk_fixed_put(fixed, w, px(x), py(y));
    return w;
}

// Handles what GTK has pending (a destroyed window leaves the screen).
inline void settle() {
    while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace plat::gtklayout
