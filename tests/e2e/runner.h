// The end-to-end runner: the game's own code on the fake platform (virtual
// clock, scripted keyboard and mouse, transcript message boxes, the
// headless presenter, a mix that follows the clock), driven frame by frame
// through a journey.
//
//   e2e::game g;
//   g.copydata({"config", "routine", "helperobj", "sound", "home"});
//   g.start();
//   g.click(120, 320, 240);      // press at frame 120, release at 121
//   g.run(300);
//   EXPECT_TRUE(g.entered(15));
//   EXPECT_EQ(g.file("data/config/options.txt"), "...");
//
// One game runs per test program: gamestartup is called once.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/mathlib.h"
#include "engine/music.h"
#include "engine/sound.h"
#include "engine/stream.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "game/gamemain.h"
#include "game/moves.h"
#include "game/screen.h"
#include "game/states.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "scene/body.h"
#include "scene/tree.h"
#include "tests/support/testsupport.h"

namespace e2e {

// Where the journeys write their pictures: <build>/e2e-shots/.
inline std::filesystem::path shotsfolder() {
    std::filesystem::path p = std::filesystem::path(DORN_BUILD_DIR) / "e2e-shots";
    std::filesystem::create_directories(p);
    return p;
}

// The number of the move of that scene file; -1 none.
inline int movenamed(const char* scene) {
    for (int i = 0; i < nummoves; i++)
        if (movetable[i].scenename == scene) return i;
    return -1;
}

// Keyboard and mouse events queued for the frame they happen in.
struct script final : plat::event_source {
    enum kind { key, button, position };
    struct event {
        kind k;
        int a, b;  // key: scan code, down; button: button, down; position: x, y
    };
    std::multimap<int, event> events;
    int frame = 0;
    void pump() override {
        auto [first, last] = events.equal_range(frame);
        for (auto i = first; i != last; ++i) {
            const event& e = i->second;
            if (e.k == key)
                plat::feed_key(e.a, e.b != 0);
            else if (e.k == button)
                plat::feed_mousebutton(e.a, e.b != 0);
            else
                plat::feed_mouseposition(e.a, e.b);
        }
        events.erase(first, last);
    }
};

// FNV-1a over the pixels of a frame.
inline uint64_t hashframe(const plat::frame& f) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint32_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    mix(uint32_t(f.width));
    mix(uint32_t(f.height));
    for (uint16_t p : f.pixels) mix(p);
    return h;
}

class game {
public:
    testsupport::tempdir dir;  // the start folder; the data tree is dir/data
    script input;
    plat::virtual_clock clock;
    plat::clocked_output audio;  // the mix follows the virtual clock
    plat::transcript_msgbox boxes;

    // State after each frame, and the frames in which a new state was entered.
    std::vector<int> states;
    std::vector<std::pair<int, int>> entries;  // (frame, state)
    bool ended = false;  // the frame loop has ended
    // What start-up leaves in `state`, the state the main loop asks for
    // after the first frame (which enters home); -1 keeps the
    // configuration's (the sample's asks for the licence screen).
    int startstate = 0;

    game() = default;
    ~game() { stop(); }
    game(const game&) = delete;
    game& operator=(const game&) = delete;

    // Copies folders of the generated sample data into the game's data tree.
    void copydata(std::initializer_list<const char*> folders) {
        for (const char* folder : folders) {
            std::filesystem::path from = testsupport::sampledata() / folder, to = dir.path / "data" / folder;
            std::filesystem::create_directories(to);
            if (std::filesystem::exists(from))
                std::filesystem::copy(from, to,
                                      std::filesystem::copy_options::recursive |
                                          std::filesystem::copy_options::overwrite_existing);
        }
    }
    // Copies the whole generated sample data tree.
    void copyalldata() {
        std::filesystem::create_directories(dir.path / "data");
        std::filesystem::copy(testsupport::sampledata(), dir.path / "data",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }
    // Writes a file below the start folder ("data/home/home.lws").
    void write(const std::string& rel, const std::string& bytes) const { dir.write(rel, bytes); }
    std::string file(const std::string& rel) const { return testsupport::readfile(dir.path / rel); }
    bool exists(const std::string& rel) const { return std::filesystem::exists(dir.path / rel); }

    // Enters the start folder, installs the fakes and runs the game's start-up.
    void start() {
        startfolder = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
        plat::set_msgbox(&boxes);
        plat::set_clock(&clock);
        plat::set_audio_output(&audio);
        plat::set_event_source(&input);
        setfatalthrows(true);
        started = true;
        ASSERT_EQ(gamestartup(), 1);
        if (startstate >= 0) state = startstate;
    }

    void stop() {
        if (!started) return;
        gameloopend();
        Stream_Close();
        Sound_Close();
        Music_Close();
        setfatalthrows(false);
        plat::set_event_source(nullptr);
        plat::set_audio_output(nullptr);
        plat::set_clock(nullptr);
        plat::set_msgbox(nullptr);
        std::filesystem::current_path(startfolder);
        started = false;
    }

    // ---- the script; frames count from the runner's first frame

    int frame() const { return frameno; }
    void mouseto(int f, int x, int y) { input.events.insert({f, {script::position, x, y}}); }
    void press(int f, int button = 0) { input.events.insert({f, {script::button, button, 1}}); }
    void release(int f, int button = 0) { input.events.insert({f, {script::button, button, 0}}); }
    // The pointer moves to (x, y) one frame before the press; the button is
    // held for hold frames.
    void click(int f, int x, int y, int button = 0, int hold = 1) {
        mouseto(f - 1, x, y);
        press(f, button);
        release(f + hold, button);
    }
    // A key pressed in frame f and released in the next.
    void key(int f, int scancode) {
        input.events.insert({f, {script::key, scancode, 1}});
        input.events.insert({f + 1, {script::key, scancode, 0}});
    }
    // Types capitals and blanks from frame f on, one key every gap frames;
    // returns the frame after the last key.
    int type(int f, const std::string& text, int gap = 2);

    // ---- running

    // Frames whose picture is kept after they ran (hash, and a PNG when a
    // path is given).
    void keepframe(int f, const std::string& png = {}) { wanted[f] = png; }
    std::map<int, uint64_t> hashes;
    // With hasheveryframe set, the hash of each frame run, in order.
    bool hasheveryframe = false;
    std::vector<uint64_t> framehashes;

    // Runs n frames, or until the loop ends; after each frame the callback
    // (when given) sees the frame number and may stop the run by returning
    // false. Returns the frames run.
    int run(int n, const std::function<bool(int)>& after = {}) {
        int done = 0;
        while (done < n && !ended) {
            input.frame = frameno;
            plat::pumpevents();
            int more = gameframe();
            record();
            bool go = after ? after(frameno) : true;
            frameno++;
            done++;
            if (!more) ended = true;
            if (!go) break;
        }
        return done;
    }
    // After the loop ended: the game starts again from state 0.
    void restart() {
        resetstates();
        ended = false;
    }

    // Runs until the current state is s (at most limit frames); true when reached.
    bool rununtil(int s, int limit) {
        run(limit, [s](int) { return curstate != s; });
        return curstate == s;
    }

    // Runs until state s is entered and its screen is interactive, then two
    // frames more; false when either takes more than limit frames.
    bool rununtilinteractive(int s, int limit = 400);
    // Clicks the object of the current screen, the button held hold frames
    // (0: pressed and released in one frame), and runs five frames; false
    // when the object is not shown.
    bool clickon(const char* object, int hold = 1);

    bool entered(int s) const {
        for (auto& e : entries)
            if (e.second == s) return true;
        return false;
    }
    // The frame in which state s was last entered; -1 never.
    int enteredat(int s) const {
        int f = -1;
        for (auto& e : entries)
            if (e.second == s) f = e.first;
        return f;
    }

    uint64_t lasthash() const { return hashframe(plat::lastframe()); }
    bool savepng(const std::string& path) const { return plat::savelastframe(path); }
    // The last frame as <build>/e2e-shots/<name>.
    bool shot(const std::string& name) const { return savepng((shotsfolder() / name).string()); }

private:
    std::filesystem::path startfolder;
    bool started = false;
    int frameno = 0;
    std::map<int, std::string> wanted;

    void record() {
        if (states.empty() || states.back() != curstate) entries.push_back({frameno, curstate});
        states.push_back(curstate);
        if (hasheveryframe) framehashes.push_back(lasthash());
        auto w = wanted.find(frameno);
        if (w != wanted.end()) {
            hashes[frameno] = lasthash();
            if (!w->second.empty()) savepng(w->second);
        }
    }
};

// Where the current screen shows an object: the centre of its body box as
// the hit test projects it from the last frame drawn; false when the scene
// has no such object or it is not in front of the camera.
inline bool screenpos(const char* object, int* x, int* y) {
    tree* t = sceneroot ? findtreebody_r(sceneroot, object) : nullptr;
    if (!t || t->bodyid < 0) return false;
    const body& b = bodies[t->bodyid];
    float minx = 1e9f, maxx = -1e9f, miny = 1e9f, maxy = -1e9f;
    bool any = false;
    for (int i = 0; i < 8; i++) {
        vec c{i & 1 ? b.boxmax.x : b.boxmin.x, i & 2 ? b.boxmax.y : b.boxmin.y, i & 4 ? b.boxmax.z : b.boxmin.z, 1};
        vec e{};
        xformpoint(t->finalmat, c, e);
        if (e.z <= 0.0001f) continue;
        float px = xres * 0.5f * e.x / e.z + xres / 2, py = yres * 0.5f * e.y / e.z + yres / 2;
        minx = std::min(minx, px), maxx = std::max(maxx, px);
        miny = std::min(miny, py), maxy = std::max(maxy, py);
        any = true;
    }
    if (!any) return false;
    *x = int((minx + maxx) / 2);
    *y = int((miny + maxy) / 2);
    return treehit(*x, *y, t) != 0;
}

inline bool game::rununtilinteractive(int s, int limit) {
    if (!rununtil(s, limit)) return false;
    run(limit, [](int) { return screenphase != phase_interactive; });
    if (screenphase != phase_interactive) return false;
    run(2);
    return true;
}

inline bool game::clickon(const char* object, int hold) {
    int x = 0, y = 0;
    if (!screenpos(object, &x, &y)) return false;
    click(frame() + 2, x, y, 0, hold);
    run(5);
    return true;
}

inline int game::type(int f, const std::string& text, int gap) {
    static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int firstcodes[] = {0x10, 0x1E, 0x2C};
    for (char c : text) {
        int code = c == ' ' ? 0x39 : 0;
        for (int r = 0; r < 3 && !code; r++)
            for (int i = 0; rows[r][i]; i++)
                if (rows[r][i] == c) code = firstcodes[r] + i;
        if (code) key(f, code);
        f += gap;
    }
    return f;
}

}  // namespace e2e
