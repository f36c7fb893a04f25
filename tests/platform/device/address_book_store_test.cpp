#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "platform/core/RunLoop.h"
#include "platform/device/AddressBookStore.h"
#include "platform/device/NameCollation.h"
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
    ASSERT_TRUE(writer->addPerson(p));
    ASSERT_TRUE(writer->save());
    for (auto status : {AddressBookAuthorization::Denied, AddressBookAuthorization::NotDetermined,
                        AddressBookAuthorization::Restricted}) {
        configureWith(status);
        auto store = open();
        EXPECT_TRUE(store->people().empty());
        AddressBookPerson other = person("李", "四");
        EXPECT_FALSE(store->addPerson(other));
        EXPECT_FALSE(store->removePerson(p.recordId));
        EXPECT_FALSE(store->save());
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
    ASSERT_TRUE(store->addPerson(hotline));
    ASSERT_TRUE(store->addPerson(zhang));
    EXPECT_GT(hotline.recordId, 0);
    EXPECT_NE(hotline.recordId, zhang.recordId);
    EXPECT_TRUE(store->hasUnsavedChanges());
    EXPECT_TRUE(open()->people().empty()) << "another view sees unsaved people";

    ASSERT_TRUE(store->save());
    EXPECT_FALSE(store->hasUnsavedChanges());
    auto reloaded = open();
    ASSERT_EQ(reloaded->people().size(), 2u);
    EXPECT_EQ(reloaded->person(hotline.recordId), hotline);
    EXPECT_EQ(reloaded->person(zhang.recordId), zhang);

    ASSERT_TRUE(reloaded->removePerson(hotline.recordId));
    EXPECT_FALSE(reloaded->removePerson(hotline.recordId)) << "removed twice";
    EXPECT_FALSE(reloaded->removePerson(999));
    zhang.firstName = "丰";
    ASSERT_TRUE(reloaded->updatePerson(zhang));
    ASSERT_TRUE(reloaded->save());

    auto last = open();
    EXPECT_EQ(namesOf(last->people()), (std::vector<std::string>{"张丰"}));
    EXPECT_FALSE(last->person(hotline.recordId));
    AddressBookPerson stranger = person("王", "五");
    stranger.recordId = 12345;
    EXPECT_FALSE(last->updatePerson(stranger));
}

TEST_F(AddressBookStoreTest, ViewsThatSaveOneAfterTheOtherLoseNothing) {
    auto a = open();
    auto b = open();
    AddressBookPerson x = person("甲", "一"), y = person("乙", "二");
    a->addPerson(x);
    b->addPerson(y);
    ASSERT_TRUE(a->save());
    ASSERT_TRUE(b->save());
    EXPECT_EQ(namesOf(b->people()), (std::vector<std::string>{"甲一", "乙二"}));

    // One view removes a person that another changes: the removal stands.
    auto c = open();
    auto d = open();
    c->removePerson(x.recordId);
    x.firstName = "改";
    d->updatePerson(x);
    ASSERT_TRUE(c->save());
    ASSERT_TRUE(d->save());
    EXPECT_EQ(namesOf(open()->people()), (std::vector<std::string>{"乙二"}));
}

TEST_F(AddressBookStoreTest, ASaveGivesTheSameBookWhetherOrNotTheFileChangedSinceTheViewReadIt) {
    // Each sequence of changes is saved twice from the same book: once with
    // the file as the view read it, once after another program added a note
    // outside the cards. The books must differ only by the note.
    using Steps = std::function<void(AddressBookStore&, const std::vector<std::int64_t>& ids)>;
    const std::vector<std::pair<const char*, Steps>> cases = {
        {"change one", [](AddressBookStore& s, const auto& ids) {
             AddressBookPerson p = *s.person(ids[1]);
             p.firstName = "改";
             s.updatePerson(p);
         }},
        {"change then remove", [](AddressBookStore& s, const auto& ids) {
             AddressBookPerson p = *s.person(ids[0]);
             p.firstName = "改";
             s.updatePerson(p);
             s.removePerson(ids[0]);
         }},
        {"remove the last", [](AddressBookStore& s, const auto& ids) { s.removePerson(ids[2]); }},
        {"add, change the added, add and remove another", [](AddressBookStore& s, const auto&) {
             AddressBookPerson a = person("新", "一", {{"", "1"}}), b = person("新", "二");
             s.addPerson(a);
             a.phones.push_back({phone_label::home, "2"});
             s.updatePerson(a);
             s.addPerson(b);
             s.removePerson(b.recordId);
         }},
        {"everything", [](AddressBookStore& s, const auto& ids) {
             AddressBookPerson c = person("新", "三");
             s.addPerson(c);
             s.removePerson(ids[1]);
             AddressBookPerson p = *s.person(ids[2]);
             p.phones.clear();
             s.updatePerson(p);
         }},
    };
    const std::string note = "note from another program\r\n";
    // Record ids are new in each run: compared apart from them.
    auto withoutIds = [](std::string text) {
        for (std::size_t at = text.find("X-RECORD-ID:"); at != std::string::npos; at = text.find("X-RECORD-ID:", at + 1))
            text.erase(at + 12, text.find('\r', at) - (at + 12));
        return text;
    };
    auto anonymous = [](std::vector<AddressBookPerson> people) {
        for (auto& p : people) p.recordId = 0;
        return people;
    };
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        std::vector<std::string> texts;
        std::vector<std::vector<AddressBookPerson>> views, reloads;
        for (bool rewritten : {false, true}) {
            std::filesystem::remove(file);
            std::vector<std::int64_t> ids;
            {
                auto seed = open();
                for (auto p : {person("张", "三", {{"", "1"}}), person("李", "四"), person("王", "五", {{"", "5"}})}) {
                    seed->addPerson(p);
                    ids.push_back(p.recordId);
                }
                ASSERT_TRUE(seed->save());
            }
            auto store = open();
            if (rewritten) {
                std::ofstream(file, std::ios::binary | std::ios::app) << note;
            }
            steps(*store, ids);
            ASSERT_TRUE(store->save());
            texts.push_back(contentOf(file));
            views.push_back(store->people());
            reloads.push_back(open()->people());
        }
        // The note stays where it stood: after the cards that were there.
        const std::size_t noteAt = texts[1].find(note);
        ASSERT_NE(noteAt, std::string::npos);
        EXPECT_EQ(withoutIds(texts[0]), withoutIds(texts[1].erase(noteAt, note.size())));
        EXPECT_EQ(anonymous(views[0]), anonymous(views[1]));
        EXPECT_EQ(views[0], reloads[0]);
        EXPECT_EQ(views[1], reloads[1]);
    }
}

TEST_F(AddressBookStoreTest, CardsWithoutUsableIdsGetIdsThatEveryViewShares) {
    {
        std::ofstream out(file, std::ios::binary);
        out << "BEGIN:VCARD\nN:甲;一\nEND:VCARD\n"
               "BEGIN:VCARD\nN:乙;二\nX-RECORD-ID:5\nEND:VCARD\n"
               "BEGIN:VCARD\nN:丙;三\nX-RECORD-ID:5\nEND:VCARD\n";
    }
    const std::string original = contentOf(file);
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
    EXPECT_EQ(contentOf(file), original) << "reading never writes";

    AddressBookPerson added = person("丁", "四");
    ASSERT_TRUE(first->addPerson(added));
    EXPECT_EQ(ids.count(added.recordId), 0u);
    ASSERT_TRUE(first->save());

    // After another view saved, the cards still have the ids every view
    // knows them by: a change made through an older view lands on its card.
    AddressBookPerson renamed = second->people()[0];
    renamed.firstName = "改";
    ASSERT_TRUE(second->updatePerson(renamed));
    ASSERT_TRUE(second->save());
    auto third = open();
    ASSERT_EQ(third->people().size(), 4u);
    EXPECT_EQ(third->people()[0].firstName, "改");
    EXPECT_EQ(third->people()[0].recordId, renamed.recordId);
    EXPECT_EQ(third->people()[2].recordId, first->people()[2].recordId);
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
    ASSERT_TRUE(store->addPerson(p));
    EXPECT_FALSE(store->save());
    EXPECT_TRUE(store->hasUnsavedChanges());
    EXPECT_EQ(store->people().size(), 1u);
}

TEST_F(AddressBookStoreTest, SortedPeopleFollowTheConfiguredNameOrder) {
    {
        auto store = open();
        for (auto p : {person("Smith", "Zed"), person("Adams", "John"), person("张", "三"), person("白", "五")})
            store->addPerson(p);
        ASSERT_TRUE(store->save());
    }
    auto sortedView = open();
    std::vector<std::string> sortedNames;
    for (const AddressBookPerson* p : sortedView->peopleSortedByName())
        sortedNames.push_back(sortedView->compositeName(*p));
    EXPECT_EQ(sortedNames, (std::vector<std::string>{"Adams John", "白五", "Smith Zed", "张三"}));

    AddressBookConfiguration configuration = AddressBookStore::configuration();
    configuration.sortOrdering = NameOrder::FirstNameFirst;
    configuration.compositeNameFormat = NameOrder::FirstNameFirst;
    AddressBookStore::configure(configuration);
    auto store = open();
    std::vector<std::string> names;
    for (const AddressBookPerson* p : store->peopleSortedByName()) names.push_back(store->compositeName(*p));
    EXPECT_EQ(names, (std::vector<std::string>{"John Adams", "三张", "五白", "Zed Smith"}));
}

// The collator is made only once there are two people to order: a book
// of none or one is in order as it stands.
TEST_F(AddressBookStoreTest, TheCollatorIsMadeOnlyForTwoPeopleOrMore) {
    struct Case {
        const char* locale;  // one of its own per case: collators are kept per locale
        std::vector<AddressBookPerson> people;
        size_t collatorsMade;
    };
    const Case cases[] = {
        {"en_GB", {}, 0},
        {"fr_FR", {person("张", "三")}, 0},
        {"de_DE", {person("张", "三"), person("Adams", "John")}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        AddressBookConfiguration configuration = AddressBookStore::configuration();
        configuration.collationLocale = c.locale;
        AddressBookStore::configure(configuration);
        auto store = open();
        for (auto p : c.people) ASSERT_TRUE(store->addPerson(p));
        const size_t before = NameCollation::made();
        const auto sorted = store->peopleSortedByName();
        EXPECT_EQ(NameCollation::made() - before, c.collatorsMade);
        std::vector<std::string> names;
        for (const AddressBookPerson* p : sorted) names.push_back(store->compositeName(*p));
        std::vector<std::string> expected;
        for (const auto& p : c.people) expected.push_back(store->compositeName(p));
        std::sort(expected.begin(), expected.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected);
    }
}

namespace {

// A book as other programs leave it: text outside cards, a card with no
// record id, unknown properties, every part of ORG, TYPE parameters the
// book does not use, folded lines, other character sets, lines that are no
// property, and a last card without its END line.
const std::string kForeignBook =
    "\xEF\xBB\xBF"
    "Exported by another phone\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:张;三;;;\r\nFN:张三\r\nORG:Acme;Sales;East\r\n"
    "TEL;TYPE=CELL,VOICE,PREF:138 0013 8000\r\nEMAIL;TYPE=INTERNET:zs@example.com\r\n"
    "X-CUSTOM;X-PARAM=1:kept as it is\r\nNOTE:a long note that another writer folded ov\r\n er two lines\r\n"
    "X-RECORD-ID:11\r\nEND:VCARD\r\n"
    "\r\n-- junk between cards --\r\n"
    "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=GBK:\xC0\xEE;\xCB\xC4\nTEL;HOME;VOICE:010-1234\n"
    "item1.ADR;TYPE=WORK:;;Road 1;;;;\nitem1.X-ABLabel:office\nthis line is no property\nEND:VCARD\n"
    "BEGIN:VCARD\nN:\xCD\xF5;\xCE\xE5\nX-RECORD-ID:13\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nN:Smith;Anne\nTEL:555\n";

} // namespace

TEST_F(AddressBookStoreTest, ReadingNeverWritesAndSavingChangesOnlyWhatChanged) {
    auto writeBook = [&] { std::ofstream(file, std::ios::binary) << kForeignBook; };
    auto opened = [&] {
        auto store = open();
        EXPECT_TRUE(store);
        EXPECT_EQ(store ? store->people().size() : 0u, 4u);
        return store;
    };
    // The bytes of the foreign book's card `n` (0-based) as it stands in the text.
    auto cardOf = [](int n) {
        VCardFile read = VCard::read(kForeignBook);
        return kForeignBook.substr(read.cards[n].begin, read.cards[n].end - read.cards[n].begin);
    };
    struct Case {
        const char* name;
        std::function<void(AddressBookStore&)> change;
        std::function<void(const std::string& after)> check;
    };
    const std::vector<Case> cases = {
        {"nothing changed: a save writes nothing new", [](AddressBookStore&) {},
         [](const std::string& after) { EXPECT_EQ(after, kForeignBook); }},
        {"a person added: only the new card follows",
         [](AddressBookStore& store) {
             AddressBookPerson p = person("李", "新", {{phone_label::mobile, "13900000000"}});
             ASSERT_TRUE(store.addPerson(p));
         },
         [](const std::string& after) {
             ASSERT_EQ(after.substr(0, kForeignBook.size()), kForeignBook);
             auto tail = VCard::parse(after.substr(kForeignBook.size()));
             ASSERT_EQ(tail.size(), 1u);
             EXPECT_EQ(tail[0].compositeName(NameOrder::LastNameFirst), "李新");
         }},
        {"a person removed: only that card goes",
         [](AddressBookStore& store) { ASSERT_TRUE(store.removePerson(13)); },
         [&](const std::string& after) {
             std::string expected = kForeignBook;
             expected.erase(expected.find(cardOf(2)), cardOf(2).size());
             EXPECT_EQ(after, expected);
         }},
        {"a name changed: the other lines of its card stay as they were",
         [](AddressBookStore& store) {
             auto p = *store.person(11);
             p.firstName = "丰";
             ASSERT_TRUE(store.updatePerson(p));
         },
         [&](const std::string& after) {
             std::string card = cardOf(0);
             const std::string fromN = "N:张;三;;;\r\nFN:张三\r\n";
             ASSERT_NE(card.find(fromN), std::string::npos);
             card.replace(card.find(fromN), fromN.size(), "N:张;丰;;;\r\nFN:张丰\r\n");
             std::string expected = kForeignBook;
             expected.replace(expected.find(cardOf(0)), cardOf(0).size(), card);
             EXPECT_EQ(after, expected);
         }},
        {"a number changed in a card without an id: other properties and charsets stay",
         [](AddressBookStore& store) {
             auto p = store.people()[1];
             p.phones = {{phone_label::home, "010-9999"}};
             ASSERT_TRUE(store.updatePerson(p));
         },
         [&](const std::string& after) {
             for (int n : {0, 2, 3}) EXPECT_NE(after.find(cardOf(n)), std::string::npos) << "card " << n;
             for (const char* line : {"N;CHARSET=GBK:\xC0\xEE;\xCB\xC4\n", "item1.ADR;TYPE=WORK:;;Road 1;;;;\n",
                                      "item1.X-ABLabel:office\n", "this line is no property\n", "VERSION:2.1\n"})
                 EXPECT_NE(after.find(line), std::string::npos) << line;
             EXPECT_EQ(after.find("010-1234"), std::string::npos);
             EXPECT_NE(after.find("TEL;TYPE=HOME:010-9999\r\n"), std::string::npos);
             EXPECT_NE(after.find("X-RECORD-ID:"), std::string::npos) << "the changed card keeps its id";
             EXPECT_NE(after.find("-- junk between cards --"), std::string::npos);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBook();
        {
            auto reader = opened();
            auto again = opened();
            EXPECT_EQ(contentOf(file), kForeignBook) << "reading changed the file";
        }
        auto store = opened();
        ASSERT_TRUE(store);
        c.change(*store);
        ASSERT_TRUE(store->save());
        const std::string after = contentOf(file);
        c.check(after);
        // What was saved reads back as the view holds it.
        auto reread = open();
        ASSERT_TRUE(reread);
        ASSERT_EQ(reread->people().size(), store->people().size());
        for (size_t i = 0; i < store->people().size(); ++i)
            EXPECT_EQ(reread->people()[i].compositeName(NameOrder::LastNameFirst),
                      store->people()[i].compositeName(NameOrder::LastNameFirst));
    }
}

TEST_F(AddressBookStoreTest, AFileThatIsNoAddressBookIsMovedAsideNeverWrittenOver) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("BEGIN:VCARD\r\nN:A;B\r\nEND:VCARD\r\n")) utf16 += std::string{c, '\0'};
    std::string binary(50000, '\0');
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 131) % 251);
    const std::vector<Case> cases = {
        {"binary", binary},
        {"text in UTF-16", utf16},
        {"plain text", "call mum\nbuy milk\n"},
    };
    const std::vector<std::string> asideNames = {".unreadable", ".unreadable.1", ".unreadable.2"};
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::ofstream(file, std::ios::binary) << cases[i].bytes;
        std::string error;
        EXPECT_FALSE(AddressBookStore::open(&error));
        EXPECT_NE(error.find("AddressBook.vcf" + asideNames[i]), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(file));
        for (size_t j = 0; j <= i; ++j)
            EXPECT_EQ(contentOf(file.string() + asideNames[j]), cases[j].bytes) << "copy " << asideNames[j];

        // Moved once: the next view is an empty book that saves normally.
        auto store = open();
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->people().empty());
        AddressBookPerson p = person("王", "五");
        ASSERT_TRUE(store->addPerson(p));
        ASSERT_TRUE(store->save());
        EXPECT_EQ(namesOf(open()->people()), (std::vector<std::string>{"王五"}));
    }

    // A view that saves after the file turned unreadable writes nothing over it.
    auto view = open();
    std::ofstream(file, std::ios::binary) << binary;
    AddressBookPerson late = person("赵", "六");
    ASSERT_TRUE(view->addPerson(late));
    auto saved = view->save();
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().message.find(".unreadable.3"), std::string::npos);
    EXPECT_EQ(contentOf(file.string() + ".unreadable.3"), binary);
    EXPECT_TRUE(view->hasUnsavedChanges());
}

TEST_F(AddressBookStoreTest, AnEmptyOrBlankFileIsAnEmptyBook) {
    for (const char* text : {"", "\r\n  \n"}) {
        std::ofstream(file, std::ios::binary) << text;
        auto store = open();
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->people().empty());
        EXPECT_EQ(contentOf(file), text);
    }
}

// Reading a book one person at a time gives every person a view gives, in
// the same order, with the same record ids: cards without ids, with ids
// another card has, and foreign cards of every kind.
TEST_F(AddressBookStoreTest, ReadingOnePersonAtATimeGivesWhatAViewGives) {
    const std::string books[] = {
        kForeignBook,
        "BEGIN:VCARD\nN:甲;一\nEND:VCARD\nBEGIN:VCARD\nN:乙;二\nX-RECORD-ID:5\nEND:VCARD\n"
        "BEGIN:VCARD\nN:丙;三\nX-RECORD-ID:5\nEND:VCARD\nBEGIN:VCARD\nN:甲;一\nEND:VCARD\n"
        "BEGIN:VCARD\nN:丁;四\nX-RECORD-ID:2\nX-RECORD-ID:x\nEND:VCARD\n",
        "",
    };
    for (const auto& text : books) {
        SCOPED_TRACE(text.substr(0, 40));
        std::ofstream(file, std::ios::binary) << text;
        std::vector<AddressBookPerson> streamed;
        ASSERT_TRUE(AddressBookStore::readEach([&](AddressBookPerson&& p) { streamed.push_back(std::move(p)); }));
        // Before and after a view: the ids stay those every view knows.
        auto view = open();
        EXPECT_EQ(streamed, view->people());
        std::vector<AddressBookPerson> again;
        ASSERT_TRUE(AddressBookStore::readEach([&](AddressBookPerson&& p) { again.push_back(std::move(p)); }));
        EXPECT_EQ(again, view->people());
        EXPECT_EQ(contentOf(file), text) << "reading never writes";
    }
    configureWith(AddressBookAuthorization::Denied);
    int read = 0;
    EXPECT_TRUE(AddressBookStore::readEach([&](AddressBookPerson&&) { ++read; }));
    EXPECT_EQ(read, 0) << "nobody without access";
}

// A book larger than is read is refused with a message that says why, and
// nothing is written over it or moved: not by a view, a reading or a save.
TEST_F(AddressBookStoreTest, ABookLargerThanIsReadIsRefusedAndLeftAsItIs) {
    auto configuration = AddressBookStore::configuration();
    configuration.largestFileBytes = 4096;
    AddressBookStore::configure(configuration);
    auto earlier = open();  // a view from before the book grew
    std::string large = "BEGIN:VCARD\nN:张;三\nX-RECORD-ID:1\nEND:VCARD\n";
    while (large.size() <= 4096) large += "BEGIN:VCARD\nN:李;四\nTEL:13800000000\nEND:VCARD\n";
    std::ofstream(file, std::ios::binary) << large;

    std::string error;
    EXPECT_FALSE(AddressBookStore::open(&error));
    EXPECT_NE(error.find("通讯录文件过大"), std::string::npos) << error;
    int read = 0;
    auto streamed = AddressBookStore::readEach([&](AddressBookPerson&&) { ++read; });
    ASSERT_FALSE(streamed);
    EXPECT_EQ(streamed.error().message, error);
    EXPECT_EQ(read, 0);
    AddressBookPerson added = person("王", "五");
    ASSERT_TRUE(earlier->addPerson(added));
    auto saved = earlier->save();
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, error);
    EXPECT_EQ(contentOf(file), large);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".unreadable"));

    // Within the limit it reads as ever.
    configuration.largestFileBytes = large.size();
    AddressBookStore::configure(configuration);
    EXPECT_GT(open()->people().size(), 50u);
}

// A save stopped half-way leaves its temporary file beside the book: the
// first reading of the book removes those that are stale, and leaves a
// fresh one, which may be another program's save in progress.
TEST_F(AddressBookStoreTest, StaleTemporaryFilesOfStoppedSavesGoAtTheFirstReading) {
    const auto folder = file.parent_path();
    const auto stale = folder / ".AddressBook.vcf.tmp-a1B2c3";
    const auto fresh = folder / ".AddressBook.vcf.tmp-d4E5f6";
    const auto other = folder / ".Other.vcf.tmp-g7H8i9";
    for (const auto& path : {stale, fresh, other}) std::ofstream(path) << "BEGIN:VCARD\nN:半;截\n";
    const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(stale, hourAgo);
    std::filesystem::last_write_time(other, hourAgo);

    EXPECT_TRUE(open()->people().empty());
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_TRUE(std::filesystem::exists(other)) << "another file's are not the book's";
}
