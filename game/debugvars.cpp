/*
 * Shows the rows of the configuration table over the running game, lets the keyboard change them,
 * and feeds three of the variables to the scene's animation. debugvarkey moves the selection and
 * edits the selected row according to its type and step. drawdebugvars then prints a window of
 * rows around that selection through debugvartext. Both clamp the shared selection before they
 * index the table. debuganim works apart from the overlay: it compares seqnum and play with the
 * values of its previous call, so a change takes effect on its next call.
 */
#include "game/debugvars.h"


#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/draw2d.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "game/configvars.h"
#include "game/menus.h"
#include "scene/sequence.h"
#include "scene/tree.h"

// Configuration variables (rows of the game's table).
int enabledebprint;
int play, step, seqnum;

int debugvarson = 0;
int debugvarsel = 0;
int debugvarphase = 0;

namespace {

constexpr int shownrows = 35;
constexpr int maxstep = 16777216;

// The options screen's name entry takes Enter for itself.
int nameentryactive() { return nameentry; }

void clampselection() { debugvarsel = std::clamp(debugvarsel, 0, numconfigvars - 1); }

// Plus and minus change a step by one, and this turns the result into the next power of four. From
// 16, plus gives 17 and so 4 * 17 - 4 = 64; minus gives 15 and so 16 / 4 = 4. Multiples of four
// pass unchanged, so it can run on every key call.
int normalisestep(int s) {
    if (s <= 1)
        s = 1;
    else if (s == 2)
        s = 4;
    else if ((s & 3) == 3)
        s = (s + 1) / 4;
    else if ((s & 3) == 1)
        s = 4 * s - 4;
    return std::min(s, maxstep);
}

// The name list ends with a null pointer; a row without a list counts as 0.
int enumcount(const configvar& row) {
    int n = 0;
    while (row.enumnames && row.enumnames[n]) n++;
    return n;
}

// An enum row's value as shown; colorkey shows its shared variable inverted.
int enumvalue(const configvar& row) {
    int v = *static_cast<int*>(row.var);
    return row.inverted ? 1 - v : v;
}

void setenumvalue(configvar& row, int v) { *static_cast<int*>(row.var) = row.inverted ? 1 - v : v; }

// A direction of 0 adds nothing to the number types. Byte and short rows wrap at their width: a
// byte of 250 plus 16 becomes 10.
void applyamount(configvar& row, int direction) {
    int amount = direction * row.step;
    switch (row.type) {
        case cv_byte: {
            auto* v = static_cast<uint8_t*>(row.var);
            *v = static_cast<uint8_t>(*v + amount);
            break;
        }
        case cv_short: {
            auto* v = static_cast<int16_t*>(row.var);
            *v = static_cast<int16_t>(*v + amount);
            break;
        }
        case cv_int:
        case cv_hex: {
            // The sum is made unsigned so that it wraps at the ends of the range, where a signed
            // overflow would be undefined.
            auto* v = static_cast<int32_t*>(row.var);
            *v = static_cast<int32_t>(static_cast<uint32_t>(*v) + static_cast<uint32_t>(amount));
            break;
        }
        // Fractional rows count their step in 1/1024, so a step of 256 adds 0.25.
        case cv_float:
            *static_cast<float*>(row.var) += amount / 1024.0f;
            break;
        case cv_double:
            *static_cast<double*>(row.var) += amount / 1024.0;
            break;
        case cv_enum: {
            // Enum rows move one name at a time and stop at both ends: with three names, 2 + 1 = 3
            // falls back to 2. The last max keeps a row without names from storing -1.
            int v = std::max(enumvalue(row) + direction, 0);
            if (v >= enumcount(row)) v--;
            setenumvalue(row, std::max(v, 0));
            break;
        }
        default:
            break;
    }
}

}  // namespace

void debugvarkey(int key) {
    // The xor makes enabledebprint the master switch: at 1 Enter toggles the overlay, at 0 it
    // changes nothing.
    if (key == key_return && !nameentryactive()) debugvarson ^= enabledebprint;
    if (!debugvarson) return;
    clampselection();
    int direction = 0;
    if (key == key_left || key == key_numpad4) direction = -1;
    if (key == key_right || key == key_numpad6) direction = 1;
    if (key == key_up || key == key_numpad8) debugvarsel -= 1;
    if (key == key_down || key == key_numpad2) debugvarsel += 1;
    if (key == key_prior || key == key_numpad9) debugvarsel -= 9;
    if (key == key_next || key == key_numpad3) debugvarsel += 9;
    // The moves above may leave the table, for example row 0 minus 9, so the selection is clamped
    // again before it is used as an index.
    clampselection();
    configvar& row = configvars[debugvarsel];
    if (row.type != cv_enum) {
        if (key == key_add) row.step++;
        if (key == key_subtract) row.step--;
    }
    row.step = normalisestep(row.step);
    if (row.var) applyamount(row, direction);
}

// For k from 0 to 15 the value falls from 240 to 0, stays at 0 up to 31, climbs back to 240 by 47
// and stays there up to 63. The mask also folds negative phases: -1 becomes 63.
int debugramp(int v) {
    int k = v & 63;
    if (k < 16) return 240 - 16 * k;
    if (k < 32) return 0;
    if (k < 48) return 16 * (k - 32);
    return 240;
}

void debugvartext(int index, char* out, int size) {
    const configvar& row = configvars[index];
    switch (row.type) {
        case cv_byte:
            std::snprintf(out, size, "%s %5d [%d]", row.name, *static_cast<const uint8_t*>(row.var), row.step);
            break;
        case cv_short:
            std::snprintf(out, size, "%s %5d [%d]", row.name, *static_cast<const int16_t*>(row.var), row.step);
            break;
        case cv_int:
            std::snprintf(out, size, "%s %5d [%d]", row.name, *static_cast<const int32_t*>(row.var), row.step);
            break;
        case cv_hex:
            std::snprintf(out, size, "%s %08x [%d]", row.name, *static_cast<const uint32_t*>(row.var), row.step);
            break;
        case cv_enum: {
            int v = enumvalue(row);
            if (v >= 0 && v < enumcount(row))
                std::snprintf(out, size, "%s %s", row.name, row.enumnames[v]);
            else
                std::snprintf(out, size, "%s %d", row.name, v);  // a file may set any number
            break;
        }
        case cv_float:
            std::snprintf(out, size, "%s %f [%f]", row.name, *static_cast<const float*>(row.var), row.step / 1024.0);
            break;
        case cv_double:
            std::snprintf(out, size, "%s %f [%f]", row.name, *static_cast<const double*>(row.var), row.step / 1024.0);
            break;
        default:
            std::snprintf(out, size, "%s", row.name ? row.name : "");
            break;
    }
}

void drawdebugvars() {
    if (!debugvarson) return;
    if (globalkey == key_equals) debugvarphase++;
    if (globalkey == key_minus) debugvarphase--;
    // The components run 16 phases apart, so phase 0 gives (240, 0, 0) and phase 16 gives (0, 0,
    // 240).
    uint16_t colour =
        makepixel(debugramp(debugvarphase), debugramp(debugvarphase + 16), debugramp(debugvarphase + 32));
    clampselection();
    if (!drawbuffer) return;
    // Keeps the selected row on the 18th line where possible. With 100 rows, selection 40 starts
    // the window at 23, and selection 98 is held at 65 so that the last 35 rows fill it. The outer
    // max covers a table shorter than the window.
    int first = std::max(std::min(std::max(debugvarsel - 17, 0), numconfigvars - shownrows), 0);
    for (int k = 0; k < shownrows && first + k < numconfigvars; k++) {
        int index = first + k;
        int y = 8 + 8 * k;
        char text[300];
        debugvartext(index, text, sizeof text);
        drawtext8opaque(8, y, index == debugvarsel ? "x " : "  ", drawbuffer, colour, 0, src16pitch);
        drawtext8opaque(40, y, text, drawbuffer, colour, 0, src16pitch);
    }
}

namespace {
int lastseqnum = 0;
int lastplay = 0;
}  // namespace

void debuganim() {
    // Returning before the last values are updated keeps a change made without a scene pending
    // until there is one.
    if (!sceneroot) return;
    // A new sequence clears play, so if the old one was playing, the check below also calls
    // seq_stop in the same call.
    if (seqnum != lastseqnum) {
        seq_select(sceneroot, seqnum);
        play = 0;
    }
    if (play && !lastplay) seq_start(sceneroot);
    if (!play && lastplay) seq_stop(sceneroot);
    // step is a one-shot request: it is cleared here and leaves play off.
    if (step) {
        step = 0;
        play = 0;
        seq_stepone(sceneroot);
    }
    lastseqnum = seqnum;
    lastplay = play;
}
