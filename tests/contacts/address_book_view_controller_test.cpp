#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calling/CallingView.h"
#include "contacts/AddressBookListModel.h"
#include "contacts/AddressBookLoader.h"
#include "contacts/AddressBookViewController.h"
#include "model/CallHistoryDBHelper.h"
#include "platform/core/RunLoop.h"
#include "platform/device/AddressBookStore.h"
#include "platform/device/VCard.h"
#include "platform/storage/FileIO.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/AddressBookFixture.h"
#include "support/ServiceTest.h"
#include "text/StringHelpers.h"

using namespace vk;
using vk::test::bookPerson;

namespace {

std::vector<AddressBookPerson> samplePeople() {
    return {
        bookPerson("张", "三", {"138-0013-8000", "+8613912345678"}),
        bookPerson("李", "四", {"13700000001"}),
        bookPerson("王", "五"),
        bookPerson("Berg", "Anna", {"0101234567"}),
        bookPerson("赵", "六", {"18600000000"}),
        bookPerson("曾", "小贤", {"15000000000"}),
    };
}

std::vector<std::string> namesOf(const std::vector<ABPersonModel>& models) {
    std::vector<std::string> names;
    for (const auto& m : models) names.push_back(m.compositeName.value_or("") + "/" + m.phoneNumber.value_or(""));
    return names;
}

class AddressBookListModelTest : public vk::test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        auto people = samplePeople();
        people.push_back(bookPerson("Ruiz", "Ana", {"+1 555 0100"}));
        vk::test::seedAddressBook(dataRoot / "AddressBook.vcf", people);
        ABDataManager manager;
        manager.readAddBookList([this](const std::vector<ABGroup>& groups) { model.setGroups(groups); }, nullptr);
    }
    void TearDown() override {
        AddressBookStore::resetConfiguration();
        TestEnvironment::TearDown();
    }
    AddressBookListModel model;
};

TEST_F(AddressBookListModelTest, SearchTransitions) {
    struct Step {
        std::string text;
        bool grouped;
        std::vector<std::string> matches;
    };
    const std::vector<Step> steps = {
        {"张", false, {"张三/13800138000", "张三/13912345678"}},
        {"1", false,
         {"Berg Anna/0101234567", "李四/13700000001", "曾小贤/15000000000", "张三/13800138000", "张三/13912345678",
          "赵六/18600000000", "Ruiz Ana/+15550100"}},
        {"13", false, {"李四/13700000001", "张三/13800138000", "张三/13912345678"}},
        {"138", false, {"张三/13800138000"}},
        // The same length but another text: all contacts, not the last matches.
        {"158", false, {}},
        {"15", false, {"曾小贤/15000000000", "Ruiz Ana/+15550100"}},
        // Deleting brings back what matches again.
        {"1", false,
         {"Berg Anna/0101234567", "李四/13700000001", "曾小贤/15000000000", "张三/13800138000", "张三/13912345678",
          "赵六/18600000000", "Ruiz Ana/+15550100"}},
        {" \n ", true, {}},
        {"BERG", false, {"Berg Anna/0101234567"}},
        {"berg a", false, {"Berg Anna/0101234567"}},
        {"  berg  ", false, {"Berg Anna/0101234567"}},
        {"", true, {}},
        {"王", false, {"王五/"}},
        // "+" matches names only, "+1" numbers as well: not narrowed from the first.
        {"", true, {}},
        {"+", false, {}},
        {"+1", false, {"Ruiz Ana/+15550100"}},
        {"+15", false, {"Ruiz Ana/+15550100"}},
        // Letters after digits match names only again: not narrowed either.
        {"1", false,
         {"Berg Anna/0101234567", "李四/13700000001", "曾小贤/15000000000", "张三/13800138000", "张三/13912345678",
          "赵六/18600000000", "Ruiz Ana/+15550100"}},
        {"1a", false, {}},
        {"ru", false, {"Ruiz Ana/+15550100"}},
        {"ruiz", false, {"Ruiz Ana/+15550100"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE("\"" + step.text + "\"");
        model.search(step.text);
        EXPECT_EQ(model.isNeedGroup(), step.grouped);
        auto found = namesOf(model.searchResults());
        auto expected = step.matches;
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
        if (!step.grouped) {
            EXPECT_EQ(model.oldSearchText(), StringHelpers::trimWithSpaceWithtext(step.text));
        }
    }
}

TEST(AddressBookListModelIndex, LettersJumpToTheirGroupOrTheNearestOne) {
    AddressBookListModel model;
    auto group = [](std::string key) {
        ABGroup g{std::move(key), {}};
        g.people.emplace_back();
        return g;
    };
    model.setGroups({group("#"), group("B"), group("L"), group("Z"), group("B"), group("#")});
    const std::pair<std::string, int> cases[] = {
        {"B", 1},  // the first of two "B" groups
        {"L", 2},
        {"Z", 3},
        {"A", 1},  // before every group: the first later letter
        {"C", 2},
        {"Q", 3},  // no "Q": the nearest later letter
    };
    for (const auto& [letter, section] : cases) {
        SCOPED_TRACE(letter);
        EXPECT_EQ(model.sectionForIndexLetter(letter), section);
    }
    model.setGroups({group("#"), group("C")});
    EXPECT_EQ(model.sectionForIndexLetter("Y"), 1);  // nothing later: the nearest earlier
    model.setGroups({group("#")});
    EXPECT_EQ(model.sectionForIndexLetter("A"), -1);
    EXPECT_EQ(AddressBookListModel::sectionIndexTitles().size(), 26u);
}

TEST(AddressBookListModelHighlight, TheHighlightStaysInsideTheText) {
    struct Case {
        std::string text;
        std::string searched;
        std::string highlighted;  // "" for none
    };
    const Case cases[] = {
        {"Berg Anna", "anna", "Anna"},
        {"张三", "三", "三"},
        {"İİAli", "ali", "Ali"},  // İ lower-cases to two characters
        {"ẞtraße Ali", "ali", "Ali"},
        {"İ", "i", "İ"},
        {"13800138000", "138", "138"},
        {"Anna", "bob", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.searched);
        auto text = StringHelpers::attributedTextSourceString(c.text, c.searched, Font::system(16), Color::redColor(),
                                                              Font::system(16), Color::black());
        EXPECT_EQ(text.text, c.text);
        std::string red;
        for (const auto& run : text.runs) {
            ASSERT_LE(run.start + run.length, text.text.size());
            if (run.color == Color::redColor()) red += text.text.substr(run.start, run.length);
        }
        EXPECT_EQ(red, c.highlighted);
    }
}

class AddressBookScreenTest : public vk::test::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        service.reply("Call", nlohmann::json{{"result", 1}, {"tip", ""}});
        service.reply("PicAdvertList", nlohmann::json{{"result", 1}, {"tip", ""}, {"rows", nlohmann::json::array()}});
    }
    void TearDown() override {
        window.reset();
        screen.reset();
        AddressBookStore::resetConfiguration();
        ServiceTest::TearDown();
    }

    // Opens the list and lets it read the book (off the main thread).
    void open() {
        screen = std::make_shared<AddressBookViewController>();
        window = View::make<Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        advance(0);
        ASSERT_TRUE(runUntil([&] { return !screen->model().isLoading(); }));
        advance(0);
    }

    std::shared_ptr<TableViewCell> cell(int section, int row) {
        screen->MainTableView()->layoutIfNeeded();
        return screen->MainTableView()->cellForRow(IndexPath{section, row});
    }

    // Puts a finger down on the letter of the index bar at the right edge
    // (ui.lift() lifts it).
    bool touchIndexLetter(char letter) {
        View* bar = screen->MainTableView()->sectionIndexView();
        if (!bar) return false;
        const Rect r = ui.visibleRect(*bar);
        const double entry = std::min(16.0, r.height / 26);
        const double top = r.y + (r.height - entry * 26) / 2;
        return ui.pressAt({r.x + r.width / 2, top + (letter - 'A' + 0.5) * entry});
    }

    // Types into the search bar and lets the matching (off the main
    // thread) end.
    void typeSearch(const std::string& text) {
        ASSERT_TRUE(ui.tap(screen->MainSearchBar()->textField().get()));
        ASSERT_TRUE(ui.type(text));
        settle();
    }

    static std::vector<CallHistoryModel> records() {
        return CallHistoryDBHelper::sharedCallHistoryDBHelper().readAllRecords().valueOr(std::vector<CallHistoryModel>{});
    }

    std::shared_ptr<AddressBookViewController> screen;
    std::shared_ptr<Window> window;
};

TEST_F(AddressBookScreenTest, GroupsWithHeadersIndexAndCount) {
    auto people = samplePeople();
    // Enough people after them for the list to scroll.
    for (int i = 0; i < 20; ++i) people.push_back(vk::test::bookPerson("Young", "Y" + std::to_string(i), {"1770000" + std::to_string(1000 + i)}));
    vk::test::seedAddressBook(dataRoot / "AddressBook.vcf", people);
    open();
    // A person with two numbers counts twice, one without any once.
    EXPECT_EQ(screen->MainSearchBar()->placeholder(), "搜索 | 27位联系人");
    auto& table = *screen->MainTableView();
    std::vector<std::string> headers;
    for (int s = 0; s < table.numberOfSections(); ++s) {
        auto header = std::dynamic_pointer_cast<Label>(screen->viewForHeader(table, s));
        ASSERT_NE(header, nullptr);
        headers.push_back(header->text());
        EXPECT_EQ(header->frame().height, 25);
    }
    // Each letter once, in A to Z order (曾 as a family name reads zeng).
    EXPECT_EQ(headers, (std::vector<std::string>{"  B", "  L", "  W", "  Y", "  Z"}));
    EXPECT_EQ(table.sectionIndexTitles().size(), 26u);
    // Family name first, without a space for Chinese names and with one for
    // Latin names; the cleaned number on the right.
    ASSERT_NE(cell(1, 0), nullptr);
    EXPECT_EQ(cell(1, 0)->textLabel()->text(), "李四");
    EXPECT_EQ(cell(1, 0)->detailTextLabel()->text(), "13700000001");
    ASSERT_NE(cell(0, 0), nullptr);
    EXPECT_EQ(cell(0, 0)->textLabel()->text(), "Berg Anna");
    EXPECT_EQ(cell(2, 0)->detailTextLabel()->text(), "");
    // 曾 (zeng) before 张 (zhang); "+86" is gone.
    ASSERT_EQ(screen->model().groups().size(), 5u);
    ASSERT_EQ(screen->model().groups()[4].people.size(), 4u);
    EXPECT_EQ(screen->model().groups()[4].people[0].compositeName, "曾小贤");
    EXPECT_EQ(screen->model().groups()[4].people[2].phoneNumber, "13912345678");

    auto expectedOffset = [&](int section) {
        return std::max(0.0, std::min(table.rectForHeader(section).y, table.contentSize().height - table.bounds().height));
    };
    ASSERT_GT(expectedOffset(2), 0);
    // The letter shows while the finger is on the index, and goes when it lifts.
    ASSERT_TRUE(touchIndexLetter('W'));
    EXPECT_TRUE(ui.isVisible(*screen->sectionAlertView()));
    EXPECT_EQ(screen->sectionAlertView()->text(), "W");
    EXPECT_NEAR(table.contentOffset().y, expectedOffset(2), 1.0);
    ASSERT_FALSE(ui.snapshot("contact_list_index").empty());
    ui.lift();
    advance(0);
    EXPECT_FALSE(ui.isVisible(*screen->sectionAlertView()));
    EXPECT_NEAR(table.contentOffset().y, expectedOffset(2), 1.0);  // the list stays where the letter took it
    ASSERT_FALSE(ui.snapshot("contact_list_index_lifted").empty());

    // A letter without a group shows the letter and goes to the nearest later group.
    ASSERT_TRUE(touchIndexLetter('C'));
    EXPECT_TRUE(ui.isVisible(*screen->sectionAlertView()));
    EXPECT_EQ(screen->sectionAlertView()->text(), "C");
    EXPECT_NEAR(table.contentOffset().y, expectedOffset(1), 1.0);
    ui.lift();
    EXPECT_FALSE(ui.isVisible(*screen->sectionAlertView()));
    // A drag of the list hides it too.
    ASSERT_TRUE(touchIndexLetter('L'));
    EXPECT_TRUE(ui.isVisible(*screen->sectionAlertView()));
    screen->scrollViewWillBeginDragging(table);
    EXPECT_FALSE(ui.isVisible(*screen->sectionAlertView()));
    ui.lift();
}

TEST_F(AddressBookScreenTest, TheSampleBookListsEachLetterOnceInOrderWithLatinNamesSpaced) {
    // The book the run command seeds, read as its seeder reads it.
    std::ifstream in(VELKOR_SAMPLE_ADDRESS_BOOK);
    const auto entries = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(entries.is_array());
    std::vector<AddressBookPerson> people;
    for (const auto& entry : entries) {
        std::vector<std::string> numbers;
        for (const auto& phone : entry.value("phones", nlohmann::json::array())) numbers.push_back(phone.get<std::string>());
        people.push_back(bookPerson(entry.value("last", ""), entry.value("first", ""), numbers));
    }
    vk::test::seedAddressBook(dataRoot / "AddressBook.vcf", people);
    open();
    std::vector<std::string> keys;
    for (const auto& group : screen->model().groups()) keys.push_back(group.key);
    ASSERT_FALSE(keys.empty());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i - 1] + " then " + keys[i]);
        // Strictly rising: each key once, "#" (after "Z" in bytes too) last.
        const auto rank = [](const std::string& key) { return key == "#" ? std::string("[") : key; };
        EXPECT_LT(rank(keys[i - 1]), rank(keys[i]));
    }
    // The surnames read otherwise sit in their own letter's group.
    auto keyOf = [&](const std::string& name) {
        for (const auto& group : screen->model().groups())
            for (const auto& m : group.people)
                if (m.compositeName == name) return group.key;
        return std::string("?");
    };
    EXPECT_EQ(keyOf("曾小贤"), "Z");
    EXPECT_EQ(keyOf("乐嘉"), "Y");
    EXPECT_EQ(keyOf("单田芳"), "S");
    EXPECT_EQ(keyOf("Brown David"), "B");
    // Latin family and given names with a space, Chinese ones without.
    EXPECT_NE(ui.find("Brown David"), nullptr);
    EXPECT_EQ(ui.find("BrownDavid"), nullptr);
    EXPECT_NE(ui.find("陈静"), nullptr);
    ASSERT_FALSE(ui.snapshot("contacts_sample_book_order").empty());
}

TEST_F(AddressBookScreenTest, SearchShowsMatchesWithTheTextInRedAndClearingShowsGroups) {
    vk::test::seedAddressBook(dataRoot / "AddressBook.vcf", samplePeople());
    open();
    typeSearch("1");
    auto& table = *screen->MainTableView();
    EXPECT_EQ(table.numberOfSections(), 1);
    EXPECT_EQ(table.numberOfRows(0), 6);
    EXPECT_TRUE(table.sectionIndexTitles().empty());
    ASSERT_TRUE(ui.type("38"));
    settle();
    ASSERT_EQ(table.numberOfRows(0), 1);
    auto row = cell(0, 0);
    EXPECT_EQ(row->textLabel()->text(), "张三");
    const auto detail = row->detailTextLabel()->attributedText();
    EXPECT_EQ(detail.text, "13800138000");
    std::string red;
    for (const auto& run : detail.runs) {
        if (run.color == Color::redColor()) red += detail.text.substr(run.start, run.length);
    }
    EXPECT_EQ(red, "138");
    ASSERT_FALSE(ui.snapshot("contact_list_search").empty());

    ASSERT_TRUE(ui.backspace(2));
    settle();
    EXPECT_EQ(table.numberOfRows(0), 6);
    ASSERT_TRUE(ui.backspace(1));
    settle();
    EXPECT_EQ(table.numberOfSections(), 4);
    EXPECT_EQ(table.sectionIndexTitles().size(), 26u);
}

TEST_F(AddressBookScreenTest, TappingAContactCallsItThroughTheOverlay) {
    vk::test::seedAddressBook(dataRoot / "AddressBook.vcf", samplePeople());
    // The reply is held, so the overlay is still dialling when it is looked at.
    auto reply = vk::test::ScriptedReply::json({{"result", 1}, {"tip", ""}});
    reply.heldBy = "call";
    service.reply("Call", reply);
    open();
    ASSERT_TRUE(ui.tap("13700000001"));
    auto calls = waitForRequests("Call");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value("PhoneNo"), "13700000001");
    EXPECT_EQ(screen->phoneName(), "李四");
    EXPECT_NE(ui.find("正在拨号中"), nullptr);
    auto stored = records();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].CallNoName, "李四");
    EXPECT_EQ(stored[0].CallNo, "13700000001");
    service.release("call");
}

TEST_F(AddressBookScreenTest, AContactWithoutANumberPlacesNoCall) {
    vk::test::seedAddressBook(dataRoot / "AddressBook.vcf", samplePeople());
    open();
    ASSERT_TRUE(ui.tap("王五"));
    EXPECT_NE(ui.find("该联系人没有号码"), nullptr);
    EXPECT_EQ(ui.find("正在拨号中"), nullptr);
    EXPECT_TRUE(records().empty());
    settle();
    EXPECT_TRUE(service.requestsFor("Call").empty());
}

TEST_F(AddressBookScreenTest, WithoutAccessTheListIsEmpty) {
    vk::test::seedAddressBook(dataRoot / "AddressBook.vcf", samplePeople());
    auto configuration = AddressBookStore::configuration();
    configuration.authorization = AddressBookAuthorization::Denied;
    AddressBookStore::configure(configuration);
    open();
    settle();
    screen->MainTableView()->layoutIfNeeded();
    EXPECT_EQ(screen->MainSearchBar()->placeholder(), "搜索 | 0位联系人");
    EXPECT_EQ(screen->MainTableView()->numberOfSections(), 0);
    EXPECT_EQ(screen->MainTableView()->sectionIndexTitles().size(), 26u);
}

} // namespace

namespace {

TEST_F(AddressBookScreenTest, OddPeopleListAndSearchWithoutHarm) {
    std::vector<std::string> many;
    for (int i = 0; i < 500; ++i) many.push_back("1390000" + std::to_string(1000 + i));
    const std::string longName(10000, 'x');
    vk::test::seedAddressBook(dataRoot / "AddressBook.vcf",
                              {
                                  vk::test::bookPerson("多", "号", many),             // 500 numbers
                                  vk::test::bookPerson(longName, "", {"13800000001"}),  // 10,000 characters
                                  vk::test::bookPerson("😀😀", "", {"13800000002"}),    // only emoji
                                  vk::test::bookPerson("   ", "", {"13800000003"}),     // only spaces
                                  vk::test::bookPerson("Letters", "", {"138abc00004"}), // letters in the number
                              });
    open();
    EXPECT_EQ(screen->MainSearchBar()->placeholder(), "搜索 | 504位联系人");
    std::map<std::string, std::size_t> byKey;
    for (const auto& group : screen->model().groups()) byKey[group.key] += group.people.size();
    EXPECT_EQ(byKey["D"], 500u);
    EXPECT_EQ(byKey["X"], 1u);
    EXPECT_EQ(byKey["L"], 1u);
    EXPECT_EQ(byKey["#"], 2u);  // the emoji and the spaces

    struct Case {
        std::string text;
        std::size_t matches;
    };
    // Letters in a number are found by no digit search, and the name search
    // does not look at numbers.
    const Case cases[] = {{"13900001499", 1}, {"1390000", 500}, {"xxxx", 1}, {"😀", 1}, {"abc", 0}, {"13800000", 3}, {"lett", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        screen->searchBarTextDidChange(*screen->MainSearchBar(), c.text);
        settle();
        EXPECT_EQ(screen->model().searchResults().size(), c.matches);
        screen->MainTableView()->layoutIfNeeded();
    }
    EXPECT_FALSE(ui.snapshot("contact_list_odd_people").empty());
}

} // namespace

namespace {

// A phone set to Chinese lists the Latin and Chinese names of a letter
// together, by the Latin name's letters and the Chinese name's pinyin.
TEST_F(AddressBookScreenTest, LatinAndChineseNamesOfALetterInterleave) {
    vk::test::seedAddressBook(dataRoot / "AddressBook.vcf",
                              {
                                  bookPerson("罗", "刚", {"13800000001"}),
                                  bookPerson("Lee", "Kevin", {"13800000002"}),
                                  bookPerson("郭", "涛", {"13800000003"}),
                                  bookPerson("Garcia", "Maria", {"13800000004"}),
                                  bookPerson("孙", "丽", {"13800000005"}),
                                  bookPerson("Smith", "Anna", {"13800000006"}),
                                  bookPerson("李", "娜", {"13800000007"}),
                                  bookPerson("高", "明", {"13800000010"}),
                              });
    open();
    std::vector<std::string> shown;
    for (const auto& group : screen->model().groups()) {
        std::string line = group.key + ":";
        for (const auto& person : group.people) line += " " + person.compositeName.value_or("");
        shown.push_back(line);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"G: 高明 Garcia Maria 郭涛", "L: Lee Kevin 李娜 罗刚", "S: Smith Anna 孙丽"}));
    auto& table = *screen->MainTableView();
    ASSERT_NE(cell(1, 0), nullptr);
    EXPECT_EQ(cell(1, 0)->textLabel()->text(), "Lee Kevin");
    EXPECT_EQ(cell(1, 2)->textLabel()->text(), "罗刚");
    EXPECT_NE(ui.find("孙丽"), nullptr) << "every row on screen";
    EXPECT_EQ(table.numberOfSections(), 3);
    ASSERT_FALSE(ui.snapshot("contact_list_latin_and_chinese_interleaved").empty());
}

// A heavy user's book of 100,000 people: reading, ordering and grouping run
// off the main thread, and the main thread takes the finished groups in
// slices. No turn of the main queue adds more than a slice to the list; the
// list shows what has come, and in the end every contact, in order, with a
// search typed meanwhile answered once all are there.
TEST_F(AddressBookScreenTest, AHundredThousandContactsComeToTheMainThreadInBoundedSlices) {
    constexpr std::size_t kPeople = 100000;
    const char* families[] = {"王", "李", "张", "刘", "陈", "杨", "Smith", "Lee", "Garcia", "赵"};
    const char* givens[] = {"伟", "芳", "娜", "Anna", "Kevin", "建华", "丽", "强"};
    std::vector<AddressBookPerson> people;
    people.reserve(kPeople);
    for (std::size_t i = 0; i < kPeople; ++i) {
        people.push_back(bookPerson(families[i % std::size(families)], givens[(i / 10) % std::size(givens)],
                                    {"139" + std::to_string(10000000 + i)}));
        people.back().recordId = static_cast<std::int64_t>(i) + 1;
    }
    people[kPeople / 2] = bookPerson("阿", "爱", {"13600000000"});  // first in name order
    people[kPeople / 2].recordId = static_cast<std::int64_t>(kPeople / 2) + 1;
    const auto file = dataRoot / "AddressBook.vcf";
    ASSERT_TRUE(writeFileAtomically(file, VCard::write(people, NameOrder::LastNameFirst)));
    AddressBookConfiguration configuration;
    configuration.file = file;
    configuration.authorization = AddressBookAuthorization::Authorized;
    AddressBookStore::configure(configuration);

    screen = std::make_shared<AddressBookViewController>();
    window = View::make<Window>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    // Typed before the list is there.
    screen->searchBarTextDidChange(*screen->MainSearchBar(), "1391000004");

    std::vector<std::size_t> taken;  // the contacts each turn of the main queue added
    std::size_t shown = 0;
    std::size_t turns = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (screen->model().isLoading() && std::chrono::steady_clock::now() < deadline) {
        RunLoop::main().runOnce(0.01);
        ++turns;
        const std::size_t now = screen->model().personCount();
        if (now != shown) {
            taken.push_back(now - shown);
            shown = now;
            // What has come is on screen.
            EXPECT_EQ(screen->MainSearchBar()->placeholder(), "搜索 | " + std::to_string(now) + "位联系人");
        }
    }
    ASSERT_FALSE(screen->model().isLoading()) << "the book did not come";
    ASSERT_FALSE(taken.empty());
    EXPECT_LE(*std::max_element(taken.begin(), taken.end()), AddressBookLoader::kSliceModels);
    EXPECT_GE(taken.size(), kPeople / AddressBookLoader::kSliceModels);
    EXPECT_EQ(shown, kPeople);

    settle();
    ASSERT_EQ(screen->model().oldSearchText(), std::optional<std::string>("1391000004"));
    ASSERT_EQ(screen->model().searchResultCount(), 10u);  // 139 1000 0040 to 0049
    EXPECT_EQ(screen->model().modelAt(0, 0)->phoneNumber, "13910000044");  // 陈 (chen) first among them

    screen->searchBarTextDidChange(*screen->MainSearchBar(), "");
    EXPECT_EQ(screen->MainSearchBar()->placeholder(), "搜索 | 100000位联系人");
    std::size_t rows = 0;
    for (int s = 0; s < screen->MainTableView()->numberOfSections(); ++s) rows += screen->MainTableView()->numberOfRows(s);
    EXPECT_EQ(rows, kPeople);
    ASSERT_NE(cell(0, 0), nullptr);
    EXPECT_EQ(cell(0, 0)->textLabel()->text(), "阿爱");
    EXPECT_NE(ui.find("13600000000"), nullptr);
}

} // namespace

namespace {

// A book larger than the phone reads is refused: the list stays empty and
// says why, and the book is left as it is.
TEST_F(AddressBookScreenTest, ABookTooLargeToReadIsRefusedWithTheReason) {
    vk::test::seedAddressBook(dataRoot / "AddressBook.vcf", samplePeople());
    const std::string before = readFile(dataRoot / "AddressBook.vcf").value_or("");
    auto configuration = AddressBookStore::configuration();
    configuration.largestFileBytes = 64;
    AddressBookStore::configure(configuration);
    open();
    EXPECT_EQ(screen->MainSearchBar()->placeholder(), "搜索 | 0位联系人");
    EXPECT_EQ(screen->MainTableView()->numberOfSections(), 0);
    ASSERT_NE(screen->unreadableLabel(), nullptr);
    EXPECT_NE(screen->unreadableLabel()->text().find("通讯录文件过大"), std::string::npos);
    EXPECT_TRUE(ui.isVisible(*screen->unreadableLabel()));
    EXPECT_EQ(readFile(dataRoot / "AddressBook.vcf"), before);
    ASSERT_FALSE(ui.snapshot("contact_list_book_too_large").empty());
}

} // namespace
