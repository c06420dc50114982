// List files: whole files read as arrays of heap strings, with quoted items
// and comments; plus a whole-file reader and a list writer.
#pragma once

constexpr int maxlistitems = 100000;
// The longest quoted item.
constexpr int maxquoteditem = 255;

// The items (room for count + 1 pointers, the last null), or null with
// count 0 when the file holds none. A missing file is fatal.
char** readlistfile(const char* name, int* count);
// One item a line; replaces the file in the current folder.
void writelistfile(const char* name, char* const* list, int count);
void freelist(char** list, int count);
char* dupstring(const char* s);
// The whole file in one heap block of exactly its size (size may be null);
// fatal "Error opening script file '%s'" when it cannot be opened.
unsigned char* readwholefile(const char* name, int* size);
