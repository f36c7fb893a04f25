// A model kept in a keyed archive as its JSON text under "json".
#include <gtest/gtest.h>

#include <fstream>

#include "ModelCatalogue.h"
#include "model/ModelArchive.h"
#include "support/TestEnvironment.h"

namespace vk::test {
namespace {

// Builds on TestEnvironment, which provides dataRoot. file() is the archive path under
// dataRoot/Documents.
class ModelArchiveTest : public TestEnvironment {
protected:
    std::filesystem::path file() const { return dataRoot / "Documents" / "user.archiver"; }

    // Dereferences without a check, so userRow() must always decode into a UserModel.
    static UserModel user() { return *json::decode<UserModel>(userRow()); }
};

TEST_F(ModelArchiveTest, UserReadsBackEqualWithTypedPasswordAndKeyMap) {
    std::filesystem::create_directories(file().parent_path());
    // Runs once with enablePassWord set and once with it cleared. An unset optional must read back
    // unset and must leave no key in the JSON text.
    for (bool typed : {true, false}) {
        UserModel written = user();
        if (!typed) written.enablePassWord.reset();
        ASSERT_TRUE(ModelArchive::write(file(), written));

        auto read = ModelArchive::read<UserModel>(file());
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, written);

        // The archive holds the JSON text, under the JSON keys.
        auto archive = KeyedArchive::read(file());
        ASSERT_TRUE(archive);
        // The text under "json" uses the JSON keys, so the user's id appears as "ID" and never as
        // the member name "userId".
        auto text = archive->text("json");
        ASSERT_TRUE(text);
        const Json object = Json::parse(*text);
        EXPECT_EQ(object.at("ID"), 42);
        EXPECT_FALSE(object.contains("userId"));
        EXPECT_EQ(object.contains("enablePassWord"), typed);
    }
}

TEST_F(ModelArchiveTest, PageWithRowsRoundTripsInMemory) {
    auto page = json::decode<PayRecordModel>(catalogueRow("PayRecordModel").full);
    ASSERT_TRUE(page);
    KeyedArchive archive;
    ModelArchive::store(archive, *page);
    // load returns an optional, which is compared directly with the decoded page.
    EXPECT_EQ(ModelArchive::load<PayRecordModel>(archive), page);
    // Every model of the catalogue comes back equal, too.
    for (const auto& row : catalogue()) {
        // Each catalogue model's written JSON must make a model again from its text, the same
        // route an archive's stored text takes.
        auto written = row.mapped(row.full);
        ASSERT_TRUE(written) << row.model;
        EXPECT_TRUE(row.makesFromText(written->dump())) << row.model;
    }
}

TEST_F(ModelArchiveTest, ArchivesThatMakeNoUserReadAsNothing) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> prepare;
    };
    // An absent file, bytes that are not an archive, an archive without "json", truncated JSON,
    // and user JSON missing the required SMinute or Password all read as nothing.
    const Case cases[] = {
        {"NoFile", [](const std::filesystem::path&) {}},
        {"NotAnArchive", [](const std::filesystem::path& f) { std::ofstream(f) << "\x01\x02 not json"; }},
        {"NoJsonText",
         [](const std::filesystem::path& f) {
             KeyedArchive a;
             a.setText("other", "{}");
             a.write(f);
         }},
        {"TextNotJson",
         [](const std::filesystem::path& f) {
             KeyedArchive a;
             a.setText("json", "{\"ID\":");
             a.write(f);
         }},
        {"RequiredKeyMissing",
         [](const std::filesystem::path& f) {
             Json object = userRow();
             object.erase("SMinute");
             KeyedArchive::writeJsonText(f, object.dump());
         }},
        {"WithoutCredential",
         [](const std::filesystem::path& f) {
             Json object = userRow();
             object.erase("Password");
             KeyedArchive::writeJsonText(f, object.dump());
         }},
    };
    for (const auto& c : cases) {
        // Each case writes its own file, so no case reads what an earlier case left behind.
        const auto f = dataRoot / (std::string(c.name) + ".archiver");
        c.prepare(f);
        EXPECT_FALSE(ModelArchive::read<UserModel>(f)) << c.name;
    }
}

TEST_F(ModelArchiveTest, WritingReplacesTheEarlierArchive) {
    std::filesystem::create_directories(file().parent_path());
    UserModel first = user();
    UserModel second = user();
    second.userId = 43;
    second.SellerID = 8;
    ASSERT_TRUE(ModelArchive::write(file(), first));
    // The second write replaces the first, which the read shows through the changed userId and
    // SellerID.
    ASSERT_TRUE(ModelArchive::write(file(), second));
    EXPECT_EQ(ModelArchive::read<UserModel>(file()), second);
}

TEST_F(ModelArchiveTest, UnwritablePlaceFailsAsAValue) {
    // A regular file where a directory is needed makes write return false rather than throw.
    std::ofstream(dataRoot / "plain-file") << "x";
    EXPECT_FALSE(ModelArchive::write(dataRoot / "plain-file" / "user.archiver", user()));
}

} // namespace
} // namespace vk::test
