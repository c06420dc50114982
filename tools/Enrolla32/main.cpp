/*
 * Passes the arguments to reglaunchmain and returns its exit code.
 */
#include "tools/Enrolla32/reglaunch.h"

int main(int argc, char** argv) { return reglaunchmain(argc, argv); }
