// The installer's registry writers, on the registry store the game reads.
#pragma once
#include <string>

// Creates HKEY_LOCAL_MACHINE\Software\<company>\<product>\<third>, a level
// at a time; a level that fails shows "Key Fail:%s %d" and the rest go on.
void reg_makekey(const std::string& company, const std::string& product, const std::string& third);
// Sets a string value of that key; 0 (after the box "Couldn't Open Key:%s")
// when the key does not exist.
int reg_setstring(const std::string& company, const std::string& product, const std::string& third,
                  const std::string& name, const std::string& text);
// Removes that key with everything below it; 0 when a part is empty (the
// key is never one above it), HKEY_LOCAL_MACHINE\SOFTWARE does not exist or
// the key was not there.
int deleteinstallkey(const std::string& company, const std::string& product, const std::string& third);
