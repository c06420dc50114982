// Window names that cross programs: a program's window can be found by its
// class or title from another program, which may ask it to close. Each name
// of a window is an abstract UNIX socket of the user's (within the lock
// folder of plat::lockdir, so tests keep to themselves); finding is a
// connect, a message is one small record. Only peers of the same user are
// heard, and only the closing messages are passed on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Announces this program's window under its names (the window layer does
// it for the one window); a name already announced elsewhere is skipped.
void announcewindow(const std::vector<std::string>& names);
void withdrawwindow();

// True when a window of that name exists (in any program of the user's).
bool findwindow(const std::string& name);
// Sends wm_destroy or wm_close to the window of that name; false when there
// is none or the message is not one that crosses programs.
bool sendwindowmessage(const std::string& name, unsigned msg, uintptr_t wparam, intptr_t lparam);

// Posts what other programs sent to this program's window (called by the
// window layer's pump).
void receivewindowmessages(void* window);

}  // namespace plat
