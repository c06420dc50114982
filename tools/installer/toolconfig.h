// The disc tools' identity: the three lines of config.txt in the current
// folder (company, product, third key part), which name the install's
// registry key HKEY_LOCAL_MACHINE\Software\<company>\<product>\<third>.
#pragma once
#include <string>

// Reads config.txt of the current folder: each line whole, its line feed
// removed, a missing line empty (as the game reads its setup.txt, so both
// name the same key). False when the file cannot be opened.
bool readconfigtxt(std::string& company, std::string& product, std::string& third);

// "Software\<company>\<product>\<third>" under HKEY_LOCAL_MACHINE, as the
// registry store names it.
std::string installkey(const std::string& company, const std::string& product, const std::string& third);
