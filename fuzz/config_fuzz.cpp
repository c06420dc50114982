// Reads arbitrary bytes as a configuration variable file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/dirstack.h"
#include "fuzz/fuzzfiles.h"
#include "game/configvars.h"
#include "platform/msgbox.h"

namespace {

// Fatal boxes are expected answers here: keep them quiet.
struct quietboxes final : plat::msgbox_backend {
    plat::box_answer show(const std::string&, const std::string&, plat::box_kind) override {
        return plat::box_answer::ok;
    }
};

// A data root of its own with the config folder, removed at exit.
struct scratch {
    std::string root;
    quietboxes boxes;
    scratch() {
        char tmpl[] = "/tmp/dornfuzz.XXXXXX";
        if (mkdtemp(tmpl)) root = tmpl;
        std::filesystem::create_directories(root + "/data/config");
        setenv("DORN_REGISTRY", (root + "/registry").c_str(), 1);
        plat::set_msgbox(&boxes);
        setdataroot(root.c_str());
        dirstack_chdir("");
    }
    ~scratch() {
        plat::set_msgbox(nullptr);
        std::error_code e;
        std::filesystem::remove_all(root, e);
    }
};

void fuzzone(const uint8_t* data, size_t size) {
    static scratch dir;
    FILE* f = std::fopen((dir.root + "/data/config/fuzz.txt").c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    readconfig("fuzz.txt");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzfiles::run(data, size, fuzzone);
}
