/*
 * Gives tests scratch folders, whole-file reads and two ways to observe a function: the fatal box
 * it throws, and the memory it makes resident. The memory figure is taken in a forked child, which
 * samples its own /proc status around the call and sends the difference back through a pipe.
 */
#include "tests/support/testsupport.h"

#include "engine/window.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

tempdir::tempdir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "dorntest.XXXXXX").string();
    // mkdtemp fills in the X's in place, so path can be taken from tmpl only after this call.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path = tmpl;
}

tempdir::~tempdir() {
    // With an error code, a failed removal is ignored instead of thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::filesystem::path tempdir::write(const std::string& rel, const std::string& bytes) const {
    std::filesystem::path p = path / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << bytes;
    return p;
}

std::string readfile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string fataltext(const std::function<void()>& f) {
    try {
        f();
    } catch (const fatal_error& e) {
        return e.title + "|" + e.text;
    }
    return "no fatal box";
}

namespace {

// A line "name: N kB" of /proc/self/status.
long statuskb(const char* name) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, name, n) == 0 && line[n] == ':') kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

}  // namespace

long childmemorykb(const std::function<void()>& f) {
    int fds[2];
    // Text still buffered at the fork would exist in both processes and could be written twice.
    std::fflush(nullptr);
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        close(fds[0]);
        // Start the peak from what the child holds now.
        if (FILE* c = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", c);
            std::fclose(c);
        }
        long before = statuskb("VmRSS");
        try {
            f();
        } catch (const fatal_error&) {
        }
        // The peak counts memory f has already freed: 20000 kB before and a peak of 26000 give
        // 6000.
        long grown = statuskb("VmHWM") - before;
        if (write(fds[1], &grown, sizeof grown) != sizeof grown) _exit(1);
        _exit(0);
    }
    // While the parent held this end open, the read below would never see end-of-file from a child
    // that died without writing.
    close(fds[1]);
    long grown = -1;
    if (read(fds[0], &grown, sizeof grown) != sizeof grown) grown = -1;
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return grown;
}

}  // namespace testsupport
