#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "platform/core/RunLoop.h"
#include "platform/device/AddressBookStore.h"
#include "platform/device/VCard.h"
#include "support/TestEnvironment.h"

using namespace vk;

namespace {

AddressBookPerson person(std::string last, std::string first, std::vector<LabeledPhone> phones = {}) {
    AddressBookPerson p;
    p.lastName = std::move(last);
    p.firstName = std::move(first);
    p.phones = std::move(phones);
    return p;
}

std::string contentOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> namesOf(const std::vector<AddressBookPerson>& people) {
    std::vector<std::string> names;
    for (const auto& p : people) names.push_back(p.compositeName(NameOrder::LastNameFirst));
    return names;
}

} // namespace

class AddressBookStoreTest : public vk::test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        file = dataRoot / "AddressBook.vcf";
        configureWith(AddressBookAuthorization::Authorized);
    }
    void TearDown() override {
        AddressBookStore::resetConfiguration();
        TestEnvironment::TearDown();
    }
    void configureWith(AddressBookAuthorization status,
                       AddressBookConfiguration::Answer answer = AddressBookConfiguration::Answer::Grant) {
        AddressBookConfiguration configuration;
        configuration.file = file;
        configuration.authorization = status;
        configuration.accessAnswer = answer;
        AddressBookStore::configure(configuration);
    }
    std::shared_ptr<AddressBookStore> open() {
        std::string error;
        auto store = AddressBookStore::open(&error);
        EXPECT_TRUE(store) << error;
        return store;
    }

    std::filesystem::path file;
};

TEST_F(AddressBookStoreTest, AccessRequestsAnswerOnTheMainQueueByTheStateAndTheUsersAnswer) {
    using A = AddressBookAuthorization;
    using Answer = AddressBookConfiguration::Answer;
    struct Case {
        A before;
        Answer answer;
        bool granted;
        bool error;
        A after;
    };
    const Case cases[] = {
        {A::Authorized, Answer::Deny, true, false, A::Authorized},
        {A::Denied, Answer::Grant, false, false, A::Denied},
        {A::Restricted, Answer::Grant, false, false, A::Restricted},
        {A::NotDetermined, Answer::Grant, true, false, A::Authorized},
        {A::NotDetermined, Answer::Deny, false, false, A::Denied},
        {A::NotDetermined, Answer::Fail, false, true, A::NotDetermined},
    };
    for (const Case& c : cases) {
        configureWith(c.before, c.answer);
        int calls = 0;
        bool granted = !c.granted;
        std::optional<std::string> error;
        AddressBookStore::requestAccess([&](bool g, std::optional<std::string> e) {
            ++calls;
            granted = g;
            error = std::move(e);
        });
        EXPECT_EQ(calls, 0) << "answered before the main queue ran";
        RunLoop::main().runOnce();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(granted, c.granted);
        EXPECT_EQ(error.has_value(), c.error);
        EXPECT_EQ(AddressBookStore::authorizationStatus(), c.after);
    }
}

TEST_F(AddressBookStoreTest, AuthorizationTextsOfTheSettings) {
    using A = AddressBookAuthorization;
    EXPECT_EQ(addressBookAuthorizationFromText("authorized"), A::Authorized);
    EXPECT_EQ(addressBookAuthorizationFromText("denied"), A::Denied);
    EXPECT_EQ(addressBookAuthorizationFromText("notDetermined"), A::NotDetermined);
    EXPECT_EQ(addressBookAuthorizationFromText("restricted"), A::Restricted);
    EXPECT_EQ(addressBookAuthorizationFromText("Authorized"), std::nullopt);
}

TEST_F(AddressBookStoreTest, WithoutAccessTheBookIsEmptyAndCannotChange) {
    auto writer = open();
    AddressBookPerson p = person("张", "三");
    ASSERT_FALSE(writer->addPerson(p));
    ASSERT_FALSE(writer->save());
    for (auto status : {AddressBookAuthorization::Denied, AddressBookAuthorization::NotDetermined,
                        AddressBookAuthorization::Restricted}) {
        configureWith(status);
        auto store = open();
        EXPECT_TRUE(store->people().empty());
        AddressBookPerson other = person("李", "四");
        EXPECT_TRUE(store->addPerson(other));
        EXPECT_TRUE(store->removePerson(p.recordId));
        EXPECT_TRUE(store->save());
    }
    configureWith(AddressBookAuthorization::Authorized);
    EXPECT_EQ(namesOf(open()->people()), (std::vector<std::string>{"张三"}));
}

TEST_F(AddressBookStoreTest, ChangesReachTheFileOnlyWhenSavedAndSurviveAReload) {
    auto store = open();
    EXPECT_TRUE(store->people().empty());
    AddressBookPerson hotline = person("", "Velkor专线", {{"专线0", "4001234567"}, {"专线1", "02012345678"}});
    hotline.imageData = std::string("\x89PNG\r\n\x1a\nlogo", 12);
    AddressBookPerson zhang = person("张", "三", {{phone_label::mobile, "13800138000"}});
    ASSERT_FALSE(store->addPerson(hotline));
    ASSERT_FALSE(store->addPerson(zhang));
    EXPECT_GT(hotline.recordId, 0);
    EXPECT_NE(hotline.recordId, zhang.recordId);
    EXPECT_TRUE(store->hasUnsavedChanges());
    EXPECT_TRUE(open()->people().empty()) << "another view sees unsaved people";

    ASSERT_FALSE(store->save());
    EXPECT_FALSE(store->hasUnsavedChanges());
    auto reloaded = open();
    ASSERT_EQ(reloaded->people().size(), 2u);
    EXPECT_EQ(reloaded->person(hotline.recordId), hotline);
    EXPECT_EQ(reloaded->person(zhang.recordId), zhang);

    ASSERT_FALSE(reloaded->removePerson(hotline.recordId));
    EXPECT_TRUE(reloaded->removePerson(hotline.recordId)) << "removed twice";
    EXPECT_TRUE(reloaded->removePerson(999));
    zhang.firstName = "丰";
    ASSERT_FALSE(reloaded->updatePerson(zhang));
    ASSERT_FALSE(reloaded->save());

    auto last = open();
    EXPECT_EQ(namesOf(last->people()), (std::vector<std::string>{"张丰"}));
    EXPECT_FALSE(last->person(hotline.recordId));
    AddressBookPerson stranger = person("王", "五");
    stranger.recordId = 12345;
    EXPECT_TRUE(last->updatePerson(stranger));
}

TEST_F(AddressBookStoreTest, ViewsThatSaveOneAfterTheOtherLoseNothing) {
    auto a = open();
    auto b = open();
    AddressBookPerson x = person("甲", "一"), y = person("乙", "二");
    a->addPerson(x);
    b->addPerson(y);
    ASSERT_FALSE(a->save());
    ASSERT_FALSE(b->save());
    EXPECT_EQ(namesOf(b->people()), (std::vector<std::string>{"甲一", "乙二"}));

    // One view removes a person that another changes: the removal stands.
    auto c = open();
    auto d = open();
    c->removePerson(x.recordId);
    x.firstName = "改";
    d->updatePerson(x);
    ASSERT_FALSE(c->save());
    ASSERT_FALSE(d->save());
    EXPECT_EQ(namesOf(open()->people()), (std::vector<std::string>{"乙二"}));
}

TEST_F(AddressBookStoreTest, CardsWithoutUsableIdsGetIdsThatEveryViewShares) {
    {
        std::ofstream out(file, std::ios::binary);
        out << "BEGIN:VCARD\nN:甲;一\nEND:VCARD\n"
               "BEGIN:VCARD\nN:乙;二\nX-RECORD-ID:5\nEND:VCARD\n"
               "BEGIN:VCARD\nN:丙;三\nX-RECORD-ID:5\nEND:VCARD\n";
    }
    auto first = open();
    auto second = open();
    ASSERT_EQ(first->people().size(), 3u);
    std::set<std::int64_t> ids;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(first->people()[i].recordId, second->people()[i].recordId);
        ids.insert(first->people()[i].recordId);
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(first->people()[1].recordId, 5);
    EXPECT_NE(contentOf(file).find("X-RECORD-ID"), std::string::npos);

    AddressBookPerson added = person("丁", "四");
    first->addPerson(added);
    EXPECT_EQ(ids.count(added.recordId), 0u);
}

TEST_F(AddressBookStoreTest, ReadAndWriteFailuresAreReported) {
    std::filesystem::create_directories(file);  // a folder where the file should be
    std::string error;
    EXPECT_FALSE(AddressBookStore::open(&error));
    EXPECT_FALSE(error.empty());

    std::ofstream(dataRoot / "plain") << "x";
    file = dataRoot / "plain" / "AddressBook.vcf";  // its folder is a file
    configureWith(AddressBookAuthorization::Authorized);
    auto store = open();
    AddressBookPerson p = person("张", "三");
    ASSERT_FALSE(store->addPerson(p));
    EXPECT_TRUE(store->save());
    EXPECT_TRUE(store->hasUnsavedChanges());
    EXPECT_EQ(store->people().size(), 1u);
}

TEST_F(AddressBookStoreTest, SortedPeopleFollowTheConfiguredNameOrder) {
    {
        auto store = open();
        for (auto p : {person("Smith", "Zed"), person("Adams", "John"), person("张", "三"), person("白", "五")})
            store->addPerson(p);
        ASSERT_FALSE(store->save());
    }
    auto sortedView = open();
    std::vector<std::string> sortedNames;
    for (const AddressBookPerson* p : sortedView->peopleSortedByName())
        sortedNames.push_back(sortedView->compositeName(*p));
    EXPECT_EQ(sortedNames, (std::vector<std::string>{"白五", "张三", "Adams John", "Smith Zed"}));

    AddressBookConfiguration configuration = AddressBookStore::configuration();
    configuration.sortOrdering = NameOrder::FirstNameFirst;
    configuration.compositeNameFormat = NameOrder::FirstNameFirst;
    AddressBookStore::configure(configuration);
    auto store = open();
    std::vector<std::string> names;
    for (const AddressBookPerson* p : store->peopleSortedByName()) names.push_back(store->compositeName(*p));
    EXPECT_EQ(names, (std::vector<std::string>{"三张", "五白", "John Adams", "Zed Smith"}));
}
