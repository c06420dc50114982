// Modal dialog boxes made from a layout in dialog units: push buttons,
// drop-down lists, check boxes and static texts at fixed places. A dialog
// procedure receives the init, command and close messages and works the
// controls through the running dialog. The real backend is GTK; tests
// install a script.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace plat {

enum class controlkind { button, list, check, text, centredtext };

struct dialogcontrol {
    int id;  // -1 for a text nothing addresses
    controlkind kind;
    std::string text;
    int x, y, w, h;  // dialog units; a list's height includes its drop-down part
};

struct dialoglayout {
    int id;               // the dialog's number
    std::string caption;  // may be empty
    int w, h;
    std::vector<dialogcontrol> controls;
};

enum class dialogmsg { init, command, close };

// A running dialog as its procedure sees it. A check box clicked by the
// user changes its state before the command arrives; setcheck sends nothing.
class dialogwindow {
public:
    virtual ~dialogwindow() = default;
    // Appends an item to a list; its index.
    virtual int additem(int id, const std::string& text) = 0;
    virtual void resetitems(int id) = 0;
    virtual void setcursel(int id, int item) = 0;
    // The selected item, -1 for none.
    virtual int getcursel(int id) const = 0;
    virtual void setcheck(int id, bool on) = 0;
    virtual bool getcheck(int id) const = 0;
    // Ends the dialog after its procedure returns; run gives the result.
    virtual void end(int result) = 0;
};

// The message, and for a command the control's id. The result is the
// procedure's answer (1 handled).
using dialogproc = std::function<int(dialogwindow& dialog, dialogmsg msg, int id)>;

// What run gives when the dialog cannot be shown (no display).
constexpr int dialognotshown = -1;

struct dialogbox_backend {
    virtual ~dialogbox_backend() = default;
    // Shows the dialog, centred and modal above the dialogs already running,
    // until it is ended or quit is asked: the result given to end, 0 when
    // quit ended it, or dialognotshown.
    virtual int run(const dialoglayout& layout, const dialogproc& proc) = 0;
    // Ends every running dialog, and any run after it at once (the quit
    // message of the program).
    virtual void quit() = 0;
};

// Plays a script against the dialogs and keeps what they showed. Each step
// names the dialog it is meant for; a step that does not fit (another
// dialog running, no such control or item) is recorded in mismatch and
// ends every dialog. A dialog still running when the script is used up is
// closed (the close message, then ended).
struct scripted_dialogbox final : dialogbox_backend {
    struct step {
        enum kind { click, choose, close, look } what;
        int dialog;
        int id = 0;    // click, choose: the control
        int item = 0;  // choose: the list item
    };
    struct control {
        std::vector<std::string> items;
        int cursel = -1;
        bool checked = false;
    };
    struct seen {
        int dialog;
        std::map<int, control> controls;
    };
    std::deque<step> script;
    std::vector<int> opened;  // the dialogs run, in order
    std::vector<seen> looks;  // what each look step saw
    std::string mismatch;     // the first step that did not fit
    bool quitasked = false;

    int run(const dialoglayout& layout, const dialogproc& proc) override;
    void quit() override { quitasked = true; }
};

// nullptr restores the GTK backend.
void set_dialogbox(dialogbox_backend* b);
dialogbox_backend& dialogbox();

}  // namespace plat
