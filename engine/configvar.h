// The configuration variable machinery: the row record, the files that set
// rows by name, and the per-frame object rows. The table itself belongs to
// the game, which installs it at start-up; each variable is defined by the
// module that owns it.
#pragma once
#include <cstdint>

// Row types.
enum configvartype : uint32_t {
    cv_byte = 0,
    cv_short = 1,
    cv_int = 2,
    cv_hex = 3,
    cv_enum = 4,
    cv_float = 5,
    cv_double = 6,
    cv_label = 7,
};

struct configvar {
    const char* name;               // may contain a blank
    void* var;                      // null for labels
    uint32_t type;                  // configvartype
    int32_t step;                   // overlay step; 1/1024 units for float and double
    const char* const* enumnames;   // enum rows: null-terminated list of value names
    int inverted;                   // two-valued enum stored as 1 - value (colorkey)
};

// Rows after the fixed ones, for the objects under the mouse.
constexpr int maxobjconfigvars = 30;

// The table in use: fixedconfigvars fixed rows, then room for
// maxobjconfigvars object rows; numconfigvars rows are in use.
extern configvar* configvars;
extern int fixedconfigvars;
extern int numconfigvars;

// Installs a table of nfixed rows followed by maxobjconfigvars free slots.
void setconfigtable(configvar* rows, int nfixed);

// The screen framework's per-frame rows for the objects under the mouse:
// reset to the fixed rows, then add {name, visible flag, int, step 1}.
// addobjconfigvar returns 0 when the 30 rows are used up.
void resetobjconfigvars();
int addobjconfigvar(const char* name, int* visible);

// Finds a fixed row by exact name (first match); null when unknown.
configvar* findconfigvar(const char* name);

// Reads one configuration file of folder config into the table.
void readconfig(const char* name);
// Stores one value into a row, converted by the row's type.
void setconfigvalue(configvar& row, const char* value);
