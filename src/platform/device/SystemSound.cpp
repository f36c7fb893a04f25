/*
 * Keeps a process-wide table of decoded WAV sounds keyed by id, a bounded play history and an
 * optional SDL audio device, all behind one mutex. create() decodes a file and gives it an id.
 * play() records the play and, when output is wanted, opens the device on first use and queues the
 * sound's samples, converted once to the device's granted format. setOutputEnabled() and reset()
 * close the device or drop the cached conversions, so the next play converts again for whatever
 * device is then open.
 */
#include "platform/device/SystemSound.h"

#include <map>
#include <mutex>
#include <optional>

#include <SDL.h>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/device/SdlLibrary.h"

namespace vk {

namespace {

// One decoded sound: samples holds the WAV's raw bytes in the layout that spec describes, and file
// is the resolved path recorded in the history.
struct Sound {
    std::string file;
    SDL_AudioSpec spec{};
    std::vector<Uint8> samples;
    // The samples converted to the output device's format, made at first play.
    std::optional<std::vector<Uint8>> converted;
};

struct Output {
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
};

std::filesystem::path defaultSoundFolder() { return std::filesystem::path(VELKOR_ASSET_DIR) / "UISounds"; }

// The history keeps the most recent plays only.
constexpr size_t historyLimit = 1000;

// One mutex guards every global below; the public functions take it, and the helpers record,
// openOutput, closeOutput and convertedSamples expect it to be held already.
std::mutex soundsMutex;
std::map<SystemSoundId, Sound> sounds;
std::vector<SystemSound::Playback> played;
// Ids start above vibrate (4095), so a created sound never takes that id, and 0 stays free to mean
// failure.
SystemSoundId nextId = 4096;
std::filesystem::path folder = defaultSoundFolder();
bool outputWanted = false;
std::optional<Output> output;  // open while outputWanted and a device opened

void record(SystemSound::Playback playback) {
    // Dropping the oldest entry keeps the list at historyLimit in play order; each erase shifts
    // the remaining elements down by one.
    if (played.size() >= historyLimit) played.erase(played.begin());
    played.push_back(std::move(playback));
}

void closeOutput() {
    if (!output) return;
    const SdlLibrary* sdl = SdlLibrary::load();  // loaded: the output is open
    sdl->SDL_CloseAudioDevice(output->device);
    // A successful openOutput initialises the audio subsystem once, so closing quits it once and
    // keeps SDL's count of users balanced.
    sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    output.reset();
}

bool openOutput() {
    if (output) return true;
    const SdlLibrary* sdl = SdlLibrary::load();
    if (!sdl) {
        // Every failure clears outputWanted, so later plays stop retrying the device until
        // setOutputEnabled(true) asks again.
        outputWanted = false;
        return false;
    }
    if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::warning(std::string("sound: no audio output: ") + sdl->SDL_GetError());
        outputWanted = false;
        return false;
    }
    SDL_AudioSpec wanted{};
    // The allow flags let the device change the frequency and channel count but not the format;
    // opened.spec receives what was granted, and that is what convertedSamples converts to.
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    Output opened;
    opened.device = sdl->SDL_OpenAudioDevice(nullptr, 0, &wanted, &opened.spec,
                                        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (opened.device == 0) {
        log::warning(std::string("sound: no audio output: ") + sdl->SDL_GetError());
        sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
        outputWanted = false;
        return false;
    }
    // The device is unpaused at once, so queued samples start playing as soon as play() queues
    // them.
    sdl->SDL_PauseAudioDevice(opened.device, 0);
    output = opened;
    return true;
}

// The samples in the output's format; empty when they cannot be converted.
const std::vector<Uint8>& convertedSamples(Sound& sound) {
    // The cache is filled even when conversion fails, so a sound that cannot be converted stays
    // silent without retrying until setOutputEnabled clears the cache.
    if (sound.converted) return *sound.converted;
    sound.converted.emplace();
    const SdlLibrary* sdl = SdlLibrary::load();  // loaded: the output is open
    SDL_AudioCVT cvt;
    // SDL_BuildAudioCVT returns a negative value on failure, 0 when the formats already match (the
    // samples are used as they are), and a positive value when a conversion is needed.
    int built = sdl->SDL_BuildAudioCVT(&cvt, sound.spec.format, sound.spec.channels, sound.spec.freq,
                                  output->spec.format, output->spec.channels, output->spec.freq);
    if (built < 0) return *sound.converted;
    if (built == 0) {
        *sound.converted = sound.samples;
        return *sound.converted;
    }
    cvt.len = static_cast<int>(sound.samples.size());
    // SDL converts in place, so the buffer must hold len times len_mult bytes; for example, 1000
    // bytes of 8-bit mono going to 16-bit stereo have len_mult 4 and need 4000 bytes.
    std::vector<Uint8> buffer(sound.samples.size() * static_cast<size_t>(cvt.len_mult));
    std::copy(sound.samples.begin(), sound.samples.end(), buffer.begin());
    cvt.buf = buffer.data();
    if (sdl->SDL_ConvertAudio(&cvt) != 0) return *sound.converted;
    // len_cvt is the converted length, which can be shorter than the buffer that was allocated.
    buffer.resize(static_cast<size_t>(cvt.len_cvt));
    *sound.converted = std::move(buffer);
    return *sound.converted;
}

} // namespace

// For example, "/System/Library/Audio/UISounds/dtmf-1.caf" is relative "dtmf-1.caf", mapped to
// soundFolder()/dtmf-1.caf; if that is missing and dtmf-1.wav exists, the .wav path is returned,
// otherwise the missing mapped path is, and create() then rejects it.
std::filesystem::path SystemSound::resolve(const std::filesystem::path& file) {
    std::filesystem::path phone(phoneSoundFolder);
    std::filesystem::path normal = file.lexically_normal();
    std::filesystem::path relative = normal.lexically_relative(phone);
    // A path outside the phone folder gives a relative path beginning with "..", and one that
    // cannot be related at all gives an empty path; both are returned unchanged.
    if (relative.empty() || *relative.begin() == "..") return file;
    // soundFolder() takes the mutex itself, so resolve() must not be called while the mutex is
    // held.
    std::filesystem::path mapped = soundFolder() / relative;
    std::error_code ignored;
    if (!std::filesystem::exists(mapped, ignored) && mapped.extension() != ".wav") {
        std::filesystem::path wav = mapped;
        wav.replace_extension(".wav");
        if (std::filesystem::exists(wav, ignored)) return wav;
    }
    return mapped;
}

SystemSoundId SystemSound::create(const std::filesystem::path& file) {
    std::filesystem::path path = resolve(file);
    std::error_code code;
    // Passing the error code makes is_regular_file report false instead of throwing when the path
    // cannot be inspected.
    if (path.empty() || !std::filesystem::is_regular_file(path, code)) {
        log::info("sound: no sound file " + file.string());
        return 0;
    }
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // SDL is loaded only after the file check, so a missing file never causes the library to be
    // loaded.
    const SdlLibrary* sdl = SdlLibrary::load();
    if (!sdl) return 0;
    // The argument 1 asks SDL to close the file stream itself once the WAV is read.
    if (!sdl->SDL_LoadWAV_RW(sdl->SDL_RWFromFile(path.c_str(), "rb"), 1, &spec, &buffer, &length)) {
        log::warning("sound: cannot decode " + path.string() + ": " + sdl->SDL_GetError());
        return 0;
    }
    Sound sound;
    sound.file = path.string();
    sound.spec = spec;
    // The bytes are copied into the Sound, so SDL's buffer can be freed at once.
    sound.samples.assign(buffer, buffer + length);
    sdl->SDL_FreeWAV(buffer);

    // Decoding above runs without the lock; only the id counter and the table are changed under
    // it, so a slow file does not hold up plays.
    std::lock_guard lock(soundsMutex);
    SystemSoundId id = nextId++;
    // Restarting at 4096 after the counter wraps keeps ids clear of 0 and of vibrate.
    if (nextId == 0) nextId = 4096;
    sounds.emplace(id, std::move(sound));
    return id;
}

void SystemSound::dispose(SystemSoundId id) {
    std::lock_guard lock(soundsMutex);
    sounds.erase(id);
}

void SystemSound::play(SystemSoundId id) {
    if (id == 0) return;
    double now = Clock::current().now();
    std::lock_guard lock(soundsMutex);
    // The vibrate id is checked before the table lookup, so it needs no create() and is recorded
    // with an empty file and vibration set.
    if (id == vibrate) {
        record({id, "", true, now});
        log::info("sound: vibrate");
        return;
    }
    auto found = sounds.find(id);
    if (found == sounds.end()) {
        log::warning("sound: play of unknown sound id " + std::to_string(id));
        return;
    }
    Sound& sound = found->second;
    record({id, sound.file, false, now});
    log::info("sound: play " + sound.file);
    // The play is already recorded and logged, so it stays in the history even when no device can
    // be opened.
    if (outputWanted && openOutput()) {
        const SdlLibrary* sdl = SdlLibrary::load();
        const std::vector<Uint8>& samples = convertedSamples(sound);
        // Unconvertible sounds have empty samples and are skipped. SDL_QueueAudio appends to the
        // device's queue, so plays in quick succession follow one another instead of mixing.
        if (!samples.empty() &&
            sdl->SDL_QueueAudio(output->device, samples.data(), static_cast<Uint32>(samples.size())) != 0)
            log::warning(std::string("sound: cannot queue audio: ") + sdl->SDL_GetError());
    }
}

std::vector<SystemSound::Playback> SystemSound::history() {
    std::lock_guard lock(soundsMutex);
    return played;
}

std::filesystem::path SystemSound::soundFolder() {
    std::lock_guard lock(soundsMutex);
    return folder;
}

void SystemSound::setSoundFolder(std::filesystem::path newFolder) {
    std::lock_guard lock(soundsMutex);
    folder = std::move(newFolder);
}

void SystemSound::setOutputEnabled(bool enabled) {
    std::lock_guard lock(soundsMutex);
    outputWanted = enabled;
    if (!enabled) closeOutput();
    // Cached conversions are dropped on every change, because the next device opened may grant a
    // different format, frequency or channel count.
    for (auto& [id, sound] : sounds) sound.converted.reset();
}

void SystemSound::reset() {
    std::lock_guard lock(soundsMutex);
    closeOutput();
    // outputWanted is cleared along with closing the device, so a play after reset() does not
    // reopen it.
    outputWanted = false;
    sounds.clear();
    played.clear();
    folder = defaultSoundFolder();
}

} // namespace vk
