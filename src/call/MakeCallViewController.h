#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "call/CallKeyboardView.h"
#include "call/DialBanner.h"
#include "call/DialKeypadHost.h"
#include "call/DialMatchList.h"
#include "calling/CallWaysSheetView.h"
#include "calling/CallingViewDelegate.h"
#include "platform/core/LatestJob.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/TimerHandle.h"
#include "platform/ui/TableView.h"
#include "screens/BaseNavigationController.h"
#include "screens/NaviRootViewController.h"

namespace vk {

// Where the dial screen's views stand for a screen of height H and width W:
// the content starts under the 64-point bars and runs under the 44-point
// tab bar. The pad stands low (only the number bar and the keys above the
// tab bar) while no number is typed, raised (the call button shows too)
// while one is.
struct DialScreenLayout {
    Rect header;
    Rect banner;
    Rect list;        // while the pad is low (hidden then)
    Rect raisedList;  // while the pad is raised
    Rect lowPad;
    Rect raisedPad;

    static DialScreenLayout forScreen(Size screen);
};

// The root of the dial tab ("Velkor"): the talk-time header and the ad
// banner (a tap earns a first view's reward and opens the ad's page) over
// the dial pad; typing raises the pad and shows the call records
// and contact numbers that contain the typed digits; the pad's call button
// or a tap on a match places the call through the calling overlay, and when
// that overlay closes the records are read again and the account is asked
// for 3 s later. "通讯录" opens the records and contacts screen. While
// nobody is logged in (a visitor, or after a logout) the screen shows the
// login screens without their back item whenever it shows.
class ADScrollView;
class UserInfoMinuteView;

class MakeCallViewController : public NaviRootViewController,
                               public CallKeyboardViewDelegate,
                               public CallingViewDelegate,
                               public CallWaysSheetViewDelegate,
                               public TableViewDataSource,
                               public TableViewDelegate,
                               public DialKeypadHost {
public:
    static constexpr const char* kTitle = "Velkor";
    static constexpr const char* kCellIdentifier = "CallPhoneViewControllerCell";
    static constexpr double kPadSeconds = 0.2;
    static constexpr double kAccountInfoDelay = 3.0;

    // The contacts' numbers: `done` gets them (on the main thread) once they
    // are read; never called when the address book cannot be read.
    using ContactsReader = std::function<void(std::function<void(std::vector<DialContact>)> done)>;
    // What the screen needs of the folders above it, given by the app when it
    // makes the dial tab. Each may be empty.
    struct Needs {
        // Where the contacts come from. Empty: the matches are records only.
        ContactsReader readContacts;
        // Told when a drag of the match list hid the pad.
        std::function<void()> padHiddenByDrag;
    };

    explicit MakeCallViewController(Needs needs = {});

    void viewWillAppear(bool animated) override;
    // Nobody logged in (a visitor, or a logout elsewhere): the login screens.
    void viewDidAppear(bool animated) override;

    // CallKeyboardViewDelegate
    void keyButtonClicked(CallKeyboardView& pad, const std::string& numStr, const std::string& clickedNumStr) override;
    // CallingViewDelegate
    void removeCallingViewAfterRequest() override;
    // CallWaysSheetViewDelegate: the choice for the screen's name and number.
    void buttonClicked(CallWaysSheetView& sheet, int index) override;
    // TableViewDataSource / TableViewDelegate: the match list.
    int numberOfRows(TableView& tableView, int section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ScrollView& scrollView) override;
    // DialKeypadHost
    bool isMatchListHidden() const override;
    void setKeypadHidden(bool hidden) override;

    // The dial banner's ads again (at load and after each login or change of
    // the user's values).
    void requestPicAdvertListWithAdvertPosID();
    // A tap on the banner's ad at `index`: a logged-in user's first view of
    // it earns the reward (ViewPic), then its page opens.
    void bannerTapped(std::int64_t index);
    // The reward for viewing the ad, unless the user has viewed it.
    void requestViewPicWithIndex(std::int64_t index);

    // The matches of the typed text among the records and contacts held now.
    void searchDataWithPhoneNum(const std::string& text);
    // Reads every call record again, off the main thread; the match list is
    // then searched again for the number in the pad and reloaded.
    void requestCallHistory();

    const std::shared_ptr<UserInfoMinuteView>& userInfoView() const { return userInfoView_; }
    const std::shared_ptr<ADScrollView>& adView() const { return adView_; }
    const std::vector<PicAdvertModel>& ADArray() const { return banner_.ads(); }
    const std::shared_ptr<CallKeyboardView>& keyboardView() const { return keyboardView_; }
    const std::shared_ptr<TableView>& tableView() const { return tableView_; }
    const DialMatchList& matches() const { return matches_; }
    const std::string& phoneNumber() const { return phoneNumber_; }
    const std::string& phoneName() const { return phoneName_; }

protected:
    void createViews() override;
    void createEvents() override;

private:
    void readAddBookList();
    // True when the first frame is still to come: `read` runs again once it
    // is drawn, while `wait` is kept.
    bool readAfterFirstFrame(NotificationCenter::Token& wait, void (MakeCallViewController::*read)());
    // Matches the number in the pad among the newest records and contacts
    // off the main thread, and shows the rows with the lists they stand for
    // (what a tap on a row calls is what the row shows). Only the newest
    // matching is shown: one for an older number or older lists is dropped.
    void reloadMatches();
    // The login screens without their back item, while nobody is logged in
    // and this screen shows with nothing presented over the app; the only
    // way on from there is a login.
    void showLoginForVisitor();
    void showLoginForVisitorNextTurn();
    void openCallingView(const std::optional<std::string>& name, const std::string& number);
    void movePad(bool raised);

    // What the list shows: the lists, the number and its rows, together.
    DialMatchList matches_;
    // The newest lists (nullptr: none read yet).
    DialMatchList::Records records_;
    DialMatchList::Contacts contacts_;
    LatestJob readRecords_;
    LatestJob matching_;
    std::string phoneNumber_;
    std::string phoneName_;
    std::shared_ptr<UserInfoMinuteView> userInfoView_;
    std::shared_ptr<ADScrollView> adView_;
    DialBanner banner_;
    std::shared_ptr<TableView> tableView_;
    std::shared_ptr<CallKeyboardView> keyboardView_;
    // Replaced, not added to, when the screen looks again before the first
    // frame.
    NotificationCenter::Token firstFrameToken_;
    // At launch the records and the contacts, which show only among the
    // matches, are read once the first frame is drawn.
    NotificationCenter::Token recordsAfterFirstFrame_;
    NotificationCenter::Token contactsAfterFirstFrame_;
    TimerHandle loginCheck_;  // the next turn's look for a visitor
    Needs needs_;
};

// The dial tab's navigation controller, with a new dial screen as its root.
class MakeCallNaviController : public BaseNavigationController {
public:
    explicit MakeCallNaviController(MakeCallViewController::Needs needs = {});
};

} // namespace vk
