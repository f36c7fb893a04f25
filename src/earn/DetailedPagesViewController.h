#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/render/Geometry.h"
#include "screens/BaseViewController.h"
#include "widgets/KZTPageSelectViewDelegate.h"

namespace vk {

class DetailedListView;
class KZTPageSelectView;

// A screen with a strip of three titles over three lists, one shown at a
// time: the balance screen and the task screen. Switching sends nothing;
// hidden pages keep their rows.
class DetailedPagesViewController : public BaseViewController, public KZTPageSelectViewDelegate {
public:
    KZTPageSelectView& pageSelectView() const { return *pageSelectView_; }
    // The pages counted from 0.
    DetailedListView& page(size_t index) const { return *pages_.at(index); }

    // Index 1 shows the first page, 2 the second, any other the third.
    void pageSelectViewDidChangeSelectIndex(KZTPageSelectView& view, int selectIndex) override;

protected:
    // The strip with the three titles at `stripFrame` and the three pages
    // made by `makePage` (index from 0, frame) below it, the first shown.
    template <class MakePage>
    void addPages(const Rect& stripFrame, const std::array<std::string, 3>& titles, const Rect& pageFrame,
                  MakePage makePage) {
        addStrip(stripFrame, titles);
        for (size_t i = 0; i < pages_.size(); ++i) addPage(i, makePage(i, pageFrame));
    }

private:
    void addStrip(const Rect& frame, const std::array<std::string, 3>& titles);
    void addPage(size_t index, std::shared_ptr<DetailedListView> page);

    std::shared_ptr<KZTPageSelectView> pageSelectView_;
    std::array<std::shared_ptr<DetailedListView>, 3> pages_;
};

} // namespace vk
