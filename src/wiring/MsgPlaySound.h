#pragma once

#include <string>

#include "platform/device/SystemSound.h"

namespace vk {

// Plays one short system sound (or vibrates). A player whose sound could not
// be made is silent. It releases its sound when it goes away.
class MsgPlaySound {
public:
    // The interface sound file "<name>.<type>" of the phone (a key tone is
    // ("dtmf-1", "caf")). Silent when there is no such sound, also for names
    // and types holding a path separator.
    static MsgPlaySound initSystemSoundWithName(const std::string& name, const std::string& type);
    // A player that vibrates the phone.
    static MsgPlaySound initSystemShake();

    MsgPlaySound() = default;
    ~MsgPlaySound();
    MsgPlaySound(MsgPlaySound&& other) noexcept;
    MsgPlaySound& operator=(MsgPlaySound&& other) noexcept;
    MsgPlaySound(const MsgPlaySound&) = delete;
    MsgPlaySound& operator=(const MsgPlaySound&) = delete;

    // Plays once without waiting; nothing for a silent player.
    void play() const;
    SystemSoundId soundId() const { return id_; }

private:
    explicit MsgPlaySound(SystemSoundId id, bool owned) : id_(id), owned_(owned) {}
    void release();

    SystemSoundId id_ = 0;
    bool owned_ = false;  // made from a file, so released with the player
};

} // namespace vk
