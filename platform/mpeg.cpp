#include "platform/mpeg.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <mpeg2dec/mpeg2.h>
#include <mpeg2dec/mpeg2convert.h>
}

namespace plat {

// ---- the demultiplexer

namespace {

constexpr size_t readahead = 1 << 16;
constexpr int packstart = 0xBA, systemheader = 0xBB, endcode = 0xB9;
constexpr int firstpacket = 0xBC;
constexpr int firstvideo = 0xE0, lastvideo = 0xEF;
constexpr int maxstuffing = 16;

bool isvideo(int id) { return id >= firstvideo && id <= lastvideo; }

// Where the payload of a video packet starts, or 0 when its header is not
// one of MPEG-1's (or MPEG-2's PES) forms.
size_t payloadstart(const std::vector<uint8_t>& p) {
    size_t i = 0, n = p.size();
    int stuffing = 0;
    while (i < n && p[i] == 0xFF && stuffing++ < maxstuffing) i++;
    if (i >= n) return 0;
    if ((p[i] & 0xC0) == 0x80) {  // MPEG-2: two flag bytes and a header length
        if (i + 3 > n) return 0;
        size_t end = i + 3 + p[i + 2];
        return end <= n ? end : 0;
    }
    if ((p[i] & 0xC0) == 0x40) i += 2;  // buffer size
    if (i >= n) return 0;
    size_t end = 0;
    if ((p[i] & 0xF0) == 0x20)
        end = i + 5;  // presentation time stamp
    else if ((p[i] & 0xF0) == 0x30)
        end = i + 10;  // and decoding time stamp
    else if (p[i] == 0x0F)
        end = i + 1;
    else
        return 0;
    return end <= n ? end : 0;
}

}  // namespace

mpegdemux::mpegdemux(FILE* f) : file(f) {
    uint8_t head[4] = {};
    size_t got = file ? std::fread(head, 1, sizeof head, file) : 0;
    in.assign(head, head + got);
    system = got == 4 && head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == packstart;
    if (!file) ended = true;
}

int mpegdemux::byte() {
    if (inpos == in.size()) {
        in.resize(readahead);
        size_t got = file ? std::fread(in.data(), 1, readahead, file) : 0;
        in.resize(got);
        inpos = 0;
        if (got == 0) return -1;
    }
    return in[inpos++];
}

size_t mpegdemux::take(uint8_t* dst, size_t n) {
    size_t done = 0;
    while (done < n) {
        if (inpos < in.size()) {
            size_t k = std::min(n - done, in.size() - inpos);
            std::memcpy(dst + done, in.data() + inpos, k);
            inpos += k;
            done += k;
            continue;
        }
        // Large reads go straight to the destination.
        if (n - done >= readahead) {
            size_t got = file ? std::fread(dst + done, 1, n - done, file) : 0;
            done += got;
            break;
        }
        int b = byte();
        if (b < 0) break;
        dst[done++] = static_cast<uint8_t>(b);
    }
    return done;
}

bool mpegdemux::skip(size_t n) {
    while (n > 0) {
        if (inpos == in.size()) {
            if (byte() < 0) return false;
            n--;
            continue;
        }
        size_t k = std::min(n, in.size() - inpos);
        inpos += k;
        n -= k;
    }
    return true;
}

int mpegdemux::u16() {
    int hi = byte(), lo = byte();
    return hi < 0 || lo < 0 ? -1 : hi << 8 | lo;
}

// Reads on to the next packet of the chosen video stream; false at the end.
bool mpegdemux::nextpayload() {
    uint32_t window = 0xFFFFFFFF;
    for (;;) {
        int b = byte();
        if (b < 0) return false;
        window = window << 8 | static_cast<uint32_t>(b);
        if ((window & 0xFFFFFF00) != 0x00000100) continue;
        const int code = static_cast<int>(window & 0xFF);
        window = 0xFFFFFFFF;
        if (code == endcode) return false;
        if (code == packstart) {
            int mark = byte();
            if (mark < 0) return false;
            if ((mark & 0xF0) == 0x20) {
                if (!skip(7)) return false;
            } else if ((mark & 0xC0) == 0x40) {  // an MPEG-2 pack: 9 bytes and stuffing
                if (!skip(8)) return false;
                int s = byte();
                if (s < 0 || !skip(static_cast<size_t>(s & 7))) return false;
            }
            continue;
        }
        if (code == systemheader) {
            int len = u16();
            if (len < 0 || !skip(static_cast<size_t>(len))) return false;
            continue;
        }
        if (code < firstpacket) continue;  // bytes between packets: look for the next start code
        int len = u16();
        if (len < 0) return false;
        if (!isvideo(code) || (video >= 0 && code != video)) {
            if (!skip(static_cast<size_t>(len))) return false;
            continue;
        }
        packet.resize(static_cast<size_t>(len));
        if (take(packet.data(), packet.size()) != packet.size()) return false;
        size_t start = payloadstart(packet);
        if (start == 0) continue;  // a header of no known form: the packet is dropped
        if (video < 0) video = code;
        payload = start;
        if (payload < packet.size()) return true;
    }
}

size_t mpegdemux::read(uint8_t* dst, size_t n) {
    if (ended || n == 0) return 0;
    if (!system) {
        size_t got = take(dst, n);
        if (got < n) ended = true;
        return got;
    }
    size_t got = 0;
    while (got < n) {
        if (payload >= packet.size() && !nextpayload()) {
            ended = true;
            break;
        }
        size_t k = std::min(n - got, packet.size() - payload);
        std::memcpy(dst + got, packet.data() + payload, k);
        payload += k;
        got += k;
    }
    return got;
}

// ---- libmpeg2

namespace {

constexpr size_t chunksize = 1 << 14;
int outputoption = -1;

class libmpeg2 final : public mpeg_backend {
public:
    ~libmpeg2() override { close(); }

    bool open(FILE* f, mpegdesc* desc) override {
        close();
        if (!f) return false;
        dec = mpeg2_init();
        if (!dec) return false;
        info = mpeg2_info(dec);
        src = std::make_unique<mpegdemux>(f);
        for (;;) {
            mpeg2_state_t st = mpeg2_parse(dec);
            if (st == STATE_BUFFER) {
                if (!feed()) break;
            } else if (st == STATE_SEQUENCE) {
                const mpeg2_sequence_t* s = info->sequence;
                if (!s || s->width == 0 || s->height == 0) break;
                width = s->width;
                height = s->height;
                // libmpeg2 names its formats by the 32-bit word: "bgr32" leaves
                // the bytes red, green, blue, 0 in memory here.
                if (mpeg2_convert(dec, mpeg2convert_bgr32, nullptr) != 0) break;
                desc->width = static_cast<int>(width);
                desc->height = static_cast<int>(height);
                desc->pixelsize = 32;
                desc->size = desc->width * desc->height * 4;
                return true;
            }
            // Anything before the first sequence header is passed over.
        }
        close();
        return false;
    }

    const uint8_t* next() override {
        if (!dec || done) return nullptr;
        for (;;) {
            mpeg2_state_t st = mpeg2_parse(dec);
            switch (st) {
            case STATE_BUFFER:
                if (!feed()) return finish();
                break;
            case STATE_SEQUENCE:
                if (!samesize()) return finish();
                if (mpeg2_convert(dec, mpeg2convert_bgr32, nullptr) != 0) return finish();
                break;
            case STATE_SEQUENCE_REPEATED:
            case STATE_SEQUENCE_MODIFIED:
                // The frames keep the size they were opened with, or end.
                if (!samesize()) return finish();
                break;
            case STATE_SLICE:
            case STATE_END:
            case STATE_INVALID_END:
                if (info->display_fbuf && info->display_fbuf->buf[0]) return info->display_fbuf->buf[0];
                break;
            case STATE_INVALID:
                return finish();
            default:
                break;
            }
        }
    }

    void close() override {
        if (dec) mpeg2_close(dec);
        dec = nullptr;
        info = nullptr;
        src.reset();
        flushed = done = false;
        width = height = 0;
    }

private:
    mpeg2dec_t* dec = nullptr;
    const mpeg2_info_t* info = nullptr;
    std::unique_ptr<mpegdemux> src;
    std::vector<uint8_t> chunk = std::vector<uint8_t>(chunksize);
    uint8_t seqend[4] = {0, 0, 1, 0xB7};
    bool flushed = false, done = false;
    unsigned width = 0, height = 0;

    // Hands the decoder its next bytes. After the file's last byte a
    // sequence end code follows, so that the last picture comes out even
    // when the file was cut short; false once that is given too.
    bool feed() {
        if (flushed) return false;
        size_t n = src->read(chunk.data(), chunk.size());
        if (n == 0) {
            mpeg2_buffer(dec, seqend, seqend + sizeof seqend);
            flushed = true;
        } else {
            mpeg2_buffer(dec, chunk.data(), chunk.data() + n);
        }
        return true;
    }

    bool samesize() const {
        const mpeg2_sequence_t* s = info->sequence;
        return s && s->width == width && s->height == height;
    }

    const uint8_t* finish() {
        done = true;
        return nullptr;
    }
};

mpeg_backend* current = nullptr;

mpeg_backend& real() {
    static libmpeg2 decoder;
    return decoder;
}

}  // namespace

std::unique_ptr<mpeg_backend> makelibmpeg2() { return std::make_unique<libmpeg2>(); }

void set_mpeg(mpeg_backend* b) { current = b; }
mpeg_backend& mpeg() { return current ? *current : real(); }

// ---- the four calls

namespace {
bool opened = false;
}

void SetMPEGOption(int option, int value) {
    if (option == mpegoption_output) outputoption = value;
}

int OpenMPEG(FILE* file, mpegdesc* desc) {
    mpegdesc d;
    opened = outputoption == mpegoutput_fullcolour && mpeg().open(file, &d);
    if (!opened) d = mpegdesc{};
    if (desc) *desc = d;
    return opened ? 1 : 0;
}

int GetMPEGFrame(const uint8_t** frame) {
    const uint8_t* f = opened ? mpeg().next() : nullptr;
    if (frame) *frame = f;
    return f ? 1 : 0;
}

void CloseMPEG(int freeall) {
    if (freeall) mpeg().close();
    opened = false;
}

// ---- the test decoder

bool pattern_mpeg::open(FILE* f, mpegdesc* desc) {
    opens++;
    file = f;
    isopen = false;
    if (!f || failopen || width <= 0 || height <= 0) return false;
    desc->width = width;
    desc->height = height;
    desc->pixelsize = 32;
    desc->size = width * height * 4;
    pixels.assign(static_cast<size_t>(desc->size), 0);
    decoded = 0;
    isopen = true;
    return true;
}

const uint8_t* pattern_mpeg::next() {
    if (!isopen || decoded >= frames) return nullptr;
    uint8_t* p = pixels.data();
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++, p += 4) {
            p[0] = red(decoded);
            p[1] = static_cast<uint8_t>(x);
            p[2] = static_cast<uint8_t>(y);
            p[3] = 0;
        }
    decoded++;
    return pixels.data();
}

void pattern_mpeg::close() {
    closes++;
    isopen = false;
}

}  // namespace plat
