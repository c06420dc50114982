// Shared by the installer's tests: a disc folder made current, drive C: on
// a folder of its own, the user's folders (registry store, menus, desktop,
// Windows folder) below the test's folder, a transcript of the boxes,
// fatal boxes that throw, the virtual clock and a scripted Program Manager.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/progman.h"
#include "tests/support/testsupport.h"
#include "tools/installer/installcopy.h"
#include "tools/installer/progman.h"
#include "tools/installer/script.h"
#include "tools/installer/toolbox.h"

// What desktop-file-validate says of a desktop entry: its output, with
// "exit <status>" when it fails; "missing" when the tool is not installed.
inline std::string desktopvalidate(const std::filesystem::path& file) {
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) return "missing";
    std::string cmd = "desktop-file-validate '" + file.string() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "cannot run";
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    int status = pclose(p);
    if (status != 0) out += "exit " + std::to_string(status);
    return out;
}

struct installfolders : testing::Test {
    testsupport::tempdir dir;
    plat::transcript_msgbox boxes;
    plat::progman::scripted pm;
    plat::virtual_clock clock;
    std::string start;

    std::filesystem::path disc() const { return dir.path / "disc"; }
    std::filesystem::path drive() const { return dir.path / "c"; }
    std::filesystem::path home() const { return dir.path / "home"; }
    // The install folder C:\GAMES\DORN.
    std::filesystem::path target() const { return drive() / "GAMES" / "DORN"; }

    void SetUp() override {
        for (auto p : {disc(), drive(), home()}) std::filesystem::create_directories(p);
        setenv("DORN_REGISTRY", (dir.str() + "/registry").c_str(), 1);
        setenv("HOME", home().c_str(), 1);
        setenv("XDG_DATA_HOME", (home() / "share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home() / "config").c_str(), 1);
        unsetenv("XDG_DESKTOP_DIR");
        start = plat::currentdir();
        ASSERT_TRUE(plat::changedir(disc().c_str()));
        plat::cleardrives();
        plat::setdrive('C', drive().string());
        plat::set_msgbox(&boxes);
        plat::set_clock(&clock);
        plat::progman::set_server(&pm);
        settoolfatalthrows(true);
        ins = installstate{};
        ins.company = "Zeb Games";
        ins.product = "Dorn Skating";
        ins.third = "Version1";
        ins.installpath = "C:\\GAMES\\DORN";
        insthooks = {};
        InitProgMan();
        pm_clearlog();
    }
    void TearDown() override {
        settoolfatalthrows(false);
        plat::progman::set_server(nullptr);
        plat::set_clock(nullptr);
        plat::set_msgbox(nullptr);
        plat::cleardrives();
        plat::changedir(start.c_str());
    }

    // Writes a file below the disc root.
    void ondisc(const std::string& rel, const std::string& bytes) const { dir.write("disc/" + rel, bytes); }
    // Runs text as the script name of the disc; the lines read.
    int run(const std::string& text, const char* name = "test.scr") {
        ondisc(name, text);
        return runscript(name);
    }
    // The boxes shown as "title|text".
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const auto& b : boxes.shown) out.push_back(b.title + "|" + b.text);
        return out;
    }
    // Every file, folder and link below a folder (links not followed),
    // relative, sorted.
    static std::vector<std::string> listing(const std::filesystem::path& root) {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            out.push_back(it->path().lexically_relative(root).string());
        std::sort(out.begin(), out.end());
        return out;
    }
};
