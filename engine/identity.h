// The installation identity: the three lines of setup.txt (company,
// product, third key part) and the registry values under
// HKEY_LOCAL_MACHINE\SOFTWARE\<company>\<product>\<third>.
#pragma once
#include <cstdio>
#include <string>

extern std::string setupcompany, setupproduct, setupthird;

// Reads config\setup.txt; fatal "Can't read setup.txt" when it is missing.
void readsetup();
// Reads three lines (each whole, line feed removed; a missing line is empty).
void readidentity(FILE* f, std::string& company, std::string& product, std::string& third);

// The values, or "" on any failure (missing key or value, longer than 255
// characters). Each result stays valid until the same reader's next call.
const char* reg_getinstallpath(const char* company, const char* product, const char* third);
const char* reg_getcddatadir(const char* company, const char* product, const char* third);
