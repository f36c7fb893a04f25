#pragma once

#include "platform/ui/Control.h"

namespace vk {

// A row of dots, one per page, the current one in its own colour; nothing
// for a single page when hidesForSinglePage is on. A tap left or right of
// the current dot moves one page that way and reports ValueChanged.
class PageControl : public Control {
public:
    static constexpr double dotSize = 7;
    static constexpr double dotSpacing = 9;

    PageControl();
    explicit PageControl(const Rect& frame);

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    // Kept within 0 ..< numberOfPages (0 without pages).
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    Color pageIndicatorColor() const { return dotColor_; }
    void setPageIndicatorColor(Color color);
    Color currentPageIndicatorColor() const { return currentColor_; }
    void setCurrentPageIndicatorColor(Color color);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);

    // Whether dots are drawn: some pages, and not one page with
    // hidesForSinglePage on.
    bool showsDots() const;
    // Where dot `page` is drawn in `bounds`.
    Rect dotRect(int page, const Rect& bounds) const;
    static Size sizeForNumberOfPages(int pages);

    Size sizeThatFits(Size size) const override;
    void draw(Painter& painter, const Rect& bounds) override;

protected:
    void didTouchUpInside(const Touch& touch) override;

private:
    int pages_ = 0;
    int current_ = 0;
    Color dotColor_ = Color::white(1, 0.3f);
    Color currentColor_ = Color::whiteColor();
    bool hidesForSinglePage_ = false;
};

} // namespace vk
