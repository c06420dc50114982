/*
 * Puts a recording backend in place of the real message box and checks what reaches it, how its
 * queued answers steer askbox, and how fatal boxes end. With setfatalthrows on, a fatal box throws
 * fatal_error; with it off, it ends the process. Backend and switch are global, so a test that
 * sets them puts them back before it returns.
 */
#include "engine/window.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

TEST(msgbox, boxesreachthebackendandfatalboxesend) {
    plat::transcript_msgbox t;
    plat::set_msgbox(&t);
    setfatalthrows(true);
    warnbox("Warning", "value %d", 7);
    // The answer must be queued before the box that takes it: ok lets askbox return, cancel makes
    // it throw.
    t.script.push_back(plat::box_answer::ok);
    askbox("Ask", "go on?");
    t.script.push_back(plat::box_answer::cancel);
    EXPECT_THROW(askbox("Ask", "stop?"), fatal_error);
    try {
        errorbox("Error", "cant alloc:%d", 12);
        FAIL() << "errorbox returned";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.title, "Error");
        EXPECT_EQ(e.text, "cant alloc:12");
    }
    ASSERT_EQ(t.shown.size(), 4u);
    EXPECT_EQ(t.shown[0].text, "value 7");
    EXPECT_EQ(t.shown[0].kind, plat::box_kind::ok);
    EXPECT_EQ(t.shown[1].kind, plat::box_kind::okcancel);
    setfatalthrows(false);
    plat::set_msgbox(nullptr);
}

TEST(msgbox, errorboxexitsnonzero) {
    // Fatal boxes don't throw here, so errorbox ends the process, which EXPECT_EXIT runs as a
    // child.
    EXPECT_EXIT(errorbox("err", "broken %s", "file"), testing::ExitedWithCode(1), "err: broken file");
}

TEST(msgbox, longtextiscut) {
    plat::transcript_msgbox t;
    plat::set_msgbox(&t);
    std::string big(5000, 'x');
    warnbox("Warning", "%s", big.c_str());
    ASSERT_EQ(t.shown.size(), 1u);
    EXPECT_EQ(t.shown[0].text.size(), 1023u);
    plat::set_msgbox(nullptr);
}

TEST(msgbox, aboxnobodycanseeanswersaquestionno) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    plat::sdl_msgbox screen;
    struct answercase {
        plat::box_kind kind;
        plat::box_answer answer;
    };
    const answercase cases[] = {
        {plat::box_kind::ok, plat::box_answer::ok},
        {plat::box_kind::okcancel, plat::box_answer::ok},
        {plat::box_kind::yesno, plat::box_answer::no},
        {plat::box_kind::retrycancel, plat::box_answer::cancel},
    };
    for (const answercase& c : cases) EXPECT_EQ(screen.show("Warning", "sure?", c.kind), c.answer);
}
