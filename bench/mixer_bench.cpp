// The mixer: one second of audio with 8 effect voices (resampled, panned,
// at their own volume) and the soundtrack stream's looping buffer, rendered
// in device periods; beside it a plain saturating sum of nine stereo tracks
// that are already at the device's rate. Prints the share of one core that
// a second of mixing takes and the ratio of the two times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "platform/audio.h"

namespace {

constexpr int period = 1024;
constexpr int voices = 8;

std::vector<uint8_t> tone(int frames, int step) {
    std::vector<uint8_t> b(size_t(frames) * 2);
    for (int i = 0; i < frames; i++) {
        int16_t v = int16_t(((i * step) % 20000) - 10000);
        b[2 * size_t(i)] = uint8_t(uint16_t(v));
        b[2 * size_t(i) + 1] = uint8_t(uint16_t(v) >> 8);
    }
    return b;
}

void BM_mixer_second(benchmark::State& st) {
    plat::mixer m;
    for (int i = 0; i < voices; i++) {
        std::vector<uint8_t> b = tone(44100, 37 + i);
        plat::voiceid v = m.createbuffer(plat::pcmformat{1, 22050, 16, 2}, uint32_t(b.size()));
        m.write(v, 0, b.data(), uint32_t(b.size()));
        m.setfrequency(v, 11025 + 4000 * i);
        m.setpan(v, -4000 + 1000 * i);
        m.setvolume(v, -100 * i);
        m.play(v, true);
    }
    std::vector<uint8_t> ring = tone(16384, 11);
    plat::voiceid stream = m.createbuffer(plat::pcmformat{1, 22050, 16, 2}, uint32_t(ring.size()));
    m.write(stream, 0, ring.data(), uint32_t(ring.size()));
    m.play(stream, true);
    std::vector<int16_t> out(period * 2);
    for (auto _ : st) {
        for (int done = 0; done < plat::mixrate; done += period) {
            m.render(out.data(), std::min(period, plat::mixrate - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_mixer_second)->Unit(benchmark::kMicrosecond);

void BM_plainsum_second(benchmark::State& st) {
    std::vector<std::vector<int16_t>> tracks(voices + 1, std::vector<int16_t>(size_t(plat::mixrate) * 2));
    for (size_t t = 0; t < tracks.size(); t++)
        for (size_t i = 0; i < tracks[t].size(); i++) tracks[t][i] = int16_t(((i * (37 + t)) % 20000) - 10000);
    std::vector<int32_t> acc(period * 2);
    std::vector<int16_t> out(period * 2);
    for (auto _ : st) {
        for (int done = 0; done < plat::mixrate; done += period) {
            int n = std::min(period, plat::mixrate - done) * 2;
            std::fill(acc.begin(), acc.begin() + n, 0);
            for (const auto& t : tracks)
                for (int i = 0; i < n; i++) acc[size_t(i)] += t[size_t(done) * 2 + size_t(i)];
            for (int i = 0; i < n; i++) out[size_t(i)] = int16_t(std::clamp(acc[size_t(i)], -32768, 32767));
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_plainsum_second)->Unit(benchmark::kMicrosecond);

void printratio(const benchratio::timetable& times) {
    auto ours = times.find("BM_mixer_second"), plain = times.find("BM_plainsum_second");
    if (ours == times.end() || plain == times.end() || plain->second <= 0) return;
    // Adjusted times are in the benchmarks' unit, microseconds, for one second of audio.
    std::printf("\none second of audio takes %.3f%% of a core (the plain sum %.3f%%)\n", ours->second / 1e4,
                plain->second / 1e4);
    std::printf("mixer time / plain sum time: %.2f\n", ours->second / plain->second);
}

}  // namespace

int main(int argc, char** argv) { return benchratio::run(argc, argv, {}, printratio); }
