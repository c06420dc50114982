// The token reader: one text file at a time, read line by line as
// whitespace-separated tokens.
#pragma once
#include <cstdio>

constexpr int toklinesize = 300;
// The current stream and line buffer (the scene loader sets tokfile itself,
// then calls tok_resetline).
extern FILE* tokfile;
extern char tokline[toklinesize];

// Fatal "can't open tokfile %s" when the file cannot be opened.
void tok_open(const char* name);
void tok_resetline();
void tok_close();
// The next token, or null at end of file. Valid until the next line is read.
char* tok_next();
void tok_nextline();
// The rest of the line without leading blanks and tabs; "" when none is left.
char* tok_restofline();
