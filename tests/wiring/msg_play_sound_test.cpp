/*
 * Checks MsgPlaySound against the SystemSound test double. A named sound loads and adds one entry
 * to the recorded history when played. Names that resolve to nothing give sound id 0 and play
 * silently. The shake player plays its id with vibration. A moved player keeps its id and releases
 * it only once.
 */
#include <gtest/gtest.h>

#include "support/TestEnvironment.h"
#include "wiring/MsgPlaySound.h"

using namespace vk;

namespace {
class MsgPlaySoundTest : public vk::test::TestEnvironment {
protected:
    // SystemSound is reset before and after each test, so history sizes count only this test's
    // plays.
    void SetUp() override {
        TestEnvironment::SetUp();
        SystemSound::reset();
    }
    void TearDown() override {
        SystemSound::reset();
        TestEnvironment::TearDown();
    }
};
} // namespace

TEST_F(MsgPlaySoundTest, KeyToneFromThePhoneSoundFolderPlays) {
    auto tone = MsgPlaySound::initSystemSoundWithName("dtmf-1", "caf");
    ASSERT_NE(tone.soundId(), 0u);
    tone.play();
    auto history = SystemSound::history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].id, tone.soundId());
    EXPECT_FALSE(history[0].vibration);
    EXPECT_NE(history[0].file.find("dtmf-1"), std::string::npos);
}

TEST_F(MsgPlaySoundTest, PlayersWithoutASoundAreSilent) {
    const struct {
        const char* name;
        const char* type;
    } cases[] = {
        {"no-such-tone", "caf"},
        {"", ""},                     // the shake screen's player
        {"../UISounds/dtmf-1", "caf"},  // path separators name no sound
        {"dtmf-1", "caf/"},
    };
    for (const auto& c : cases) {
        auto player = MsgPlaySound::initSystemSoundWithName(c.name, c.type);
        // Id 0 marks a player with no sound; playing such players must leave the history empty,
        // which is checked once after all cases.
        EXPECT_EQ(player.soundId(), 0u) << c.name << "." << c.type;
        player.play();
    }
    EXPECT_TRUE(SystemSound::history().empty());
}

TEST_F(MsgPlaySoundTest, ShakePlayerVibrates) {
    auto shake = MsgPlaySound::initSystemShake();
    EXPECT_EQ(shake.soundId(), 4095u);
    shake.play();
    auto history = SystemSound::history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].id, 4095u);
    EXPECT_TRUE(history[0].vibration);
}

TEST_F(MsgPlaySoundTest, MovedPlayerKeepsTheSoundAndReleasesItOnce) {
    auto tone = MsgPlaySound::initSystemSoundWithName("dtmf-2", "caf");
    const SystemSoundId id = tone.soundId();
    ASSERT_NE(id, 0u);
    MsgPlaySound moved = std::move(tone);
    EXPECT_EQ(moved.soundId(), id);
    moved.play();
    { MsgPlaySound gone = std::move(moved); }
    SystemSound::play(id);  // released: an unknown id plays nothing
    EXPECT_EQ(SystemSound::history().size(), 1u);
}
