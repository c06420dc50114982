// The button table: every clickable object of every screen, with its label,
// sound, press effect and handlers.
#pragma once
#include <cstdint>

struct tree;

// Handlers get the mouse buttons (1 left, 2 right; 0 for a hover call, 1 for
// a drag call, 3 when other code calls them directly) and the button's tree.
using buttonhandler = void (*)(int mousebuttons, tree* t);

// buttondef::flags bits.
constexpr uint32_t BUT_LEAVE = 0x1;    // leave for the target state after the handler
constexpr uint32_t BUT_NOOUTRO = 0x2;  // leave without playing the outro

// The press effect that makes a button pop.
constexpr float BUT_POP = 5.0f;

struct buttondef {
    const char* object;   // object file name, lower case with extension
    const char* label;    // hover label; "" for none
    uint32_t flags;
    int32_t state;        // owning state; -1 every screen
    int32_t target;       // state to leave for (with BUT_LEAVE); -1 none
    int32_t sound;        // sound id played at the press; -1 none
    float effect;         // BUT_POP pops; other values show nothing
    int32_t presstime;    // milliseconds from the press to the handler call
    int32_t drag;         // 1: handler at the press and every frame while held
    int32_t sticky;       // 1: drawn at half scale once pressed
    buttonhandler handler;  // may be null
    buttonhandler hover;    // called while the mouse is over it; may be null
};

constexpr int numbuttons = 130;
// Not const: a handler may retarget its own row (but_tourn).
extern buttondef buttondefs[numbuttons];

// The empty handler of the rows that do nothing.
void but_nothing(int mousebuttons, tree* t);
