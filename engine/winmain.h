// WinMain: single-instance guard, heap, the game's main function, shutdown.
#pragma once

// 0 when another copy runs, else 1 after shutdown.
int WinMain(void* instance, void* previnstance, const char* cmdline, int showcmd);
