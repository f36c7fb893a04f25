#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/ui/View.h"
#include "widgets/KZTPageSelectViewDelegate.h"
#include "widgets/Theme.h"

namespace vk {

class Button;
class Label;

// A horizontal strip of equal tabs with titles and a 2-point underline
// under the selected tab that slides to a tapped tab in 0.3 seconds; the
// delegate hears the new tab's index (counted from 1). A tab may also carry
// a red dot and an up/down indicator button for a drop-down menu.
class KZTPageSelectView : public View {
public:
    static constexpr Color kDefaultNormalTitleColor = Color::black();
    static constexpr Font kDefaultTitleFont = Font::system(18);
    static constexpr double kLabelY = 5;
    static constexpr double kLabelHeight = 30;
    static constexpr double kSeparatorY = 7;
    static constexpr double kSeparatorWidth = 1;
    static constexpr double kSeparatorHeight = 25;
    static constexpr double kIndicatorHeight = 2;
    static constexpr double kMoveDuration = 0.3;
    static constexpr double kIndicatorButtonSize = 25;

    // No tabs until the first titles arrive; separators between tabs on.
    explicit KZTPageSelectView(const Rect& frame);
    ~KZTPageSelectView() override;

    const std::vector<std::string>& titlesArray() const { return titlesArray_; }
    // The first call with titles builds the tabs, the first one selected. A
    // later call sets the title font on every tab and retitles the tabs that
    // exist (extra titles are left out). No titles build nothing.
    void setTitlesArray(std::vector<std::string> titles);

    // The tabs' font (the system font of 18 points until set).
    Font titleFont() const { return titleFont_.value_or(kDefaultTitleFont); }
    void setTitleFont(const Font& font);
    // The selected tab's font; the title font when not set.
    Font selectedTitleFont() const { return selectedTitleFont_.value_or(titleFont()); }
    void setSelectedTitleFont(const Font& font);

    bool needMarginLine() const { return needMarginLine_; }
    // Takes effect when the tabs are built.
    void setNeedMarginLine(bool need) { needMarginLine_ = need; }

    Color indicatorColor() const { return indicatorColor_; }
    void setIndicatorColor(Color color);
    Color selectedTitleColor() const { return selectedTitleColor_.value_or(Theme::pageTabsSelectedTitle()); }
    // Colours the selected tab at once.
    void setSelectedTitleColor(Color color);
    Color normalTitleColor() const { return normalTitleColor_.value_or(kDefaultNormalTitleColor); }
    // Used at the next change of selection.
    void setNormalTitleColor(Color color) { normalTitleColor_ = color; }

    std::weak_ptr<KZTPageSelectViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<KZTPageSelectViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // The selected tab counted from 1; 0 while there are no tabs.
    int selectIndex() const { return selectIndex_; }
    const std::vector<std::shared_ptr<Label>>& lablesArray() const { return lablesArray_; }
    const std::vector<std::shared_ptr<View>>& separators() const { return separators_; }
    Label* indicateLabel() const { return indicateLabel_.get(); }
    // Strip width / number of tabs; 0 without tabs.
    double tabWidth() const { return tabWidth_; }

    // Drop-down indicators: tabs counted from 0 that carry an up/down
    // button. Tabs that do not exist are left out.
    const std::vector<int>& indicatorIndexs() const { return indicatorIndexs_; }
    void setIndicatorIndexs(std::vector<int> indexes);
    // Per tab, its indicator button or nullptr.
    const std::vector<std::shared_ptr<Button>>& indicatorBtnArray() const { return indicatorBtnArray_; }
    // Closes the indicator of the tab (counted from 0).
    void resetIndicatorWithIndex(int index);
    // Shows or hides the red dot of the tab (counted from 0).
    void setSelectFlagIndex(int index, bool show);
    Label* redDot(int index) const;
    // Selects the tab (counted from 1) from code and tells the delegate;
    // nothing for the selected tab or a tab that does not exist.
    void setPageSelectedWithIndex(int index);

    void draw(Painter& painter, const Rect& bounds) override;

private:
    void buildTabs();
    void tapGestureAction(int tag);
    void btnClicked(Button& button);
    void showMenu(Button& button);
    void moveIndicator(int index);
    void notifyChange(int index);
    Label* label(int index) const;  // counted from 1

    std::vector<std::string> titlesArray_;
    std::optional<Font> titleFont_;
    std::optional<Font> selectedTitleFont_;
    bool needMarginLine_ = true;
    Color indicatorColor_ = Color::clear();
    std::optional<Color> selectedTitleColor_;
    std::optional<Color> normalTitleColor_;
    // Weak: the delegate is the screen that owns this view.
    std::weak_ptr<KZTPageSelectViewDelegate> delegate_;
    int selectIndex_ = 0;
    std::vector<int> indicatorIndexs_;
    std::vector<std::shared_ptr<Label>> lablesArray_;
    std::vector<std::shared_ptr<Label>> redDots_;
    std::vector<std::shared_ptr<View>> separators_;
    std::vector<std::shared_ptr<Button>> indicatorBtnArray_;
    std::shared_ptr<Label> indicateLabel_;
    double tabWidth_ = 0;
};

} // namespace vk
