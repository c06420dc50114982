// Keyboard, mouse and joystick in one space of 295 input codes, with the key
// queue and its auto-repeat.
#pragma once
#include <cstdint>

// The input code space: keyboard scan codes 0x000-0x0FF, then these.
constexpr int ninputcodes = 295;
constexpr int code_mouse0 = 0x100;  // left button
constexpr int code_mouse1 = 0x101;  // right button
constexpr int code_mouse2 = 0x102;  // middle button
constexpr int code_joyup = 0x103;
constexpr int code_joydown = 0x104;
constexpr int code_joyleft = 0x105;
constexpr int code_joyright = 0x106;
constexpr int code_joybutton0 = 0x107;  // joystick buttons 0-31: 0x107-0x126
constexpr int maxjoybuttons = 32;

// Keyboard scan codes (the T key is key_t_: key_t is a system type).
enum keycode : int {
    key_escape = 0x01, key_1 = 0x02, key_2 = 0x03, key_3 = 0x04, key_4 = 0x05, key_5 = 0x06,
    key_6 = 0x07, key_7 = 0x08, key_8 = 0x09, key_9 = 0x0A, key_0 = 0x0B, key_minus = 0x0C,
    key_equals = 0x0D, key_back = 0x0E, key_tab = 0x0F,
    key_q = 0x10, key_w = 0x11, key_e = 0x12, key_r = 0x13, key_t_ = 0x14, key_y = 0x15,
    key_u = 0x16, key_i = 0x17, key_o = 0x18, key_p = 0x19, key_lbracket = 0x1A, key_rbracket = 0x1B,
    key_return = 0x1C, key_lcontrol = 0x1D,
    key_a = 0x1E, key_s = 0x1F, key_d = 0x20, key_f = 0x21, key_g = 0x22, key_h = 0x23,
    key_j = 0x24, key_k = 0x25, key_l = 0x26, key_semicolon = 0x27, key_apostrophe = 0x28,
    key_grave = 0x29, key_lshift = 0x2A, key_backslash = 0x2B,
    key_z = 0x2C, key_x = 0x2D, key_c = 0x2E, key_v = 0x2F, key_b = 0x30, key_n = 0x31,
    key_m = 0x32, key_comma = 0x33, key_period = 0x34, key_slash = 0x35, key_rshift = 0x36,
    key_multiply = 0x37, key_lalt = 0x38, key_space = 0x39, key_capital = 0x3A,
    key_f1 = 0x3B, key_f2 = 0x3C, key_f3 = 0x3D, key_f4 = 0x3E, key_f5 = 0x3F, key_f6 = 0x40,
    key_f7 = 0x41, key_f8 = 0x42, key_f9 = 0x43, key_f10 = 0x44, key_numlock = 0x45,
    key_scroll = 0x46, key_numpad7 = 0x47, key_numpad8 = 0x48, key_numpad9 = 0x49,
    key_subtract = 0x4A, key_numpad4 = 0x4B, key_numpad5 = 0x4C, key_numpad6 = 0x4D,
    key_add = 0x4E, key_numpad1 = 0x4F, key_numpad2 = 0x50, key_numpad3 = 0x51,
    key_numpad0 = 0x52, key_decimal = 0x53, key_oem102 = 0x56, key_f11 = 0x57, key_f12 = 0x58,
    key_f13 = 0x64, key_f14 = 0x65, key_f15 = 0x66,
    key_numpadequals = 0x8D, key_numpadenter = 0x9C, key_rcontrol = 0x9D, key_numpadcomma = 0xB3,
    key_divide = 0xB5, key_sysrq = 0xB7, key_ralt = 0xB8, key_pause = 0xC5,
    key_home = 0xC7, key_up = 0xC8, key_prior = 0xC9, key_left = 0xCB, key_right = 0xCD,
    key_end = 0xCF, key_down = 0xD0, key_next = 0xD1, key_insert = 0xD2, key_delete = 0xD3,
    key_lwin = 0xDB, key_rwin = 0xDC, key_apps = 0xDD,
};

// Per code: 1 while down; 1 after an event until the consumer clears it;
// the millisecond tick of the last event; an optional callback cell.
using inputcallbackfn = void (*)(int code);
extern int32_t inputheld[ninputcodes];
extern int32_t inputchanged[ninputcodes];
extern uint32_t inputtime[ninputcodes];
extern inputcallbackfn* inputcallback[ninputcodes];

// Devices. Each 1 on success, 0 on failure.
int InitWinput();
void CloseWinput();
int ReacquireWinput();
int PollWinput();

// The key queue: up to 31 codes; getkey gives the oldest, 0 when empty.
void setkeyrepeat(int mode);  // 0: keys are not queued; else queued with auto-repeat
void setkeyrepeatrate(int delay, int interval);  // milliseconds
int getkey();
void setkeycallback(int code, inputcallbackfn* cell);

// The mouse movement since the last call, per axis asked for.
void getmousedelta(int* x, int* y);

// The system cursor: shown (display count 0) or hidden (-1); the count.
int showcursor();
int hidecursor();

// The joystick (set up and acquired, polled only once enabled).
void getjoyaxes(int* x, int* y);
void setjoybuttons(int count);
void enablejoystick(int flag);
int setjoystickrange(int xmin, int xmax, float xdeadzone, float xsaturation, float xthreshold,
                     int ymin, int ymax, float ydeadzone, float ysaturation, float ythreshold, int buttons);
