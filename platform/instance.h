// Named locks that keep a second copy of a program from starting: a lock
// file per name, held with flock until the process ends.
#pragma once
#include <string>

namespace plat {

enum class lockresult {
    taken,        // this process now holds the lock
    held,         // another holder has it
    unavailable,  // the lock file cannot be made
};

// The folder of the lock files: $DORN_LOCKDIR, else $XDG_RUNTIME_DIR, else
// /tmp/dorn-<uid>.
std::string lockdir();
// Takes the lock of the name and keeps it open for the rest of the process.
lockresult takenamedlock(const std::string& name);

}  // namespace plat
