// The Program Manager client of the disc tools. Each operation sends its
// command string (kept in pm_log) to the platform's Program Manager
// (platform/progman.h) together with the same command in structured form,
// which is what the server carries out: names never have to be parsed back
// out of a command string.
#pragma once
#include <string>
#include <vector>

#include "platform/progman.h"

// Connects (again); 1 when Program Manager can be reached.
int InitProgMan();
// Sends one command, asking again while the server is busy; 1 when it was done.
int pm_execute(const std::string& text, const plat::progman::command& c);

int pm_creategroup(const std::string& group);
void pm_showgroup(const std::string& group);
// Adds an item to the active group; a name found in the group list is
// replaced first (0 when that fails).
int pm_additem(const std::string& item, const std::string& cmdline, const std::string& folder);
void pm_deleteitem(const std::string& item);
// The group's item count, or -55 when there is no usable reply.
int pm_groupcount(const std::string& group);
// Deletes the group only when it is empty; 1 without sending when it still
// has items or gave no reply.
int pm_deletegroup(const std::string& group);
// InitProgMan, then show and delete the group; 1 when Program Manager could
// be reached.
int pm_nukegroup(const std::string& group);
// Fills the group list (searched by pm_additem) with the group's reply.
int pm_grouplist(const std::string& group);
int pm_close();

enum { pm_disconnected = 1, pm_error = 2 };
// The conversation's notices: a lost conversation is connected again, and
// the notices "Reconnect didn't work, man" and "xtyp_error" are shown.
int pm_ddecallback(int type);

// Every command string sent, in order.
const std::vector<std::string>& pm_log();
void pm_clearlog();

// Between two tries of a busy command the tool's pending window messages
// are dispatched through pm_pump (none by default). The conversation's
// notices go to pm_notice (a continuing box by default; the uninstaller
// prints them).
extern void (*pm_pump)();
extern void (*pm_notice)(const char* caption, const char* text);
