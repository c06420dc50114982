// The data root and the directory stack: loaders push a folder relative to
// the data root, open bare file names and pop. The process's current folder
// is always the root followed by the current slot's folder.
#pragma once

// Root = start folder + "data/" (or + "/data/" when it does not end in a
// separator).
void setdataroot(const char* startfolder);
const char* getdataroot();

// Stores the folder in the current slot and changes to root + folder;
// nonzero when the folder was accepted.
int dirstack_chdir(const char* folder);
// Fatal "dirstack overflow" at depth 7.
void dirstack_push(const char* folder);
// Fatal "dirstack underflow" at depth 0.
void dirstack_pop();
int dirstack_depth();
// The current slot's folder, relative to the root.
const char* dirstack_current();
