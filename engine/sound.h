// Sound effects: the bank of sound\sound.tag (up to 256 sounds, a sound's
// id is its index) played on 8 channels. A channel shares its sound's
// samples, so one sound can play on several channels at once. With dosound
// 0 nothing is opened and every call does nothing.
#pragma once
#include <cstdint>

// Configuration variable: 0 switches sound effects and soundtracks off.
extern int dosound;

constexpr int maxsounds = 256;
constexpr int numsoundchannels = 8;

// 1 when ready (or with dosound 0), 0 when the device cannot be opened.
int Sound_Init();
// 1 on success (or when not ready), 0 when the bank cannot be opened, -1
// after a warning box for a bank or a sound that cannot be loaded.
int Sound_LoadTag(const char* bank);
// Plays one sound once on a free channel at its own frequency, centre pan
// and full volume; nothing when no channel is free or the id holds no sound.
void Sound_Play(int soundid);
// Reaps, then fills the first free channel with the sound; its index, or -1
// when not ready, all channels are busy or the id holds no sound.
int Sound_GetChannel(int soundid);
// Starts a filled channel that is not playing; frequency 0 is the sound's
// own, pan 0 centre, volume 0 full (hundredths of a decibel).
int Sound_PlayChannel(int channel, int frequency, int pan, int volume, int loop);
int Sound_SetPan(int channel, int pan);
int Sound_SetFrequency(int channel, int frequency);
int Sound_SetVolume(int channel, int volume);
// 1 playing, 0 not playing (or not ready), -1 empty channel or status failure.
int Sound_IsPlaying(int channel);
// 1 when stopped, not playing or empty; 0 when not ready or a call fails.
int Sound_StopChannel(int channel);
// Releases the channels that have finished playing.
void Sound_Reap();
// Waits until the sound of the last Sound_Play has finished, sleeping
// between looks; ends at the latest when its remaining length has passed.
void Sound_WaitDone();
// 1 when everything was released (or not ready), 0 at a buffer that could
// not be released.
int Sound_Close();

// The device is open (Sound_Init succeeded with dosound set).
bool soundready();
// The voice of a channel (0 when empty) and of a sound, for tests.
int soundchannelvoice(int channel);
int soundvoice(int soundid);
