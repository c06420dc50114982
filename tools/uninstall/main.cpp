/*
 * Runs the uninstall starter and exits with its result.
 */
#include "tools/uninstall/starter.h"

int main() { return uninstallstartmain(); }
