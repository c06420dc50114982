// The user's folders by the freedesktop base-directory rules, and the
// folder that stands in for the Windows folder of the disc tools.
#pragma once
#include <string>

namespace plat {

// $XDG_DATA_HOME, else ~/.local/share.
std::string datahome();
// $XDG_CONFIG_HOME, else ~/.config.
std::string confighome();
// The desktop: $XDG_DESKTOP_DIR, else XDG_DESKTOP_DIR of
// <confighome>/user-dirs.dirs, else ~/Desktop.
std::string desktopdir();
// The Windows folder of the disc tools (where the uninstaller is copied):
// <datahome>/dorn/windows. It is not created here.
std::string windowsfolder();

}  // namespace plat
