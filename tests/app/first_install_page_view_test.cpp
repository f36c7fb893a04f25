#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/FirstInstallPageView.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/device/AddressBookStore.h"
#include "platform/device/Device.h"
#include "platform/render/Image.h"
#include "platform/storage/Settings.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "service/SettingKeys.h"
#include "support/TestEnvironment.h"

using namespace vk;

namespace {

using Answer = AddressBookConfiguration::Answer;
using Auth = AddressBookAuthorization;

const std::vector<std::string> kLines = {"13900000001", "13900000002", "13900000003"};

AddressBookPerson person(std::string first, std::string last, std::vector<LabeledPhone> phones) {
    AddressBookPerson p;
    p.firstName = std::move(first);
    p.lastName = std::move(last);
    p.phones = std::move(phones);
    return p;
}

std::string contentOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

class FirstDataTest : public vk::test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        auto settings = testSettings();
        settings["merchant"]["hotlines"] = kLines;
        Settings::install(settings);
        file = dataRoot / "AddressBook.vcf";
        configure(Auth::Authorized, Answer::Grant);
    }
    void TearDown() override {
        AddressBookStore::resetConfiguration();
        TestEnvironment::TearDown();
    }
    void configure(Auth status, Answer answer) {
        AddressBookConfiguration configuration;
        configuration.file = file;
        configuration.authorization = status;
        configuration.accessAnswer = answer;
        AddressBookStore::configure(configuration);
    }
    // Puts people into the book whatever the app's access.
    void seed(std::vector<AddressBookPerson> people) {
        const auto status = AddressBookStore::configuration();
        configure(Auth::Authorized, Answer::Grant);
        auto store = AddressBookStore::open();
        for (auto& p : people) ASSERT_TRUE(store->addPerson(p));
        ASSERT_TRUE(store->save());
        AddressBookStore::configure(status);
    }
    // The book as it is on disk, read with access whatever the app's.
    std::vector<AddressBookPerson> bookNow() {
        const auto status = AddressBookStore::configuration();
        configure(Auth::Authorized, Answer::Grant);
        auto store = AddressBookStore::open();
        AddressBookStore::configure(status);
        return store ? store->people() : std::vector<AddressBookPerson>();
    }
    std::vector<AddressBookPerson> hotlinesNow() {
        std::vector<AddressBookPerson> found;
        for (auto& p : bookNow())
            if (p.firstName == FirstInstallPageView::kHotlineName) found.push_back(p);
        return found;
    }
    // Lets the background work finish, then the main queue, until both are
    // done (an answer on the main queue sends the work back to the global one).
    void finishWork() {
        for (int i = 0; i < 3; ++i) {
            Queue::global().waitIdle();
            advance(0);
        }
    }
    std::optional<bool> flag() { return UserDefaults::standard()->boolValue(FirstInstallPageView::kAlreadyInstallKey); }

    std::filesystem::path file;
};

TEST(FirstInstallHotline, TheContactCarriesEveryLineWithItsLabelAndTheLogo) {
    const ABPersonModel contact = FirstInstallPageView::hotlineContact(kLines);
    EXPECT_EQ(contact.firstName, "Velkor专线");
    ASSERT_EQ(contact.phone.size(), 3u);
    EXPECT_EQ(contact.phone[0].phoneNumber, "13900000001");
    EXPECT_EQ(contact.phone[2].phoneNumber, "13900000003");
    EXPECT_EQ(contact.phoneLabels, (std::vector<std::string>{"专线0", "专线1", "专线2"}));
    auto logo = Image::named("logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(contact.userImage(), logo);

    const ABPersonModel none = FirstInstallPageView::hotlineContact({});
    EXPECT_TRUE(none.phone.empty());
    EXPECT_TRUE(none.phoneLabels.empty());
}

// Each run starts from the book and the flag of its row and ends with the
// hotline contacts and the flag of its row.
TEST_F(FirstDataTest, FirstRunWritesTheHotlineOnceAndRemovesEarlierCopies) {
    struct Case {
        const char* name;
        Auth status;
        Answer answer;
        int earlierCopies;       // hotline contacts already in the book
        bool flagBefore;
        int hotlinesAfter;       // hotline contacts in the book afterwards
        bool newContact;         // the one left is the one with the configured lines
        bool flagAfter;          // the first run is over: the contact is on disk, or the user said no
    };
    const Case cases[] = {
        {"granted, empty book", Auth::Authorized, Answer::Grant, 0, false, 1, true, true},
        {"granted, two earlier copies", Auth::Authorized, Answer::Grant, 2, false, 1, true, true},
        {"flag already set", Auth::Authorized, Answer::Grant, 2, true, 2, false, true},
        {"refused before", Auth::Denied, Answer::Grant, 1, false, 1, false, true},
        {"undecided, user grants", Auth::NotDetermined, Answer::Grant, 2, false, 1, true, true},
        {"undecided, user refuses", Auth::NotDetermined, Answer::Deny, 1, false, 1, false, true},
        // No answer: the next launch asks again.
        {"undecided, the request fails", Auth::NotDetermined, Answer::Fail, 1, false, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        UserDefaults::standard()->remove(FirstInstallPageView::kAlreadyInstallKey);
        if (c.flagBefore) UserDefaults::standard()->setBool(FirstInstallPageView::kAlreadyInstallKey, true);

        std::vector<AddressBookPerson> seeded = {
            person("三", "张", {{phone_label::mobile, "13800000000"}}),
            // Only the first name counts: these two stay.
            person("Velkor专线旧", "", {{"", "13700000000"}}),
            person("", "Velkor专线", {{"", "13700000001"}}),
        };
        for (int i = 0; i < c.earlierCopies; ++i)
            seeded.push_back(person("Velkor专线", "", {{"专线0", "13600000000"}, {"专线1", "1360000000" + std::to_string(i)}}));
        seed(seeded);
        configure(c.status, c.answer);
        const std::string before = contentOf(file);

        FirstInstallPageView::firstData();
        finishWork();

        EXPECT_EQ(flag().value_or(false), c.flagAfter);
        const auto hotlines = hotlinesNow();
        EXPECT_EQ(static_cast<int>(hotlines.size()), c.hotlinesAfter);
        EXPECT_EQ(bookNow().size(), 3u + static_cast<std::size_t>(c.hotlinesAfter));
        if (c.newContact) {
            ASSERT_EQ(hotlines.size(), 1u);
            const auto& written = hotlines.front();
            ASSERT_EQ(written.phones.size(), kLines.size());
            for (std::size_t i = 0; i < kLines.size(); ++i) {
                EXPECT_EQ(written.phones[i].number, kLines[i]);
                EXPECT_EQ(written.phones[i].label, "专线" + std::to_string(i));
            }
            EXPECT_TRUE(written.hasImage());
            EXPECT_TRUE(written.lastName.empty());
        } else {
            EXPECT_EQ(contentOf(file), before) << "the book was touched";
        }
    }
}

// The flag says the contact is on disk: while access waits for the user's
// answer it is not set, so a run stopped then (or before the save) leaves
// the next launch to write the contact.
TEST_F(FirstDataTest, UndecidedAccessWaitsForTheAnswerOnTheMainQueueAndSoDoesTheFlag) {
    seed({person("Velkor专线", "", {{"", "13600000000"}})});
    configure(Auth::NotDetermined, Answer::Grant);

    FirstInstallPageView::firstData();
    Queue::global().waitIdle();
    // The background part waits for the answer: no flag, the book as it was.
    EXPECT_FALSE(flag().has_value());
    ASSERT_EQ(hotlinesNow().size(), 1u);
    EXPECT_EQ(hotlinesNow().front().phones.front().number, "13600000000");

    finishWork();
    EXPECT_EQ(flag(), std::optional<bool>(true));
    const auto hotlines = hotlinesNow();
    ASSERT_EQ(hotlines.size(), 1u);
    EXPECT_EQ(hotlines.front().phones.size(), kLines.size());
}

// Another writer that read the book before the contact was added (the user
// deleting a contact meanwhile) saves its own change onto the book as it
// stands: the contact stays.
TEST_F(FirstDataTest, AWriterThatReadTheBookBeforeKeepsTheHotline) {
    std::vector<AddressBookPerson> hundred;
    for (int i = 0; i < 100; ++i) hundred.push_back(person("名" + std::to_string(i), "姓", {{"", "13800" + std::to_string(100000 + i)}}));
    seed(hundred);
    auto other = AddressBookStore::open();
    ASSERT_TRUE(other);

    FirstInstallPageView::firstData();
    finishWork();
    ASSERT_EQ(hotlinesNow().size(), 1u);
    EXPECT_EQ(flag(), std::optional<bool>(true));

    ASSERT_TRUE(other->removePerson(other->people()[7].recordId));
    ASSERT_TRUE(other->save());
    EXPECT_EQ(hotlinesNow().size(), 1u);
    EXPECT_EQ(bookNow().size(), 100u);
}

// A save that fails sets no flag: the next launch writes the contact.
TEST_F(FirstDataTest, AFailedSaveLeavesTheContactToTheNextLaunch) {
    seed({person("三", "张", {{"", "13800000000"}})});
    auto configuration = AddressBookStore::configuration();
    configuration.largestFileBytes = 8;  // the book cannot be read, nor written over
    AddressBookStore::configure(configuration);
    const std::string before = contentOf(file);

    FirstInstallPageView::firstData();
    finishWork();
    EXPECT_FALSE(flag().has_value());
    EXPECT_EQ(contentOf(file), before);

    configuration.largestFileBytes = 1u << 20;
    AddressBookStore::configure(configuration);
    UserDefaults::resetStandard();
    FirstInstallPageView::firstData();
    finishWork();
    EXPECT_EQ(flag(), std::optional<bool>(true));
    EXPECT_EQ(hotlinesNow().size(), 1u);
}

TEST_F(FirstDataTest, ASecondLaunchLeavesTheBookAlone) {
    FirstInstallPageView::firstData();
    finishWork();
    ASSERT_EQ(hotlinesNow().size(), 1u);
    // The user removes the contact by hand: it does not come back.
    {
        auto store = AddressBookStore::open();
        ASSERT_TRUE(store->removePerson(hotlinesNow().front().recordId));
        ASSERT_TRUE(store->save());
    }
    const std::string before = contentOf(file);

    UserDefaults::resetStandard();  // the next launch reads the stored flag
    FirstInstallPageView::firstData();
    finishWork();
    EXPECT_EQ(contentOf(file), before);
    EXPECT_TRUE(hotlinesNow().empty());
}

TEST_F(FirstDataTest, ARefusedFirstRunIsNotRepeatedOnceAccessIsGiven) {
    configure(Auth::NotDetermined, Answer::Deny);
    FirstInstallPageView::firstData();
    finishWork();
    EXPECT_TRUE(bookNow().empty());

    configure(Auth::Authorized, Answer::Grant);
    FirstInstallPageView::firstData();
    finishWork();
    EXPECT_TRUE(bookNow().empty());
}

TEST_F(FirstDataTest, WithoutHotlineSettingNothingIsWrittenAndTheNextLaunchTriesAgain) {
    auto settings = testSettings();
    settings["merchant"].erase("hotlines");
    Settings::install(settings);
    FirstInstallPageView::firstData();
    finishWork();
    EXPECT_TRUE(bookNow().empty());
    EXPECT_FALSE(flag().has_value());
}

// The guide pages.
TEST(FirstInstallGuide, PicturesAndSpacingsFollowTheScreensPixelSize) {
    using Style = FirstInstallPageView::GuideStyle;
    const struct {
        int width, height;
        Style style;
    } cases[] = {
        {1242, 2208, {"1242_2208", 45, 135}},
        {750, 1334, {"750_1334", 30, 120}},
        {640, 1136, {"640_1136", 30, 100}},
        {640, 960, {"640_960", 25, 80}},
        {2208, 1242, {"640_960", 25, 80}},  // any other size
        {1080, 1920, {"640_960", 25, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(FirstInstallPageView::guideStyleForPixelSize(c.width, c.height), c.style);
    }
}

class FirstInstallGuideView : public vk::test::TestEnvironment {
protected:
    void TearDown() override {
        Device::configure(DeviceProfile{});
        TestEnvironment::TearDown();
    }
};

TEST_F(FirstInstallGuideView, ThreePagesSideBySideWithTheEnterButtonOnTheLast) {
    DeviceProfile profile;
    profile.screenSize = {375, 667};
    profile.screenScale = 2;
    Device::configure(profile);

    auto root = View::make(Screen::main().bounds());
    auto guide = FirstInstallPageView::create();
    root->addSubview(guide);
    root->layoutIfNeeded();
    guide->layoutIfNeeded();

    EXPECT_EQ(guide->dataSource(), (std::vector<std::string>{"750_1334_0", "750_1334_1", "750_1334_2"}));
    EXPECT_EQ(guide->spacingForUIPageControl(), 30);
    EXPECT_EQ(guide->spacingForEnterBtn(), 120);
    EXPECT_EQ(guide->pageControl()->frame(), (Rect{0, 667 - 15 - 30, 375, 15}));
    EXPECT_EQ(guide->pageControl()->numberOfPages(), 3);

    auto& pages = *guide->photoCollectionView();
    pages.layoutIfNeeded();
    EXPECT_TRUE(pages.isPagingEnabled());
    ASSERT_EQ(pages.numberOfSections(), 3);
    EXPECT_EQ(pages.layout()->contentSize(), (Size{3 * 375, 667}));
    EXPECT_EQ(pages.layout()->frameForItem({2, 0}), (Rect{750, 0, 375, 667}));

    // The last page: its picture and the enter button.
    pages.setContentOffset({750, 0});
    pages.layoutIfNeeded();
    auto last = pages.cellForItem({2, 0});
    ASSERT_NE(last, nullptr);
    auto* image = dynamic_cast<ImageView*>(last->viewWithTag(FirstInstallPageView::kPageImageTag));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->image(), Image::named("750_1334_2"));
    auto* enter = dynamic_cast<Button*>(last->viewWithTag(FirstInstallPageView::kEnterButtonTag));
    ASSERT_NE(enter, nullptr);
    EXPECT_FALSE(enter->isHidden());
    EXPECT_EQ(enter->frame(), (Rect{(375 - 140) / 2.0, 667 - 40 - 120, 140, 50}));
    guide->scrollViewDidEndDecelerating(pages);
    EXPECT_EQ(guide->pageControl()->currentPage(), 2);

    // The first page has none.
    pages.setContentOffset({0, 0});
    pages.layoutIfNeeded();
    auto first = pages.cellForItem({0, 0});
    ASSERT_NE(first, nullptr);
    auto* firstEnter = first->viewWithTag(FirstInstallPageView::kEnterButtonTag);
    EXPECT_TRUE(firstEnter == nullptr || firstEnter->isHidden());

    // Enter fades the guide to 0.3 in 0.3 s and removes it.
    enter->sendActions(ControlEvent::TouchUpInside);
    EXPECT_EQ(guide->alpha(), 0.3);
    advance(0.29);
    EXPECT_EQ(guide->superview(), root.get());
    advance(0.01);
    EXPECT_EQ(guide->superview(), nullptr);
}

TEST_F(FirstInstallGuideView, SkipButtonAndBringingToFront) {
    auto root = View::make(Screen::main().bounds());
    auto guide = FirstInstallPageView::create();
    root->addSubview(guide);
    root->addSubview(View::make(Rect{0, 0, 10, 10}));
    EXPECT_EQ(guide->skipBtn(), nullptr);
    guide->setShowSkipBtn(true);
    EXPECT_TRUE(guide->showSkipBtn());
    ASSERT_NE(guide->skipBtn(), nullptr);
    EXPECT_EQ(guide->skipBtn()->frame(), (Rect{20, 10, 60.5, 44}));
    EXPECT_EQ(guide->skipBtn()->currentTitle(), "");
    guide->updateUI();
    EXPECT_EQ(root->subviews().back().get(), guide.get());
}
