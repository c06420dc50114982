// The start-up device dialog: a list of devices, a list of resolutions and a
// Start button. The real backend is a GTK dialog; tests install a script.
#pragma once
#include <string>
#include <vector>

namespace plat {

// How the dialog ended: Start pressed, closed by the window manager, or not
// shown at all (no display).
enum class dialogend { start, closed, notshown };

struct devicedialog_backend {
    virtual ~devicedialog_backend() = default;
    // Shows the lists with item 0 of each preselected; on Start, device and
    // mode receive the current items.
    virtual dialogend run(const std::vector<std::string>& devices, const std::vector<std::string>& modes, int& device,
                          int& mode) = 0;
};

// Answers from fields set by the test, and keeps what it was shown.
struct scripted_devicedialog final : devicedialog_backend {
    dialogend answer = dialogend::start;
    int device = 0, mode = 0;
    std::vector<std::string> showndevices, shownmodes;
    int runs = 0;
    dialogend run(const std::vector<std::string>& devices, const std::vector<std::string>& modes, int& dev,
                  int& m) override;
};

// nullptr restores the GTK backend.
void set_devicedialog(devicedialog_backend* b);
devicedialog_backend& devicedialog();

}  // namespace plat
