// Soundtrack streams: .kbt IMA ADPCM files played through one looping buffer.
#pragma once

// Called once a frame by the main loop while domusic is set.
void Stream_Pump();
