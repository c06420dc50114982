// Buffered input devices in the manner the game expects: a keyboard that
// reports scan codes 0-255, a mouse that reports axis movement and three
// buttons, and the first attached joystick. The window's event source feeds
// the keyboard and mouse (platform/window.h); a device takes events only
// while it is acquired.
#pragma once
#include <cstdint>

namespace plat {

enum class device { keyboard, mouse, joystick };

// One buffered item: keys and buttons report 0x80 in data when pressed and 0
// when released; the mouse axes report their signed movement.
struct devicedata {
    uint32_t offset;
    uint32_t data;
};
constexpr uint32_t mofs_x = 0, mofs_y = 4, mofs_z = 8, mofs_button0 = 12;  // button n: mofs_button0 + n

constexpr int keyboardbuffer = 16;  // events a device keeps between reads; more are dropped
constexpr int mousebuffer = 32;     // consecutive movements are merged into one

enum class readresult { ok, lost, failed };

// The keyboard and mouse devices: created empty and not acquired.
bool input_create();
void input_release();
bool input_acquire(device d);
void input_unacquire(device d);
// Gathers the window's events; true when the device has buffered data.
bool input_signalled(device d);
// Takes up to capacity items; count receives how many.
readresult input_getdata(device d, devicedata* out, int capacity, int& count);

// Translates an SDL scan code into the game's scan code; 0 for none.
int scancodefromsdl(int sdlscancode);

// The window's side (event sources use the feed functions of platform/window.h).
// input_feedmotion is false when the movement was not taken.
void input_feedkey(int scancode, bool down);
bool input_feedmotion(int dx, int dy);
void input_feedbutton(int button, bool down);
// A joystick button event: a press is remembered until the next state read.
void input_feedjoybutton(int button, bool down);

// The joystick. Axes are reported in the range set for them, with dead zone
// and saturation applied; buttons report bit 7 when pressed now or pressed
// since the last state read, so a tap between two reads is seen once.
struct joystate {
    int32_t x = 0, y = 0;
    uint8_t buttons[32] = {};
};
enum class joyaxis { x, y };
// The first attached joystick; false when there is none.
bool joystick_open();
void joystick_close();
bool joystick_present();
// The SDL instance id of the open SDL joystick; -1 when there is none.
int joystick_sdlinstance();
// Each false when the value is refused (no joystick, a range that is empty,
// a fraction outside 0..10000).
bool joystick_setrange(joyaxis a, int32_t minimum, int32_t maximum);
bool joystick_setdeadzone(joyaxis a, int32_t tenthousandths);
bool joystick_setsaturation(joyaxis a, int32_t tenthousandths);
readresult joystick_poll();
readresult joystick_getstate(joystate& s);

// The joystick's hardware, replaceable for tests: raw axes are -32768..32767.
struct joystick_backend {
    virtual ~joystick_backend() = default;
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool acquire() = 0;
    virtual bool poll() = 0;
    // Raw axes and buttons; false when the device was lost.
    virtual bool state(int32_t& rawx, int32_t& rawy, bool buttons[32]) = 0;
};
void set_joystick_backend(joystick_backend* b);  // nullptr: the first SDL joystick

// Failure injection for tests (all false by default).
struct inputfaults {
    bool acquirefails[3] = {};
    bool readlost[3] = {};   // the next read reports lost input
    bool readfails[3] = {};  // reads fail
};
inputfaults& input_faults();

}  // namespace plat
