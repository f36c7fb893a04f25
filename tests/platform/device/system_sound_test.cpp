/*
 * Covers SystemSound, a static registry that turns sound files into ids, records each play in a
 * history, and maps the phone sound folder onto a local folder. The fixture resets the registry
 * before and after every test and points the sound folder at dataRoot/UISounds, so ids and history
 * never carry across tests. writeWav builds a small 16-bit mono PCM file. advance from
 * TestEnvironment moves the clock that stamps play times.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/device/SystemSound.h"
#include "support/TestEnvironment.h"

using namespace vk;

namespace {

// A 16-bit mono PCM WAV file of `frames` silent frames.
void writeWav(const std::filesystem::path& path, int frames = 80) {
    // Writes the value's bytes in host order; WAV fields are little-endian, so the file is only
    // correct on a little-endian machine.
    auto u32 = [](std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream out(path, std::ios::binary);
    // Two bytes per mono 16-bit frame: the default 80 frames give 160 data bytes.
    uint32_t data = static_cast<uint32_t>(frames) * 2;
    out.write("RIFF", 4);
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", the 24-byte fmt chunk
    // and the 8-byte data header make 36, plus the data.
    u32(out, 36 + data);
    out.write("WAVEfmt ", 8);
    u32(out, 16);
    u16(out, 1);      // PCM
    u16(out, 1);      // mono
    u32(out, 8000);   // rate
    // 8000 frames a second times 2 bytes per frame.
    u32(out, 16000);  // bytes per second
    u16(out, 2);      // block align
    u16(out, 16);     // bits
    out.write("data", 4);
    u32(out, data);
    for (int i = 0; i < frames; ++i) u16(out, 0);
}

} // namespace

class SystemSoundTest : public vk::test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        // Reset comes first because it restores the default folder, as the last test relies on,
        // and would undo setSoundFolder if called after it.
        SystemSound::reset();
        folder = dataRoot / "UISounds";
        std::filesystem::create_directories(folder);
        SystemSound::setSoundFolder(folder);
    }
    void TearDown() override {
        SystemSound::reset();
        TestEnvironment::TearDown();
    }
    std::filesystem::path folder;
};

TEST_F(SystemSoundTest, FilesThatAreMissingOrNotWavGiveTheSilentIdZero) {
    std::ofstream(dataRoot / "notes.wav") << "not a sound";
    // A missing file, non-WAV content, and directory paths (a trailing slash, or the phone folder
    // with ".") all give 0.
    for (const std::filesystem::path& path :
         std::vector<std::filesystem::path>{dataRoot / "missing.wav", dataRoot / "notes.wav", dataRoot.string() + "/",
                                            std::filesystem::path(SystemSound::phoneSoundFolder) / "."}) {
        EXPECT_EQ(SystemSound::create(path), 0u) << path;
    }
    // Id 0 is silent: playing it adds nothing to the history.
    SystemSound::play(0);
    EXPECT_TRUE(SystemSound::history().empty());
}

TEST_F(SystemSoundTest, PlaysAreRecordedWithFileAndTimeAndVibrationHasNoFile) {
    writeWav(dataRoot / "tone.wav");
    SystemSoundId id = SystemSound::create(dataRoot / "tone.wav");
    ASSERT_NE(id, 0u);
    ASSERT_NE(id, SystemSound::vibrate);
    SystemSound::play(id);
    // The clock moves two seconds, so the two entries' times differ by exactly 2.0.
    advance(2);
    SystemSound::play(SystemSound::vibrate);

    auto history = SystemSound::history();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].id, id);
    EXPECT_EQ(history[0].file, (dataRoot / "tone.wav").string());
    EXPECT_FALSE(history[0].vibration);
    EXPECT_DOUBLE_EQ(history[1].time - history[0].time, 2.0);
    EXPECT_TRUE(history[1].vibration);
    EXPECT_TRUE(history[1].file.empty());
}

TEST_F(SystemSoundTest, DisposedAndUnknownIdsPlayNothing) {
    writeWav(dataRoot / "tone.wav");
    SystemSoundId id = SystemSound::create(dataRoot / "tone.wav");
    // Creating from the same file twice gives distinct ids, and disposing one leaves the other
    // playable. An id that was never created, like 12345, plays nothing.
    SystemSoundId other = SystemSound::create(dataRoot / "tone.wav");
    EXPECT_NE(id, other);
    SystemSound::dispose(id);
    SystemSound::play(id);
    SystemSound::play(12345);
    EXPECT_TRUE(SystemSound::history().empty());
    SystemSound::play(other);
    EXPECT_EQ(SystemSound::history().size(), 1u);
}

TEST_F(SystemSoundTest, ThePhoneSoundFolderIsOurSoundFolderAndCafNamesFindWavFiles) {
    writeWav(folder / "dtmf-1.wav");
    writeWav(dataRoot / "outside.wav");
    const std::string phone = SystemSound::phoneSoundFolder;
    struct Case {
        std::string asked;
        std::filesystem::path expected;
    };
    // Paths under phoneSoundFolder map to the local folder. A .caf name finds the .wav of the same
    // stem when one exists, and otherwise keeps .caf. A ".." path maps only if it still lands
    // inside the phone folder; one that leaves it comes back as asked. Paths elsewhere pass
    // through unchanged.
    for (const Case& c : {
             Case{phone + "/dtmf-1.caf", folder / "dtmf-1.wav"},
             Case{phone + "/dtmf-1.wav", folder / "dtmf-1.wav"},
             Case{phone + "/dtmf-2.caf", folder / "dtmf-2.caf"},  // neither exists: stays .caf
             Case{phone + "/../UISounds/dtmf-1.caf", folder / "dtmf-1.wav"},
             Case{phone + "/../../etc/tone.caf", phone + "/../../etc/tone.caf"},  // outside: not mapped
             Case{(dataRoot / "outside.wav").string(), dataRoot / "outside.wav"},
         }) {
        EXPECT_EQ(SystemSound::resolve(c.asked), c.expected) << c.asked;
    }
    EXPECT_NE(SystemSound::create(phone + "/dtmf-1.caf"), 0u);
    // No dtmf-star file exists in the test folder, so this create gives 0.
    EXPECT_EQ(SystemSound::create(phone + "/dtmf-star.caf"), 0u);
}

TEST_F(SystemSoundTest, BuildTimeKeyTonesDecodeFromTheDefaultFolder) {
    // After reset the default folder holds the key tones built with the program, so each must
    // decode to a nonzero id.
    SystemSound::reset();
    const std::string phone = SystemSound::phoneSoundFolder;
    for (const char* name : {"dtmf-0", "dtmf-1", "dtmf-9", "dtmf-star", "dtmf-pound"})
        EXPECT_NE(SystemSound::create(phone + "/" + name + ".caf"), 0u) << name;
}
