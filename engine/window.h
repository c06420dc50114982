// The game's window, message pump and message boxes, and a few small services.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

// Message boxes: printf-style text of at most 1023 characters.
// warnbox: OK, then continue. askbox: OK continues, Cancel ends the program.
// errorbox: OK, then the program ends with a non-zero exit status.
void warnbox(const char* title, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void askbox(const char* title, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void errorbox(const char* title, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// For tests and fuzzing: while set, a box that would end the program throws
// fatal_error (after the box was shown) instead of exiting.
struct fatal_error : std::runtime_error {
    std::string title, text;
    fatal_error(std::string t, std::string m) : std::runtime_error(t + ": " + m), title(std::move(t)), text(std::move(m)) {}
};
void setfatalthrows(bool on);

// What WinMain was given: kept for getinstance and getcmdline (cut to 255 characters).
void setstartup(void* instance, int showcmd, const char* cmdline);

// The main window: width by height (xres by yres), full screen or a plain
// window, menu resource id 0 for none. A new window starts with fresh state.
int createmainwindow(int width, int height, int fullscreen, int menuid);
int registerwindowclass(void* instance, int menuid);
void* createwindow(void* instance, int showcmd, int width, int height, int fullscreen);
intptr_t windowproc(void* window, unsigned message, uintptr_t wparam, intptr_t lparam);

// 0 when the program is to quit; else handles every waiting message and gives 1.
int pumpmessages();
// 1 exactly once after the application became inactive (priority lowered) ...
int checkdeactivate();
// ... and 1 exactly once after it became active again (priority restored).
int checkactivate();

void* getwindow();
void* getinstance();
void getwindowsize(int* width, int* height);
int isfullscreen();
// The last mouse position the window saw, in client pixels; buttons is always 0.
void getwindowmouse(int* x, int* y, int* buttons);

// Millisecond tick count.
uint32_t gettime();
// The processor's clock in MHz, measured over cpumeasuremicros of the
// microsecond clock.
constexpr uint64_t cpumeasuremicros = 20000;
int measurecpumhz();
// For tests: the cycle counter measurecpumhz reads (nullptr: the processor's).
void setcpucounter(uint64_t (*counter)());
// Puts the game's mouse position (and the pointer) at the screen centre.
void centremouse();

// The usegdi screen: a top-down 16-bit 555 bitmap of width by height.
struct bitmapinfoheader {
    uint32_t size;
    int32_t width, height;  // height negative: rows run top-down
    uint16_t planes, bitcount;
    uint32_t compression, sizeimage;
    int32_t xpelspermeter, ypelspermeter;
    uint32_t clrused, clrimportant;
};
extern bitmapinfoheader gdiheader;
void creategdidib(int width, int height, int bits);
uint16_t* getgdidib();  // its pixels, null when there is none
void freegdidib();
// Closes the display at exit (nothing in usegdi mode).
void releasedisplay();

// Small services.
const char* getcmdline();
int cmdlineequals(const char* text);
void setwndword(uint32_t value);
uint32_t getwndword();
int getwndflag();
void emptyproc();

// Configuration variables (rows of the game's table).
extern int globalmx, globalmy;  // the game's mouse position

// The position the game's mouse reader (getmousepos) accumulates, kept here
// for centremouse (x is -1 before the first read).
extern int mousex, mousey;
