// The registration launcher: the library's ordinal 3, then ordinal 2 with
// the window and the command line's flag, then the end; and the stand-in
// library's registration box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/oblatui.h"
#include "platform/window.h"
#include "tools/Enrolla32/reglaunch.h"

namespace {

using call = std::pair<int, std::vector<intptr_t>>;

// The argv pointers lead into the strings of args, so they are taken only after the insert, which
// may move the strings. args is a copy that lives until the launcher returns.
int launch(std::vector<std::string> args) {
    args.insert(args.begin(), "Enrolla32.exe");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return reglaunchmain(static_cast<int>(argv.size()), argv.data());
}

TEST(reglaunch, callsthelibrarywiththecommandlinesflag) {
    struct flagcase {
        std::vector<std::string> args;
        int flag;
    };
    // Only a lone FALSE, in upper, lower or mixed case, gives 0. FALSEY shows that a matching
    // start is not enough, and a second word after FALSE gives 1 again.
    const flagcase cases[] = {
        {{}, 1}, {{"FALSE"}, 0}, {{"false"}, 0}, {{"FaLsE"}, 0}, {{"TRUE"}, 1}, {{"FALSEY"}, 1}, {{"FALSE", "x"}, 1},
    };
    for (const flagcase& c : cases) {
        plat::oblatui::recording lib;
        plat::oblatui::set_library(&lib);
        EXPECT_EQ(launch(c.args), 0);
        // Unhooked before the checks, since a failing ASSERT leaves the test at once and the
        // global would then point at a dead recording.
        plat::oblatui::set_library(nullptr);
        ASSERT_EQ(lib.calls.size(), 2u);
        EXPECT_EQ(lib.calls[0], (call{3, {}}));
        EXPECT_EQ(lib.calls[1].first, 2);
        ASSERT_EQ(lib.calls[1].second.size(), 2u);
        // The window's value differs from run to run, so it need only be non-zero.
        EXPECT_NE(lib.calls[1].second[0], 0);
        EXPECT_EQ(lib.calls[1].second[1], c.flag) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(plat::mainwindow(), nullptr);
    }
    EXPECT_EQ(registerflag("false"), 0);
    EXPECT_EQ(std::string(reglaunchtitle()), "Register");
}

TEST(reglaunch, withoutawindowtheregistrationstillopens) {
    // Asks for a real window on a display that should not exist, so opening one fails.
    setenv("DORN_HEADLESS", "0", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", ":31999", 1);
    plat::oblatui::recording lib;
    plat::oblatui::set_library(&lib);
    EXPECT_EQ(launch({"FALSE"}), 0);
    plat::oblatui::set_library(nullptr);
    setenv("DORN_HEADLESS", "1", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    // The window argument falls to 0, and the flag is 0 because of FALSE.
    EXPECT_EQ(lib.calls, (std::vector<call>{{3, {}}, {2, {0, 0}}}));
}

TEST(reglaunch, thestandinshowsitsregistrationbox) {
    plat::transcript_msgbox boxes;
    plat::set_msgbox(&boxes);
    plat::oblatui::standin lib;
    EXPECT_EQ(lib.call(3, {}), 1);
    EXPECT_EQ(lib.call(7, {}), std::nullopt);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(launch({"false"}), 0);
    EXPECT_EQ(launch({}), 0);
    plat::set_msgbox(nullptr);
    ASSERT_EQ(boxes.shown.size(), 2u);
    // The launches ran with flag 0 and then 1, so box i must carry the text for flag i.
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(boxes.shown[i].title, plat::oblatui::registertitle);
        EXPECT_EQ(boxes.shown[i].text, plat::oblatui::registertext(i));
        EXPECT_EQ(boxes.shown[i].kind, plat::box_kind::ok);
    }
    EXPECT_NE(std::string(plat::oblatui::registertext(0)), plat::oblatui::registertext(1));
}

}  // namespace
