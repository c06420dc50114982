/*
 * Runs programs without a shell and collects their exit status; the id that spawnprogram returns
 * goes to waitprogram, which reaps the child.
 */
#include "platform/spawn.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace plat {

int spawnprogram(const std::vector<std::string>& argv, const std::string& dir) {
    if (argv.empty() || argv[0].empty()) return -1;
    // Holds pointers into argv's own strings, ended by the null pointer that posix_spawn needs to
    // find the end of the list.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = -1;
    bool onpath = argv[0].find('/') == std::string::npos;
    int err = onpath ? posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ)
                     : posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return err == 0 ? pid : -1;
}

int waitprogram(int pid) {
    if (pid <= 0) return -1;
    int status = 0;
    // A signal caught during the wait makes waitpid fail with EINTR while the child still runs, so
    // the wait starts again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace plat
