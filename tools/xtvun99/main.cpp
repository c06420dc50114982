/*
 * Passes the arguments to the uninstaller and exits with its result.
 */
#include "tools/xtvun99/xtvun99.h"

int main(int argc, char** argv) { return xtvun99main(argc, argv); }
