#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace vk {

class Button;
class SearchBar;
class TextField;

// What a search bar tells its owner. Every method has a default that does
// nothing.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual void searchBarTextDidBeginEditing(SearchBar& bar) { (void)bar; }
    virtual void searchBarTextDidEndEditing(SearchBar& bar) { (void)bar; }
    // Each change of the text by typing or the clear button.
    virtual void searchBarTextDidChange(SearchBar& bar, const std::string& text) { (void)bar; (void)text; }
    // The return key ("search") was typed.
    virtual void searchBarSearchButtonClicked(SearchBar& bar) { (void)bar; }
    virtual void searchBarCancelButtonClicked(SearchBar& bar) { (void)bar; }
};

// A bar with a rounded search field (magnifier, placeholder, clear button)
// and an optional cancel button. The delegate is held weakly.
class SearchBar : public View {
public:
    static constexpr double defaultHeight = 44;

    SearchBar();
    explicit SearchBar(const Rect& frame);

    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }

    std::string text() const;
    // From code: the delegate is not told.
    void setText(const std::string& text);
    std::string placeholder() const;
    void setPlaceholder(const std::string& placeholder);
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows);
    void setCancelButtonTitle(const std::string& title);
    Color barTintColor() const { return backgroundColor(); }
    void setBarTintColor(Color color) { setBackgroundColor(color); }

    const std::shared_ptr<TextField>& textField() const { return field_; }
    const std::shared_ptr<Button>& cancelButton() const { return cancel_; }

    // Ends the editing of the search field (closes the keyboard).
    void endEditing();

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;

private:
    void setUp();
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

    std::shared_ptr<SearchBar*> anchor_ = std::make_shared<SearchBar*>(this);
    std::weak_ptr<SearchBarDelegate> delegate_;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancel_;
    bool showsCancel_ = false;
};

} // namespace vk
