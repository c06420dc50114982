// The MPEG-1 decoder of the movie screens: libmpeg2 behind the four calls,
// checked against ffmpeg's decode of the sample movies, and the system
// stream demultiplexer against ffmpeg's extraction of the video stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/mpeg.h"
#include "tests/support/testsupport.h"

namespace {

using bytes = std::vector<uint8_t>;

bool haveffmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

// The standard output of a shell command.
bytes runcapture(const std::string& cmd) {
    bytes out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    uint8_t buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.insert(out.end(), buf, buf + n);
    pclose(p);
    return out;
}

std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// A movie made by ffmpeg from one of its test sources.
bytes ffmpegmovie(const std::string& source, const std::string& format) {
    return runcapture("ffmpeg -v error -nostdin -f lavfi -i '" + source +
                      "' -c:v mpeg1video -threads 1 -flags +bitexact -fflags +bitexact -f " + format + " -");
}

FILE* memfile(bytes& b) { return b.empty() ? std::fopen("/dev/null", "rb") : fmemopen(b.data(), b.size(), "rb"); }

struct decoded {
    int opened = 0;
    plat::mpegdesc desc;
    std::vector<bytes> frames;
};

// Every frame of a movie through the four calls.
decoded decodeall(FILE* f, size_t most = 100000) {
    decoded d;
    plat::SetMPEGOption(plat::mpegoption_output, plat::mpegoutput_fullcolour);
    d.opened = plat::OpenMPEG(f, &d.desc);
    const uint8_t* frame = nullptr;
    while (d.frames.size() < most && plat::GetMPEGFrame(&frame))
        d.frames.emplace_back(frame, frame + d.desc.size);
    if (d.frames.size() < most) {
        EXPECT_EQ(plat::GetMPEGFrame(&frame), 0) << "the end stays the end";
    }
    plat::CloseMPEG(1);
    return d;
}

decoded decodebytes(bytes b) {
    FILE* f = memfile(b);
    decoded d = decodeall(f);
    std::fclose(f);
    return d;
}

// PSNR of an RGB0 frame against an RGB frame of the same size, in dB.
double psnr(const uint8_t* rgb0, const uint8_t* rgb, int pixels) {
    double sum = 0;
    for (int i = 0; i < pixels; i++)
        for (int c = 0; c < 3; c++) {
            double e = double(rgb0[4 * i + c]) - double(rgb[3 * i + c]);
            sum += e * e;
        }
    double mse = sum / (3.0 * pixels);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The whole video payload of a stream through the demultiplexer, read in
// pieces of the given size.
bytes demuxall(bytes b, size_t piece, int* stream = nullptr) {
    FILE* f = memfile(b);
    plat::mpegdemux d(f);
    bytes out(piece);
    bytes all;
    size_t n;
    while ((n = d.read(out.data(), piece)) > 0) all.insert(all.end(), out.begin(), out.begin() + long(n));
    EXPECT_EQ(d.read(out.data(), piece), 0u) << "the end stays the end";
    if (stream) *stream = d.videostream();
    std::fclose(f);
    return all;
}

bytes filebytes(const std::filesystem::path& p) {
    std::string s = testsupport::readfile(p);
    return bytes(s.begin(), s.end());
}

struct samplemovie {
    const char* path;
    int width, height, frames;
    bool system;
};
const samplemovie samples[] = {
    {"intro/intro.mpg", 640, 480, 270, true},
    {"credits/credits.mpg", 320, 240, 2160, false},
    {"win/win.mpg", 320, 240, 260, true},
};

}  // namespace

// Our frames against ffmpeg's decode of the same files. The two decoders
// differ in their inverse DCT and their YUV to RGB conversion (rounding and
// the chroma upsampling), so frames are not identical: on the sample movies
// the PSNR is about 45 dB; every frame must reach 38 dB, which a wrong frame
// order, a shifted picture or swapped channels fall far below.
TEST(mpeg, samplemoviesdecodelikeffmpeg) {
    if (!haveffmpeg()) GTEST_SKIP() << "ffmpeg is missing (scripts/setup.sh installs it)";
    for (const samplemovie& m : samples) {
        SCOPED_TRACE(m.path);
        const std::filesystem::path p = testsupport::sampledata() / m.path;
        FILE* f = std::fopen(p.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        FILE* ref = popen(("ffmpeg -v error -nostdin -i " + quoted(p) +
                           " -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -").c_str(), "r");
        ASSERT_NE(ref, nullptr);
        plat::mpegdesc d;
        plat::SetMPEGOption(plat::mpegoption_output, plat::mpegoutput_fullcolour);
        ASSERT_EQ(plat::OpenMPEG(f, &d), 1);
        EXPECT_EQ(d.width, m.width);
        EXPECT_EQ(d.height, m.height);
        EXPECT_EQ(d.pixelsize, 32);
        EXPECT_EQ(d.size, m.width * m.height * 4);

        bytes theirs(size_t(m.width) * size_t(m.height) * 3);
        const uint8_t* ours = nullptr;
        int frames = 0;
        double worst = 99, total = 0;
        while (plat::GetMPEGFrame(&ours)) {
            ASSERT_EQ(std::fread(theirs.data(), 1, theirs.size(), ref), theirs.size()) << "ffmpeg has fewer frames";
            double q = psnr(ours, theirs.data(), m.width * m.height);
            worst = std::min(worst, q);
            total += q;
            EXPECT_EQ(ours[3], 0) << "the fourth byte of a pixel is 0";
            frames++;
        }
        EXPECT_EQ(std::fread(theirs.data(), 1, theirs.size(), ref), 0u) << "ffmpeg has more frames";
        plat::CloseMPEG(1);
        pclose(ref);
        std::fclose(f);
        EXPECT_EQ(frames, m.frames);
        EXPECT_GE(worst, 38.0);
        std::printf("%s: %d frames, PSNR mean %.1f dB, worst %.1f dB\n", m.path, frames,
                    total / std::max(frames, 1), worst);
    }
}

TEST(mpeg, framesarebytesredgreenblueofthemacroblockroundedsize) {
    if (!haveffmpeg()) GTEST_SKIP() << "ffmpeg is missing (scripts/setup.sh installs it)";
    struct colourcase {
        const char* colour;
        uint8_t r, g, b;
    };
    for (const colourcase& c : {colourcase{"red", 255, 0, 0}, {"lime", 0, 255, 0}, {"blue", 0, 0, 255},
                                {"white", 255, 255, 255}}) {
        SCOPED_TRACE(c.colour);
        decoded d = decodebytes(ffmpegmovie(std::string("color=c=") + c.colour + ":s=40x20:r=25:d=0.2", "mpeg1video"));
        ASSERT_EQ(d.opened, 1);
        EXPECT_EQ(d.desc.width, 48);  // 40 and 20 rounded up to whole macroblocks
        EXPECT_EQ(d.desc.height, 32);
        ASSERT_EQ(d.frames.size(), 5u);
        const uint8_t* px = d.frames[2].data() + (10 * 48 + 20) * 4;
        EXPECT_NEAR(px[0], c.r, 3);
        EXPECT_NEAR(px[1], c.g, 3);
        EXPECT_NEAR(px[2], c.b, 3);
        EXPECT_EQ(px[3], 0);
    }
}

// ffmpeg's own demultiplexer extracts the same video stream from the
// system stream of the intro.
TEST(mpeg, demultiplexerpassesthevideostreamffmpegextracts) {
    if (!haveffmpeg()) GTEST_SKIP() << "ffmpeg is missing (scripts/setup.sh installs it)";
    const std::filesystem::path p = testsupport::sampledata() / "intro/intro.mpg";
    bytes ref = runcapture("ffmpeg -v error -nostdin -i " + quoted(p) + " -c:v copy -f mpeg1video -");
    ASSERT_GT(ref.size(), 1000u);
    for (size_t piece : {size_t(1), size_t(4093), size_t(1) << 20}) {
        int id = 0;
        EXPECT_EQ(demuxall(filebytes(p), piece, &id), ref) << piece;
        EXPECT_EQ(id, 0xE0);
    }
    // An elementary stream passes as it is.
    bytes es = filebytes(testsupport::sampledata() / "credits/credits.mpg");
    EXPECT_EQ(demuxall(es, 5000), es);
}

namespace {

// A hand-made system stream.
struct systemstream {
    bytes b;
    void code(uint8_t c) { b.insert(b.end(), {0, 0, 1, c}); }
    void pack() {
        code(0xBA);
        b.insert(b.end(), {0x21, 0, 1, 0, 1, 0x80, 0x1B, 0x83});
    }
    void systemheader() {
        code(0xBB);
        b.insert(b.end(), {0, 6, 0x80, 0x1B, 0x83, 0x04, 0xE1, 0xFF});
    }
    // A packet whose header holds the given bytes before its payload.
    void packet(uint8_t id, const bytes& header, const bytes& payload) {
        code(id);
        size_t len = header.size() + payload.size();
        b.push_back(uint8_t(len >> 8));
        b.push_back(uint8_t(len));
        b.insert(b.end(), header.begin(), header.end());
        b.insert(b.end(), payload.begin(), payload.end());
    }
};

}  // namespace

TEST(mpeg, demultiplexerreadsthepacketforms) {
    const bytes nopts = {0x0F}, pts = {0x21, 0, 1, 0, 1}, ptsdts = {0x31, 0, 1, 0, 1, 0x11, 0, 1, 0, 1};
    const bytes stuffedbuffer = {0xFF, 0xFF, 0xFF, 0x60, 0x2E, 0x21, 0, 1, 0, 1};
    const bytes mpeg2pes = {0x81, 0x80, 0x05, 0x21, 0, 1, 0, 1};
    systemstream s;
    s.pack();
    s.systemheader();
    s.packet(0xE0, nopts, {1, 2, 3});
    s.packet(0xC0, pts, {0xAA, 0xAA});  // audio: skipped
    s.packet(0xBE, {}, bytes(20, 0xFF));  // padding
    s.packet(0xE0, pts, {4, 5});
    s.b.insert(s.b.end(), {9, 9, 9});  // bytes between packets
    s.pack();
    s.packet(0xE1, nopts, {0xEE});  // a second video stream: skipped
    s.packet(0xE0, ptsdts, {6});
    s.packet(0xE0, {0x12, 0x34}, {0xBB});  // a header of no known form: dropped
    s.packet(0xE0, stuffedbuffer, {7, 8});
    s.packet(0xBF, {}, {0xCC});  // private stream 2
    s.packet(0xE0, mpeg2pes, {9});
    s.code(0xB9);
    s.packet(0xE0, nopts, {0xDD});  // after the end code
    int id = 0;
    EXPECT_EQ(demuxall(s.b, 1, &id), (bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(id, 0xE0);
    EXPECT_EQ(demuxall(s.b, 64), (bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // The first video stream is the one passed on, whatever its number.
    systemstream t;
    t.pack();
    t.packet(0xE3, nopts, {1});
    t.packet(0xE0, nopts, {2});
    t.packet(0xE3, nopts, {3});
    EXPECT_EQ(demuxall(t.b, 8, &id), (bytes{1, 3}));
    EXPECT_EQ(id, 0xE3);

    // A packet cut short ends the stream after the whole packets.
    systemstream u;
    u.pack();
    u.packet(0xE0, nopts, {1, 2});
    u.packet(0xE0, nopts, {3, 4, 5, 6});
    u.b.resize(u.b.size() - 2);
    EXPECT_EQ(demuxall(u.b, 3), (bytes{1, 2}));
}

TEST(mpeg, whatisnotamovieisrefused) {
    plat::mpegdesc d;
    d.width = 7;
    plat::SetMPEGOption(plat::mpegoption_output, plat::mpegoutput_fullcolour);
    EXPECT_EQ(plat::OpenMPEG(nullptr, &d), 0);
    EXPECT_EQ(d.width, 0);
    const uint8_t* frame = reinterpret_cast<const uint8_t*>(1);
    EXPECT_EQ(plat::GetMPEGFrame(&frame), 0);
    EXPECT_EQ(frame, nullptr);

    struct refused {
        const char* what;
        bytes b;
    };
    bytes tga(18 + 16 * 16 * 3, 0x55);
    tga[2] = 2;
    systemstream onlyaudio;
    onlyaudio.pack();
    onlyaudio.packet(0xC0, {0x0F}, bytes(100, 0x11));
    for (const refused& r : {refused{"empty", {}}, refused{"a picture", tga}, refused{"no video", onlyaudio.b},
                             refused{"a start code alone", {0, 0, 1, 0xB3}}}) {
        SCOPED_TRACE(r.what);
        decoded got = decodebytes(r.b);
        EXPECT_EQ(got.opened, 0);
        EXPECT_EQ(got.desc.width, 0);
        EXPECT_TRUE(got.frames.empty());
    }

    // Only the full-colour output is offered.
    if (!haveffmpeg()) return;
    bytes movie = ffmpegmovie("testsrc=s=32x32:r=25:d=0.2", "mpeg1video");
    FILE* f = memfile(movie);
    plat::SetMPEGOption(plat::mpegoption_output, 3);
    EXPECT_EQ(plat::OpenMPEG(f, &d), 0);
    plat::SetMPEGOption(plat::mpegoption_output, plat::mpegoutput_fullcolour);
    std::rewind(f);
    EXPECT_EQ(plat::OpenMPEG(f, &d), 1);
    plat::CloseMPEG(1);
    std::fclose(f);
}

// Cut or damaged movies end early, never with a frame of another size, and
// the decoder stays at its end.
TEST(mpeg, truncatedandcorruptedmoviesend) {
    const std::filesystem::path p = testsupport::sampledata() / "win/win.mpg";
    const bytes whole = filebytes(p);
    const int allframes = 260;

    for (size_t cut : {whole.size() / 2, whole.size() / 10, size_t(4000), size_t(40)}) {
        SCOPED_TRACE(cut);
        decoded d = decodebytes(bytes(whole.begin(), whole.begin() + long(cut)));
        if (cut < 100) {
            EXPECT_EQ(d.opened, 0);  // not even a sequence header
            continue;
        }
        ASSERT_EQ(d.opened, 1);
        EXPECT_LT(int(d.frames.size()), allframes);
        if (cut == whole.size() / 2) {
            // The picture cut in two still comes out (the end code is added).
            EXPECT_GE(int(d.frames.size()), allframes / 2 - 10);
        }
    }

    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int trial = 0; trial < 12; trial++) {
        SCOPED_TRACE(trial);
        bytes b = whole;
        // Damage from a little past the start: bursts of random bytes.
        for (int k = 0; k < 40; k++) {
            size_t at = 2048 + next() % (b.size() - 4096);
            for (int j = 0; j < 16; j++) b[at + size_t(j)] = uint8_t(next() >> 16);
        }
        decoded d = decodebytes(b);
        ASSERT_EQ(d.opened, 1);
        EXPECT_EQ(d.desc.width, 320);
        EXPECT_LE(int(d.frames.size()), allframes + 40);
    }
}

// A second sequence of another size ends the movie: its frames would not
// fit the size the screens were given at the open.
TEST(mpeg, asizechangeendsthemovie) {
    if (!haveffmpeg()) GTEST_SKIP() << "ffmpeg is missing (scripts/setup.sh installs it)";
    bytes a = ffmpegmovie("testsrc=s=32x32:r=25:d=0.2", "mpeg1video");
    bytes b = ffmpegmovie("testsrc=s=64x48:r=25:d=0.2", "mpeg1video");
    bytes same = a;
    same.insert(same.end(), a.begin(), a.end());
    decoded twice = decodebytes(same);
    EXPECT_EQ(twice.frames.size(), 10u);  // one size: both halves play

    bytes both = a;
    both.insert(both.end(), b.begin(), b.end());
    decoded d = decodebytes(both);
    ASSERT_EQ(d.opened, 1);
    EXPECT_EQ(d.desc.width, 32);
    EXPECT_EQ(d.frames.size(), 5u);
}

TEST(mpeg, thetestdecodermakesitspattern) {
    plat::pattern_mpeg fake;
    fake.width = 32;
    fake.height = 16;
    fake.frames = 3;
    plat::set_mpeg(&fake);
    bytes any = {1, 2, 3};
    FILE* f = memfile(any);
    decoded d = decodeall(f);
    std::fclose(f);
    plat::set_mpeg(nullptr);
    ASSERT_EQ(d.opened, 1);
    EXPECT_EQ(fake.file, f);
    EXPECT_EQ(fake.opens, 1);
    EXPECT_EQ(fake.closes, 1);
    ASSERT_EQ(d.frames.size(), 3u);
    const uint8_t* px = d.frames[2].data() + (5 * 32 + 7) * 4;
    EXPECT_EQ(px[0], plat::pattern_mpeg::red(2));  // the frame
    EXPECT_EQ(px[1], 7);  // the column
    EXPECT_EQ(px[2], 5);  // the row
}
