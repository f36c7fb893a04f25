#pragma once

namespace vk {

class KZTPageSelectView;

// The owner of a KZTPageSelectView. Every method is optional (does nothing
// by default).
class KZTPageSelectViewDelegate {
public:
    virtual ~KZTPageSelectViewDelegate() = default;

    // Another tab was selected; `selectIndex` counts from 1.
    virtual void pageSelectViewDidChangeSelectIndex(KZTPageSelectView& view, int selectIndex) {
        (void)view;
        (void)selectIndex;
    }
    // The drop-down indicator of the tab (counted from 0) opened / closed.
    virtual void selectedMenuIndex(int index) { (void)index; }
    virtual void unSelectedMenuIndex(int index) { (void)index; }
};

} // namespace vk
