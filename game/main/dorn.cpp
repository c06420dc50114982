// dorn.exe: the game. The entry lives in the engine so that tests link it.
#include "engine/entry.h"

int main(int argc, char** argv) { return dorn_main(argc, argv); }
