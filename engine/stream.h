// Soundtrack streams: .kbt files (a "KBTA" header and IMA ADPCM codes of
// 16-bit mono PCM) decoded into one looping 32 KB buffer, refilled one
// 16 KB half at a time from the frame loop while the other half plays.
// There is one stream channel (id 0). The buffer is made on the sound
// device of engine/sound.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

constexpr uint32_t streambuffersize = 0x8000;  // bytes of PCM
constexpr uint32_t streamhalf = 0x4000;
constexpr uint32_t streampiece = 4096;         // ADPCM bytes that fill a half

// The IMA ADPCM decoder's state, carried from one call to the next.
struct adpcmstate {
    int predictor = 0;
    int stepindex = 0;
};

struct streamchannel {
    int active = 0;
    int phase = 0;  // 0 first half next, 1 second half next, 3 to start looping, 4 short: play once
    uint32_t position = 0;  // ADPCM bytes decoded
    uint32_t total = 0;     // ADPCM bytes of the stream
    uint32_t endmark = 0;   // buffer offset where the decoded data ends
    FILE* file = nullptr;   // decoding straight from the file (mode 0)
    const uint8_t* readptr = nullptr;
    const uint8_t* startptr = nullptr;
    adpcmstate decoder;
};

// Opens, prepares and starts a stream; its channel id (0), or -1 when the
// file cannot be opened.
int Stream_Open(const char* name);
// 1 while the stream plays, 0 when it has ended or none is open.
int Stream_Update();
void Stream_Close();

void Stream_Prepare(const char* name);  // name may be null: the default format
void Stream_Reset();
void Stream_CreateBuffer(const char* name);
void Stream_CreateDefaultBuffer();
// Checks the header up to the data size and keeps its format record; the
// number of ADPCM bytes (data size / 4), or -1 when the header is refused.
int64_t Stream_ReadHeader(FILE* f);
// A little-endian 32-bit value, -1 on a short read.
int64_t Stream_ReadU32(FILE* f);
// count, or 0 on a short read.
size_t Stream_ReadBytes(FILE* f, void* dst, size_t count);
// 4 + N bytes: N (little-endian) and the N ADPCM bytes; empty when the
// header is refused or the file holds fewer bytes than it says.
std::vector<uint8_t> Stream_LoadWhole(const char* name);
// Bytes of the file, 0 when it cannot be opened.
long Stream_FileLength(const char* name);
// Modes: 3 and 2 decode from the file loaded whole, 0 from the open file
// (skipping its first 76 bytes with skip set). The channel id, or -1.
int Stream_Start(const char* name, int skip, int mode);
int Stream_Refill(int ch);
void Stream_Rewind(int ch);
void Stream_Stop();
void Stream_ReleaseBuffer();
void Stream_CloseFile(int ch);
void Stream_StartPlay();
void Stream_PlayOnce();
// Decodes the channel's next n ADPCM bytes into 2n samples.
void Stream_DecodeBlock(int ch, int16_t* dst, uint32_t n);
// Decodes count 4-bit codes, high nibble first.
void Stream_AdpcmDecode(const uint8_t* src, int16_t* dst, uint32_t count, adpcmstate& s);
// Copies the whole staging area into the stream buffer.
void Stream_CopyToBuffer();
// Called once a frame by the main loop while domusic is set; acts only
// while streamloop is on (nothing in the game turns it on): then it keeps
// the stream going and starts it again at its end.
void Stream_Pump();

extern int streamloop;
extern int streamloops;  // times Stream_Pump started the stream again

// For tests: the channel, and the stream buffer's voice (0 when it does not
// exist).
const streamchannel& streamstate();
int streambuffervoice();
