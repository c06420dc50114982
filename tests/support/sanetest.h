// SANE's own test scanner for the tests: a configuration folder, named by
// SANE_CONFIG_DIR, that enables only the "test" backend. SANE reads that
// variable once a process, so there is one folder a process, and each call
// rewrites its files.
#pragma once
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "tests/support/testsupport.h"

namespace testsupport {

// settings: lines of the test backend's test.conf, e.g. "three-pass true";
// enabled false leaves SANE without any backend.
inline void sanetestdevice(const std::string& settings = {}, bool enabled = true) {
    static tempdir dir;
    // The test backend stops its reader thread at the end of a scan, at
    // times before the thread has freed its picture. Kept loaded, that leak
    // is named by its library (lsan.supp) rather than by an unloaded module.
    static bool kept = [] {
        for (const char* dir : {"/usr/lib/x86_64-linux-gnu/sane", "/usr/lib/sane", "/usr/lib64/sane"})
            if (dlopen((std::string(dir) + "/libsane-test.so.1").c_str(), RTLD_NOW | RTLD_NODELETE)) return true;
        return false;
    }();
    (void)kept;
    dir.write("dll.conf", enabled ? "test\n" : "\n");
    dir.write("test.conf", "number_of_devices 1\nresolution 50.0\ntest-picture \"Color pattern\"\n" + settings);
    setenv("SANE_CONFIG_DIR", dir.str().c_str(), 1);
}

}  // namespace testsupport
