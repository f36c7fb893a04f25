/*
 * Builds a scrollable withdrawal form in a root scroll view made by loadView. The form holds a
 * pair of payment-type choices, three text rows, a submit button, a rule heading set into a line,
 * and a label for the rules. createEvents wires the taps. requestWithdraw checks the fields
 * through WithdrawForm, then sends the request as an errand that outlives the screen. requestRule
 * fills the rules label, then resizes it and the scroll content to fit.
 */
#include "earn/CashingOutViewController.h"

#include <string>

#include "earn/WithdrawForm.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "service/ADShareModuleData.h"
#include "service/Errands.h"
#include "service/ServiceFailure.h"
#include "service/UserModuleData.h"
#include "text/BaseHelper.h"
#include "widgets/ImageHelpers.h"
#include "widgets/QVImageValueView.h"
#include "widgets/RealLineView.h"
#include "widgets/Theme.h"
#include "widgets/ViewHelpers.h"
#include "wiring/AnalyticsHelper.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {

constexpr double kWithdrawRowHeight = 44;

// A choice button whose image changes with its selected state, with a 14-point black title.
std::shared_ptr<Button> makeChoice(const Rect& frame, const char* title) {
    auto button = View::make<Button>(frame);
    button->setImage(Image::named("choose_noselect_icon"));
    button->setImage(Image::named("choose_select_icon"), ControlState::Selected);
    button->setTitleEdgeInsets({0, 0, 0, -5});
    button->setTitle(title);
    button->setTitleColor(Color::black());
    button->setFont(Font::system(14));
    return button;
}

std::shared_ptr<QVImageValueView> makeRow(const Rect& frame, const char* placeholder) {
    auto row = View::make<QVImageValueView>(frame, Size{20, 20});
    TextField& field = *row->valueTextField();
    field.setFont(Font::system(14));
    field.setPlaceholder(placeholder);
    field.setClearButtonMode(TextField::ViewMode::Always);
    // Moves the text field to x 10 inside its row.
    ViewHelpers::setFrameX(field, 10);
    return row;
}

} // namespace

CashingOutViewController::CashingOutViewController() { setTitle("提现"); }

void CashingOutViewController::loadView() {
    // The root is a scroll view, which scrollView() relies on. Its content size starts at the
    // screen size and is replaced twice later.
    auto scroll = View::make<ScrollView>(Screen::main().bounds());
    scroll->setContentSize(Screen::main().bounds().size());
    setView(scroll);
}

// Valid only after loadView has set the scroll view as the root.
ScrollView& CashingOutViewController::scrollView() const { return static_cast<ScrollView&>(*viewIfLoaded()); }

void CashingOutViewController::createViews() {
    const double W = Screen::main().bounds().width;
    View& root = *view();

    auto typeRow = View::make(Rect{0, 30, W, kWithdrawRowHeight});
    typeRow->setBackgroundColor(Color::whiteColor());
    auto typeLabel = View::make<Label>(Rect{10, 0, 100, kWithdrawRowHeight});
    typeLabel->setFont(Font::system(14));
    typeLabel->setText("选择支付类型: ");
    typeRow->addSubview(typeLabel);
    leftBtn_ = makeChoice({ViewHelpers::getEndXwith(*typeLabel, 10), 0, 80, kWithdrawRowHeight}, "支付宝");
    // The first choice starts selected; its state is the flag passed to WithdrawForm::make.
    leftBtn_->setSelected(true);
    typeRow->addSubview(leftBtn_);
    rightBtn_ = makeChoice({ViewHelpers::getEndXwith(*leftBtn_, 10), 0, 80, kWithdrawRowHeight}, "微信");
    typeRow->addSubview(rightBtn_);
    root.addSubview(typeRow);

    // Each row lies 1 point over the one above, so their borders meet.
    nameView_ = makeRow({0, ViewHelpers::getEndYwith(*typeRow, 0), W, kWithdrawRowHeight}, WithdrawForm::kNameWarning);
    root.addSubview(nameView_);
    accountView_ =
        makeRow({0, ViewHelpers::getEndYwith(*nameView_, -1), W, kWithdrawRowHeight}, WithdrawForm::kAccountWarning);
    root.addSubview(accountView_);
    numberView_ =
        makeRow({0, ViewHelpers::getEndYwith(*accountView_, -1), W, kWithdrawRowHeight}, WithdrawForm::kAmountWarning);
    root.addSubview(numberView_);

    submitButton_ = View::make<Button>(Rect{10, ViewHelpers::getEndYwith(*numberView_, 40), W - 20, 50});
    submitButton_->setTitle("确  定");
    submitButton_->setTitleColor(Color::whiteColor());
    submitButton_->setBackgroundColor(Theme::primary());
    submitButton_->setCornerRadius(5);
    submitButton_->setClipsToBounds(true);
    root.addSubview(submitButton_);

    const Color grey = Theme::darkGrey();
    root.addSubview(View::make<RealLineView>(Rect{0, ViewHelpers::getEndYwith(*submitButton_, 30), W, 1}, grey));
    // Both offsets count from the submit button. The 20-point heading spans +20 to +40 and the
    // line lies at +30, through its middle. With the root's background, the heading covers the
    // line behind its text.
    auto ruleTitle = View::make<Label>(Rect{(W - 100) / 2, ViewHelpers::getEndYwith(*submitButton_, 20), 100, 20});
    ruleTitle->setBackgroundColor(root.backgroundColor());
    ruleTitle->setText("提现规则");
    ruleTitle->setTextColor(grey);
    ruleTitle->setAlignment(TextAlignment::Center);
    ruleTitle->setFont(Font::system(15));
    root.addSubview(ruleTitle);

    roleLabel_ = View::make<Label>(Rect{15, ViewHelpers::getEndYwith(*ruleTitle, 10), W - 30, 30});
    roleLabel_->setFont(Font::system(15));
    // Zero lines lets the rules wrap; the height is set once the text arrives.
    roleLabel_->setNumberOfLines(0);
    roleLabel_->setTextColor(grey);
    root.addSubview(roleLabel_);

    // A first content size; the rules reply replaces it with a 70-point margin.
    scrollView().setContentSize({W, ViewHelpers::getEndYwith(*roleLabel_, 10)});
    requestRule();
}

void CashingOutViewController::createEvents() {
    // One action serves both choices, and the sender tells which was tapped. The cast assumes only
    // those buttons send it.
    const Control::Action choose =
        scope().guard([this](Control& sender) { typeBtnClicked(static_cast<Button&>(sender)); });
    leftBtn_->addAction(ControlEvent::TouchUpInside, choose);
    rightBtn_->addAction(ControlEvent::TouchUpInside, choose);
    submitButton_->addAction(ControlEvent::TouchUpInside, scope().guard([this] { submitBtnClicked(); }));
}

void CashingOutViewController::typeBtnClicked(Button& sender) {
    // Tapping the selected choice does nothing, so the pair can never be left with neither
    // selected.
    if (sender.isSelected()) return;
    // Both flags are set from the sender's identity, leaving exactly one selected.
    leftBtn_->setSelected(&sender == leftBtn_.get());
    rightBtn_->setSelected(&sender == rightBtn_.get());
}

void CashingOutViewController::submitBtnClicked() { requestWithdraw(); }

void CashingOutViewController::requestWithdraw() {
    auto form = WithdrawForm::make(nameView_->valueTextField()->text(), accountView_->valueTextField()->text(),
                                   numberView_->valueTextField()->text(), leftBtn_->isSelected());
    // A failed check shows its message and sends nothing; no spinner is started.
    if (!form) {
        UIViewHelper::showWarningWithStatus(form.error().message);
        return;
    }
    UIViewHelper::showProgressLoading();
    AnalyticsHelper::event("BalanceCashWithdrawal");
    const WithdrawForm::Request& request = form.value();
    // The withdrawal is the user's errand: its reply ends the spinner over
    // the whole window and shows its message also after the user has left
    // the screen. Only emptying the form belongs to the screen.
    std::function<void()> emptyForm = scope().guard([this] {
        for (const auto& row : {nameView_, accountView_, numberView_}) row->valueTextField()->setText("");
    });
    Errands::keep(UserModuleData::requestWithdraw(
        request.minute, request.accountType, request.accountNo, request.accountName, nullptr,
        [emptyForm](const std::optional<RootModel>& reply) {
            // The message (or, without one, nothing) takes the spinner's place.
            UIViewHelper::hideProgressHud();
            // A missing or empty tip shows no message.
            if (reply && reply->tip && !reply->tip->empty()) UIViewHelper::showWarningWithStatus(*reply->tip);
            // The form is emptied on every successful reply, even one without a model.
            emptyForm();
        },
        [](const std::string& message, std::int32_t code) {
            UIViewHelper::hideProgressHud();
            // The session-ended code shows no warning; every other failure shows its message.
            if (code != service_failure::kSessionEndedCode) UIViewHelper::showWarningWithStatus(message);
        }));
}

void CashingOutViewController::requestRule() {
    // Unlike the withdrawal, this request is kept by the screen's scope.
    scope().keep(ADShareModuleData::requestRuleWithAdvertPosID(
        AdvertPosWithdrawRule, nullptr,
        scope().guard([this](const std::optional<RootModel>& reply) {
            // Without a model the label keeps its current text.
            if (!reply) return;
            Label& label = *roleLabel_;
            const std::string text = reply->tip.value_or("");
            label.setText(text);
            const double width = label.frame().width;
            // The height is measured at the label's current width, so long rules grow downwards.
            ViewHelpers::setFrameHeight(label, BaseHelper::getSizeWithString(text, label.font(), width, 0).height);
            scrollView().setContentSize({Screen::main().bounds().width, ViewHelpers::getEndYwith(label, 70)});
        }),
        [](const std::string&, std::int32_t) {}));
}

} // namespace vk
