/*
 * Tests ABDataManager: the grouping key of a name's first character, the grouping of models into
 * runs of equal keys, name and number search, and reading, adding, removing and changing people in
 * an address book file under the configured access. The fixture points AddressBookStore at a vCard
 * file under dataRoot and configures its authorization. Each test writes people into the file with
 * seed, works through a fresh ABDataManager, and checks either the callbacks it answers with or
 * the file re-read through bookNow. Outcome records each callback, and runUntil pumps the run loop
 * until the callbacks have come.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "contacts/ABDataManager.h"
#include "platform/core/RunLoop.h"
#include "platform/device/AddressBookStore.h"
#include "platform/render/Image.h"
#include "support/TestEnvironment.h"

using namespace vk;

namespace {

using Answer = AddressBookConfiguration::Answer;

// Builds a book record with the given names and labelled numbers; seed reads its recordId after
// addPerson has run.
AddressBookPerson person(std::string last, std::string first, std::vector<LabeledPhone> phones = {}) {
    AddressBookPerson p;
    p.lastName = std::move(last);
    p.firstName = std::move(first);
    p.phones = std::move(phones);
    return p;
}

// Both fields are optional so the cases can cover a model with no name or no number.
ABPersonModel model(std::optional<std::string> name, std::optional<std::string> number) {
    ABPersonModel m;
    m.compositeName = std::move(name);
    m.phoneNumber = std::move(number);
    return m;
}

// Reduces the groups to their keys so the order of sections can be checked in one comparison.
std::vector<std::string> keysOf(const std::vector<ABGroup>& groups) {
    std::vector<std::string> keys;
    for (const auto& g : groups) keys.push_back(g.key);
    return keys;
}

// Reads the whole file as raw bytes, so a save that left the file unchanged compares equal byte
// for byte; a file that cannot be opened gives an empty string.
std::string contentOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What one operation answered.
struct Outcome {
    int successes = 0;
    int failures = 0;
    std::optional<std::string> message;
    std::vector<ABGroup> groups;
    // True once any callback has run, whether success or failure; counting both lets a test check
    // that exactly one answer came.
    bool done() const { return successes + failures > 0; }
    ABDataManager::Done onSuccess() {
        // Each callback captures this, so an Outcome must outlive every answer it is given; the
        // tests keep it in an outer scope for that reason.
        return [this] { ++successes; };
    }
    std::function<void(const std::vector<ABGroup>&)> onGroups() {
        return [this](const std::vector<ABGroup>& g) {
            ++successes;
            // Copies the groups, so they stay valid after the manager that produced them is gone.
            groups = g;
        };
    }
    ABDataManager::Failure onFailure() {
        return [this](const std::optional<std::string>& m) {
            ++failures;
            message = m;
        };
    }
};

} // namespace

class ABDataManagerTest : public vk::test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        // Every test in the fixture uses this one file, and seed, configure and bookNow all reach
        // it through this member.
        file = dataRoot / "AddressBook.vcf";
        configure(AddressBookAuthorization::Authorized);
    }
    // Resetting the store's configuration before the base teardown keeps the next test from
    // inheriting this test's authorization or file.
    void TearDown() override {
        AddressBookStore::resetConfiguration();
        TestEnvironment::TearDown();
    }
    // Builds a new configuration on each call, so any field set earlier by another path returns to
    // its default.
    void configure(AddressBookAuthorization status, Answer answer = Answer::Grant) {
        AddressBookConfiguration configuration;
        configuration.file = file;
        configuration.authorization = status;
        configuration.accessAnswer = answer;
        AddressBookStore::configure(configuration);
    }
    // Writes the people into the book; gives their record ids.
    std::vector<std::int64_t> seed(std::vector<AddressBookPerson> people) {
        // Keeps the configuration the test has set up, switches to Authorized so the store can be
        // written whatever the test's status is, and restores the kept configuration after saving.
        auto status = AddressBookStore::configuration();
        configure(AddressBookAuthorization::Authorized);
        auto store = AddressBookStore::open();
        std::vector<std::int64_t> ids;
        for (auto& p : people) {
            EXPECT_TRUE(store->addPerson(p));
            ids.push_back(p.recordId);
        }
        EXPECT_TRUE(store->save());
        AddressBookStore::configure(status);
        return ids;
    }
    std::vector<AddressBookPerson> bookNow() {
        auto store = AddressBookStore::open();
        // Gives an empty list when the store cannot be opened, instead of dereferencing a null
        // store.
        return store ? store->people() : std::vector<AddressBookPerson>();
    }
    std::vector<ABGroup> read() {
        Outcome outcome;
        ABDataManager manager;
        // The manager lives only inside this call; the answer may arrive later on the run loop,
        // which runUntil then pumps.
        manager.readAddBookList(outcome.onGroups(), outcome.onFailure());
        EXPECT_TRUE(runUntil([&] { return outcome.done(); }));
        EXPECT_EQ(outcome.successes, 1);
        return outcome.groups;
    }

    std::filesystem::path file;
};

// The cases expect that a character outside the ideograph table is keyed by the low byte of its
// UTF-16 unit: U+0141 has low byte 0x41, which is 'A', so it is keyed "A", while U+00C1 has low
// byte 0xC1, which is no letter, so it is keyed "#".
TEST(ABDataManagerGrouping, NamesFallUnderTheKeyOfTheirFirstCharacter) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {"张三", "Z"},
        {"李四", "L"},
        {" 张三", "#"},          // a leading space stays and is no letter
        {"(张三)", "Z"},         // marks of the cleaning set go first
        {"（张三）", "Z"},
        {"[*-_张三", "Z"},
        {"曾小贤", "Z"},         // the initials table says c
        {"解放", "X"},
        {"仇人", "Q"},
        {"朴树", "P"},
        {"查理", "Z"},
        {"能人", "N"},
        {"乐嘉", "Y"},
        {"单田芳", "S"},
        {"(曾)", "Z"},
        {"alice", "A"},
        {"Bob", "B"},
        {"zoe", "Z"},
        {"123", "#"},
        {"10086客服", "#"},
        {"!abc", "#"},
        {"@home", "#"},
        {"()-+", "#"},            // only marks
        {"", "#"},
        {std::nullopt, "#"},
        {"Łukasz", "A"},         // U+0141: low byte 0x41
        {"šárka", "A"},          // U+0161: low byte 0x61
        {"Ágota", "#"},          // U+00C1: low byte 0xC1
        {"\xE9\xBE\xA6", "#"},   // U+9FA6: the zero byte
        {"\xE9\xBE\xA5", "Y"},   // U+9FA5, the table's last ideograph
        {"😀笑", "#"},            // beyond the BMP: a lead surrogate
    };
    // value_or labels the nullopt case in the failure output, since no string can be printed for
    // it.
    for (const auto& [name, key] : cases) EXPECT_EQ(ABDataManager::groupKey(name), key) << name.value_or("<none>");
}

TEST(ABDataManagerGrouping, ConsecutiveEqualKeysFormOneGroupAndKeysMayRecur) {
    // Only neighbouring models with equal keys are merged and nothing is sorted. Traced: 阿明 and 安娜
    // give A (two people), 曾 gives Z, Adam gives A again, 123 gives #, and Ann gives A once more.
    auto groups = ABDataManager::groupPeople({model("阿明", "1"), model("安娜", "2"), model("曾", "3"),
                                              model("Adam", "4"), model("123", "5"), model("Ann", "6")});
    EXPECT_EQ(keysOf(groups), (std::vector<std::string>{"A", "Z", "A", "#", "A"}));
    ASSERT_EQ(groups[0].people.size(), 2u);
    EXPECT_EQ(groups[0].people[1].phoneNumber, "2");
    EXPECT_EQ(groups[4].people[0].phoneNumber, "6");

    // The group being filled starts as an empty "A" that is never given out.
    EXPECT_EQ(keysOf(ABDataManager::groupPeople({model("#1", "1"), model("Bo", "2")})),
              (std::vector<std::string>{"#", "B"}));
    // An empty input gives no groups at all, not even the initial empty one.
    EXPECT_TRUE(ABDataManager::groupPeople({}).empty());
}

// A text of digits is matched against the numbers and the names, and a text with letters against
// the names only, ignoring case. With "138", 张三 matches by number and "138 Club" by name, so the
// results are "13800138000" and "0101234".
TEST(ABDataManagerSearch, DigitsMatchNumbersAndNamesAndLettersMatchNamesWithoutCase) {
    const std::vector<ABPersonModel> models{
        model("张三", "13800138000"), model("Alice Smith", "+1 555 1234"), model("138 Club", "0101234"),
        model("ŁUKASZ", std::nullopt), model(std::nullopt, "13912345678"),
        // U+212A KELVIN SIGN and U+0130 lower-case to ASCII letters.
        model("\xE2\x84\xAA" "elvin", "k"), model("İzmir", "i"),
    };
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"138", {"13800138000", "0101234"}},
        {"1234", {"+1 555 1234", "0101234", "13912345678"}},
        {"5678", {"13912345678"}},
        {"ALI", {"+1 555 1234"}},
        {"smith", {"+1 555 1234"}},
        {"张", {"13800138000"}},
        {"łu", {"none"}},
        {"a", {"+1 555 1234", "none"}},
        {"club", {"0101234"}},
        {"KEL", {"k"}},
        {"izm", {"i"}},
        {"MIR", {"i"}},
        {"-1", {}},
        {"", {}},
        {"zzz", {}},
    };
    for (const auto& [text, expected] : cases) {
        std::vector<std::string> found;
        bool called = false;
        // The callback is checked right after the call returns, so the search must answer
        // synchronously, and it must answer even when nothing matches.
        ABDataManager::searchPersonWithArrayOfPersonMode(models, text, [&](const std::vector<ABPersonModel>& matches) {
            called = true;
            for (const auto& m : matches) found.push_back(m.phoneNumber.value_or("none"));
        });
        EXPECT_TRUE(called) << text;
        EXPECT_EQ(found, expected) << text;
    }
}

// searchResult compares the text against the start of the name, ignoring case: "Al" against
// "alice" fails because the text is longer than the name, and an empty name never matches.
TEST(ABDataManagerSearch, SearchResultComparesTheNamesFirstCharactersWithoutCase) {
    struct Case {
        const char* name;
        const char* text;
        bool result;
    };
    const Case cases[] = {
        {"曾小贤", "曾", true}, {"小曾", "曾", false}, {"Alice", "al", true},  {"alice", "ALI", true},
        {"Al", "alice", false}, {"", "a", false},      {"Łukasz", "ł", true},  {"Bob", "o", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ABDataManager::searchResult(c.name, c.text), c.result) << c.name << " / " << c.text;
}

// Reading gives one model per number. Each model carries the person's id, names, nickname, picture
// and full labelled phone list. Standard labels come back as the display strings listed in phones,
// an empty label comes back as nullopt, and a custom label is kept unchanged.
TEST_F(ABDataManagerTest, ReadingGivesOneModelPerNumberInNameOrderGroupedByInitial) {
    const std::string png = Image::solid(Color::redColor(), {3, 2})->pngData();
    AddressBookPerson li = person("李", "四", {{phone_label::mobile, "+86 139-0000-1111"},
                                              {phone_label::home, "010-6552-1234"},
                                              {"", "+1 (555) 123-4567"}});
    li.imageData = png;
    li.nickname = "小李";
    auto ids = seed({person("张", "三", {{phone_label::mobile, "138-0013-8000"}}), li, person("王", "五"),
                     person("Smith", "Alice", {{"工作室", "4001"}})});

    auto groups = read();
    // Sections follow name order: Smith falls under S between 李 (L) and 王 (W), and 张 comes last as
    // Z.
    ASSERT_EQ(keysOf(groups), (std::vector<std::string>{"L", "S", "W", "Z"}));

    const auto& lis = groups[0].people;
    ASSERT_EQ(lis.size(), 3u);
    const std::vector<ABPhoneEntry> phones{{"手机", "+86 139-0000-1111"}, {"住宅", "010-6552-1234"},
                                           {std::nullopt, "+1 (555) 123-4567"}};
    // Cleaned numbers: "+86 139-0000-1111" loses its +86 and its dashes and becomes "13900001111";
    // "+1 (555) 123-4567" keeps its + and parentheses and drops only the spaces and dashes.
    const std::optional<std::string> numbers[] = {"13900001111", "01065521234", "+1(555)1234567"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lis[i].personModelID, ids[1]);
        EXPECT_EQ(lis[i].compositeName, "李四");
        EXPECT_EQ(lis[i].lastName, "李");
        EXPECT_EQ(lis[i].firstName, "四");
        EXPECT_EQ(lis[i].nickName(), "小李");
        EXPECT_EQ(lis[i].phone, phones);
        EXPECT_EQ(lis[i].phoneNumber, numbers[i]);
        auto image = lis[i].userImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 3);
        EXPECT_EQ(image->pixelHeight(), 2);
    }

    const auto& wang = groups[2].people;
    ASSERT_EQ(wang.size(), 1u);
    // A person without numbers still gives one model, with no number and an empty phone list.
    EXPECT_FALSE(wang[0].phoneNumber.has_value());
    EXPECT_TRUE(wang[0].phone.empty());
    ASSERT_TRUE(wang[0].userImage());
    // A person without a picture is given the named avatar image.
    EXPECT_EQ(wang[0].userImage(), Image::named("avatar"));

    ASSERT_EQ(groups[3].people.size(), 1u);
    EXPECT_EQ(groups[3].people[0].phoneNumber, "13800138000");
    ASSERT_EQ(groups[1].people.size(), 1u);
    // A Latin name is joined with a space, while Chinese family and given names are joined without
    // one.
    EXPECT_EQ(groups[1].people[0].compositeName, "Smith Alice");
    EXPECT_EQ(groups[1].people[0].phone, (std::vector<ABPhoneEntry>{{"工作室", "4001"}}));
}

// Family names are keyed by their surname reading, and the people within a group are ordered by
// pinyin: 蔡 (cai) comes before 陈 (chen). The nameless person goes in the "#" group, which comes
// last.
TEST_F(ABDataManagerTest, FamilyNamesReadOtherwiseStandInTheGroupOfTheirKey) {
    // 曾 (zeng) and 查 (zha) are no C names, 单 (shan) no D name: each key once.
    seed({person("陈", "一", {{"", "1"}}), person("曾", "二", {{"", "2"}}), person("蔡", "三", {{"", "3"}}),
          person("", "", {{"", "4"}}), person("查", "五", {{"", "5"}}), person("张", "六", {{"", "6"}}),
          person("单", "七", {{"", "7"}}), person("丁", "八", {{"", "8"}}), person("孙", "九", {{"", "9"}})});
    auto groups = read();
    ASSERT_EQ(keysOf(groups), (std::vector<std::string>{"C", "D", "S", "Z", "#"}));
    std::vector<std::string> numbers;
    for (const auto& group : groups)
        for (const auto& m : group.people) numbers.push_back(m.phoneNumber.value_or("-"));
    // 蔡 陈 | 丁 | 单 (shan) 孙 | 曾 (zeng) 查 (zha) 张 (zhang) | nameless
    EXPECT_EQ(numbers, (std::vector<std::string>{"3", "1", "8", "7", "9", "2", "5", "6", "4"}));
}

// Sorting happens before grouping, so each key appears once even though the seed order is mixed.
// People with the same name keep all of their numbers next to each other, as with c1, c2 and c3.
TEST_F(ABDataManagerTest, ABookOfEveryKindOfNameReadsInNameOrderWithEachPersonsNumbersTogether) {
    // Seeded out of order; some people have several numbers, two have the
    // same name.
    seed({person("Zoe", "", {{"", "z1"}}), person("陈", "一", {{"", "c1"}, {"", "c2"}}), person("", "", {{"", "e1"}}),
          person("😀", "", {{"", "m1"}}), person("123", "", {{"", "d1"}}), person("曾", "二", {{"", "g1"}}),
          person("阿", "明", {{"", "a1"}, {"", "a2"}, {"", "a3"}}), person("   ", "", {{"", "s1"}}),
          person("bob", "", {{"", "b1"}}), person("陈", "一", {{"", "c3"}}), person("蔡", "三", {}),
          person("Alice", "", {{"", "l1"}})});
    const auto groups = read();
    struct Expected {
        std::string key;
        std::vector<std::string> numbers;  // "-" for a model without a number
    };
    // Each letter once, Chinese and Latin names of a letter together, "#" last.
    const std::vector<Expected> expected = {
        {"A", {"a1", "a2", "a3", "l1"}}, {"B", {"b1"}}, {"C", {"-", "c1", "c2", "c3"}},
        {"Z", {"g1", "z1"}},             {"#", {"s1", "m1", "d1", "e1"}},
    };
    std::vector<Expected> got;
    for (const auto& group : groups) {
        // In C++17 emplace_back returns a reference to the new element, which is then filled in
        // place.
        Expected& each = got.emplace_back();
        each.key = group.key;
        for (const auto& m : group.people) each.numbers.push_back(m.phoneNumber.value_or("-"));
    }
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].key, expected[i].key) << i;
        EXPECT_EQ(got[i].numbers, expected[i].numbers) << i;
    }
}

// Only an already Authorized status answers before CheckAddressBookAuthorization returns, and that
// status ignores the access answer. NotDetermined takes the answer later. Denied and Restricted
// are refused, also later.
TEST_F(ABDataManagerTest, EveryOperationAnswersByTheAccessTheUserGives) {
    struct Case {
        AddressBookAuthorization status;
        Answer answer;
        bool granted;
        bool atOnce;
    };
    using A = AddressBookAuthorization;
    const Case cases[] = {
        {A::Authorized, Answer::Deny, true, true},   {A::NotDetermined, Answer::Grant, true, false},
        {A::NotDetermined, Answer::Deny, false, false}, {A::NotDetermined, Answer::Fail, false, false},
        {A::Denied, Answer::Grant, false, false},    {A::Restricted, Answer::Grant, false, false},
    };
    for (const auto& c : cases) {
        // Folds status and answer into one number so that a failing case can be identified in the
        // trace.
        SCOPED_TRACE(static_cast<int>(c.status) * 10 + static_cast<int>(c.answer));
        seed({person("张", "三", {{"", "1"}})});
        configure(c.status, c.answer);
        ABDataManager manager;

        std::optional<bool> answer;
        manager.CheckAddressBookAuthorization([&](bool granted) { answer = granted; });
        EXPECT_EQ(answer.has_value(), c.atOnce);
        ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.granted);

        Outcome reading;
        manager.readAddBookList(reading.onGroups(), reading.onFailure());
        ABPersonModel newcomer;
        newcomer.firstName = "新";
        Outcome adding;
        manager.addPersonWithPersonModel(newcomer, adding.onSuccess(), adding.onFailure());
        Outcome removing;
        // Once access is granted, removing this id and changing the newcomer, who has no id, are
        // both expected to fail with the missing-user message.
        manager.deletePersonWithPersonModelID(123456789, removing.onSuccess(), removing.onFailure());
        Outcome changing;
        manager.modifyPersonWithPersonModel(newcomer, changing.onSuccess(), changing.onFailure());
        ASSERT_TRUE(runUntil([&] { return reading.done() && adding.done() && removing.done() && changing.done(); }));
        // Nothing answers a second time.
        advance(1);
        RunLoop::main().runOnce();

        for (const Outcome* o : {&reading, &adding, &removing, &changing}) {
            EXPECT_EQ(o->successes + o->failures, 1);
            if (!c.granted) {
                EXPECT_EQ(o->message, "没有权限");
            }
        }
        if (c.granted) {
            EXPECT_EQ(reading.successes, 1);
            EXPECT_FALSE(reading.groups.empty());
            EXPECT_EQ(adding.successes, 1);
            EXPECT_EQ(removing.message, "不存在该用户");
            EXPECT_EQ(changing.message, "不存在该用户");
        }
        // Each case removes the file and resets the store, so the next case seeds into an empty
        // book.
        AddressBookStore::resetConfiguration();
        std::filesystem::remove(file);
        configure(AddressBookAuthorization::Authorized);
    }
}

// Labels from phoneLabels are applied to the numbers by position. The third number has no label
// left, so it is written with an empty label instead of failing.
TEST_F(ABDataManagerTest, AddingWritesNamesPictureAndLabelledNumbersEvenWithTooFewLabels) {
    ABPersonModel hotline;
    hotline.firstName = "Velkor专线";
    hotline.setUserImage(Image::named("logo"));
    hotline.phone = {{std::nullopt, "4001"}, {std::nullopt, "4002"}, {std::nullopt, "4003"}};
    hotline.phoneLabels = {"专线0", "专线1"};
    Outcome outcome;
    ABDataManager manager;
    manager.addPersonWithPersonModel(hotline, outcome.onSuccess(), outcome.onFailure());
    // Checked without pumping the loop: with Authorized access the add answers before the call
    // returns.
    EXPECT_EQ(outcome.successes, 1);

    auto people = bookNow();
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(people[0].firstName, "Velkor专线");
    EXPECT_EQ(people[0].lastName, "");
    EXPECT_EQ(people[0].phones,
              (std::vector<LabeledPhone>{{"专线0", "4001"}, {"专线1", "4002"}, {"", "4003"}}));
    auto picture = Image::decode(people[0].imageData);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), Image::named("logo")->pixelWidth());

    // A model without a picture writes none.
    ABPersonModel plain;
    plain.firstName = "无图";
    // recordWithPersonModel is the conversion the add uses; an empty imageData means no picture is
    // stored.
    EXPECT_TRUE(ABPersonModel::recordWithPersonModel(plain).imageData.empty());
}

TEST_F(ABDataManagerTest, RemovingTakesThePersonAwayAndAnUnknownIdSavesNothing) {
    auto ids = seed({person("张", "三", {{"", "1"}}), person("李", "四", {{"", "2"}})});
    ABDataManager manager;
    Outcome removed;
    manager.deletePersonWithPersonModelID(ids[0], removed.onSuccess(), removed.onFailure());
    EXPECT_EQ(removed.successes, 1);
    auto people = bookNow();
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(people[0].recordId, ids[1]);

    // The file is snapshotted so the test can prove that a failed removal of an unknown id did not
    // save anything.
    const std::string before = contentOf(file);
    Outcome again;
    manager.deletePersonWithPersonModelID(ids[0], again.onSuccess(), again.onFailure());
    EXPECT_EQ(again.failures, 1);
    EXPECT_EQ(again.message, "不存在该用户");
    EXPECT_EQ(contentOf(file), before);
}

// Changing a person replaces the old labels by position: the first number is labelled iphone, the
// second home, and any further number gets an empty label.
TEST_F(ABDataManagerTest, ChangingRenamesAndRelabelsEveryNumberWithinRange) {
    auto ids = seed({person("张", "三", {{phone_label::work, "1"}})});
    ABPersonModel change;
    change.personModelID = ids[0];
    change.lastName = "李";
    change.firstName = "四";
    change.phone = {{std::nullopt, "11"}, {std::nullopt, "22"}, {std::nullopt, "33"}};
    ABDataManager manager;
    Outcome changed;
    manager.modifyPersonWithPersonModel(change, changed.onSuccess(), changed.onFailure());
    EXPECT_EQ(changed.successes, 1);
    auto people = bookNow();
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(people[0].lastName, "李");
    EXPECT_EQ(people[0].firstName, "四");
    EXPECT_EQ(people[0].phones, (std::vector<LabeledPhone>{{phone_label::iphone, "11"}, {phone_label::home, "22"}, {"", "33"}}));

    change.personModelID = ids[0] + 1000;
    Outcome missing;
    manager.modifyPersonWithPersonModel(change, missing.onSuccess(), missing.onFailure());
    EXPECT_EQ(missing.message, "不存在该用户");
}

TEST_F(ABDataManagerTest, AnUnreadableBookReadsEmptyIsKeptAsideAndANewBookBegins) {
    // A directory in the place of the book makes the file unreadable.
    std::filesystem::create_directories(file / "inside");  // a folder in the book's place
    // Reading still succeeds, with no groups; read itself expects exactly one success.
    EXPECT_TRUE(read().empty());
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".unreadable/inside")) << "what stood there is kept";
    ABDataManager manager;
    Outcome adding;
    ABPersonModel someone;
    someone.firstName = "某";
    manager.addPersonWithPersonModel(someone, adding.onSuccess(), adding.onFailure());
    EXPECT_EQ(adding.failures, 0);
    // After the unreadable entry has been moved aside, adding someone creates a new regular file
    // at the same path.
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

TEST_F(ABDataManagerTest, TheAnswerStillComesWhenTheManagerIsGone) {
    seed({person("张", "三", {{"", "1"}})});
    configure(AddressBookAuthorization::NotDetermined, Answer::Grant);
    Outcome outcome;
    {
        // The manager is destroyed before access is granted, yet the callback still arrives once
        // the run loop is pumped.
        ABDataManager manager;
        manager.readAddBookList(outcome.onGroups(), outcome.onFailure());
    }
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
    EXPECT_EQ(keysOf(outcome.groups), std::vector<std::string>{"Z"});
}

// The block must run on the calling thread before the add returns: the counters are checked after
// join, with no run loop pumped.
TEST_F(ABDataManagerTest, WithAccessGrantedBlocksRunOnTheCallersThread) {
    bool onCaller = false;
    int answers = 0;
    std::thread worker([&] {
        const auto caller = std::this_thread::get_id();
        ABDataManager manager;
        ABPersonModel hotline;
        hotline.firstName = "Velkor专线";
        manager.addPersonWithPersonModel(
            hotline,
            [&] {
                ++answers;
                onCaller = std::this_thread::get_id() == caller;
            },
            [&](const std::optional<std::string>&) { ++answers; });
    });
    worker.join();
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(onCaller);
    EXPECT_EQ(bookNow().size(), 1u);
}

// A person with many numbers is read as one model per number, each with all
// the person's fields; the models share the person's numbers instead of
// each holding a copy of them, so the reading grows with the numbers, not
// with their square.
TEST_F(ABDataManagerTest, APersonWithManyNumbersGivesOneModelPerNumberSharingTheNumbers) {
    std::vector<LabeledPhone> phones;
    // Builds distinct numbers: i = 0 gives "13910000000", and i = 2999 gives "13910002999".
    for (int i = 0; i < 3000; ++i) phones.push_back({phone_label::mobile, "139" + std::to_string(10000000 + i)});
    auto ids = seed({person("多", "号", phones), person("少", "号", {{phone_label::home, "010-1"}})});
    const auto groups = read();
    ASSERT_EQ(keysOf(groups), (std::vector<std::string>{"D", "S"}));
    const auto& many = groups[0].people;
    ASSERT_EQ(many.size(), 3000u);
    // A step of 499 samples indexes 0, 499, 998, 1497, 1996, 2495 and 2994, all within the 3000
    // models.
    for (std::size_t i = 0; i < many.size(); i += 499) {
        SCOPED_TRACE(i);
        EXPECT_EQ(many[i].personModelID, ids[0]);
        EXPECT_EQ(many[i].compositeName, "多号");
        EXPECT_EQ(many[i].phoneNumber, "139" + std::to_string(10000000 + i));
        ASSERT_EQ(many[i].phone.size(), 3000u);
        EXPECT_EQ(many[i].phone[i].phoneNumber, many[i].phoneNumber);
        // Equal addresses for the first number show that all models read from one person point to
        // the same phone storage.
        EXPECT_EQ(&many[i].phone[0], &many[0].phone[0]) << "each model holds a copy of the numbers";
    }
    // A model whose numbers change gets its own; the others keep theirs.
    ABPersonModel changed = many[1];
    // Appending to a copied model's phone list gives that copy its own storage; the model it was
    // copied from still has 3000 numbers.
    changed.phone.push_back({std::nullopt, "1"});
    EXPECT_EQ(changed.phone.size(), 3001u);
    EXPECT_EQ(many[1].phone.size(), 3000u);
    // The other person's "010-1" comes back cleaned as "0101".
    EXPECT_EQ(groups[1].people[0].phoneNumber, "0101");
}
