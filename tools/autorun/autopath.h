// The install folder the player chose: its free space and the checks the
// "next" button makes before the install starts.
#pragma once
#include <string>

// Free megabytes (of 1,024,000 bytes) of the drive named by the first three
// characters of the install path; 0 below 1, for a path of 3 characters or
// fewer, or for a drive that is not mapped.
int freediskmb();

// "X:\A\B": upper case, "/" as "\", empty parts and "." dropped, ".."
// going back one (never above the root), no trailing "\". Empty when the
// path does not begin with a drive letter, ":" and "\".
std::string normalpath(const std::string& path);

enum class pathverdict {
    ok,
    malformed,   // 3 characters or fewer, or no "X:\" at its start
    forbidden,   // a drive root, or the Windows folder or a folder under it
    notempty,    // an existing folder with files in it (not an earlier install), or a file
};
// The checks of the install path (the normalised form is what is tested
// and what is installed into).
pathverdict checkinstallpath(const std::string& path);
