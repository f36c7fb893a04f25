// Writes the dial pad's key tones into a folder as dtmf-<key>.wav: the two
// standard touch-tone frequencies of each key, 0.12 s, 16 kHz, 16-bit mono.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A key's name, used in the file name, and its two frequencies in Hz, which each sample sums.
struct Tone {
    const char* key;
    double low, high;
};

const Tone tones[] = {
    {"1", 697, 1209}, {"2", 697, 1336}, {"3", 697, 1477},    {"4", 770, 1209},
    {"5", 770, 1336}, {"6", 770, 1477}, {"7", 852, 1209},    {"8", 852, 1336},
    {"9", 852, 1477}, {"star", 941, 1209}, {"0", 941, 1336}, {"pound", 941, 1477},
};

constexpr int rate = 16000;
// 16000 * 12 / 100 = 1920 samples, the 0.12 s of each tone.
constexpr int frames = rate * 12 / 100;
// 16000 * 5 / 1000 = 80 samples (5 ms) of ramp at each end.
constexpr int fade = rate * 5 / 1000;

// Low byte first, the little-endian order of WAV fields.
void put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void put32(std::string& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}

std::string wav(const Tone& tone) {
    const double pi = std::acos(-1.0);
    std::string out = "RIFF";
    // The RIFF size counts the 36 header bytes after this field plus the samples: 36 + 1920 * 2 =
    // 3876.
    put32(out, 36 + frames * 2);
    out += "WAVEfmt ";
    put32(out, 16);
    // Format 1 (PCM), then 1 channel.
    put16(out, 1);
    put16(out, 1);
    put32(out, rate);
    // Bytes per second: 2 bytes per mono 16-bit frame, as the block size of 2 below also says.
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, frames * 2);
    for (int i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / rate;
        // Rises over the first 80 samples and falls over the last 80: i = 40 gives 0.5, and the
        // last sample (i = 1919) gives 0.
        double envelope = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(frames - 1 - i) / fade});
        // Each sine is scaled by 0.25, so their sum stays within ±0.5 of full scale.
        double sample = 0.25 * (std::sin(2 * pi * tone.low * t) + std::sin(2 * pi * tone.high * t)) * envelope;
        // Goes through int16_t so negative samples keep their two's-complement bits.
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(sample * 32767))));
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const Tone& tone : tones) {
        std::string path = std::string(argv[1]) + "/dtmf-" + tone.key + ".wav";
        std::ofstream file(path, std::ios::binary);
        std::string bytes = wav(tone);
        // A file that failed to open also fails to write, so this one test covers both.
        if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
