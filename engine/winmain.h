// WinMain: single-instance guard, heap, the game's main function, shutdown.
#pragma once

// 0 when another copy runs, else 1 after shutdown.
int WinMain(void* instance, void* previnstance, const char* cmdline, int showcmd);
// 1 when another process holds the mutex "Zeb" (this process then keeps
// nothing), else 0 and the mutex is held until the process ends.
int alreadyrunning();
