/*
 * Builds a full-screen view with a dimmed backdrop and a white sheet that starts just below the
 * screen's bottom edge. show slides the sheet up, and disMiss slides it down and fades the
 * backdrop before leaving the window. Each button carries its Choice as a tag, and a scope-guarded
 * action passes that tag to btnClicked. btnClicked closes the sheet first and then tells the
 * weakly held delegate; a free call is told only through the login gate. The static placeCall
 * turns a choice into the calling overlay or a "tel:" link.
 */
#include "calling/CallWaysSheetView.h"

#include "calling/CallingView.h"
#include "model/UserGlobal.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "text/StringHelpers.h"
#include "widgets/ImageHelpers.h"
#include "widgets/RealLineView.h"
#include "widgets/Theme.h"
#include "widgets/ViewHelpers.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {


std::shared_ptr<Button> makeChoice(const Rect& frame, const std::string& title, int tag) {
    auto button = View::make<Button>(frame);
    button->setTag(tag);
    button->setTitle(title);
    // Only the highlighted look is set here; the normal colours are set by the caller.
    button->setBackgroundImage(ImageHelpers::imageWithColor(Theme::pressedSheetButton()), ControlState::Highlighted);
    return button;
}

} // namespace

std::shared_ptr<CallWaysSheetView> CallWaysSheetView::create() {
    auto sheet = std::make_shared<CallWaysSheetView>(Key{});
    sheet->initSubViews();
    return sheet;
}

CallWaysSheetView::CallWaysSheetView(Key) : View(Screen::main().bounds()) {
    const Rect screen = Screen::main().bounds();
    // The backdrop is a button but gets no action, so a tap on the dimmed area does not close the
    // sheet.
    backView_ = View::make<Button>(screen);
    backView_->setBackgroundColor(Theme::sheetDim());
    addSubview(backView_);
    // y equals the screen height, so the sheet sits off screen until show animates it up.
    sheetView_ = View::make<View>(Rect{0, screen.height, screen.width, kSheetHeight});
    sheetView_->setBackgroundColor(Color::whiteColor());
    addSubview(sheetView_);
}

// This runs from create, after the shared_ptr exists, and lays out each control below the one
// before it.
void CallWaysSheetView::initSubViews() {
    const double width = frame().width;
    auto user = UserGlobal::sharedUserGlobal().userModel();
    // With no user model the minutes are empty, and the label shows only the prefix.
    const std::string minutes = user ? user->SMinute : std::string();
    talkTimeLabel_ = View::make<Label>(Rect{0, 10, width, 30});
    talkTimeLabel_->setAlignment(TextAlignment::Center);
    talkTimeLabel_->setAttributedText(StringHelpers::attributedTextSourceString(
        std::string(kTalkTimeFormat) + minutes, minutes, Font::bold(16), Theme::primary(), Font::system(15),
        Theme::darkGrey()));
    sheetView_->addSubview(talkTimeLabel_);

    auto free = makeChoice(Rect{10, ViewHelpers::getEndYwith(*talkTimeLabel_, 15), width - 20, 50}, kFreeCallTitle,
                           FreeCall);
    auto ordinary =
        makeChoice(Rect{10, ViewHelpers::getEndYwith(*free, 15), width - 20, 50}, kOrdinaryCallTitle, OrdinaryCall);
    for (const auto& [button, colour] : {std::pair{free, Theme::freeCall()}, std::pair{ordinary, Theme::ordinaryCall()}}) {
        button->setBackgroundColor(colour);
        button->setTitleColor(Color::whiteColor());
        button->setCornerRadius(4);
        button->setClipsToBounds(true);
        sheetView_->addSubview(button);
    }
    auto line = View::make<RealLineView>(Rect{10, ViewHelpers::getEndYwith(*ordinary, 20), width - 20, 1},
                                         Theme::sheetRule());
    sheetView_->addSubview(line);
    auto cancel = makeChoice(Rect{0, ViewHelpers::getEndYwith(*line, 0), width, 60}, kCancelTitle, Cancel);
    cancel->setTitleColor(Theme::darkGrey());
    sheetView_->addSubview(cancel);

    // Each action captures its button's tag by value, and the guard drops the tap once the sheet's
    // scope has gone.
    for (const auto& button : {free, ordinary, cancel})
        button->addAction(ControlEvent::TouchUpInside,
                          scope().guard([this, tag = button->tag()] { btnClicked(tag); }));
}

void CallWaysSheetView::show() {
    Window* window = Application::shared().keyWindow();
    if (!window) return;
    window->addSubview(shared_from_this());
    const double height = frame().height;
    auto sheet = sheetView_;
    // The sheet ends at height minus 250; on a screen 667 high it slides to y 417. With no key
    // window the sheet is never shown.
    View::animate(kAnimationSeconds, [sheet, height] { ViewHelpers::setFrameY(*sheet, height - kSheetHeight); });
}

void CallWaysSheetView::disMiss() {
    // The completion holds self, so the view lives until the animation ends and it removes itself.
    auto self = shared_from_this();
    const double height = frame().height;
    View::animate(
        kAnimationSeconds,
        [this, height] {
            backView_->setAlpha(0);
            ViewHelpers::setFrameY(*sheetView_, height);
        },
        [self](bool) { self->removeFromSuperview(); });
}

void CallWaysSheetView::btnClicked(int tag) {
    // The sheet closes even when the delegate has gone or the login gate never runs the action.
    disMiss();
    // The delegate is the screen that opened the sheet; the sheet must not keep it.
    auto owner = delegate_.lock();
    if (!owner) return;
    if (tag != FreeCall) {
        owner->buttonClicked(*this, tag);
        return;
    }
    // The delegate hears of FreeCall only when the gate runs this action; the guard drops it if
    // the sheet has gone by then.
    UIViewHelper::needLoginFunctionWithAction(scope().guard([this, owner] { owner->buttonClicked(*this, FreeCall); }),
                                              nullptr);
}

void CallWaysSheetView::placeCall(int index, const std::optional<std::string>& name, const std::string& number,
                                  std::weak_ptr<CallingViewDelegate> opener) {
    // Any other index, such as Cancel, does nothing.
    if (index == FreeCall) {
        CallingView::open(name, number, std::move(opener));
    } else if (index == OrdinaryCall) {
        Application::shared().openExternalURL("tel:" + number);
    }
}

} // namespace vk
