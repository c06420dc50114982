// WinMain: single-instance guard, heap, the game's main function, shutdown.
#pragma once

// 0 when another copy runs, else 1 after shutdown.
int WinMain(void* instance, void* previnstance, const char* cmdline, int showcmd);
// 1 when another process holds the mutex "Zeb" (this process then keeps
// nothing), else 0 and the mutex is held until the process ends.
int alreadyrunning();
// The game's main function and its shutdown, installed at start-up by the
// game; WinMain runs them in turn (null: nothing).
void setgameentry(void (*main)(), void (*shutdown)());
