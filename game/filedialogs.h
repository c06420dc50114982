// The game's Open and Save dialogs. A filter is a list of pairs {description,
// pattern}, each ended by a zero byte and the list by a second zero. A
// chosen path comes back whole; "" means cancelled.
#pragma once
#include <string>

std::string openfiledlg(const char* filter);
std::string openfiledlgc(const char* filter);
std::string savefiledlg(const char* filter);
