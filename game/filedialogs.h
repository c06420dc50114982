// The game's Open and Save dialogs. A filter is a list of pairs {description,
// pattern}, each ended by a zero byte and the list by a second zero, e.g.
// "costume files\0*.cos\0". The default extension is that of the first
// pattern. A chosen path comes back whole (any length); "" means cancelled.
#pragma once
#include <string>

// "Load a File", in the current folder.
std::string openfiledlg(const char* filter);
// "Load a File", starting in the folder of drive C:.
std::string openfiledlgc(const char* filter);
// "Save a File", in the current folder: a new name may be typed, and an
// existing file is replaced only after asking.
std::string savefiledlg(const char* filter);
