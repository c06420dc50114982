// Process entry of the game program.
#pragma once

// Runs the game as WinMain would; returns the process exit status
// (0 for a normal end, including a second copy that stops at once).
int dorn_main(int argc, char** argv);
