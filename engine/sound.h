// Sound effects: the bank of sound\sound.tag played on 8 channels.
#pragma once

// 1 when ready (or with dosound 0), 0 on failure.
int Sound_Init();
// 1 on success, 0 when the bank cannot be opened, -1 after a warning box.
int Sound_LoadTag(const char* bank);
// Plays one sound once on a free channel.
void Sound_Play(int soundid);
// Releases the channels that have finished playing.
void Sound_Reap();
// 1 when everything was released, 0 when a buffer still had references.
int Sound_Close();

// Configuration variables (rows of the game's table).
extern int dosound;
