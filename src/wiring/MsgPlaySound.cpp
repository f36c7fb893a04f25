/*
 * Wraps a system sound id with ownership. Ids made from a file are owned and disposed in release;
 * the vibrate id is not. A move hands the id over and leaves the source silent with id 0.
 */
#include "wiring/MsgPlaySound.h"

#include <utility>

namespace vk {

MsgPlaySound MsgPlaySound::initSystemSoundWithName(const std::string& name, const std::string& type) {
    // A name or type holding '/' or a NUL byte is refused before any path is built, giving a
    // silent player.
    if (name.find_first_of(std::string("/\0", 2)) != std::string::npos ||
        type.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        return MsgPlaySound();
    }
    const std::string path = std::string(SystemSound::phoneSoundFolder) + "/" + name + "." + type;
    const SystemSoundId id = SystemSound::create(path);
    // An id of 0 means creation failed, so the player is silent and owns nothing to dispose.
    return MsgPlaySound(id, id != 0);
}

MsgPlaySound MsgPlaySound::initSystemShake() { return MsgPlaySound(SystemSound::vibrate, false); }

MsgPlaySound::~MsgPlaySound() { release(); }

MsgPlaySound::MsgPlaySound(MsgPlaySound&& other) noexcept
    : id_(std::exchange(other.id_, 0)), owned_(std::exchange(other.owned_, false)) {}

MsgPlaySound& MsgPlaySound::operator=(MsgPlaySound&& other) noexcept {
    if (this != &other) {
        release();
        id_ = std::exchange(other.id_, 0);
        owned_ = std::exchange(other.owned_, false);
    }
    return *this;
}

void MsgPlaySound::play() const {
    if (id_ != 0) SystemSound::play(id_);
}

void MsgPlaySound::release() {
    if (owned_) SystemSound::dispose(id_);
    id_ = 0;
    owned_ = false;
}

} // namespace vk
