// Music: the tunes of routine\tunes.txt, Standard MIDI files in the data
// folder sound, played one at a time on the music device. With domusic 0
// no player exists: changesound does nothing and the other operations find
// nothing loaded. Without a SoundFont the game runs the same way, silent.
//
// Positions are music time, 768 ticks a quarter note (plat::musicppq).
#pragma once
#include <string>
#include <vector>

// One line of tunes.txt: "file,title,enabled".
struct tunerecord {
    std::string file;   // the .mid file in folder sound, at most 31 characters
    std::string title;  // shown by the jukebox, at most 31 characters
    int enabled = 0;    // 0: the jukebox's next and previous buttons skip it
};

constexpr int tunefieldmax = 31;  // characters of file and title
constexpr int tunelinemax = 95;   // characters of a line
constexpr int tunelinesmax = 1024;

// The tune list and its count (kept equal by readtunes and freetunes; code
// that changes the list sets the count too); `tune` is the index of the
// current one.
extern std::vector<tunerecord> tunes;
extern int numtunes;

// Reads the list from folder routine; 0 (an empty list) when the file is
// missing. A line, a field or a list too long is cut, with one warning box.
int readtunes(const char* name);
// Writes the list to folder routine, one "%s,%s,%d\n" line a tune, through a
// temporary file; 0 when it cannot be written.
int writetunes(const char* name);
// Empties the list.
void freetunes();

// Plays tune index from its start, repeated 9999 times, when domusic is set
// and the index is in the list; otherwise nothing.
void changesound(int index);

// Player states.
constexpr int music_none = 0, music_loaded = 1, music_playing = 4, music_paused = 5;

// Creates the player; 1 (a missing SoundFont leaves the game without tunes);
// any other failure ends the program.
int Music_Init();
// Loads and plays a file of the current folder from its start; a file that
// cannot be loaded is a warning and silence.
void Music_PlayFile(const char* name, int repeats);
// Releases the last tune (sending the General MIDI reset) and loads the new
// one; 1 when loaded (state 1).
int Music_LoadFile(const char* name);
void Music_SetRepeats(int count);
// Sends the General MIDI System On message.
void Music_ResetGM();
// Playing only: stops and remembers the position (paused).
void Music_Pause();
// Paused only: plays on from the remembered position.
void Music_Resume();
// Playing only: plays on from position t.
void Music_Seek(int t);
// The position ms milliseconds into the tune, by its tempo map and through
// its repeats; 0 when there is no tune.
int Music_MilliToTime(int ms);
// Playing or paused: stops and rewinds (loaded).
void Music_Stop();
// The position in the tune; unchanged when there is no tune.
void Music_GetTime(int* t);
void Music_Close();
int musicstate();

// Configuration variables (rows of the game's table).
extern int domusic;
extern int tune;          // the current tune
extern int runningmilli;  // "running milli": the tune's position, read each frame
