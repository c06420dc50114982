/*
 * Turns keyboard and mouse events into queues that the game drains, and reads a joystick as a
 * snapshot of its present state. Events come in through the feed functions, wait in a queue per
 * device and leave through input_getdata, which needs the device created and then acquired. The
 * joystick takes another path: joystick_open picks a backend, and joystick_getstate scales its raw
 * axes and adds the button presses noted since the last read. Injected faults are checked along
 * the way, so that failures can be provoked without hardware. All of this is shared state without
 * locks, so feeding and reading must not run at the same time.
 */
#include "platform/input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

#include "platform/window.h"

namespace plat {
namespace {

// Motion and buttons share one queue, so a click keeps its place between the moves around it. dx
// and dy count only when motion is set, button and down only when it is not.
struct mouseentry {
    bool motion;
    int dx, dy;
    int button;
    bool down;
};

struct devicestate {
    bool created = false;
    bool acquired = false;
};

// Keyboard and mouse only. Functions that take any device must turn the joystick away before
// indexing here; its state is openjoy.
devicestate devices[2];
std::deque<devicedata> keyboard;
std::deque<mouseentry> mouse;
// acquirefails and readfails hold until the caller resets them, while readlost is used up by the
// read that reports it. input_create and input_release leave them all alone.
inputfaults faults;

int index(device d) { return static_cast<int>(d); }

// SDL scan code -> the game's scan code.
struct keymapping {
    SDL_Scancode sdl;
    uint8_t code;
};

// The order of entries is free. Several SDL keys may share a code, as backslash and the non-US
// hash do with 0x2B.
constexpr keymapping keymap[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65}, {SDL_SCANCODE_F15, 0x66}, {SDL_SCANCODE_INTERNATIONAL2, 0x70},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73}, {SDL_SCANCODE_INTERNATIONAL4, 0x79},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B}, {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
    {SDL_SCANCODE_KP_EQUALS, 0x8D}, {SDL_SCANCODE_AUDIOPREV, 0x90}, {SDL_SCANCODE_STOP, 0x95},
    {SDL_SCANCODE_AUDIONEXT, 0x99}, {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_MUTE, 0xA0}, {SDL_SCANCODE_AUDIOMUTE, 0xA0}, {SDL_SCANCODE_CALCULATOR, 0xA1},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2}, {SDL_SCANCODE_AUDIOSTOP, 0xA4}, {SDL_SCANCODE_VOLUMEDOWN, 0xAE},
    {SDL_SCANCODE_VOLUMEUP, 0xB0}, {SDL_SCANCODE_AC_HOME, 0xB2}, {SDL_SCANCODE_KP_COMMA, 0xB3},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_SYSREQ, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_PAUSE, 0xC5}, {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF}, {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2}, {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC}, {SDL_SCANCODE_APPLICATION, 0xDD},
    {SDL_SCANCODE_POWER, 0xDE}, {SDL_SCANCODE_SLEEP, 0xDF}, {SDL_SCANCODE_AC_SEARCH, 0xE5},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xE6}, {SDL_SCANCODE_AC_REFRESH, 0xE7}, {SDL_SCANCODE_AC_STOP, 0xE8},
    {SDL_SCANCODE_AC_FORWARD, 0xE9}, {SDL_SCANCODE_AC_BACK, 0xEA}, {SDL_SCANCODE_COMPUTER, 0xEB},
    {SDL_SCANCODE_MAIL, 0xEC}, {SDL_SCANCODE_MEDIASELECT, 0xED},
};

// Built once, on the first call. Keys absent from keymap stay 0, which means "no code" to the
// callers.
const std::array<uint8_t, SDL_NUM_SCANCODES>& keytable() {
    static const std::array<uint8_t, SDL_NUM_SCANCODES> table = [] {
        std::array<uint8_t, SDL_NUM_SCANCODES> t{};
        for (const keymapping& k : keymap) t[k.sdl] = k.code;
        return t;
    }();
    return table;
}

// The joystick: the hardware behind it and the properties the game sets.
struct axisprops {
    int32_t minimum = 0, maximum = 65535;
    int32_t deadzone = 0, saturation = 10000;
};

// SDL counts the uses of a subsystem, so each successful init needs one quit: open does it at once
// when no joystick opens, otherwise close does. A second open without a close would keep a use too
// many; joystick_open closes first.
struct sdljoystick final : joystick_backend {
    SDL_Joystick* joy = nullptr;
    bool open() override {
        if (headless()) return false;
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
        if (SDL_NumJoysticks() > 0) joy = SDL_JoystickOpen(0);
        if (!joy) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return joy != nullptr;
    }
    void close() override {
        if (!joy) return;
        SDL_JoystickClose(joy);
        joy = nullptr;
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    bool acquire() override { return joy && SDL_JoystickGetAttached(joy); }
    bool poll() override {
        SDL_JoystickUpdate();
        return joy && SDL_JoystickGetAttached(joy);
    }
    // Reads the values of the latest SDL update and makes none itself; poll does that. Buttons
    // beyond those the joystick has are reported as up.
    bool state(int32_t& rawx, int32_t& rawy, bool buttons[32]) override {
        if (!joy || !SDL_JoystickGetAttached(joy)) return false;
        rawx = SDL_JoystickGetAxis(joy, 0);
        rawy = SDL_JoystickGetAxis(joy, 1);
        int n = std::min(SDL_JoystickNumButtons(joy), 32);
        for (int i = 0; i < 32; i++) buttons[i] = i < n && SDL_JoystickGetButton(joy, i);
        return true;
    }
};

sdljoystick sdljoy;
// A null joybackend means sdljoy. openjoy is the backend actually open, null when none is, and
// serves as the "joystick is open" test everywhere.
joystick_backend* joybackend = nullptr;
joystick_backend* openjoy = nullptr;
axisprops axes[2];
bool joypressed[32] = {};  // pressed since the last state read

joystick_backend& joyhardware() { return joybackend ? *joybackend : sdljoy; }

// Raw -32768..32767 through dead zone and saturation into the axis range.
int32_t scaleaxis(int32_t raw, const axisprops& a) {
    // -32768 / 32767 falls just below -1, hence the clamp.
    double v = std::clamp(raw / 32767.0, -1.0, 1.0);
    double mag = std::fabs(v);
    double dead = a.deadzone / 10000.0, sat = a.saturation / 10000.0;
    // The order of the tests keeps the division sound: the last branch is reached only with dead <
    // mag < sat. With a dead zone at or above the saturation the axis jumps from centre straight
    // to full.
    if (mag <= dead) mag = 0;
    else if (mag >= sat) mag = 1;
    else mag = (mag - dead) / (sat - dead);
    v = v < 0 ? -mag : mag;
    // In double, since the span of two int32 limits may not fit an int32.
    double span = static_cast<double>(a.maximum) - a.minimum;
    // With the default properties raw 0 gives 32767.5, rounded to 32768, and raw 16384 gives
    // 49152.
    return static_cast<int32_t>(std::lround(a.minimum + (v + 1.0) * 0.5 * span));
}

}  // namespace

// Starts both devices unacquired with empty queues, so input_acquire must follow before events are
// taken. The joystick is not touched.
bool input_create() {
    keyboard.clear();
    mouse.clear();
    for (devicestate& d : devices) d = devicestate{true, false};
    return true;
}

void input_release() {
    keyboard.clear();
    mouse.clear();
    for (devicestate& d : devices) d = devicestate{};
}

// The joystick has no acquired flag here; its backend is asked every time.
bool input_acquire(device d) {
    if (d == device::joystick) return openjoy && !faults.acquirefails[index(d)] && openjoy->acquire();
    devicestate& s = devices[index(d)];
    if (!s.created || faults.acquirefails[index(d)]) return false;
    s.acquired = true;
    return true;
}

// Entries already queued stay and can be read after the next acquire.
void input_unacquire(device d) {
    if (d != device::joystick) devices[index(d)].acquired = false;
}

// The queues are looked at after pumpevents, so events fed during that call count. The joystick
// never signals; it has to be polled.
bool input_signalled(device d) {
    pumpevents();
    if (d == device::keyboard) return !keyboard.empty();
    if (d == device::mouse) return !mouse.empty();
    return false;
}

// Moves queued entries into out, oldest first; what does not fit waits for the next call. count is
// 0 on every result but ok.
readresult input_getdata(device d, devicedata* out, int capacity, int& count) {
    count = 0;
    int i = index(d);
    if (d == device::joystick || !devices[i].created || faults.readfails[i]) return readresult::failed;
    // A loss is reported once and drops the queue and the acquisition, so reads then fail until
    // input_acquire is called again.
    if (faults.readlost[i]) {
        faults.readlost[i] = false;
        devices[i].acquired = false;
        (d == device::keyboard ? keyboard.clear() : mouse.clear());
        return readresult::lost;
    }
    if (!devices[i].acquired) return readresult::failed;
    if (d == device::keyboard) {
        while (!keyboard.empty() && count < capacity) {
            out[count++] = keyboard.front();
            keyboard.pop_front();
        }
        return readresult::ok;
    }
    while (!mouse.empty()) {
        const mouseentry& e = mouse.front();
        if (e.motion) {
            // One motion becomes a record per axis that moved, and both must fit or the entry
            // stays whole. Moves that cancelled out, +3 then -3, need no record and are just
            // removed.
            int need = (e.dx != 0) + (e.dy != 0);
            if (count + need > capacity) break;
            // Negative moves travel as two's complement: -3 becomes 0xFFFFFFFD.
            if (e.dx) out[count++] = {mofs_x, static_cast<uint32_t>(e.dx)};
            if (e.dy) out[count++] = {mofs_y, static_cast<uint32_t>(e.dy)};
        } else {
            if (count + 1 > capacity) break;
            out[count++] = {mofs_button0 + static_cast<uint32_t>(e.button), e.down ? 0x80u : 0u};
        }
        mouse.pop_front();
    }
    return readresult::ok;
}

// Out-of-range values give 0, as unmapped keys do, and input_feedkey ignores 0.
int scancodefromsdl(int sdlscancode) {
    if (sdlscancode <= 0 || sdlscancode >= SDL_NUM_SCANCODES) return 0;
    return keytable()[static_cast<size_t>(sdlscancode)];
}

void input_feedkey(int scancode, bool down) {
    const devicestate& s = devices[index(device::keyboard)];
    if (!s.acquired || scancode <= 0 || scancode > 255) return;
    // A full queue drops the new event and keeps the older ones.
    if (keyboard.size() >= static_cast<size_t>(keyboardbuffer)) return;
    keyboard.push_back({static_cast<uint32_t>(scancode), down ? 0x80u : 0u});
}

// Returns whether the motion was taken. Consecutive moves merge, (3, 0) and (2, -1) into (5, -1),
// so they take one place and are accepted even when the queue is full. A button entry in between
// starts a new motion.
bool input_feedmotion(int dx, int dy) {
    if (!devices[index(device::mouse)].acquired) return false;
    if (dx == 0 && dy == 0) return true;
    if (!mouse.empty() && mouse.back().motion) {
        mouse.back().dx += dx;
        mouse.back().dy += dy;
        return true;
    }
    if (mouse.size() >= static_cast<size_t>(mousebuffer)) return false;
    mouse.push_back({true, dx, dy, 0, false});
    return true;
}

// Notes presses only, so a button pressed and released between two reads still shows as down in
// the next joystick_getstate.
void input_feedjoybutton(int button, bool down) {
    if (openjoy && down && button >= 0 && button < 32) joypressed[button] = true;
}

void input_feedbutton(int button, bool down) {
    if (!devices[index(device::mouse)].acquired || button < 0 || button > 2) return;
    if (mouse.size() >= static_cast<size_t>(mousebuffer)) return;
    mouse.push_back({false, 0, 0, button, down});
}

// Axis properties return to their defaults here, so range, dead zone and saturation must be set
// after opening.
bool joystick_open() {
    joystick_close();
    axes[0] = axes[1] = axisprops{};
    if (!joyhardware().open()) return false;
    openjoy = &joyhardware();
    return true;
}

void joystick_close() {
    if (openjoy) openjoy->close();
    openjoy = nullptr;
    std::fill(std::begin(joypressed), std::end(joypressed), false);
}

bool joystick_present() { return openjoy != nullptr; }

// -1 also when another backend than SDL's is open, as it has no SDL instance.
int joystick_sdlinstance() {
    if (openjoy != &sdljoy || !sdljoy.joy) return -1;
    return SDL_JoystickInstanceID(sdljoy.joy);
}

bool joystick_setrange(joyaxis a, int32_t minimum, int32_t maximum) {
    if (!openjoy || minimum >= maximum) return false;
    axes[static_cast<int>(a)].minimum = minimum;
    axes[static_cast<int>(a)].maximum = maximum;
    return true;
}

// In ten-thousandths of the travel from centre to one end: 2500 ignores the inner quarter.
bool joystick_setdeadzone(joyaxis a, int32_t tenthousandths) {
    if (!openjoy || tenthousandths < 0 || tenthousandths > 10000) return false;
    axes[static_cast<int>(a)].deadzone = tenthousandths;
    return true;
}

bool joystick_setsaturation(joyaxis a, int32_t tenthousandths) {
    if (!openjoy || tenthousandths < 0 || tenthousandths > 10000) return false;
    axes[static_cast<int>(a)].saturation = tenthousandths;
    return true;
}

// A detached joystick is failed here but lost in joystick_getstate, and a readlost fault is left
// for that function.
readresult joystick_poll() {
    int i = index(device::joystick);
    if (!openjoy || faults.readfails[i]) return readresult::failed;
    return openjoy->poll() ? readresult::ok : readresult::failed;
}

readresult joystick_getstate(joystate& s) {
    int i = index(device::joystick);
    if (!openjoy || faults.readfails[i]) return readresult::failed;
    if (faults.readlost[i]) {
        faults.readlost[i] = false;
        return readresult::lost;
    }
    int32_t rawx = 0, rawy = 0;
    bool buttons[32] = {};
    // On this return, as on the earlier ones, s is untouched and the noted presses are kept for
    // the next good read.
    if (!openjoy->state(rawx, rawy, buttons)) return readresult::lost;
    s.x = scaleaxis(rawx, axes[0]);
    s.y = scaleaxis(rawy, axes[1]);
    for (int b = 0; b < 32; b++) {
        // The condition covers both operands of ||: down now, or pressed since the last read.
        s.buttons[b] = buttons[b] || joypressed[b] ? 0x80 : 0;
        joypressed[b] = false;
    }
    return readresult::ok;
}

// Closes first, so that openjoy does not go on pointing at the old backend. The pointer is
// borrowed and must outlive its use; null brings SDL's back. joystick_open is needed afterwards.
void set_joystick_backend(joystick_backend* b) {
    joystick_close();
    joybackend = b;
}

inputfaults& input_faults() { return faults; }

}  // namespace plat
