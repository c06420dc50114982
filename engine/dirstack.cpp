/*
 * Keeps a stack of data folders and makes the top one the process's current folder. Each entry is
 * relative to the data root, not to the entry below it, so setdataroot must come first.
 */
#include "engine/dirstack.h"

#include <string>

#include "engine/window.h"
#include "platform/paths.h"

namespace {

constexpr int dirslots = 8;

std::string dataroot;
std::string slots[dirslots];
int depth = 0;

}  // namespace

void setdataroot(const char* startfolder) {
    dataroot = startfolder ? startfolder : "";
    if (!dataroot.empty() && (dataroot.back() == '\\' || dataroot.back() == '/'))
        dataroot += "data/";
    else
        dataroot += "/data/";
}

const char* getdataroot() { return dataroot.c_str(); }

// Replaces the top entry without changing the depth; the entry is stored even if the change fails.
int dirstack_chdir(const char* folder) {
    slots[depth] = folder ? folder : "";
    return plat::changedir((dataroot + slots[depth]).c_str()) ? 1 : 0;
}

void dirstack_push(const char* folder) {
    // Slot 0 is the base, which leaves room for seven pushes.
    if (depth >= dirslots - 1) errorbox("err", "dirstack overflow");
    std::string f = folder ? folder : "";
    depth++;
    dirstack_chdir(f.c_str());
}

void dirstack_pop() {
    if (depth <= 0) errorbox("err", "dirstack underflow");
    depth--;
    std::string f = slots[depth];
    dirstack_chdir(f.c_str());
}

int dirstack_depth() { return depth; }

const char* dirstack_current() { return slots[depth].c_str(); }
