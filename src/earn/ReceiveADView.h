#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace vk {

class Button;
class Image;
class ImageView;
class Label;

// The full-screen pop-up that offers a picture ad with its reward: the
// picture, the reward text and one button, the only way out. The button
// runs the owner's action, then the pop-up fades away and leaves its
// window. A test user sees the picture and "立即查看" only; everybody else
// (also nobody logged in) the reward text and "立即领取". The kind of user
// is read once, when the pop-up is made. The window holds the pop-up while
// it stands; the owner need keep no reference. Main thread only.
class ReceiveADView : public View {
public:
    static constexpr const char* kTakeTitle = "立即领取";
    static constexpr const char* kViewTitle = "立即查看";
    static constexpr double kFadeSeconds = 0.3;

    // Covers the main screen. Make it with View::make<ReceiveADView>().
    ReceiveADView();

    void setContent(const std::string& content);
    const std::string& content() const { return content_; }
    void setImage(std::shared_ptr<Image> image);
    void setGetActionBlock(std::function<void()> action) { getAction_ = std::move(action); }

    // Puts the pop-up on the key window and fades it in.
    void show();
    // Runs the action (when there is one), then disMiss.
    void btnClicked();
    // Fades out, then leaves the window.
    void disMiss();

    const std::shared_ptr<ImageView>& adView() const { return adView_; }
    const std::shared_ptr<Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<Button>& getBtn() const { return getBtn_; }

private:
    std::shared_ptr<ImageView> adView_;
    std::shared_ptr<Label> contentLabel_;
    std::shared_ptr<Button> getBtn_;
    std::string content_;
    std::function<void()> getAction_;
    bool closing_ = false;
};

} // namespace vk
