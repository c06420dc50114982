#include "game/filedialogs.h"

std::string openfiledlg(const char*) { return {}; }
std::string openfiledlgc(const char*) { return {}; }
std::string savefiledlg(const char*) { return {}; }
