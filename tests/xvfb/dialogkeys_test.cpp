// The main window under a real X server: a key that closed one of our
// dialogs does not reach the game when the window gets the keyboard back.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/identity.h"
#include "engine/input.h"
#include "engine/window.h"
#include "game/configvars.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tests/support/testsupport.h"

namespace {

struct dialogkeys : testing::Test {
    testsupport::tempdir locks;
    void SetUp() override {
        setenv("DORN_LOCKDIR", locks.str().c_str(), 1);
        setupproduct = "Velmiria Test Skating";
        usegdi = 1;
        ASSERT_EQ(createmainwindow(320, 200, 0, 0), 1);
        ASSERT_EQ(InitWinput(), 1);
    }
    void TearDown() override {
        CloseWinput();
        plat::destroywindow();
        unsetenv("DORN_LOCKDIR");
    }
    static void send(Uint32 type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Pumps and polls twice, so that a press and its release each get a frame.
    static int held(int code) {
        int seen = 0;
        for (int i = 0; i < 2; i++) {
            pumpmessages();
            PollWinput();
            seen |= inputheld[code] ? 1 : 0;
        }
        return seen;
    }
};

TEST_F(dialogkeys, thekeythatcloseddialogstaysthedialogs) {
    ASSERT_FALSE(plat::headless());
    // Before any dialog a press reaches the game.
    send(SDL_KEYDOWN, SDL_SCANCODE_A);
    EXPECT_EQ(held(key_a), 1);
    send(SDL_KEYUP, SDL_SCANCODE_A);
    EXPECT_EQ(held(key_a), 0);

    // The dialog closes on Return: the window gets the keyboard back and sees
    // Return pressed (the keyboard's state reconciled), then its release.
    plat::focusmainwindow();
    send(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    EXPECT_EQ(held(key_return), 0);
    send(SDL_KEYUP, SDL_SCANCODE_RETURN);
    EXPECT_EQ(held(key_return), 0);

    // Later presses are the game's again.
    usleep(400 * 1000);
    send(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    EXPECT_EQ(held(key_return), 1);
    send(SDL_KEYUP, SDL_SCANCODE_RETURN);
    EXPECT_EQ(held(key_return), 0);
}

}  // namespace
