// Writes the app's sounds into the asset folder, as 16 kHz 16-bit mono WAV:
// - UISounds/dtmf-<key>.wav, the dial pad's key tones: the two standard
//   touch-tone frequencies of each key, 0.12 s;
// - weixin.wav, the shake sound: two quick rising chirps, 0.36 s.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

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
constexpr int fade = rate * 5 / 1000;
const double pi = std::acos(-1.0);

void put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void put32(std::string& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}

// A WAV file of `frames` samples; sample(i) gives each in -1...1.
std::string wav(int frames, const std::function<double(int)>& sample) {
    std::string out = "RIFF";
    put32(out, static_cast<uint32_t>(36 + frames * 2));
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, static_cast<uint32_t>(frames * 2));
    for (int i = 0; i < frames; ++i) {
        double s = std::clamp(sample(i), -1.0, 1.0);
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767))));
    }
    return out;
}

// Rises over `fade` samples at the start and falls over as many at the end.
double envelope(int i, int frames) {
    return std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(frames - 1 - i) / fade});
}

std::string keyTone(const Tone& tone) {
    const int frames = rate * 12 / 100;
    return wav(frames, [&](int i) {
        double t = static_cast<double>(i) / rate;
        return 0.25 * (std::sin(2 * pi * tone.low * t) + std::sin(2 * pi * tone.high * t)) * envelope(i, frames);
    });
}

std::string shakeSound() {
    const int chirp = rate * 15 / 100;  // each chirp 0.15 s, rising 700 -> 1600 Hz
    const int gap = rate * 6 / 100;
    const int frames = 2 * chirp + gap;
    return wav(frames, [&](int i) {
        int at = i < chirp ? i : i - chirp - gap;
        if (at < 0 || at >= chirp) return 0.0;
        double t = static_cast<double>(at) / rate;
        double length = static_cast<double>(chirp) / rate;
        double phase = 2 * pi * (700 * t + (1600 - 700) * t * t / (2 * length));
        double decay = std::exp(-3.0 * t / length);
        return 0.5 * std::sin(phase) * decay * envelope(at, chirp);
    });
}

bool write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    if (file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return true;
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ASSET_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path assets(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(assets / "UISounds", error);
    for (const Tone& tone : tones)
        if (!write(assets / "UISounds" / (std::string("dtmf-") + tone.key + ".wav"), keyTone(tone))) return 1;
    return write(assets / "weixin.wav", shakeSound()) ? 0 : 1;
}
