// Music: the tunes of routine\tunes.txt played as MIDI files.
#pragma once

// Reads the tune list; the count stays 0 when the file is missing.
void readtunes(const char* name);
// Frees the tune list.
void freetunes();
// Creates the player; 1 on success (every failure ends the program).
int Music_Init();
void Music_Pause();
void Music_Resume();
void Music_Close();
// Stops the tune and rewinds it.
void Music_Stop();
// Plays tune index of the list (while domusic is set and the index is in range).
void changesound(int index);

// Configuration variables (rows of the game's table).
extern int domusic;
extern int tune;          // the current tune
extern int runningmilli;  // "running milli": the tune's position
