// MPEG-1 video decoding for the movie screens: set an option, open on a
// file the caller has opened, take the next frame, close. Frames are 32-bit
// pixels (bytes red, green, blue, 0) of the picture size rounded up to whole
// macroblocks. The real backend is libmpeg2 with its RGB conversion, fed by
// a small demultiplexer, so that both a video elementary stream and a system
// stream play; tests install a decoder that makes frames of a known pattern.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace plat {

// What the open tells of the movie.
struct mpegdesc {
    int width = 0, height = 0;  // rounded up to whole macroblocks (16 pixels)
    int pixelsize = 0;          // bits a pixel of a frame
    int size = 0;               // bytes of a frame
};

// Option 0 picks the output; 7, full colour of 32 bits a pixel, is the only
// one offered (an open with another fails).
constexpr int mpegoption_output = 0;
constexpr int mpegoutput_fullcolour = 7;

struct mpeg_backend {
    virtual ~mpeg_backend() = default;
    // Reads the stream's start from f (which stays the caller's); false when
    // it holds no playable video.
    virtual bool open(FILE* f, mpegdesc* desc) = 0;
    // The next frame, valid until the next call or the close; null once the
    // stream has ended, broken off or gone bad.
    virtual const uint8_t* next() = 0;
    virtual void close() = 0;
};

void SetMPEGOption(int option, int value);
// 1 when the stream opened and desc is filled, 0 on failure (desc zeroed).
int OpenMPEG(FILE* file, mpegdesc* desc);
// Decodes the next picture; 1 with *frame pointing at it, 0 at the end of the
// stream (and whenever no stream is open).
int GetMPEGFrame(const uint8_t** frame);
// Frees the decoder's state when freeall is set; the file stays open.
void CloseMPEG(int freeall);

// The video bytes of an MPEG-1 file, read as a decoder asks for them. A file
// that starts with a pack start code is a system stream: its packs, system
// headers and packets are read and the payload of its first video stream is
// passed on, other streams and bytes between packets skipped. Any other file
// is taken for a video elementary stream and passed on as it is.
class mpegdemux {
public:
    explicit mpegdemux(FILE* f);
    // Up to n bytes of video into dst; fewer only at the end, 0 once ended
    // (the file's end, an end code, or a packet cut short).
    size_t read(uint8_t* dst, size_t n);
    bool systemstream() const { return system; }
    int videostream() const { return video; }  // stream id passed on, -1 before one

private:
    FILE* file;
    bool system = false, ended = false;
    int video = -1;
    std::vector<uint8_t> in;  // read ahead from the file
    size_t inpos = 0;
    std::vector<uint8_t> packet;  // the current video packet
    size_t payload = 0;           // next byte of its payload to pass on

    int byte();
    size_t take(uint8_t* dst, size_t n);
    bool skip(size_t n);
    int u16();
    bool nextpayload();
};

// The frames of the test decoder: red tells the frame (red(k) for frame k,
// from 0; it steps by 8, so that 16-bit screens see each change), green the
// column and blue the row (mod 256).
struct pattern_mpeg final : mpeg_backend {
    static uint8_t red(int frame) { return static_cast<uint8_t>(frame * 8); }
    int width = 64, height = 48;  // already whole macroblocks, as the real decoder gives
    int frames = 10;
    bool failopen = false;
    int opens = 0, closes = 0, decoded = 0;
    FILE* file = nullptr;  // the file of the last open
    bool open(FILE* f, mpegdesc* desc) override;
    const uint8_t* next() override;
    void close() override;

private:
    std::vector<uint8_t> pixels;
    bool isopen = false;
};

// nullptr restores libmpeg2.
void set_mpeg(mpeg_backend* b);
mpeg_backend& mpeg();
// A fresh libmpeg2 decoder (for tests and benchmarks that want their own).
std::unique_ptr<mpeg_backend> makelibmpeg2();

}  // namespace plat
