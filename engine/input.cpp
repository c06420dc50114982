/*
 * Turns buffered mouse and keyboard events, and the joystick's sampled state, into tables indexed
 * by input code. A poll takes the mouse, steps the auto-repeat, then takes the keyboard and, if
 * enabled, the joystick; setcode records each change and runs its callback. Buttons and keys pass
 * through takecodes, which may hold events back, while the key queue is fed straight from the
 * fresh keyboard events. InitWinput has to come before callbacks are set or the joystick is
 * enabled, because it resets both.
 */
#include "engine/input.h"

#include <algorithm>
#include <bitset>
#include <vector>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/window.h"

int32_t inputheld[ninputcodes];
int32_t inputchanged[ninputcodes];
uint32_t inputtime[ninputcodes];
inputcallbackfn* inputcallback[ninputcodes];

namespace {

constexpr int ringsize = 32;
constexpr int maxevents = 32;
constexpr uint32_t repeatgap = 100;  // polls further apart than this stop a repeat

// The key queue: one slot stays free, so it holds at most 31 codes.
struct keyring {
    int codes[ringsize] = {};
    int write = 0, read = 0;
};
keyring ring;

// key is 0 when nothing repeats; countdown is the milliseconds left until the next repeat, as of
// tick laststep.
struct keyrepeat {
    int mode = 0;
    int key = 0;
    int32_t countdown = 0;
    uint32_t laststep = 0;
    int32_t delay = 700, interval = 100;
};
keyrepeat repeat;

int32_t mousedx = 0, mousedy = 0;

// up, down, left and right are axis limits worked out by setaxis, not held states.
struct joystickstate {
    int present = 0;
    int enabled = 0;
    int32_t x = 0, y = 0;
    int32_t up = 0, down = 0, left = 0, right = 0;
    int buttons = 4;
};
joystickstate joy;

// One event for an input code: down (1) or up (0).
struct codeevent {
    int code;
    int held;
};

// Events held back for the next poll, per device.
std::vector<codeevent> keyboardcarry, mousecarry;
constexpr size_t maxbatch = 2 * maxevents;  // a longer batch is taken whole

uint32_t tickcount() { return plat::millis(); }

void queuekey(int code) {
    int next = (ring.write + 1) % ringsize;
    // A full ring drops the new code, since write catching up with read would look like an empty
    // queue.
    if (next == ring.read) return;
    ring.codes[ring.write] = code;
    ring.write = next;
}

void setcode(int code, int held, uint32_t t) {
    inputheld[code] = held;
    inputchanged[code] = 1;
    inputtime[code] = t;
    // The table points to a caller's cell, so the cell or the function in it may be null. The
    // state is stored first, so the callback sees the new values.
    if (inputcallback[code] && *inputcallback[code]) (*inputcallback[code])(code);
}

void clearstate() {
    std::fill(std::begin(inputheld), std::end(inputheld), 0);
    std::fill(std::begin(inputchanged), std::end(inputchanged), 0);
    std::fill(std::begin(inputtime), std::end(inputtime), 0u);
    std::fill(std::begin(inputcallback), std::end(inputcallback), nullptr);
    ring = keyring{};
    // Only the repeating key is forgotten; mode, delay and interval survive a new InitWinput.
    repeat.key = 0;
    mousedx = mousedy = 0;
    joy = joystickstate{};
    keyboardcarry.clear();
    mousecarry.clear();
}

// Takes the events held back by the last poll and then this poll's, in order.
// A code that goes down in this batch keeps its release, and whatever follows
// it for that code, for the next poll: a press and its release between two
// frames is then seen down for one frame. Of the events held back, one per
// code is taken in a poll.
template <class applyfn>
void takecodes(std::vector<codeevent>& carry, const std::vector<codeevent>& fresh, applyfn apply) {
    std::vector<codeevent> batch = std::move(carry);
    size_t carried = batch.size();
    carry.clear();
    batch.insert(batch.end(), fresh.begin(), fresh.end());
    // A poll reads at most 32 fresh events, so a batch above 64 means over 32 were carried; taking
    // it whole empties the carry and stops it growing without end.
    bool defer = batch.size() <= maxbatch;
    std::bitset<ninputcodes> pressed, waiting;
    for (size_t i = 0; i < batch.size(); i++) {
        const codeevent& e = batch[i];
        // For fresh A down, A up, A down, the first press is applied and the rest wait; the next
        // poll applies the release, the one after it the second press.
        if (defer && (waiting[e.code] || (!e.held && pressed[e.code]))) {
            waiting.set(e.code);
            carry.push_back(e);
            continue;
        }
        apply(e);
        if (e.held) pressed.set(e.code);
        // A carried event uses up its code's turn, so later events of that code wait and stay in
        // order.
        if (i < carried) waiting.set(e.code);
    }
}

// Reads one device's waiting events; false when the poll is to fail.
// Lost input re-acquires the device and takes nothing this time.
bool readdevice(plat::device d, plat::devicedata* events, int& count) {
    count = 0;
    if (!plat::input_signalled(d)) return true;
    switch (plat::input_getdata(d, events, maxevents, count)) {
    case plat::readresult::ok: return true;
    case plat::readresult::lost: count = 0; return plat::input_acquire(d);
    case plat::readresult::failed: break;
    }
    count = 0;
    return false;
}

bool pollmouse(uint32_t now) {
    plat::devicedata events[maxevents];
    int count = 0;
    if (!readdevice(plat::device::mouse, events, count)) return false;
    std::vector<codeevent> buttons;
    for (int i = 0; i < count; i++) {
        const plat::devicedata& e = events[i];
        if (e.offset == plat::mofs_x) mousedx += static_cast<int32_t>(e.data);
        else if (e.offset == plat::mofs_y) mousedy += static_cast<int32_t>(e.data);
        else if (e.offset >= plat::mofs_button0 && e.offset <= plat::mofs_button0 + 2)
            buttons.push_back({code_mouse0 + static_cast<int>(e.offset - plat::mofs_button0), (e.data & 0x80) ? 1 : 0});
    }
    takecodes(mousecarry, buttons, [now](const codeevent& e) { setcode(e.code, e.held, now); });
    return true;
}

void steprepeat() {
    if (!repeat.key) return;
    uint32_t t = tickcount();
    // Unsigned subtraction gives the right gap even when the tick counter wraps.
    uint32_t elapsed = t - repeat.laststep;
    if (elapsed <= repeatgap) {
        repeat.countdown -= static_cast<int32_t>(elapsed);
    } else {
        // A countdown of 1 keeps the loop below from running, so a stall ends the repeat instead
        // of queueing a burst.
        repeat.countdown = 1;
        repeat.key = 0;
    }
    repeat.laststep = t;
    // An interval below 1 ms would never bring the countdown up again.
    int32_t interval = std::max(repeat.interval, int32_t{1});
    // With 700 and 100 ms and polls 16 ms apart, the 44th step reaches -4; one code is queued and
    // the countdown becomes 96, so the overshoot is not lost.
    while (repeat.countdown < 1) {
        queuekey(repeat.key);
        repeat.countdown += interval;
    }
}

bool pollkeyboard(uint32_t now) {
    plat::devicedata events[maxevents];
    int count = 0;
    if (!readdevice(plat::device::keyboard, events, count)) return false;
    std::vector<codeevent> keys;
    for (int i = 0; i < count; i++)
        keys.push_back({static_cast<int>(events[i].offset & 0xFF), (events[i].data & 0x80) ? 1 : 0});
    takecodes(keyboardcarry, keys, [](const codeevent& e) { setcode(e.code, e.held, tickcount()); });
    // The queue takes the keys as they came.
    if (!repeat.mode) return true;
    for (const codeevent& e : keys) {
        if (e.held) queuekey(e.code);
        else if (e.code == repeat.key) repeat.key = 0;
    }
    // A batch that ends with a press makes that key the repeat key.
    if (!keys.empty()) {
        // Only the last event counts: A down then B up in one batch queues A but does not make it
        // repeat.
        const codeevent& last = keys.back();
        if (last.held) {
            repeat.key = last.code;
            repeat.countdown = repeat.delay;
            repeat.laststep = now;
        }
    }
    return true;
}

void setjoycode(int code, int down) {
    // The joystick gives a whole state, not events; without this test inputchanged and the
    // callbacks would be triggered on each poll.
    if (inputheld[code] != down) setcode(code, down, tickcount());
}

bool polljoystick() {
    if (plat::joystick_poll() != plat::readresult::ok) return false;
    plat::joystate s;
    switch (plat::joystick_getstate(s)) {
    case plat::readresult::ok: break;
    case plat::readresult::lost: return plat::input_acquire(plat::device::joystick);
    case plat::readresult::failed: return false;
    }
    joy.x = s.x;
    setjoycode(code_joyleft, joy.x <= joy.left);
    setjoycode(code_joyright, joy.x >= joy.right);
    joy.y = s.y;
    setjoycode(code_joyup, joy.y <= joy.up);
    setjoycode(code_joydown, joy.y >= joy.down);
    for (int b = 0; b < joy.buttons; b++) setjoycode(code_joybutton0 + b, (s.buttons[b] & 0x80) ? 1 : 0);
    return true;
}

// The joystick is only set up and acquired, never polled by the game, so one
// that cannot be set up or acquired is dropped rather than failing input.
void dropjoystick() {
    plat::joystick_close();
    joy.present = 0;
    joy.enabled = 0;
}

}  // namespace

// Only the keyboard and mouse can make this fail; without a usable joystick it still gives 1.
int InitWinput() {
    clearstate();
    if (!plat::input_create() || !plat::input_acquire(plat::device::keyboard) ||
        !plat::input_acquire(plat::device::mouse)) {
        CloseWinput();
        return 0;
    }
    if (!plat::joystick_open()) return 1;
    // setjoystickrange refuses to work while present is 0, so this is set first.
    joy.present = 1;
    if (!setjoystickrange(-1000, 1000, 0.35f, 1.0f, 0.5f, -1000, 1000, 0.35f, 1.0f, 0.5f, 4) ||
        !plat::input_acquire(plat::device::joystick))
        dropjoystick();
    joy.enabled = 0;
    return 1;
}

void CloseWinput() {
    plat::input_unacquire(plat::device::mouse);
    plat::input_unacquire(plat::device::keyboard);
    plat::input_release();
    plat::joystick_close();
    joy.present = 0;
    joy.enabled = 0;
}

// Releases may have been missed while the devices were away, so held codes and carried events are
// dropped; ticks and callbacks stay. An enabled joystick that cannot be acquired closes all input,
// an idle one is just dropped.
int ReacquireWinput() {
    std::fill(std::begin(inputheld), std::end(inputheld), 0);
    std::fill(std::begin(inputchanged), std::end(inputchanged), 0);
    keyboardcarry.clear();
    mousecarry.clear();
    if (!plat::input_acquire(plat::device::keyboard) || !plat::input_acquire(plat::device::mouse)) return 0;
    if (joy.present && !plat::input_acquire(plat::device::joystick)) {
        if (joy.enabled) {
            CloseWinput();
            return 0;
        }
        dropjoystick();
    }
    return 1;
}

int PollWinput() {
    uint32_t now = tickcount();
    if (!pollmouse(now)) return 0;
    // Stepping before the keyboard is read queues a due repeat ahead of this poll's presses.
    steprepeat();
    if (!pollkeyboard(now)) return 0;
    if (joy.enabled && joy.present && !polljoystick()) return 0;
    return 1;
}

// Even setting the same mode again empties the queue and ends the running repeat.
void setkeyrepeat(int mode) {
    repeat.mode = mode;
    repeat.key = 0;
    ring.read = ring.write = 0;
}

void setkeyrepeatrate(int delay, int interval) {
    repeat.delay = delay;
    repeat.interval = interval;
}

int getkey() {
    if (ring.read == ring.write) return 0;
    int code = ring.codes[ring.read];
    ring.read = (ring.read + 1) % ringsize;
    return code;
}

void setkeycallback(int code, inputcallbackfn* cell) {
    if (code >= 0 && code < ninputcodes) inputcallback[code] = cell;
}

void getmousedelta(int* x, int* y) {
    if (x) {
        *x = mousedx;
        mousedx = 0;
    }
    if (y) {
        *y = mousedy;
        mousedy = 0;
    }
}

// The count is only known from a call's result, so one step is made first: from 2 it goes to 3,
// then down to 0.
int showcursor() {
    int count = plat::showcursor(true);
    while (count < 0) count = plat::showcursor(true);
    while (count > 0) count = plat::showcursor(false);
    return count;
}

int hidecursor() {
    int count = plat::showcursor(false);
    while (count < -1) count = plat::showcursor(true);
    while (count > -1) count = plat::showcursor(false);
    return count;
}

void getjoyaxes(int* x, int* y) {
    if (x) *x = joy.x;
    if (y) *y = joy.y;
}

// The clamp keeps polljoystick inside the button codes; the 32nd, 0x126, is also the last index of
// the input tables.
void setjoybuttons(int count) { joy.buttons = std::clamp(count, 0, maxjoybuttons); }

void enablejoystick(int flag) { joy.enabled = flag && joy.present; }

namespace {

bool setaxis(plat::joyaxis a, int minimum, int maximum, float deadzone, float saturation, float threshold,
             int32_t& low, int32_t& high) {
    if (!plat::joystick_setrange(a, minimum, maximum) ||
        !plat::joystick_setdeadzone(a, static_cast<int32_t>(deadzone * 10000)) ||
        !plat::joystick_setsaturation(a, static_cast<int32_t>(saturation * 10000)))
        return false;
    int32_t half = (maximum - minimum) / 2;
    int32_t centre = minimum + half;
    // For -1000 to 1000 and threshold 0.5, half is 1000, centre 0 and t 500, giving limits -500
    // and 500, which themselves count as pressed.
    int32_t t = static_cast<int32_t>(half * threshold);
    low = centre - t;
    high = centre + t;
    return true;
}

}  // namespace

int setjoystickrange(int xmin, int xmax, float xdeadzone, float xsaturation, float xthreshold,
                     int ymin, int ymax, float ydeadzone, float ysaturation, float ythreshold, int buttons) {
    if (!joy.present) return 0;
    if (!setaxis(plat::joyaxis::x, xmin, xmax, xdeadzone, xsaturation, xthreshold, joy.left, joy.right)) return 0;
    if (!setaxis(plat::joyaxis::y, ymin, ymax, ydeadzone, ysaturation, ythreshold, joy.up, joy.down)) return 0;
    setjoybuttons(buttons);
    return 1;
}
