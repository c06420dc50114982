// Windows command lines: one string that the started program splits into
// its arguments by the rules of the Windows C runtime.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The arguments of a command line. The program name (the first argument)
// runs to the next blank, or between double quotes when it starts with one.
// The others are split at blanks and tabs; double quotes group blanks; 2n
// backslashes before a double quote give n backslashes and the quote groups,
// 2n+1 give n backslashes and a literal quote; other backslashes are kept;
// "" inside quotes is a literal quote.
std::vector<std::string> splitcommandline(std::string_view line);

}  // namespace plat
