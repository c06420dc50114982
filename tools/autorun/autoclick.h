// The autorun's click handlers (each gets its row) and the starting of the
// programs they open.
#pragma once
#include <string>
#include <vector>

void but_install(int row);
void but_back(int row);
void but_next(int row);
void but_play(int row);
void but_setup(int row);
void but_readme(int row);
void but_support(int row);
void but_register(int row);
void but_hot(int row);
void but_unin(int row);
void but_exit(int row);

// Starts a program (argument vector, in folder dir) and waits until it has
// ended; 0 when it could not start.
int runandwait(const std::vector<std::string>& argv, const std::string& dir = "");
// The install folder recorded in the registry ("" when none).
std::string installpathvalue();

// The pages the handlers and the install's end show.
void showstartpage(int installed);
void showfinishedpage();
