#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "screens/BaseViewController.h"

namespace vk {

class Button;
class PlaceholderTextView;

// The feedback form: a free text to the service. An empty text (white space
// only) is refused; the text goes without its surrounding white space, and
// a successful submission empties the form.
class FeedBackViewController : public BaseViewController {
public:
    static constexpr const char* kTitle = "意见反馈";
    static constexpr const char* kPlaceholder = "请详细描述需要反馈的问题";
    static constexpr const char* kSubmitTitle = "提交";
    static constexpr const char* kEmptyText = "请填写反馈内容";
    static constexpr const char* kSentText = "提交成功";
    // The most characters a person can type.
    static constexpr std::size_t kMaxLength = 500;

    // What goes to the service for the typed text: the text without
    // surrounding white space, or nothing when that is empty.
    static std::optional<std::string> questionFor(const std::string& typed);

    FeedBackViewController();
    ~FeedBackViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    // "提交": refuses an empty text, else sends it.
    void submitBtnClicked();
    void requestFeedback();

    const std::shared_ptr<PlaceholderTextView>& textView() const { return textView_; }
    const std::shared_ptr<Button>& submitBtn() const { return submitBtn_; }

protected:
    void createViews() override;
    void createEvents() override;

private:
    std::shared_ptr<PlaceholderTextView> textView_;
    std::shared_ptr<Button> submitBtn_;
};

} // namespace vk
