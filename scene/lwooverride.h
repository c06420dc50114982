// Object-folder overrides: lwo_overrides.txt pairs an object file name with
// the folder it is loaded from instead of the scene's.
#pragma once

// Reads config/lwo_overrides.txt (at start-up) and frees it (at shutdown).
void readlwooverrides();
void freelwooverrides();

// Around one object load: push the object's override folder, if any ...
void lwooverride_push(const char* name);
// ... and pop it again.
void lwooverride_pop();
