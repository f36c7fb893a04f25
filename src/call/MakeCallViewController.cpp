/*
 * Runs the dial tab's root screen: it builds the header, the ad banner, the hidden match list and
 * the pad, and acts as delegate for the pad, list, banner and calling overlay. Call records and
 * contacts load asynchronously, waiting for the first frame at launch, and are held as shared
 * lists. A background job matches them against the pad's number, and its result is accepted only
 * while those lists and that number are still current. Login state is watched through
 * notifications and a next-turn timer, so the login screens come up only while this screen is in
 * front.
 */
#include "call/MakeCallViewController.h"

#include "call/CallRecordCell.h"
#include "calling/CallingView.h"
#include "model/CallHistoryDBHelper.h"
#include "model/UserGlobal.h"
#include "platform/core/Queue.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "screens/BaseWebViewController.h"
#include "service/ADShareModuleData.h"
#include "service/Errands.h"
#include "service/ServiceNames.h"
#include "service/UserModuleData.h"
#include "text/StringHelpers.h"
#include "widgets/ADScrollView.h"
#include "widgets/Theme.h"
#include "widgets/UserInfoMinuteView.h"
#include "wiring/AppWindow.h"
#include "wiring/CommandFailure.h"
#include "wiring/ScreenRegistry.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {

// The dial screen reckons its tab bar this tall in its own layout.
constexpr double kDialTabBarHeight = 44;
// Height of the talk-time header; the banner and the low list start right under it.
constexpr double kHeaderHeight = 50;
// Distance from the screen's bottom used both to place the low pad and to bound the banner's
// height.
constexpr double kLowPadOffset = 245;
// Handed to the banner as its timing, in seconds.
constexpr double kBannerSeconds = 3.0;

} // namespace

DialScreenLayout DialScreenLayout::forScreen(Size screen) {
    const double h = screen.height;
    const double w = screen.width;
    DialScreenLayout layout;
    layout.header = {0, 0, w, kHeaderHeight};
    // Takes the tab bar height off twice: on a 667-point screen the banner is 667 − 245 − 44 − 44
    // = 334 high, starting at y 50.
    layout.banner = {0, kHeaderHeight, w, h - kLowPadOffset - kDialTabBarHeight - kDialTabBarHeight};
    layout.list = {0, kHeaderHeight, w, h - Theme::kBarsHeight - kHeaderHeight - kDialTabBarHeight};
    // Starts at the top and adds the header's 50 points back, so the raised list also covers the
    // header, which movePad hides.
    layout.raisedList = {0, 0, w, h - Theme::kBarsHeight - kHeaderHeight - kDialTabBarHeight + kHeaderHeight};
    // Both pads have the keyboard's height and differ only in y.
    layout.lowPad = {0, h - kLowPadOffset - kDialTabBarHeight - Theme::kBarsHeight, w, CallKeyboardView::kHeight};
    layout.raisedPad = {0, h - CallKeyboardView::kHeight - kDialTabBarHeight - Theme::kBarsHeight, w,
                        CallKeyboardView::kHeight};
    return layout;
}

// Each function in Needs may be empty and is checked before use.
MakeCallViewController::MakeCallViewController(Needs needs) : needs_(std::move(needs)) { setTitle(kTitle); }

void MakeCallViewController::createViews() {
    view()->setBackgroundColor(Color::whiteColor());
    // Once this screen stands in its window, which presents them.
    if (!UserGlobal::sharedUserGlobal().getIsLogin()) showLoginForVisitorNextTurn();

    // Computed from the main screen's bounds; movePad works the same layout out again on each move
    // rather than storing it.
    const auto layout = DialScreenLayout::forScreen(Screen::main().bounds().size());
    userInfoView_ = UserInfoMinuteView::create(layout.header);
    view()->addSubview(userInfoView_);
    adView_ = ADScrollView::make(layout.banner, kBannerSeconds);
    // Captures this, so it is wrapped in scope().guard like the other callbacks here that do.
    adView_->setTapActionBlock(scope().guard([this](std::int64_t index) { bannerTapped(index); }));
    view()->addSubview(adView_);

    tableView_ = View::make<TableView>(layout.list, TableView::Style::Plain);
    // Stays hidden until a number is typed; movePad(true) shows it.
    tableView_->setHidden(true);
    tableView_->setDataSource(weakSelfAs<MakeCallViewController>());
    tableView_->setDelegate(weakSelfAs<MakeCallViewController>());
    view()->addSubview(tableView_);

    keyboardView_ = CallKeyboardView::create(layout.lowPad);
    keyboardView_->setDelegate(weakSelfAs<MakeCallViewController>());
    view()->addSubview(keyboardView_);

    // Held by the screen's scope; the follow-up after a call goes to Errands::keepFollowUp
    // instead.
    scope().keep(UserModuleData::requestAccountInfo());
    requestPicAdvertListWithAdvertPosID();
    readAddBookList();
}

void MakeCallViewController::createEvents() {
    // Login and user-info changes reload only the banner ads; records are read again in
    // viewWillAppear.
    auto reload = [this](const Notification&) { requestPicAdvertListWithAdvertPosID(); };
    scope().observe(notification::login, reload);
    scope().observe(notification::userInfoChanged, reload);
    // Whoever logged the user out closes or presents its own screens first.
    scope().observe(notification::logout, [this](const Notification&) { showLoginForVisitorNextTurn(); });
}

void MakeCallViewController::viewDidAppear(bool animated) {
    NaviRootViewController::viewDidAppear(animated);
    // Checks on every appearance, so a visitor coming back to this tab meets the login screens
    // again.
    showLoginForVisitor();
}

void MakeCallViewController::showLoginForVisitorNextTurn() {
    // The screen owns the timer: it never fires for a screen that went.
    loginCheck_ = Timer::scheduled(0, false, scope().guard([this](Timer&) { showLoginForVisitor(); }));
}

void MakeCallViewController::showLoginForVisitor() {
    // A logged-in user or a screen not on display needs nothing.
    if (UserGlobal::sharedUserGlobal().getIsLogin() || !isVisible()) return;
    // At launch the first frame shows this screen alone: the login screens
    // come on the turn after it.
    if (Application::shared().awaitingFirstFrame()) {
        firstFrameToken_ = NotificationCenter::defaultCenter().addObserver(
            Application::DidDrawFirstFrameNotification, nullptr,
            scope().guard([this](const Notification&) { showLoginForVisitorNextTurn(); }));
        return;
    }
    // Only while this screen is the one in front: not under a pushed screen
    // or another tab, nor under screens someone presented.
    ViewController* root = AppWindow::rootController();
    // With no root or another controller in front, nothing shows; the next viewDidAppear or logout
    // checks again.
    if (!root || root->frontmostController() != this) return;
    UIViewHelper::showLoginViewControllerWithShowBackItem(false, nullptr);
}

void MakeCallViewController::requestPicAdvertListWithAdvertPosID() {
    // Failures are ignored, so the banner keeps its earlier items.
    scope().keep(ADShareModuleData::requestPicAdvertListWithAdvertPosID(
        AdvertPosDialBanner, ADShareModuleData::kFirstList, nullptr,
        scope().guard([this](const std::vector<PicAdvertModel>& ads) {
            // take() replaces the held ads, so later tap indices refer to this list.
            adView_->reloadCollectionViewWithNewList(banner_.take(ads));
        }),
        [](const std::string&, std::int32_t) {}));
}

void MakeCallViewController::bannerTapped(std::int64_t index) {
    const PicAdvertModel* ad = banner_.at(index);
    if (!ad) return;
    const std::int64_t picId = ad->PicID;
    const std::string url = ad->URL;
    // Visitors can open the page but earn nothing; for a logged-in user the reward request goes
    // out first, and an ad with an empty URL only earns.
    if (UserGlobal::sharedUserGlobal().getIsLogin()) requestViewPicWithIndex(index);
    if (url.empty()) return;
    auto page = std::make_shared<BaseWebViewController>();
    page->setUrlString(UserModuleData::getAdPageURLString(url, picId));
    const Rect screen = Screen::main().bounds();
    page->setWebViewSize({screen.width, screen.height - Theme::kBarsHeight});
    // Without a navigation controller the page is built but not shown.
    if (navigationController()) navigationController()->push(page, true);
}

void MakeCallViewController::requestViewPicWithIndex(std::int64_t index) {
    auto reward = banner_.rewardMessage(index);
    if (!reward) return;
    // Non-null here, since rewardMessage() has just found this ad.
    const std::int64_t picId = banner_.at(index)->PicID;
    // The success callback captures only the message, not this, and the request is held by Errands
    // rather than the screen's scope.
    Errands::keep(ADShareModuleData::requestViewPicWithPicID(
        picId, nullptr,
        [reward = std::move(*reward)](const std::optional<RootModel>&) {
            UIViewHelper::showGetMoneySuccessWithStatus(reward);
        },
        errandFailure(*this)));
}

void MakeCallViewController::viewWillAppear(bool animated) {
    NaviRootViewController::viewWillAppear(animated);
    // Records are read again on each appearance, for example on coming back from a call.
    requestCallHistory();
}

bool MakeCallViewController::readAfterFirstFrame(NotificationCenter::Token& wait,
                                                 void (MakeCallViewController::*read)()) {
    // Past the first frame the caller reads at once.
    if (!Application::shared().awaitingFirstFrame()) return false;
    // Registers read to run when the first frame is drawn; a later call before then assigns a new
    // token to the same member.
    wait = NotificationCenter::defaultCenter().addObserver(
        Application::DidDrawFirstFrameNotification, nullptr,
        scope().guard([this, read](const Notification&) { (this->*read)(); }));
    return true;
}

void MakeCallViewController::requestCallHistory() {
    // Runs again through the observer, when the frame is drawn and this check passes.
    if (readAfterFirstFrame(recordsAfterFirstFrame_, &MakeCallViewController::requestCallHistory)) return;
    auto take = scope().guard([this](DialMatchList::Records records) {
        records_ = std::move(records);
        reloadMatches();
    });
    readRecords_.start([take = std::move(take)] {
        // A database that cannot be read gives no records here.
        auto read = CallHistoryDBHelper::sharedCallHistoryDBHelper().readAllRecordsShared();
        DialMatchList::Records records =
            read ? std::move(read).value() : std::make_shared<const std::vector<CallHistoryModel>>();
        // The list goes back to the main queue, where take replaces records_ and rematches.
        Queue::main().async([take, records = std::move(records)] { take(records); });
    });
}

void MakeCallViewController::readAddBookList() {
    const auto& reader = needs_.readContacts;
    // No reader in Needs: contacts_ stays null and the matches come from records only.
    if (!reader) return;
    if (readAfterFirstFrame(contactsAfterFirstFrame_, &MakeCallViewController::readAddBookList)) return;
    reader(scope().guard([this](std::vector<DialContact> contacts) {
        contacts_ = std::make_shared<const std::vector<DialContact>>(std::move(contacts));
        reloadMatches();
    }));
}

void MakeCallViewController::reloadMatches() {
    // Before createViews there is no pad to read or list to reload.
    if (!keyboardView_ || !tableView_) return;
    std::string text = keyboardView_->number();
    if (text.empty()) {
        // Nothing to match: the rows go, the newest lists stay.
        matches_.show(records_, contacts_, std::move(text), {});
        tableView_->reloadData();
        return;
    }
    auto show = scope().guard([this](const DialMatchList::Records& records, const DialMatchList::Contacts& contacts,
                                     const std::string& text, std::vector<DialMatchList::Row> rows) {
        // Drops a result made for replaced lists or an older number: typing 12 and then 123 before
        // 12's rows arrive fails the text check. A re-read gives a new pointer, so its result
        // fails too.
        if (records != records_ || contacts != contacts_ || text != keyboardView_->number()) return;
        matches_.show(records, contacts, text, std::move(rows));
        tableView_->reloadData();
    });
    // Captures the shared pointers, not copies of the lists, so the pass uses exactly the lists
    // the result is checked against.
    matching_.start([records = records_, contacts = contacts_, text = std::move(text), show = std::move(show)] {
        static const std::vector<CallHistoryModel> noRecords;
        static const std::vector<DialContact> noContacts;
        auto rows = DialMatchList::match(records ? *records : noRecords, contacts ? *contacts : noContacts, text);
        // The rows return to the main queue with the lists and text they were computed for.
        Queue::main().async([records, contacts, text, show, rows = std::move(rows)]() mutable {
            show(records, contacts, text, std::move(rows));
        });
    });
}

void MakeCallViewController::searchDataWithPhoneNum(const std::string& text) {
    static const std::vector<CallHistoryModel> noRecords;
    static const std::vector<DialContact> noContacts;
    // Matches on the calling thread and shows the rows at once, with no staleness check and no
    // reload of the table.
    matches_.show(records_, contacts_, text,
                  DialMatchList::match(records_ ? *records_ : noRecords, contacts_ ? *contacts_ : noContacts, text));
}

void MakeCallViewController::keyButtonClicked(CallKeyboardView&, const std::string& numStr,
                                              const std::string& clickedNumStr) {
    if (clickedNumStr == CallKeyboardView::kContactsTitle) {
        // ScreenRegistry::make may give null, and there may be no navigation controller; either
        // way nothing is pushed.
        auto screen = navigationController() ? ScreenRegistry::make(Route::RecordsAndContacts) : nullptr;
        if (screen) navigationController()->push(screen, true);
        return;
    }
    if (clickedNumStr == CallKeyboardView::kCallTitle) {
        phoneNumber_ = numStr;
        openCallingView(std::nullopt, numStr);
        return;
    }
    // An emptied number lowers the pad and hides the list without matching again.
    if (StringHelpers::isNullOrEmpty(numStr)) {
        movePad(false);
        return;
    }
    movePad(true);
    reloadMatches();
}

void MakeCallViewController::movePad(bool raised) {
    const auto layout = DialScreenLayout::forScreen(Screen::main().bounds().size());
    auto pad = keyboardView_;
    const Rect target = raised ? layout.raisedPad : layout.lowPad;
    // Only the pad is animated over kPadSeconds; the list's frame and the hidden flags change at
    // once.
    View::animate(kPadSeconds, [pad, target] { pad->setFrame(target); });
    tableView_->setFrame(raised ? layout.raisedList : layout.list);
    tableView_->setHidden(!raised);
    userInfoView_->setHidden(raised);
    adView_->setHidden(raised);
}

void MakeCallViewController::openCallingView(const std::optional<std::string>& name, const std::string& number) {
    CallingView::open(name, number, weakSelfAs<MakeCallViewController>());
}

void MakeCallViewController::removeCallingViewAfterRequest() {
    // The call may have added a record, so the records are read again before the account request
    // is scheduled.
    requestCallHistory();
    // The call's follow-up (the talk time it spent): it updates the user
    // whether or not this screen is still there.
    scope().after(kAccountInfoDelay, [] { Errands::keepFollowUp(UserModuleData::requestAccountInfo()); });
}

void MakeCallViewController::buttonClicked(CallWaysSheetView&, int index) {
    // Uses the name and number set by the last row tap or pad call.
    CallWaysSheetView::placeCall(index, phoneName_, phoneNumber_, weakSelfAs<MakeCallViewController>());
}

int MakeCallViewController::numberOfRows(TableView&, int) { return static_cast<int>(matches_.count()); }

std::shared_ptr<TableViewCell> MakeCallViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<CallRecordCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = View::make<CallRecordCell>(kCellIdentifier);
    // A reused cell is filled again; rowAt gives an empty record for a row past the end.
    if (indexPath.row >= 0) cell->showRecord(matches_.rowAt(static_cast<std::size_t>(indexPath.row)));
    return cell;
}

double MakeCallViewController::heightForRow(TableView&, const IndexPath&) { return CallRecordCell::kHeight; }

void MakeCallViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= matches_.count()) return;
    const CallHistoryModel row = matches_.rowAt(static_cast<std::size_t>(indexPath.row));
    // A row with no name clears phoneName_, so the call-ways sheet gets this row's name and number
    // as a pair.
    phoneName_ = row.CallNoName.value_or("");
    phoneNumber_ = row.CallNo;
    openCallingView(row.CallNoName, row.CallNo);
}

void MakeCallViewController::scrollViewWillBeginDragging(ScrollView&) {
    // A drag hides the pad without moving it; the owner hears of it through padHiddenByDrag when
    // that is set.
    setKeypadHidden(true);
    if (const auto& handler = needs_.padHiddenByDrag) handler();
}

// Before the list exists it counts as hidden.
bool MakeCallViewController::isMatchListHidden() const { return !tableView_ || tableView_->isHidden(); }

void MakeCallViewController::setKeypadHidden(bool hidden) {
    if (keyboardView_) keyboardView_->setHidden(hidden);
}

MakeCallNaviController::MakeCallNaviController(MakeCallViewController::Needs needs)
    : BaseNavigationController(std::make_shared<MakeCallViewController>(std::move(needs))) {}

} // namespace vk
