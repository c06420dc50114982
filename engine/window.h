// The game's window, message pump and message boxes.
#pragma once

// Message boxes: printf-style text of at most 1023 characters.
// warnbox: OK, then continue. askbox: OK continues, Cancel ends the program.
// errorbox: OK, then the program ends with a non-zero exit status.
void warnbox(const char* title, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void askbox(const char* title, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void errorbox(const char* title, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
