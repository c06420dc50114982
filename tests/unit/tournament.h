// The set-up of the kiss-and-cry and awards tests: one game on the sample
// data whose other screens are blank states, so that leaving for them is
// seen without loading them.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "engine/texture.h"
#include "game/gamevars.h"
#include "game/menus.h"
#include "game/screen.h"
#include "game/standings.h"
#include "game/states.h"
#include "scene/jpeg.h"
#include "scene/tree.h"
#include "tests/e2e/runner.h"
#include "tests/support/testsupport.h"

namespace tournament {

inline e2e::game* g = nullptr;

inline void nothing() {}

// The states these screens leave for: home, activities, the editor, the
// round screens and the victory movie.
constexpr int blankstates[] = {0, 1, 3, 5, 6, 7, 8, 17};

struct environment : testing::Environment {
    void SetUp() override {
        g = new e2e::game;
        g->copydata({"config", "routine", "helperobj", "sound", "kissncry", "awards"});
        for (int s : blankstates) statetable[s] = statedef{nothing, nothing, nothing};
        g->start();
        g->run(2);
    }
    void TearDown() override {
        delete g;
        g = nullptr;
    }
};

// The standings of a round: three rivals with these totals.
inline void rivals(float a, float b, float c) {
    const float totals[numstandings] = {a, b, c};
    for (int i = 0; i < numstandings; i++) {
        standings_setname(standings[i], rivaldefs[i].name);
        standings[i].total = totals[i];
    }
}

// Enters state s and runs its first frame.
inline void enter(int s) {
    setstate(s);
    ASSERT_TRUE(g->rununtil(s, 5));
}

// Runs until the screen's intro is over and its buttons answer.
inline void waitinteractive() {
    g->run(600, [](int) { return screenphase != phase_interactive; });
    ASSERT_EQ(screenphase, phase_interactive);
}

// Leaves for state s as a button would (its exit may redirect); the state
// entered.
inline int leavefor(int s) {
    setstate(s);
    g->run(1);
    return curstate;
}

// A texture's texels.
struct texels {
    const uint16_t* pixels = nullptr;
    int w = 0, h = 0;
    uint16_t at(int x, int y) const { return pixels[y * w + x]; }
};
inline texels textureof(const char* object, const char* surface) {
    texels t;
    mat* m = findmat(findtreebody(object), surface);
    if (m) t.pixels = matinfo(m, &t.w, &t.h, nullptr);
    return t;
}

// The last page named in the scrapbook's book; "" when there is none.
inline std::string lastpage() {
    std::string book = testsupport::readfile(g->dir.path / "data/scrapbook/book1.scr"), last;
    size_t start = 0;
    for (size_t end; (end = book.find('\n', start)) != std::string::npos; start = end + 1)
        if (end > start) last = book.substr(start, end - start);
    return last;
}

// Clicks Snapshot For Scrapbook on the current screen; the page it added
// to the book, "" when it added none.
inline std::string snapshotpage() {
    std::string before = lastpage();
    if (!g->clickon("butbook.lwo")) return "";
    g->run(30);  // the handler comes 600 ms after the press
    std::string page = lastpage();
    return page == before ? "" : page;
}

// The size of a scrapbook page's picture; (0, 0) when it cannot be read.
inline std::pair<int, int> pagesize(const std::string& name) {
    std::string bytes = testsupport::readfile(g->dir.path / "data/scrapbook" / name);
    int w = 0, h = 0;
    uint8_t* px = decodejpegbytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &w, &h);
    if (!px) return {0, 0};
    std::free(px);
    return {w, h};
}

}  // namespace tournament
