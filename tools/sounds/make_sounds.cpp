// Writes the app's two short sounds into a folder: "shakeVoice.wav", a
// rattle of a shaken box, and "awardAppear.mp3", a rising chime. Both are
// 16-bit mono PCM in a RIFF/WAVE container (the prize sound keeps the file
// name the app asks for; the players read a file's content, not its name).
// Synthesized, so the same on every build.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;

void put16(std::ofstream& out, std::uint16_t v)
{
    out.put(char(v & 0xff));
    out.put(char(v >> 8));
}

void put32(std::ofstream& out, std::uint32_t v)
{
    put16(out, std::uint16_t(v & 0xffff));
    put16(out, std::uint16_t(v >> 16));
}

bool writeWave(const std::string& path, const std::vector<double>& samples)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const auto dataBytes = std::uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (double s : samples) {
        const double clipped = std::max(-1.0, std::min(1.0, s));
        put16(out, std::uint16_t(std::int16_t(std::lround(clipped * 32000))));
    }
    return bool(out);
}

// A small fixed noise source (the same samples every build).
double noise(std::uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 24) * 2 - 1;
}

// 1.2 s of beads rattling in a box: short noise clicks, twelve a second,
// over a low hollow knock.
std::vector<double> rattle()
{
    const int n = int(1.2 * kRate);
    std::vector<double> out(n);
    std::uint32_t state = 12345;
    const double clicksPerSecond = 12;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double phase = std::fmod(t * clicksPerSecond, 1.0);
        const double click = std::exp(-phase * 18);
        const double knock = std::sin(2 * std::numbers::pi * 140 * t) * std::exp(-phase * 10);
        const double fade = std::min(1.0, std::min(t / 0.03, (1.2 - t) / 0.1));
        out[i] = fade * (0.45 * click * noise(state) + 0.35 * knock);
    }
    return out;
}

// 1.0 s chime: C6, E6, G6, C7 struck 0.12 s apart, each ringing out.
std::vector<double> chime()
{
    const int n = int(1.0 * kRate);
    std::vector<double> out(n, 0.0);
    const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
    for (int k = 0; k < 4; ++k) {
        const double start = 0.12 * k;
        for (int i = int(start * kRate); i < n; ++i) {
            const double t = double(i) / kRate - start;
            const double ring = std::exp(-t * 5) * std::min(1.0, t / 0.005);
            out[i] += 0.22 * ring * (std::sin(2 * std::numbers::pi * notes[k] * t)
                                     + 0.3 * std::sin(2 * std::numbers::pi * 2 * notes[k] * t));
        }
    }
    const int tail = int(0.05 * kRate);
    for (int i = 0; i < tail; ++i)
        out[n - 1 - i] *= double(i) / tail;
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    if (!writeWave(folder + "/shakeVoice.wav", rattle()) || !writeWave(folder + "/awardAppear.mp3", chime())) {
        std::fprintf(stderr, "cannot write the sounds into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
