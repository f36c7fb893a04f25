/*
 * A feedback form: a scroll view the size of the screen, holding a placeholder text view with a
 * submit button under it. loadView installs the scroll view; createViews builds the two subviews,
 * and createEvents wires the button, so createViews has to run before createEvents. A tap checks
 * the typed text through questionFor and either shows an error or sends the text through
 * SystemModuleData, with Errands keeping the request. Success empties the text and shows a
 * message.
 */
#include "account/FeedBackViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "service/Errands.h"
#include "service/ServiceFailure.h"
#include "service/SystemModuleData.h"
#include "text/StringHelpers.h"
#include "widgets/Theme.h"
#include "widgets/ViewHelpers.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {
constexpr double kTextHeight = 200;
constexpr double kSubmitGap = 30;
constexpr double kSide = 10;
constexpr double kTextInsetTop = 8;
constexpr double kSubmitHeight = 40;
} // namespace

// Null or empty text gives no question; any other text is returned trimmed.
std::optional<std::string> FeedBackViewController::questionFor(const std::string& typed) {
    if (StringHelpers::isNullOrEmpty(typed)) return std::nullopt;
    return StringHelpers::trimWithSpaceWithtext(typed);
}

FeedBackViewController::FeedBackViewController() = default;
FeedBackViewController::~FeedBackViewController() = default;

void FeedBackViewController::loadView() {
    auto scroll = View::make<ScrollView>(Screen::main().bounds());
    scroll->setContentSize(Screen::main().bounds().size());
    scroll->setBackgroundColor(Theme::paleBackground());
    setView(scroll);
}

void FeedBackViewController::viewDidLoad() {
    setTitle(kTitle);
    BaseViewController::viewDidLoad();
}

void FeedBackViewController::createViews() {
    // The text view spans the full width W, and the button is inset kSide on each side, so on a
    // 320-point screen it is 300 points wide.
    const double W = Screen::main().bounds().width;
    textView_ = View::make<PlaceholderTextView>(Rect{0, 0, W, kTextHeight});
    textView_->setFont(Font::system(17));
    textView_->setPlaceholder(kPlaceholder);
    textView_->setPlaceholderColor(Theme::lightGrey());
    textView_->setBackgroundColor(Color::whiteColor());
    // The text lines up with the button's edges below it.
    textView_->setTextInsets({kTextInsetTop, kSide, kTextInsetTop, kSide});
    textView_->setMaxLength(kMaxLength);
    view()->addSubview(textView_);

    // The button's top comes from the text view's frame and kSubmitGap.
    submitBtn_ = View::make<Button>(
        Rect{kSide, ViewHelpers::getEndYwith(*textView_, kSubmitGap), W - 2 * kSide, kSubmitHeight});
    submitBtn_->setTitle(kSubmitTitle);
    submitBtn_->setTitleColor(Color::whiteColor());
    submitBtn_->setBackgroundColor(Theme::primary());
    submitBtn_->setCornerRadius(5);
    submitBtn_->setClipsToBounds(true);
    view()->addSubview(submitBtn_);
}

void FeedBackViewController::createEvents() {
    submitBtn_->addAction(ControlEvent::TouchUpInside,
                          scope().guard([this] { submitBtnClicked(); }));
}

void FeedBackViewController::submitBtnClicked() {
    if (!questionFor(textView_->text())) {
        UIViewHelper::showErrorWithStatus(kEmptyText);
        return;
    }
    requestFeedback();
}

void FeedBackViewController::requestFeedback() {
    // The text is checked again here, so a direct call with empty text returns without sending
    // anything.
    auto question = questionFor(textView_->text());
    if (!question) return;
    UIViewHelper::showProgressLoading();
    // The feedback is the user's errand: its message shows also after the
    // form has gone; only emptying the text is the form's.
    std::function<void()> emptyText = scope().guard([this] { textView_->setText(""); });
    Errands::keep(SystemModuleData::requestFeedbackWithText(
        *question, nullptr,
        [emptyText](const std::optional<RootModel>&) {
            emptyText();
            UIViewHelper::showSuccessWithStatus(kSentText);
        },
        // The spinner is the one over the whole app; the error replaces it.
        [](const std::string& message, std::int32_t code) {
            // With the session-ended code only the spinner is hidden and no message is shown; any
            // other code shows the service's message.
            if (code == service_failure::kSessionEndedCode) UIViewHelper::hideProgressHud();
            else UIViewHelper::showErrorWithStatus(message);
        }));
}

} // namespace vk
