/*
 * Builds the contact screen's search bar, table and index-letter disc, then fills the table from
 * AddressBookListModel as the loader delivers slices, guarding each callback with the screen's
 * scope. Every data-source answer branches on model_.isNeedGroup(): grouped shows one section per
 * group with headers and the letter index, and otherwise one section of search matches with the
 * searched text in red. Searches run through searching_ on another queue, and their results come
 * back to the main queue, where applySearch decides whether the table reloads. A tap stores the
 * row's name and number, which callTappedContact and the call-way sheet's buttonClicked both use.
 */
#include "contacts/AddressBookViewController.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include "calling/CallingView.h"
#include "contacts/AddressBookLoader.h"
#include "platform/core/Queue.h"
#include "platform/render/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "text/StringHelpers.h"
#include "widgets/Theme.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {

constexpr double kAlertSize = 40;
constexpr double kUnreadableMargin = 20;
const Color kHighlightColor = Color::redColor();
// Shown instead of a call for a contact without a number.
constexpr const char* kNoNumberText = "该联系人没有号码";

// Whether the text is written in Latin letters (with blanks, hyphens,
// apostrophes and dots between them).
bool isLatin(std::string_view text) {
    // Starts false, so an empty text or one of separators only is not Latin. For example,
    // "Mary-Ann" and "O'Neil" are Latin, and "李" is not.
    bool letter = false;
    std::size_t i = 0;
    while (i < text.size()) {
        UChar32 c = 0;
        int32_t at = static_cast<int32_t>(i);
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), at, static_cast<int32_t>(text.size()), c);
        i = static_cast<std::size_t>(at);
        if (c == ' ' || c == '-' || c == '\'' || c == '.') continue;
        UErrorCode status = U_ZERO_ERROR;
        // U8_NEXT gives a negative code point for a broken sequence, which counts as not Latin.
        if (c < 0 || !u_isalpha(c) || uscript_getScript(c, &status) != USCRIPT_LATIN) return false;
        letter = true;
    }
    return letter;
}

// The title of a grouped row: family name, then given name; a blank between
// them when both are Latin, none for Chinese names.
std::string groupedTitle(const ABPersonModel& person) {
    // "Smith" and "John" give "Smith John", and "王" and "小明" give "王小明". An empty first name is
    // not Latin, so "Smith" with "" gives "Smith" with no trailing blank.
    if (isLatin(person.lastName) && isLatin(person.firstName)) return person.lastName + " " + person.firstName;
    return person.lastName + person.firstName;
}

} // namespace

void AddressBookViewController::createViews() {
    const Rect screen = Screen::main().bounds();
    view()->setBackgroundColor(Color::whiteColor());

    searchBar_ = View::make<SearchBar>(Rect{0, 0, screen.width, SearchBar::defaultHeight});
    searchBar_->setShowsCancelButton(false);
    searchBar_->setDelegate(weakSelfAs<AddressBookViewController>());
    view()->addSubview(searchBar_);

    // The table starts under the search bar and its height leaves out both the bar and
    // Theme::kBarsHeight.
    tableView_ = View::make<TableView>(
        Rect{0, SearchBar::defaultHeight, screen.width, screen.height - Theme::kBarsHeight - SearchBar::defaultHeight},
        TableView::Style::Plain);
    tableView_->setSectionIndexColor(Color::black());
    tableView_->setDataSource(weakSelfAs<AddressBookViewController>());
    tableView_->setDelegate(weakSelfAs<AddressBookViewController>());
    view()->addSubview(tableView_);

    // The disc stays hidden until a letter of the index is touched.
    sectionAlertView_ = View::make<Label>(Rect{screen.width - 100, 120, kAlertSize, kAlertSize});
    sectionAlertView_->setCornerRadius(kAlertSize / 2);
    sectionAlertView_->setClipsToBounds(true);
    sectionAlertView_->setBackgroundColor(Theme::emphasis());
    sectionAlertView_->setTextColor(Color::whiteColor());
    sectionAlertView_->setFont(Font::bold(25));
    sectionAlertView_->setAlignment(TextAlignment::Center);
    sectionAlertView_->setHidden(true);
    view()->addSubview(sectionAlertView_);

    searchBar_->setPlaceholder(model_.placeholder());
    // Comes last because every loader handler calls showGroups, which uses searchBar_ and
    // tableView_.
    readAddressBook();
}

void AddressBookViewController::readAddressBook() {
    // The model enters its loading state before any slice can arrive.
    model_.startLoading();
    AddressBookLoader::loadGroups({
        scope().guard([this](ABGroupSlice slice) {
            model_.appendSlice(std::move(slice));
            showGroups();
        }),
        scope().guard([this](std::shared_ptr<const ContactSearchIndex> index) {
            // When finishLoading returns a search, it is started now that the index is in the
            // model.
            auto typed = model_.finishLoading(std::move(index));
            showGroups();
            if (typed) startSearch(std::move(*typed));
        }),
        scope().guard([this](const std::string& why) {
            // A failure leaves an empty grouped list, and the placeholder is refreshed through
            // showGroups.
            model_.setGroups({});
            showGroups();
            // Without access the list stays empty, as the user chose.
            if (why != ABDataManager::kNoAccessText) showUnreadable(why);
        }),
    });
}

void AddressBookViewController::showGroups() {
    searchBar_->setPlaceholder(model_.placeholder());
    tableView_->reloadData();
}

void AddressBookViewController::showUnreadable(const std::string& why) {
    const Rect screen = Screen::main().bounds();
    unreadableLabel_ = View::make<Label>(Rect{kUnreadableMargin, SearchBar::defaultHeight + 40,
                                             screen.width - 2 * kUnreadableMargin, 60});
    unreadableLabel_->setText(why);
    unreadableLabel_->setNumberOfLines(0);
    unreadableLabel_->setTextColor(Color::gray());
    unreadableLabel_->setFont(Font::system(15));
    unreadableLabel_->setAlignment(TextAlignment::Center);
    view()->addSubview(unreadableLabel_);
}

void AddressBookViewController::startSearch(AddressBookListModel::Search search) {
    // The guard keeps a result from reaching a closed screen, and applySearch returns false for
    // results the model does not take, so no reload happens.
    auto show = scope().guard([this](const AddressBookListModel::Search& search, std::vector<std::uint32_t> found) {
        if (model_.applySearch(search, std::move(found))) tableView_->reloadData();
    });
    searching_.start([search = std::move(search), show = std::move(show)] {
        auto found = AddressBookListModel::matches(search);
        // The search travels with its matches so applySearch can compare it with the model's
        // current one.
        Queue::main().async([search, show, found = std::move(found)]() mutable { show(search, std::move(found)); });
    });
}

int AddressBookViewController::numberOfSections(TableView&) {
    // Search results always fill a single section.
    return model_.isNeedGroup() ? static_cast<int>(model_.groups().size()) : 1;
}

int AddressBookViewController::numberOfRows(TableView&, int section) {
    if (!model_.isNeedGroup()) return static_cast<int>(model_.searchResultCount());
    // An index outside the groups gets no rows instead of reading past the vector.
    if (section < 0 || static_cast<std::size_t>(section) >= model_.groups().size()) return 0;
    return static_cast<int>(model_.groups()[static_cast<std::size_t>(section)].people.size());
}

std::shared_ptr<TableViewCell> AddressBookViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = View::make<TableViewCell>(TableViewCell::Style::Value1, kCellIdentifier);
    const ABPersonModel* person = model_.modelAt(indexPath.section, indexPath.row);
    if (person) setRowTexts(*person, *cell->textLabel(), *cell->detailTextLabel());
    return cell;
}

void AddressBookViewController::setRowTexts(const ABPersonModel& person, Label& name, Label& number) const {
    const std::string phone = person.phoneNumber.value_or("");
    if (model_.isNeedGroup()) {
        name.setText(groupedTitle(person));
        number.setText(phone);
        return;
    }
    // Search mode relies on the model holding a search text to highlight.
    const std::string& searched = *model_.oldSearchText();
    // Only the matched text takes kHighlightColor, and the rest keeps the label's own font and
    // colour.
    auto highlighted = [&](const std::string& text, const Label& label) {
        return StringHelpers::attributedTextSourceString(text, searched, label.font(), kHighlightColor, label.font(),
                                                         label.textColor());
    };
    name.setAttributedText(highlighted(person.compositeName.value_or(""), name));
    number.setAttributedText(highlighted(phone, number));
}

std::vector<std::string> AddressBookViewController::sectionIndexTitles(TableView&) {
    if (!model_.isNeedGroup()) return {};
    return AddressBookListModel::sectionIndexTitles();
}

int AddressBookViewController::sectionForSectionIndexTitle(TableView&, const std::string& title, int) {
    // The disc shows the touched letter. It is hidden again on touch end, drag, search editing or
    // a tap on a row.
    sectionAlertView_->setText(title);
    sectionAlertView_->setHidden(false);
    return model_.sectionForIndexLetter(title);
}

double AddressBookViewController::heightForRow(TableView&, const IndexPath&) { return kRowHeight; }

double AddressBookViewController::heightForHeader(TableView&, int) {
    return model_.isNeedGroup() ? kHeaderHeight : 0;
}

std::shared_ptr<View> AddressBookViewController::viewForHeader(TableView& tableView, int section) {
    if (!model_.isNeedGroup() || section < 0 || static_cast<std::size_t>(section) >= model_.groups().size())
        return nullptr;
    auto header = View::make<Label>(Rect{0, 0, tableView.bounds().width, kHeaderHeight});
    header->setBackgroundColor(Theme::groupedBackground());
    header->setText("  " + model_.groups()[static_cast<std::size_t>(section)].key);
    return header;
}

void AddressBookViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    // The selection, keyboard and disc are cleared before the call is placed.
    tableView.deselectRow(indexPath, true);
    searchBar_->endEditing();
    hideSectionAlert();
    const ABPersonModel* person = model_.modelAt(indexPath.section, indexPath.row);
    if (!person) return;
    // The name and number are kept in members because buttonClicked later places the call for this
    // same row.
    phoneNumber_ = person->phoneNumber.value_or("");
    phoneName_ = person->compositeName.value_or("");
    callTappedContact();
}

void AddressBookViewController::callTappedContact() {
    // An empty number shows kNoNumberText and no overlay opens.
    if (StringHelpers::isNullOrEmpty(phoneNumber_)) {
        UIViewHelper::showWarningWithStatus(kNoNumberText);
        return;
    }
    CallingView::open(phoneName_, phoneNumber_, weakSelfAs<AddressBookViewController>());
}

void AddressBookViewController::buttonClicked(CallWaysSheetView&, int index) {
    // The free call goes through the same empty-number check as a tap.
    if (index == CallWaysSheetView::FreeCall) {
        callTappedContact();
        return;
    }
    CallWaysSheetView::placeCall(index, phoneName_, phoneNumber_, weakSelfAs<AddressBookViewController>());
}

void AddressBookViewController::scrollViewWillBeginDragging(ScrollView&) {
    hideSectionAlert();
    searchBar_->endEditing();
}

void AddressBookViewController::sectionIndexTouchEnded(TableView&) { hideSectionAlert(); }

void AddressBookViewController::searchBarTextDidBeginEditing(SearchBar&) { hideSectionAlert(); }

void AddressBookViewController::searchBarTextDidChange(SearchBar&, const std::string& text) {
    // When beginSearch returns a search, matching runs off the main thread. Otherwise the model
    // already holds what to show, and the table just reloads.
    if (auto search = model_.beginSearch(text)) {
        startSearch(std::move(*search));
        return;
    }
    tableView_->reloadData();
}

void AddressBookViewController::hideSectionAlert() { sectionAlertView_->setHidden(true); }

} // namespace vk
