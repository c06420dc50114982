// Soundtrack streams: .kbt IMA ADPCM files played through one looping buffer.
#pragma once

// Called once a frame by the main loop while domusic is set.
void Stream_Pump();

// Opens and starts a stream; its channel id, or -1 when the file is missing.
int Stream_Open(const char* name);
// 1 while the stream plays, 0 when it has ended or none is open.
int Stream_Update();
void Stream_Close();
