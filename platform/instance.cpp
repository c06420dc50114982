/*
 * Maps a name to a file in the lock folder and holds a non-blocking flock through its open
 * descriptor.
 */
#include "platform/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace plat {
namespace {

std::vector<int> heldlocks;

bool safename(const std::string& name) {
    // A slash would let the name lead outside the lock folder.
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

std::string lockdir() {
    if (const char* d = std::getenv("DORN_LOCKDIR"); d && *d) return d;
    if (const char* d = std::getenv("XDG_RUNTIME_DIR"); d && *d) return d;
    std::string d = "/tmp/dorn-" + std::to_string(getuid());
    mkdir(d.c_str(), 0700);
    return d;
}

lockresult takenamedlock(const std::string& name) {
    if (!safename(name)) return lockresult::unavailable;
    std::string path = lockdir() + "/" + name + ".lock";
    int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return lockresult::unavailable;
    // The lock belongs to this one open, so taking the same name twice in one process also gives
    // held.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return lockresult::held;
    }
    // Kept open on purpose: closing the descriptor would drop the lock.
    heldlocks.push_back(fd);
    return lockresult::taken;
}

}  // namespace plat
