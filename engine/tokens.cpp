/*
 * Splits a text stream into tokens in place, inside one shared line buffer. The scan position and
 * the buffer belong together: a returned pointer points into the buffer, and a fresh line is read
 * only when the current one has no token left.
 */
#include "engine/tokens.h"

#include "engine/datafile.h"
#include "engine/window.h"

FILE* tokfile = nullptr;
char tokline[toklinesize];

namespace {

int tokpos = 0;

bool separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool readline() {
    tokpos = 0;
    if (!tokfile || !std::fgets(tokline, toklinesize, tokfile)) {
        tokline[0] = 0;
        return false;
    }
    return true;
}

}  // namespace

void tok_open(const char* name) {
    tokfile = fopendata(name, "rb");
    if (!tokfile) errorbox("err", "can't open tokfile %s", name);
    tok_resetline();
}

// An empty line makes the next tok_next read from the file, so no token of an earlier stream
// survives.
void tok_resetline() {
    tokline[0] = 0;
    tokpos = 0;
}

void tok_close() {
    if (tokfile) std::fclose(tokfile);
    tokfile = nullptr;
    tok_resetline();
}

char* tok_next() {
    for (;;) {
        while (separator(tokline[tokpos])) tokpos++;
        if (tokline[tokpos]) {
            char* start = tokline + tokpos;
            while (tokline[tokpos] && !separator(tokline[tokpos])) tokpos++;
            // The separator becomes the token's terminator and is stepped over; at the line's end
            // the position stays on the zero.
            if (tokline[tokpos]) tokline[tokpos++] = 0;
            return start;
        }
        if (!readline()) return nullptr;
    }
}

void tok_nextline() { readline(); }

char* tok_restofline() {
    while (tokline[tokpos] == ' ' || tokline[tokpos] == '\t') tokpos++;
    char* start = tokline + tokpos;
    while (tokline[tokpos] && tokline[tokpos] != '\r' && tokline[tokpos] != '\n') tokpos++;
    // The position stays on this zero, so the next tok_next goes on to a new line.
    tokline[tokpos] = 0;
    return start;
}
