// The disc tools' message boxes: printf-style text of at most 1023
// characters, shown through the platform's box (owned by the tool's window
// once it has one).
#pragma once

// OK, then the tool goes on.
void msgbox(const char* caption, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// OK, then the tool ends with exit code 0.
[[noreturn]] void fatalbox(const char* caption, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Yes/No: 0 only for No.
int askyesno(const char* caption, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Retry/Cancel: 1 for Retry, 0 for Cancel.
int askretry(const char* caption, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Where there is a display, boxes go on the screen even without the tool's
// window (which owns them once it exists).
void toolscreenboxes();

// For tests and fuzzing: while set, fatalbox throws fatal_error
// (engine/window.h) after the box instead of ending the tool.
void settoolfatalthrows(bool on);
