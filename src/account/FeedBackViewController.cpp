#include "account/FeedBackViewController.h"

#include "common/ColorHelpers.h"
#include "common/StringHelpers.h"
#include "common/UIViewHelper.h"
#include "common/ViewHelpers.h"
#include "platform/ui/Button.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "service/SystemModuleData.h"

namespace vk {

namespace {
constexpr double kTextHeight = 200;
constexpr double kSubmitGap = 30;
constexpr double kSide = 10;
constexpr double kTextInsetTop = 8;
constexpr double kSubmitHeight = 40;
} // namespace

std::optional<std::string> FeedBackViewController::questionFor(const std::string& typed) {
    if (StringHelpers::isNullOrEmpty(typed)) return std::nullopt;
    return StringHelpers::trimWithSpaceWithtext(typed);
}

FeedBackViewController::FeedBackViewController() = default;
FeedBackViewController::~FeedBackViewController() = default;

void FeedBackViewController::loadView() {
    auto scroll = View::make<ScrollView>(Screen::main().bounds());
    scroll->setContentSize(Screen::main().bounds().size());
    scroll->setBackgroundColor(ColorHelpers::colorFromHexCode("#efefef"));
    setView(scroll);
}

void FeedBackViewController::viewDidLoad() {
    setTitle(kTitle);
    BaseViewController::viewDidLoad();
}

void FeedBackViewController::createViews() {
    const double W = Screen::main().bounds().width;
    textView_ = View::make<PlaceholderTextView>(Rect{0, 0, W, kTextHeight});
    textView_->setFont(Font::system(17));
    textView_->setPlaceholder(kPlaceholder);
    textView_->setPlaceholderColor(ColorHelpers::colorFromHexCode("#999999"));
    textView_->setBackgroundColor(Color::whiteColor());
    // The text lines up with the button's edges below it.
    textView_->setTextInsets({kTextInsetTop, kSide, kTextInsetTop, kSide});
    textView_->setMaxLength(kMaxLength);
    view()->addSubview(textView_);

    submitBtn_ = View::make<Button>(
        Rect{kSide, ViewHelpers::getEndYwith(*textView_, kSubmitGap), W - 2 * kSide, kSubmitHeight});
    submitBtn_->setTitle(kSubmitTitle);
    submitBtn_->setTitleColor(Color::whiteColor());
    submitBtn_->setBackgroundColor(ColorHelpers::colorFromHexCode("#28a0ec"));
    submitBtn_->setCornerRadius(5);
    submitBtn_->setClipsToBounds(true);
    view()->addSubview(submitBtn_);
}

void FeedBackViewController::createEvents() {
    auto weak = weakSelfAs<FeedBackViewController>();
    submitBtn_->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
        if (auto self = weak.lock()) self->submitBtnClicked();
    });
}

void FeedBackViewController::submitBtnClicked() {
    if (!questionFor(textView_->text())) {
        UIViewHelper::showErrorWithStatus(kEmptyText);
        return;
    }
    requestFeedback();
}

void FeedBackViewController::requestFeedback() {
    auto question = questionFor(textView_->text());
    if (!question) return;
    UIViewHelper::showProgressLoading();
    auto weak = weakSelfAs<FeedBackViewController>();
    SystemModuleData::requestFeedbackWithText(
        *question, nullptr,
        [weak](const auto&) {
            if (auto self = weak.lock()) self->textView_->setText("");
            UIViewHelper::showSuccessWithStatus(kSentText);
        },
        [](const std::string& message, std::int32_t) { UIViewHelper::showErrorWithStatus(message); });
}

} // namespace vk
