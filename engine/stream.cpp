/*
 * Decodes ADPCM codes into a staging area and copies them to a looping device buffer, one half
 * ahead of the play cursor. Stream_Open makes the buffer in the file's format, loads the file and
 * decodes the first piece; playback starts only at the first Stream_Refill, which must then be
 * called often enough to fill each half before the cursor enters it. One channel record and one
 * buffer are shared by all the functions. The sound device must be open before the buffer is made;
 * otherwise there is no buffer and the stream soon ends.
 */
#include "engine/stream.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/datafile.h"
#include "engine/sound.h"
#include "engine/window.h"
#include "platform/audio.h"
#include "platform/paths.h"

int streamloop = 0;
int streamloops = 0;

namespace {

constexpr uint32_t formatmax = 20, formatmin = 16;
constexpr long fileskip = 76;
constexpr uint32_t blockbytes = 32;  // ADPCM bytes decoded at a time

constexpr int indextable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int steptable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// PCM, 1 channel, 22050 frames a second, 44100 bytes a second, block align 2, 16 bits.
constexpr uint8_t defaultformat[formatmax] = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0};

streamchannel chan;
plat::voiceid buffer = 0;  // the 32 KB stream buffer; 0 when it does not exist
// Mirrors the device buffer. Stream_CopyToBuffer writes all of it each time, so the half being
// played must stay as it was decoded; fillhalf touches only the other one.
int16_t staging[streambuffersize / 2];
uint8_t format[formatmax];
std::vector<uint8_t> streamdata;
int streamid = -1;
long filestart = 0;  // where decoding from the file starts

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool tag(FILE* f, const char* want) {
    char got[4];
    return Stream_ReadBytes(f, got, 4) == 4 && std::memcmp(got, want, 4) == 0;
}

// Mono 16-bit PCM is all a stream may hold.
bool formatok(const uint8_t* fmt) {
    return le16(fmt) == 1 && le16(fmt + 2) == 1 && le16(fmt + 12) == 2 && le16(fmt + 14) == 16;
}

void makebuffer(const uint8_t* fmt) {
    if (buffer) {
        plat::audio().stop(buffer);
        plat::audio().release(buffer);
        buffer = 0;
    }
    if (!soundready()) return;
    plat::pcmformat f{1, static_cast<int>(le32(fmt + 4)), 16, 2};
    buffer = plat::audio().createbuffer(f, streambuffersize);
}

// Decodes the next piece of at most one half into the staging area at
// half h; the last piece clears the rest of the half and sets the end mark.
void fillhalf(streamchannel& c, int h) {
    int16_t* dst = staging + h * (streamhalf / 2);
    // position can lie beyond total, since begin sets it to 4096 even for a shorter stream;
    // without the min the subtraction would wrap to a huge count.
    uint32_t left = c.total - std::min(c.position, c.total);
    if (left > streampiece) {
        Stream_DecodeBlock(0, dst, streampiece);
        c.position += streampiece;
        return;
    }
    std::fill(dst, dst + streamhalf / 2, int16_t(0));
    Stream_DecodeBlock(0, dst, left);
    // One ADPCM byte gives two samples, four bytes of PCM: 1000 bytes left for the second half put
    // the mark at 16384 + 4000 = 20384. With nothing left the half is all silence and the mark is
    // its start, so the stream ends once the cursor arrives there.
    c.endmark = uint32_t(h) * streamhalf + 4 * left;
    c.position = c.total;
}

// Steps 5 to 7 of the start: the first half decoded and copied.
void begin(streamchannel& c) {
    c.endmark = streambuffersize;
    if (buffer) plat::audio().setposition(buffer, 0);
    // Each code is a change from the sample before it, so decoding from the start needs the state
    // at zero.
    c.decoder = adpcmstate{};
    if (c.total > streampiece) {
        Stream_DecodeBlock(0, staging, streampiece);
        Stream_CopyToBuffer();
        c.position = streampiece;
        c.active = 1;
        // Nothing plays yet; phase 3 leaves the start to the next Stream_Refill. The second half
        // has not been decoded at this point and is filled by the refill after that.
        c.phase = 3;
    } else {
        std::fill(std::begin(staging), std::end(staging), int16_t(0));
        Stream_DecodeBlock(0, staging, c.total);
        Stream_CopyToBuffer();
        c.position = streampiece;
        c.active = 1;
        c.phase = 4;
    }
}

void finish(streamchannel& c) {
    c.active = 0;
    if (buffer) plat::audio().stop(buffer);
    Stream_CloseFile(0);
}

}  // namespace

const streamchannel& streamstate() { return chan; }
int streambuffervoice() { return buffer; }

int64_t Stream_ReadU32(FILE* f) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, f) != 4) return -1;
    return le32(b);
}

size_t Stream_ReadBytes(FILE* f, void* dst, size_t count) {
    return std::fread(dst, 1, count, f) == count ? count : 0;
}

// Leaves the file at the first ADPCM byte, which Stream_LoadWhole relies on. The shared format is
// replaced only after every check has passed. The data size counts decoded PCM bytes, four for
// each ADPCM byte: 400000 gives 100000.
int64_t Stream_ReadHeader(FILE* f) {
    constexpr int64_t bad = 0xFFFFFFFF;
    if (!tag(f, "KBTA")) return -1;
    int64_t v = Stream_ReadU32(f);
    if (v < 0 || v == bad || !tag(f, "WAVE") || !tag(f, "fmt ")) return -1;
    int64_t len = Stream_ReadU32(f);
    if (len < formatmin || len > formatmax) return -1;
    uint8_t fmt[formatmax] = {};
    if (Stream_ReadBytes(f, fmt, size_t(len)) != size_t(len) || !formatok(fmt)) return -1;
    if (!tag(f, "data")) return -1;
    int64_t d = Stream_ReadU32(f);
    if (d < 0 || d == bad) return -1;
    std::memcpy(format, fmt, formatmax);
    return d / 4;
}

std::vector<uint8_t> Stream_LoadWhole(const char* name) {
    std::vector<uint8_t> data;
    plat::fileptr f(fopendata(name, "rb"));
    if (!f) return data;
    int64_t n = Stream_ReadHeader(f.get());
    if (n <= 0) return data;
    long here = std::ftell(f.get());
    if (here < 0 || std::fseek(f.get(), 0, SEEK_END) != 0) return data;
    long end = std::ftell(f.get());
    if (end - here < n || std::fseek(f.get(), here, SEEK_SET) != 0) return data;  // shorter than it says
    data.resize(4 + size_t(n));
    uint32_t u = uint32_t(n);
    for (int i = 0; i < 4; i++) data[size_t(i)] = uint8_t(u >> (8 * i));
    if (Stream_ReadBytes(f.get(), data.data() + 4, size_t(n)) != size_t(n)) data.clear();
    return data;
}

long Stream_FileLength(const char* name) {
    plat::fileptr f(fopendata(name, "rb"));
    if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return 0;
    long n = std::ftell(f.get());
    return n < 0 ? 0 : n;
}

void Stream_Reset() {
    Stream_CloseFile(0);
    chan = streamchannel{};
    if (buffer) {
        plat::audio().stop(buffer);
        plat::audio().release(buffer);
    }
    buffer = 0;
}

void Stream_CreateBuffer(const char* name) {
    uint8_t fmt[formatmax];
    std::memcpy(fmt, defaultformat, formatmax);
    plat::fileptr f(fopendata(name, "rb"));
    // A refused header leaves format as an earlier file set it, so the result is built in fmt,
    // which starts from the default.
    if (f && Stream_ReadHeader(f.get()) >= 0) std::memcpy(fmt, format, formatmax);
    std::memcpy(format, fmt, formatmax);
    makebuffer(fmt);
}

void Stream_CreateDefaultBuffer() {
    std::memcpy(format, defaultformat, formatmax);
    makebuffer(defaultformat);
}

void Stream_Prepare(const char* name) {
    Stream_Reset();
    if (name)
        Stream_CreateBuffer(name);
    else
        Stream_CreateDefaultBuffer();
}

// Makes no buffer, so Stream_Prepare has to run first for anything to be heard. The probe comes
// before any change, so -1 leaves the channel as it was. When there is nothing to decode the
// result is still 0, but active stays 0 and the next Stream_Refill reports the end.
int Stream_Start(const char* name, int skip, int mode) {
    {
        plat::fileptr probe(fopendata(name, "rb"));
        if (!probe) return -1;
    }
    streamchannel& c = chan;
    Stream_CloseFile(0);
    c = streamchannel{};
    if (mode == 3 || mode == 2) {
        streamdata = Stream_LoadWhole(name);
        c.total = streamdata.empty() ? 0 : le32(streamdata.data());
        c.readptr = c.startptr = streamdata.empty() ? nullptr : streamdata.data() + 4;
    } else {
        long n = Stream_FileLength(name);
        c.total = static_cast<uint32_t>(n);
        c.file = fopendata(name, "rb");
        filestart = skip ? fileskip : 0;
        if (c.file) std::fseek(c.file, filestart, SEEK_SET);
    }
    if (c.total == 0) return 0;
    begin(c);
    return 0;
}

int Stream_Open(const char* name) {
    streamid = -1;
    {
        plat::fileptr probe(fopendata(name, "rb"));
        if (!probe) return -1;
    }
    Stream_Prepare(name);
    streamid = Stream_Start(name, 0, 3);
    return streamid;
}

// Each half is refilled once per pass of the cursor: phase names the half to write, and it is
// written only while the cursor is in the other one. At 44100 bytes a second a half lasts about
// 0.37 seconds; calls further apart than that let old samples be heard again.
int Stream_Refill(int ch) {
    streamchannel& c = chan;
    if (ch != 0 || !c.active) return 0;
    if (c.phase == 3) {
        Stream_StartPlay();
        c.phase = 1;
        return 1;
    }
    if (c.phase == 4) {
        c.phase = 0;
        c.active = 0;
        Stream_PlayOnce();
        Stream_CloseFile(0);
        return 0;
    }
    uint32_t cursor = 0;
    if (!buffer || !plat::audio().position(buffer, cursor)) {  // no device: nothing to keep going
        finish(c);
        return 0;
    }
    // The half written last carries the mark: the first in phase 1, the second in phase 0. The
    // stream ends only when the cursor is inside that half and at or past the mark. Comparing with
    // the mark alone would end it too early: a mark at 4000 is already below a cursor at 20000
    // that has yet to wrap.
    if (c.position >= c.total &&
        ((c.phase == 1 && c.endmark <= cursor && cursor < streamhalf) ||
         (c.phase == 0 && cursor >= c.endmark && cursor >= streamhalf))) {
        finish(c);
        return 0;
    }
    if (cursor >= streamhalf && c.phase == 0) {
        fillhalf(c, 0);
        Stream_CopyToBuffer();
        c.phase = 1;
    } else if (cursor < streamhalf && c.phase == 1) {
        fillhalf(c, 1);
        Stream_CopyToBuffer();
        c.phase = 0;
    }
    return c.active;
}

int Stream_Update() { return streamid >= 0 ? Stream_Refill(streamid) : 0; }

void Stream_Rewind(int ch) {
    if (ch != 0) return;
    streamchannel& c = chan;
    if (buffer) plat::audio().stop(buffer);
    if (c.file) {
        std::fseek(c.file, filestart, SEEK_SET);
    } else {
        c.readptr = c.startptr;
    }
    c.position = 0;
    if (c.total) begin(c);
}

void Stream_Stop() {
    if (!chan.active) return;
    if (buffer) plat::audio().stop(buffer);
    chan.active = 0;
    Stream_CloseFile(0);
}

void Stream_ReleaseBuffer() {
    if (buffer) {
        plat::audio().stop(buffer);
        plat::audio().release(buffer);
    }
    buffer = 0;
    if (chan.active) {
        chan.active = 0;
        Stream_CloseFile(0);
    }
}

void Stream_Close() {
    Stream_Stop();
    Stream_ReleaseBuffer();
    streamdata.clear();
    streamdata.shrink_to_fit();
    // Cleared along with the data they point into, so a later Stream_DecodeBlock takes zero codes
    // instead of reading freed memory.
    chan.readptr = chan.startptr = nullptr;
    streamid = -1;
}

void Stream_CloseFile(int ch) {
    if (ch != 0 || !chan.file) return;
    std::fclose(chan.file);
    chan.file = nullptr;
}

void Stream_StartPlay() {
    if (!buffer) return;
    uint32_t st = 0;
    if (!plat::audio().status(buffer, st)) return;
    if (st & plat::status_playing)
        warnbox("Hey", "song over");
    else
        plat::audio().play(buffer, true);
}

void Stream_PlayOnce() {
    if (!buffer) return;
    uint32_t st = 0;
    if (plat::audio().status(buffer, st) && !(st & plat::status_playing)) plat::audio().play(buffer, false);
}

// Reading from memory does not look for the end, so n must not exceed what is left; fillhalf and
// begin cap it by total. A short read from a file is filled up with zero codes.
void Stream_DecodeBlock(int ch, int16_t* dst, uint32_t n) {
    if (ch != 0) return;
    streamchannel& c = chan;
    adpcmstate s = c.decoder;
    uint8_t piece[blockbytes];
    while (n > 0) {
        uint32_t take = n > blockbytes ? blockbytes : n;
        if (c.file) {
            size_t got = std::fread(piece, 1, take, c.file);
            std::fill(piece + got, piece + take, uint8_t(0));
        } else if (c.readptr) {
            std::memcpy(piece, c.readptr, take);
            c.readptr += take;
        } else {
            std::fill(piece, piece + take, uint8_t(0));
        }
        Stream_AdpcmDecode(piece, dst, 2 * take, s);
        dst += 2 * take;
        n -= take;
    }
    c.decoder = s;
}

// The step for a sample was chosen by the code before it: index moves first, but step is reloaded
// only at the end of the loop. From a zero state the byte 0x7F holds codes 7 and 15. The first
// adds 0 + 7 + 3 + 1 = 11 at step 7 and moves index to 8; the second, at step 16, subtracts 2 + 16
// + 8 + 4 = 30, leaving -19. Each call starts at a high nibble, so count should be even.
void Stream_AdpcmDecode(const uint8_t* src, int16_t* dst, uint32_t count, adpcmstate& s) {
    int predictor = s.predictor, index = s.stepindex;
    int step = steptable[index];
    for (uint32_t i = 0; i < count; i++) {
        int code = (i & 1) ? (src[i / 2] & 0x0F) : (src[i / 2] >> 4);
        index = std::clamp(index + indextable[code], 0, 88);
        int diff = step >> 3;
        if (code & 4) diff += step;
        if (code & 2) diff += step >> 1;
        if (code & 1) diff += step >> 2;
        predictor = std::clamp(code & 8 ? predictor - diff : predictor + diff, -32768, 32767);
        dst[i] = static_cast<int16_t>(predictor);
        step = steptable[index];
    }
    s.predictor = predictor;
    s.stepindex = index;
}

void Stream_CopyToBuffer() {
    if (!buffer) return;
    uint8_t bytes[streambuffersize];
    for (uint32_t i = 0; i < streambuffersize / 2; i++) {
        uint16_t v = static_cast<uint16_t>(staging[i]);
        bytes[2 * i] = uint8_t(v);
        bytes[2 * i + 1] = uint8_t(v >> 8);
    }
    plat::audio().write(buffer, 0, bytes, streambuffersize);
}

void Stream_Pump() {
    if (!streamloop || streamid < 0) return;
    if (!Stream_Update()) {
        Stream_Rewind(streamid);
        streamloops++;
    }
}
