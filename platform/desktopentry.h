// Desktop entries (the freedesktop launcher files): value escaping, and the
// desktop link that stands in for a shell link (.lnk).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A string value: backslash, line breaks and tabs escaped, a leading blank
// as \s, other control characters dropped. Text that is not UTF-8 is taken
// as Windows-1252 and converted.
std::string deskstring(std::string_view text);
// An Exec value for argv: arguments with reserved characters in double
// quotes (with ", `, $ and \ escaped inside), % doubled, then escaped as a
// string value. Nothing when an argument is empty or not UTF-8 (a host path
// that the file cannot name).
std::optional<std::string> deskexec(const std::vector<std::string>& argv);

// The desktop file that stands in for the shell link linkfile: the link's
// name (after its last separator, without ".lnk") in the desktop folder
// (desktopdir). "" when the name is empty.
std::string shortcutfile(std::string_view linkfile);
// Writes that file: an application entry starting target (a Windows-form
// path, mapped) in folder workdir (mapped), with the description as its
// comment. False when it cannot be written.
bool makeshortcut(std::string_view target, std::string_view linkfile, std::string_view workdir,
                  std::string_view description);

}  // namespace plat
