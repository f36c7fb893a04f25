#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vk {

using SystemSoundId = std::uint32_t;

// Short system sounds: key tones, the shake sound, vibration.
//
// A sound is made from a WAV file. The phone keeps its interface sounds in
// phoneSoundFolder; a path there is looked up in our own sound folder
// instead (by default <assets>/UISounds, filled at build time with the key
// tones), and a name there whose file is missing is also looked for with the
// extension ".wav" (the phone's "dtmf-1.caf" is our "dtmf-1.wav").
//
// Every play is recorded in history() and logged. Sound reaches the speakers
// only after setOutputEnabled(true) (the window shell turns it on); without
// an audio device the play is still recorded. Thread-safe.
class SystemSound {
public:
    // Playing this id vibrates the phone.
    static constexpr SystemSoundId vibrate = 4095;
    static constexpr const char* phoneSoundFolder = "/System/Library/Audio/UISounds";

    // A new sound id for the file, or 0 when the file is missing or is not a
    // WAV file that decodes.
    static SystemSoundId create(const std::filesystem::path& file);
    static void dispose(SystemSoundId id);
    // Plays once without waiting; nothing for 0 or an unknown id.
    static void play(SystemSoundId id);

    struct Playback {
        SystemSoundId id = 0;
        std::string file;        // the file played; empty for a vibration
        bool vibration = false;
        double time = 0;         // clock time of the play
    };
    // The most recent plays (at most 1000), oldest first.
    static std::vector<Playback> history();

    // Where a phone path is looked for (see above); other paths stay.
    static std::filesystem::path resolve(const std::filesystem::path& file);
    static std::filesystem::path soundFolder();
    static void setSoundFolder(std::filesystem::path folder);

    static void setOutputEnabled(bool enabled);

    // Forgets every sound and the history, closes the audio output and
    // restores the default sound folder.
    static void reset();
};

} // namespace vk
