/*
 * Drives the input layer with fed events: the feed calls put key, mouse and joystick events into
 * the platform layer, a poll takes them in, and the tests then read the held, changed and time
 * tables, the key queue, the mouse delta or the joystick axes. The order is therefore feed, poll,
 * look. Time comes from a virtual clock that the tests move on, so repeat times can be checked to
 * the frame. The fixture opens input with no joystick; tests that need one restart input with the
 * fake present and then enable it.
 */
#include "engine/input.h"

#include <vector>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/window.h"

#include <gtest/gtest.h>

namespace {

// The tests write these fields directly and the next poll reads them. Opening and acquiring can be
// made to fail through the two flags, while poll and state succeed whatever the fields hold.
struct fakejoystick final : plat::joystick_backend {
    bool present = true;
    bool acquireok = true;
    int32_t x = 0, y = 0;
    bool buttons[32] = {};
    bool open() override { return present; }
    void close() override {}
    bool acquire() override { return acquireok; }
    bool poll() override { return true; }
    bool state(int32_t& rx, int32_t& ry, bool b[32]) override {
        rx = x;
        ry = y;
        for (int i = 0; i < 32; i++) b[i] = buttons[i];
        return true;
    }
};

// The platform layer is given pointers to the clock and the joystick, so both are members that
// live as long as the test, and TearDown takes the pointers back before they are destroyed.
struct inputtest : testing::Test {
    plat::virtual_clock clock;
    fakejoystick joystick;

    void SetUp() override {
        plat::set_clock(&clock);
        // Must be set before InitWinput, so that input starts without a joystick.
        joystick.present = false;
        plat::set_joystick_backend(&joystick);
        // The faults are global state. They are reset here and again in TearDown so that a fault
        // set by one test can't reach the next.
        plat::input_faults() = {};
        ASSERT_EQ(InitWinput(), 1);
    }
    void TearDown() override {
        // Input is closed while the fake joystick and the clock are still installed. The pointers
        // are cleared after that.
        CloseWinput();
        plat::input_faults() = {};
        plat::set_joystick_backend(nullptr);
        plat::set_clock(nullptr);
    }
    // The clock counts microseconds, so 20 ms advances it by 20000. Time moves before the poll,
    // which therefore sees the new time.
    void frame(int ms) {
        clock.advance(static_cast<uint64_t>(ms) * 1000);
        PollWinput();
    }
    // Empties the queue, oldest code first. It relies on getkey returning 0 for an empty queue, so
    // 0 can't be a key code.
    std::vector<int> drain() {
        std::vector<int> keys;
        while (int k = getkey()) keys.push_back(k);
        return keys;
    }
    // Input is closed and opened again because setting the flag alone does not make the running
    // input layer take up the joystick.
    void startjoystick() {
        CloseWinput();
        joystick.present = true;
        ASSERT_EQ(InitWinput(), 1);
    }
};

TEST_F(inputtest, heldkeyrepeatsafterthedelaythenattheinterval) {
    setkeyrepeat(1);
    setkeyrepeatrate(350, 50);
    plat::feed_key(key_a, true);
    std::vector<int> queuedat;
    // The poll at 0 takes the press without moving the clock, so the delay counts from 0.
    for (int t = 0; t <= 600; t += 20) {
        if (t > 0) frame(20);
        else PollWinput();
        for (int k : drain()) {
            EXPECT_EQ(k, key_a);
            queuedat.push_back(t);
        }
    }
    // Repeats fall due at 350, 400, 450, 500, 550 and 600 and are seen by the first poll at or
    // after that time. The next due time counts from the last due time, not from the poll:
    // counting from the poll at 360 would give 410, seen at 420 instead of 400.
    EXPECT_EQ(queuedat, (std::vector<int>{0, 360, 400, 460, 500, 560, 600}));
}

TEST_F(inputtest, agapbetweenpollsstopstherepeat) {
    setkeyrepeat(1);
    setkeyrepeatrate(350, 50);
    plat::feed_key(key_space, true);
    PollWinput();
    EXPECT_EQ(drain(), std::vector<int>{key_space});
    for (int t = 0; t < 200; t += 20) frame(20);
    // Ten frames of 20 ms and this one of 150 reach 350 ms, just when the first repeat would be
    // due. The long gap cancels it for good, and the further second of normal polls brings nothing
    // back.
    frame(150);
    for (int t = 0; t < 1000; t += 20) frame(20);
    EXPECT_TRUE(drain().empty());
    // The gap ends the repeat but does not count as a release.
    EXPECT_EQ(inputheld[key_space], 1);
    // Pressing again starts it over.
    plat::feed_key(key_space, false);
    plat::feed_key(key_space, true);
    PollWinput();
    EXPECT_EQ(drain(), std::vector<int>{key_space});
    // 18 frames make 360 ms, past the delay of 350 and short of the second repeat at 400, so one
    // code is expected.
    for (int t = 0; t < 360; t += 20) frame(20);
    EXPECT_EQ(drain(), std::vector<int>{key_space});
}

TEST_F(inputtest, areleaseendsarepeatonlyfortherepeatkey) {
    setkeyrepeat(1);
    setkeyrepeatrate(350, 50);
    plat::feed_key(key_a, true);
    PollWinput();
    plat::feed_key(key_b, true);
    // A whole tap of key_b inside one poll is queued but leaves key_a as the repeating key, with
    // its delay still counted from its own press.
    plat::feed_key(key_b, false);
    PollWinput();
    EXPECT_EQ(drain(), (std::vector<int>{key_a, key_b}));
    for (int t = 0; t < 360; t += 20) frame(20);
    EXPECT_EQ(drain(), std::vector<int>{key_a});
    plat::feed_key(key_a, false);
    PollWinput();
    for (int t = 0; t < 500; t += 20) frame(20);
    EXPECT_TRUE(drain().empty());
}

TEST_F(inputtest, arepeatintervalofzerodoesnothang) {
    setkeyrepeat(1);
    // With an interval of 0 the next repeat is due the moment one is queued, so catching up has no
    // end in time and must stop at the full queue.
    setkeyrepeatrate(0, 0);
    plat::feed_key(key_up, true);
    PollWinput();
    frame(20);
    frame(20);
    std::vector<int> keys = drain();
    EXPECT_EQ(keys.size(), 31u);  // the queue is full, not endless
}

TEST_F(inputtest, modezeroqueuesnothing) {
    // Mode 0 turns off the queue, first press included, but the held and changed tables are still
    // kept.
    setkeyrepeat(0);
    plat::feed_key(key_a, true);
    PollWinput();
    for (int t = 0; t < 500; t += 20) frame(20);
    EXPECT_EQ(getkey(), 0);
    EXPECT_EQ(inputheld[key_a], 1);
    EXPECT_EQ(inputchanged[key_a], 1);
}

TEST_F(inputtest, thequeuekeeps31codes) {
    setkeyrepeat(1);
    EXPECT_EQ(getkey(), 0);
    std::vector<int> pressed;
    // Ten neighbouring codes are used in turn, so a lost or swapped code shows up in the
    // comparison. The 40 presses are taken by five polls of eight, with no getkey in between.
    for (int i = 0; i < 40; i++) {
        int code = key_q + (i % 10);
        pressed.push_back(code);
        plat::feed_key(code, true);
        plat::feed_key(code, false);
        if (i % 8 == 7) PollWinput();  // 16 events: what the device buffers
    }
    std::vector<int> keys = drain();
    ASSERT_EQ(keys.size(), 31u);
    // A full queue keeps its oldest codes and drops the newcomers: presses 32 to 40 are lost.
    EXPECT_EQ(keys, std::vector<int>(pressed.begin(), pressed.begin() + 31));
    EXPECT_EQ(getkey(), 0);
}

TEST_F(inputtest, mousebuttonreleasessetchanged) {
    for (int button = 0; button < 3; button++) {
        int code = code_mouse0 + button;
        plat::feed_mousebutton(button, true);
        // The 5 ms between the event and the poll show which time is recorded: inputtime holds the
        // time of the poll, not of the feed.
        clock.advance(5000);
        PollWinput();
        EXPECT_EQ(inputheld[code], 1);
        EXPECT_EQ(inputchanged[code], 1);
        EXPECT_EQ(inputtime[code], plat::millis());
        // Polling sets inputchanged and the reader clears it. Without this line the check after
        // the release would pass on the 1 left by the press.
        inputchanged[code] = 0;
        plat::feed_mousebutton(button, false);
        PollWinput();
        EXPECT_EQ(inputheld[code], 0);
        EXPECT_EQ(inputchanged[code], 1);
    }
}

TEST_F(inputtest, mousedeltaisreadonce) {
    plat::feed_mousemotion(3, 4);
    plat::feed_mousemotion(-1, 2);
    PollWinput();
    int x = 0, y = 0;
    // Movement adds up over the events of a poll: 3 - 1 = 2 and 4 + 2 = 6. Reading takes it away,
    // so the second call gives 0 for both.
    getmousedelta(&x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 6);
    getmousedelta(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    plat::feed_mousemotion(7, 1);
    PollWinput();
    // A null pointer skips that axis and leaves its movement waiting: the 1 on y is still there
    // for the next call.
    getmousedelta(&x, nullptr);
    EXPECT_EQ(x, 7);
    getmousedelta(nullptr, &y);
    EXPECT_EQ(y, 1);
}

std::vector<std::pair<int, int>> buttonlog;
// Stores the held state as it is during the callback, so the log shows whether each call was for a
// press or a release, and in what order they came.
void logbutton(int code) { buttonlog.push_back({code, inputheld[code]}); }

TEST_F(inputtest, movementburstskeepbuttonevents) {
    // setkeycallback gets the address of this pointer and not the function itself. Being static,
    // the pointer stays valid after the test body returns.
    static inputcallbackfn cell = logbutton;
    buttonlog.clear();
    setkeycallback(code_mouse0, &cell);
    plat::feed_mousebutton(0, true);
    // With the two button events 402 events wait for one poll, far more than the 16 the device
    // buffers. The movement must neither push the button events out nor be lost itself: x sums to
    // 200 + 200 and y to -200 + 0.
    for (int i = 0; i < 200; i++) plat::feed_mousemotion(1, -1);
    plat::feed_mousebutton(0, false);
    for (int i = 0; i < 200; i++) plat::feed_mousemotion(1, 0);
    PollWinput();
    PollWinput();  // the release of a quick click comes in the next poll
    EXPECT_EQ(buttonlog, (std::vector<std::pair<int, int>>{{code_mouse0, 1}, {code_mouse0, 0}}));
    int x = 0, y = 0;
    getmousedelta(&x, &y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, -200);
}

// A press and its release taken by one poll: down in that poll, up in the next.
TEST_F(inputtest, aquickpressandreleasecountinthisandthenextpoll) {
    startjoystick();
    enablejoystick(1);
    // The lambdas capture nothing, so they convert to plain function pointers and one loop can run
    // the same checks on each kind of device.
    struct source {
        const char* name;
        int code;
        void (*press)(bool down);
    } sources[] = {
        {"left button", code_mouse0, [](bool d) { plat::feed_mousebutton(0, d); }},
        {"right button", code_mouse1, [](bool d) { plat::feed_mousebutton(1, d); }},
        {"key", key_space, [](bool d) { plat::feed_key(key_space, d); }},
        {"joystick button", code_joybutton0 + 2, [](bool d) { plat::feed_joybutton(2, d); }},
    };
    for (const source& s : sources) {
        s.press(true);
        s.press(false);
        frame(20);
        EXPECT_EQ(inputheld[s.code], 1) << s.name;
        EXPECT_EQ(inputchanged[s.code], 1) << s.name;
        inputchanged[s.code] = 0;
        frame(20);
        EXPECT_EQ(inputheld[s.code], 0) << s.name;
        EXPECT_EQ(inputchanged[s.code], 1) << s.name;
        inputchanged[s.code] = 0;
        // A third frame shows that the held-back release was reported once and is not reported
        // again.
        frame(20);
        EXPECT_EQ(inputchanged[s.code], 0) << s.name;
    }
}

TEST_F(inputtest, twoquickclicksinonepollareseentwice) {
    plat::feed_mousebutton(0, true);
    plat::feed_mousebutton(0, false);
    plat::feed_mousebutton(0, true);
    plat::feed_mousebutton(0, false);
    plat::feed_mousebutton(1, true);  // another code is not held back
    std::vector<int> seen;
    for (int i = 0; i < 5; i++) {
        frame(20);
        seen.push_back(inputheld[code_mouse0]);
        EXPECT_EQ(inputheld[code_mouse1], 1);
    }
    // The four events of the left button are spread over four polls, one change a poll, and the
    // fifth finds nothing left. The right button was fed last and is still down from the first
    // poll on.
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 1, 0, 0}));
}

TEST_F(inputtest, aquicktapisqueuedonceandstartsnorepeat) {
    setkeyrepeat(1);
    setkeyrepeatrate(350, 50);
    plat::feed_key(key_a, true);
    plat::feed_key(key_a, false);
    PollWinput();
    EXPECT_EQ(drain(), std::vector<int>{key_a});
    // 600 ms is well past the delay. The table still shows the key down after the first poll, so
    // the repeat must not be started from the table alone.
    for (int t = 0; t < 600; t += 20) frame(20);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(inputheld[key_a], 0);
    // Taps that end held again: queued as they came, seen down, up, down,
    // and the held key repeats.
    plat::feed_key(key_b, true);
    plat::feed_key(key_b, false);
    plat::feed_key(key_b, true);
    std::vector<int> seen;
    for (int t = 0; t < 60; t += 20) {
        frame(20);
        seen.push_back(inputheld[key_b]);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(drain(), (std::vector<int>{key_b, key_b}));
    // The first of the three polls, at 20 ms, queued both presses, and the delay runs from there:
    // 20 + 350 = 370, seen by the last poll at 380. Counted from the third poll at 60 it would be
    // due at 410 and nothing would have come yet.
    for (int t = 0; t < 320; t += 20) frame(20);
    EXPECT_EQ(drain(), std::vector<int>{key_b});
}

TEST_F(inputtest, keystypedwithinoneframekeeptheirorder) {
    setkeyrepeat(1);
    for (int code : {key_a, key_a, key_b, key_a}) {
        plat::feed_key(code, true);
        plat::feed_key(code, false);
    }
    std::vector<int> a, b;
    for (int i = 0; i < 7; i++) {
        frame(20);
        a.push_back(inputheld[key_a]);
        b.push_back(inputheld[key_b]);
    }
    EXPECT_EQ(drain(), (std::vector<int>{key_a, key_a, key_b, key_a}));
    // Each press of a key is seen down for a frame.
    EXPECT_EQ(a, (std::vector<int>{1, 0, 1, 0, 1, 0, 0}));
    // Codes are held back independently, so key_b is down in the first frame although it was typed
    // after two taps of key_a. The queue alone tells the typing order.
    EXPECT_EQ(b, (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(inputtest, reacquiredropsaheldbackrelease) {
    plat::feed_key(key_a, true);
    plat::feed_key(key_a, false);
    PollWinput();
    ASSERT_EQ(inputheld[key_a], 1);
    ASSERT_EQ(ReacquireWinput(), 1);
    PollWinput();
    EXPECT_EQ(inputheld[key_a], 0);
    // Had the waiting release survived, the poll would have reported it and this would be 1.
    EXPECT_EQ(inputchanged[key_a], 0);
}

TEST_F(inputtest, lostinputisreacquiredandfailedreadsfail) {
    plat::feed_key(key_a, true);
    // A lost device is acquired again within the same poll, which still returns 1. The next poll
    // reads normally without the test resetting the flag.
    plat::input_faults().readlost[0] = true;
    EXPECT_EQ(PollWinput(), 1);
    EXPECT_EQ(inputheld[key_a], 0);  // that poll's events are dropped
    plat::feed_key(key_b, true);
    EXPECT_EQ(PollWinput(), 1);
    EXPECT_EQ(inputheld[key_b], 1);

    // Unlike a lost device, a read that plainly fails makes the whole poll return 0.
    plat::input_faults().readfails[1] = true;
    plat::feed_mousebutton(0, true);
    EXPECT_EQ(PollWinput(), 0);
}

TEST_F(inputtest, reacquireclearsthetables) {
    plat::feed_key(key_a, true);
    plat::feed_mousebutton(1, true);
    PollWinput();
    ASSERT_EQ(inputheld[key_a], 1);
    EXPECT_EQ(ReacquireWinput(), 1);
    EXPECT_EQ(inputheld[key_a], 0);
    EXPECT_EQ(inputchanged[key_a], 0);
    EXPECT_EQ(inputheld[code_mouse1], 0);
    EXPECT_EQ(inputchanged[code_mouse1], 0);
    // One device that can't be acquired is enough to make the whole call fail.
    plat::input_faults().acquirefails[1] = true;
    EXPECT_EQ(ReacquireWinput(), 0);
}

TEST_F(inputtest, anunpolledjoystickthatfailstoreacquiredoesnotfail) {
    joystick.acquireok = false;
    startjoystick();  // dropped at start-up
    enablejoystick(1);
    EXPECT_EQ(ReacquireWinput(), 1);
    joystick.acquireok = true;
    startjoystick();
    // Acquired at start-up but not enabled since this start, so its failure is passed over.
    joystick.acquireok = false;
    EXPECT_EQ(ReacquireWinput(), 1);
    // Once polled, a failure does end input.
    joystick.acquireok = true;
    startjoystick();
    enablejoystick(1);
    joystick.acquireok = false;
    EXPECT_EQ(ReacquireWinput(), 0);
}

TEST_F(inputtest, joystickdirectionsandbuttons) {
    // Never polled unless enabled.
    startjoystick();
    joystick.x = 32767;
    frame(20);
    EXPECT_EQ(inputheld[code_joyright], 0);

    enablejoystick(1);
    // Raw x and y, then the expected up, down, left and right. Positive x is right and positive y
    // is down, and two directions can be held together: -32768, 32767 gives left and down.
    struct axcase {
        int32_t rawx, rawy;
        int up, down, left, right;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},
        {32767, 0, 0, 0, 0, 1},
        {-32768, 32767, 0, 1, 1, 0},
        {0, -32768, 1, 0, 0, 0},
        {11000, 0, 0, 0, 0, 0},  // inside the dead zone
        {22000, 0, 0, 0, 0, 0},  // past it but under the threshold
    };
    // The cases run in order on one joystick, so they also check that a direction drops again:
    // right is held in the second case and must be 0 in the third.
    for (const axcase& c : cases) {
        joystick.x = c.rawx;
        joystick.y = c.rawy;
        frame(20);
        EXPECT_EQ(inputheld[code_joyup], c.up) << c.rawx << "," << c.rawy;
        EXPECT_EQ(inputheld[code_joydown], c.down) << c.rawx << "," << c.rawy;
        EXPECT_EQ(inputheld[code_joyleft], c.left) << c.rawx << "," << c.rawy;
        EXPECT_EQ(inputheld[code_joyright], c.right) << c.rawx << "," << c.rawy;
    }
    // Starting from 1 shows that both values are written, the 0 for y included. A full push to the
    // right reads 1000.
    int x = 1, y = 1;
    joystick.x = 32767;
    joystick.y = 0;
    frame(20);
    getjoyaxes(&x, &y);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 0);

    joystick.buttons[3] = true;
    joystick.buttons[4] = true;  // only 4 buttons are polled
    frame(20);
    EXPECT_EQ(inputheld[code_joybutton0 + 3], 1);
    EXPECT_EQ(inputheld[code_joybutton0 + 4], 0);
    // The button stays down, so a second frame must leave the cleared flag alone.
    inputchanged[code_joybutton0 + 3] = 0;
    frame(20);
    EXPECT_EQ(inputchanged[code_joybutton0 + 3], 0);  // no change, no event
}

TEST_F(inputtest, withoutajoystickitscodesstayup) {
    enablejoystick(1);
    EXPECT_EQ(setjoystickrange(-1, 1, 0, 1, 0.5f, -1, 1, 0, 1, 0.5f, 4), 0);
    frame(20);
    // The joystick codes run from code_joyup to the end of the table, so this covers them all.
    for (int code = code_joyup; code < ninputcodes; code++) EXPECT_EQ(inputheld[code], 0);
}

TEST_F(inputtest, cursorcountisdriventoitstarget) {
    plat::showcursor(true);
    plat::showcursor(true);
    plat::showcursor(true);
    EXPECT_EQ(hidecursor(), -1);
    // One step up from -1 gives 0, which shows that the platform's own count was brought down and
    // not just the return value. Three steps down then leave it at -3, and showcursor has to bring
    // it back to 0.
    EXPECT_EQ(plat::showcursor(true), 0);
    plat::showcursor(false);
    plat::showcursor(false);
    plat::showcursor(false);
    EXPECT_EQ(showcursor(), 0);
}

TEST(scancodes, sdlscancodesmaptothegamescodes) {
    // SDL scan codes are the USB usage numbers.
    struct mapcase {
        int sdl, code;
    } cases[] = {
        {58, key_f1},   {44, key_space},    {82, key_up},     {81, key_down},  {80, key_left},
        {79, key_right}, {4, key_a},         {29, key_z},      {41, key_escape}, {40, key_return},
        {42, key_back},  {225, key_lshift},  {229, key_rshift}, {88, key_numpadenter}, {30, key_1},
        {39, key_0},     {69, key_f12},      {228, key_rcontrol}, {226, key_lalt}, {230, key_ralt}, {76, key_delete},
        {0, 0},          {1000, 0},          {-3, 0},
    };
    // The last three rows have no key: zero, a number that is too high and a negative one all give
    // 0, the value getkey returns for an empty queue.
    for (const mapcase& c : cases) EXPECT_EQ(plat::scancodefromsdl(c.sdl), c.code) << c.sdl;
}

}  // namespace
