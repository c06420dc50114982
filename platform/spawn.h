// Starting programs: an argument vector handed to posix_spawn, never a
// shell, so no text of a caller's can change what is run.
#pragma once
#include <string>
#include <vector>

namespace plat {

// Starts argv[0] (a path, or a bare name looked up on PATH) with the
// arguments, in folder dir ("" the current one), with this program's
// environment. The process id, or -1 when the program could not start.
int spawnprogram(const std::vector<std::string>& argv, const std::string& dir = "");
// Waits (sleeping) until the process ends: its exit status, or -1 when it
// ended by a signal or cannot be waited for.
int waitprogram(int pid);

}  // namespace plat
