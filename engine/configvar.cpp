/*
 * Maps named configuration entries to the variables behind them. The game installs its table with
 * setconfigtable; readconfig then takes a list file as name and value pairs, looks each name up
 * with findconfigvar and stores the value through setconfigvalue. The slots behind the fixed rows
 * are refilled with object rows after each resetobjconfigvars.
 */
#include "engine/configvar.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/dirstack.h"
#include "engine/listfile.h"
#include "engine/window.h"

configvar* configvars = nullptr;
int fixedconfigvars = 0;
int numconfigvars = 0;

void setconfigtable(configvar* rows, int nfixed) {
    configvars = rows;
    fixedconfigvars = nfixed;
    numconfigvars = nfixed;
}

void resetobjconfigvars() { numconfigvars = fixedconfigvars; }

// The caller's array must really have the slots behind the fixed rows, as only their number is
// checked here. Also returns 0 before a table is installed.
int addobjconfigvar(const char* name, int* visible) {
    if (!configvars || numconfigvars >= fixedconfigvars + maxobjconfigvars) return 0;
    configvars[numconfigvars++] = {name, visible, cv_int, 1, nullptr, 0};
    return 1;
}

// Object rows are not searched, so a configuration file cannot set them.
configvar* findconfigvar(const char* name) {
    for (int i = 0; i < fixedconfigvars; i++)
        if (configvars[i].name && std::strcmp(configvars[i].name, name) == 0) return &configvars[i];
    return nullptr;
}

namespace {

// atoi's conversion without its overflow: the low 32 bits of the number.
int32_t texttoint(const char* s) { return static_cast<int32_t>(std::strtoll(s, nullptr, 10)); }

// Casting a double beyond float range is undefined, so such values become infinity: 1e39 gives
// plus infinity.
float texttofloat(const char* s) {
    double d = std::strtod(s, nullptr);
    if (d > FLT_MAX) return HUGE_VALF;
    if (d < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(d);
}

}  // namespace

void setconfigvalue(configvar& row, const char* value) {
    switch (row.type) {
        // Keeps the low 8 bits: 300 stores 44.
        case cv_byte:
            *static_cast<uint8_t*>(row.var) = static_cast<uint8_t>(texttoint(value));
            break;
        case cv_int:
            *static_cast<int32_t*>(row.var) = texttoint(value);
            break;
        case cv_enum: {
            // An inverted row stores 0 for 1 and 1 for 0; the unsigned subtraction wraps where a
            // signed one could overflow.
            int32_t v = texttoint(value);
            *static_cast<int32_t*>(row.var) = row.inverted ? static_cast<int32_t>(1u - static_cast<uint32_t>(v)) : v;
            break;
        }
        case cv_float:
            *static_cast<float*>(row.var) = texttofloat(value);
            break;
        default:  // short, hex, double and label rows take a value and store nothing
            break;
    }
}

namespace {

// Folder config is current while a file is read, however the reading ends.
struct configfolder {
    configfolder() { dirstack_push("config"); }
    ~configfolder() { dirstack_pop(); }
    configfolder(const configfolder&) = delete;
    configfolder& operator=(const configfolder&) = delete;
};

// Owns the list from readlistfile until the scope ends; a copy would free it twice.
struct itemlist {
    char** items = nullptr;
    int count = 0;
    itemlist() = default;
    ~itemlist() { freelist(items, count); }
    itemlist(const itemlist&) = delete;
    itemlist& operator=(const itemlist&) = delete;
};

}  // namespace

void readconfig(const char* name) {
    configfolder folder;
    itemlist list;
    list.items = readlistfile(name, &list.count);
    if (list.count == 0) return;
    if (list.count & 1) errorbox("err", "config.txt not right try lines like: state 7");
    for (int i = 0; i + 1 < list.count; i += 2) {
        configvar* row = findconfigvar(list.items[i]);
        // The dereference below relies on errorbox not returning.
        if (!row) errorbox("err", "entry '%s' not in the list", list.items[i]);
        setconfigvalue(*row, list.items[i + 1]);
    }
}
