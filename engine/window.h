// The game's window, message pump and message boxes.
#pragma once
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
