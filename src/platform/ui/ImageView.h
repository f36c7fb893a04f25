#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace vk {

class Image;

// Shows one image. Image views take no touches unless told to.
class ImageView : public View {
public:
    enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

    // Fetches the image at an address and calls `done` once on the main
    // thread, with nullptr when there is none.
    using RemoteLoader = std::function<void(const std::string& address,
                                            std::function<void(std::shared_ptr<Image>)> done)>;

    ImageView();
    explicit ImageView(const Rect& frame);
    explicit ImageView(std::shared_ptr<Image> image);

    std::shared_ptr<Image> image() const { return image_; }
    // Also ends the wait for an address given before.
    void setImage(std::shared_ptr<Image> image);
    ContentMode contentMode() const { return mode_; }
    void setContentMode(ContentMode mode);

    // An address beginning with "http" (in any case) is fetched through the
    // remote loader: the placeholder shows until the picture arrives, and
    // stays when none arrives. Any other text names an image asset of the
    // app, shown at once (the placeholder is not used). Only the latest
    // request of a view is shown.
    void setImageWithAddress(const std::string& address, std::shared_ptr<Image> placeholder = nullptr);

    // The loader for addresses: ImageLoader (a picture it holds in memory
    // shows at once) unless replaced (tests); nullptr puts it back. Returns
    // the loader in use before.
    static RemoteLoader setRemoteLoader(RemoteLoader loader);

    // Where the image goes inside `bounds` for the content mode.
    Rect imageRect(const Rect& bounds) const;

    Size sizeThatFits(Size size) const override;
    void draw(Painter& painter, const Rect& bounds) override;

private:
    std::shared_ptr<Image> image_;
    ContentMode mode_ = ContentMode::ScaleToFill;
    unsigned long request_ = 0;
};

} // namespace vk
