// The registration launcher (Enrolla32.exe): opens the publisher's
// registration through its library (platform/oblatui.h), entries called by
// ordinal, from a window that is never seen, then quits. It stores, compares
// and unlocks nothing.
#pragma once
#include <cstdint>
#include <string>

#include "platform/window.h"

constexpr const char* reglaunchclass = "RegisterClass";
constexpr unsigned wm_register = plat::wm_user;  // the launcher's own message

// String 1 of the program's strings: the window's title.
const char* reglaunchtitle();
// The registration's flag for a command line: 0 for "FALSE" in any case, else 1.
int registerflag(const std::string& cmdline);

intptr_t reglaunchwndproc(void* window, unsigned msg, uintptr_t wparam, intptr_t lparam);
// The program: the window, ordinal 3, then ordinal 2 from the window's own
// message; the message loop's exit code.
int reglaunchmain(int argc, char** argv);
