// Shared by the picture tests: a temporary data folder made current, fatal
// boxes that throw, and a transcript of the boxes shown.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/window.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/support/testsupport.h"

struct picturefolder : testing::Test {
    testsupport::tempdir dir;
    plat::transcript_msgbox boxes;
    std::string home;

    void SetUp() override {
        setenv("DORN_REGISTRY", (dir.str() + "/registry").c_str(), 1);
        home = plat::currentdir();
        ASSERT_TRUE(plat::changedir(dir.str().c_str()));
        plat::set_msgbox(&boxes);
        setfatalthrows(true);
    }
    void TearDown() override {
        setfatalthrows(false);
        plat::set_msgbox(nullptr);
        plat::changedir(home.c_str());
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        dir.write(name, std::string(bytes.begin(), bytes.end()));
    }
    // The text of the last box shown, "" when none.
    std::string lastbox() const { return boxes.shown.empty() ? "" : boxes.shown.back().title + ": " + boxes.shown.back().text; }
};

// Runs f, which must end with a fatal box; returns "title: text".
template <typename F>
std::string fatal(F f) {
    try {
        f();
    } catch (const fatal_error& e) {
        return e.title + ": " + e.text;
    }
    return "(no fatal box)";
}

inline void putle(std::vector<uint8_t>& b, uint32_t v, int bytes = 4) {
    for (int i = 0; i < bytes; i++) b.push_back(uint8_t(v >> (8 * i)));
}
