/*
 * Checks the KZTPageSelectView tab strip on a 320-point-wide, 44-point-high strip in a white key
 * window. The tests cover tab, separator, red-dot and underline layout; selection by tap and from
 * code; the delegate being told before the 0.3-second underline slide; colour and font setters in
 * either order; empty and shrinking title lists; drop-down indicators; and the rendered pixels.
 * strip() builds the strip as screens do and attaches a shared Recorder, whose vectors log every
 * delegate call. Tab indexes given to the delegate and to selectIndex count from 1. Red-dot and
 * indicator indexes count from 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "support/ColorMatch.h"
#include "support/UiDriver.h"
#include "text/ColorHelpers.h"
#include "widgets/KZTPageSelectView.h"

using namespace vk;
using vk::test::colorNear;

namespace {

const Color kBlue = ColorHelpers::colorFromHexCode("#28a0ec");

// Logs every delegate call in order, so a test can check both which callbacks came and how many.
struct Recorder : KZTPageSelectViewDelegate {
    void pageSelectViewDidChangeSelectIndex(KZTPageSelectView& view, int index) override {
        changes.push_back(index);
        // Told at once, before the underline has moved.
        underlineXWhenTold.push_back(view.indicateLabel()->presentationFrame().x);
    }
    void selectedMenuIndex(int index) override { opened.push_back(index); }
    void unSelectedMenuIndex(int index) override { closed.push_back(index); }
    std::vector<int> changes, opened, closed;
    std::vector<double> underlineXWhenTold;
};

class KZTPageSelectViewTest : public vk::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = View::make<Window>();
        window->setBackgroundColor(Color::whiteColor());
        window->makeKeyAndVisible();
    }

    // The strip as the recharge, bill and task screens make it.
    std::shared_ptr<KZTPageSelectView> strip(std::vector<std::string> titles, bool coloursFirst = false) {
        // The strip sits 64 points down the window; the rendered test adds this offset to find the
        // underline and the labels on screen.
        auto s = View::make<KZTPageSelectView>(Rect{0, 64, 320, 44});
        s->setBackgroundColor(Color::whiteColor());
        // coloursFirst sets the colours before or after the titles, so one test can show that the
        // order makes no difference.
        if (coloursFirst) colour(*s);
        s->setTitlesArray(std::move(titles));
        if (!coloursFirst) colour(*s);
        s->setDelegate(recorder);
        window->addSubview(s);
        return s;
    }

    static void colour(KZTPageSelectView& s) {
        s.setIndicatorColor(kBlue);
        s.setSelectedTitleColor(kBlue);
        s.setNormalTitleColor(Color::black());
    }

    // Only the selected label shows the selected colour and font.
    static void expectOnlySelected(const KZTPageSelectView& s, int index) {
        for (size_t i = 0; i < s.lablesArray().size(); ++i) {
            const Label& l = *s.lablesArray()[i];
            // Labels are stored from the first tab, while selectIndex counts from 1, hence the +1.
            bool selected = int(i) + 1 == index;
            EXPECT_EQ(l.textColor(), selected ? kBlue : Color::black()) << "tab " << i + 1;
            EXPECT_EQ(l.font(), selected ? s.selectedTitleFont() : s.titleFont()) << "tab " << i + 1;
        }
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

} // namespace

TEST_F(KZTPageSelectViewTest, ThreeTabsOn320Points) {
    auto s = strip({"充值卡", "支付宝", "赏金"});
    // Three titles share 320 points, so each tab is 106.67 points wide.
    EXPECT_DOUBLE_EQ(s->tabWidth(), 320.0 / 3);
    EXPECT_EQ(s->selectIndex(), 1);
    ASSERT_EQ(s->lablesArray().size(), 3u);
    // Each label starts 1 point further on per tab than a plain multiple of the tab width, e.g.
    // 320 / 3 + 1 = 107.667 for the second, while the label itself is 106 points wide.
    const double xs[] = {0, 107.0 + 2.0 / 3, 215.0 + 1.0 / 3};
    for (int i = 0; i < 3; ++i) {
        const Label& l = *s->lablesArray()[size_t(i)];
        SCOPED_TRACE(l.text());
        EXPECT_NEAR(l.frame().x, xs[i], 1e-9);
        EXPECT_EQ(l.frame().y, 5);
        EXPECT_EQ(l.frame().width, 106);
        EXPECT_EQ(l.frame().height, 30);
        EXPECT_EQ(l.tag(), i + 1);
        EXPECT_EQ(l.alignment(), TextAlignment::Center);
        EXPECT_TRUE(l.isUserInteractionEnabled());
        // The hidden red dot inside the label.
        Label* dot = s->redDot(i);
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(dot->superview(), &l);
        // The dot sits near the label's top-right corner: x 86 plus width 10 ends 10 points short
        // of the 106-point label.
        EXPECT_EQ(dot->frame(), (Rect{86, 5, 10, 10}));
        EXPECT_TRUE(dot->isHidden());
    }
    EXPECT_EQ(s->titleFont(), Font::system(18));
    expectOnlySelected(*s, 1);

    ASSERT_EQ(s->separators().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        Rect f = s->separators()[size_t(i)]->frame();
        // Each separator has the x of the label that follows it, so two sit between three tabs.
        EXPECT_NEAR(f.x, xs[i + 1], 1e-9);
        EXPECT_EQ(f.y, 7);
        EXPECT_EQ(f.width, 1);
        EXPECT_EQ(f.height, 25);
        EXPECT_EQ(s->separators()[size_t(i)]->backgroundColor(), Color::lightGray());
    }
    // The underline is 2 points high on the strip's bottom edge (42 + 2 = 44) and one tab wide,
    // under the first tab.
    EXPECT_EQ(s->indicateLabel()->frame(), (Rect{0, 42, 320.0 / 3, 2}));
    EXPECT_EQ(s->indicateLabel()->backgroundColor(), kBlue);
}

TEST_F(KZTPageSelectViewTest, TapsMoveTheUnderlineAndTellTheDelegateOnce) {
    struct Case {
        std::vector<int> taps;           // tabs tapped, counted from 1
        std::vector<int> told;           // indexes the delegate hears
        int selected;
        double underlineX;
    };
    // The underline's x is a plain multiple of the tab width, e.g. 2 × 320 / 3 = 213.33 for the
    // third tab, unlike the label origins.
    const std::vector<Case> cases = {
        {{3}, {3}, 3, 2 * 320.0 / 3},  // 213.33
        {{2}, {2}, 2, 320.0 / 3},
        {{1}, {}, 1, 0},               // the selected tab sends nothing
        {{2, 1}, {2, 1}, 1, 0},
        {{2, 2}, {2}, 2, 320.0 / 3},
        {{3, 3, 2, 1, 1}, {3, 2, 1}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "taps " << testing::PrintToString(c.taps));
        recorder->changes.clear();
        // A fresh strip per case, so the selection from one case does not carry into the next.
        auto s = strip({"全部", "收入", "支出"});
        for (int t : c.taps) {
            ASSERT_TRUE(ui.tap(s->lablesArray()[size_t(t - 1)].get()));
            // 0.3 seconds lets the underline slide finish before the next tap and the final
            // position check.
            advance(0.3);
            expectOnlySelected(*s, s->selectIndex());
        }
        EXPECT_EQ(recorder->changes, c.told);
        EXPECT_EQ(s->selectIndex(), c.selected);
        EXPECT_NEAR(s->indicateLabel()->presentationFrame().x, c.underlineX, 1e-9);
        EXPECT_EQ(s->indicateLabel()->frame().y, 42);
        EXPECT_DOUBLE_EQ(s->indicateLabel()->frame().width, 320.0 / 3);
        expectOnlySelected(*s, c.selected);
        // The strip is taken off the window so that labels from earlier cases are not found by
        // later taps.
        s->removeFromSuperview();
    }
}

TEST_F(KZTPageSelectViewTest, TheUnderlineSlidesInPointThreeSecondsAfterTheDelegateHears) {
    auto s = strip({"全部", "收入", "支出"});
    ASSERT_TRUE(ui.tap("支出"));
    ASSERT_EQ(recorder->changes, std::vector<int>{3});
    // At the moment of the call the underline is still at 0, under the first tab.
    EXPECT_EQ(recorder->underlineXWhenTold, std::vector<double>{0});
    // Half the slide time leaves the underline strictly between the old and new tabs, which proves
    // it animates rather than jumps.
    advance(0.15);
    double mid = s->indicateLabel()->presentationFrame().x;
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 2 * 320.0 / 3);
    advance(0.15);
    EXPECT_NEAR(s->indicateLabel()->presentationFrame().x, 213.333, 0.001);
}

TEST_F(KZTPageSelectViewTest, SelectedFontFollowsTheSelection) {
    auto s = strip({"全部", "收入", "支出"});
    // The selected font is applied at once to the tab already selected, the first.
    s->setSelectedTitleFont(Font::bold(18));
    EXPECT_EQ(s->lablesArray()[0]->font(), Font::bold(18));
    ASSERT_TRUE(ui.tap("收入"));
    advance(0.3);
    expectOnlySelected(*s, 2);
    // Colour and font set later reach the selected tab, not the first.
    s->setSelectedTitleColor(Color::redColor());
    s->setSelectedTitleFont(Font::bold(20));
    EXPECT_EQ(s->lablesArray()[1]->textColor(), Color::redColor());
    EXPECT_EQ(s->lablesArray()[1]->font(), Font::bold(20));
    EXPECT_EQ(s->lablesArray()[0]->textColor(), Color::black());
    EXPECT_EQ(s->lablesArray()[0]->font(), Font::system(18));
}

TEST_F(KZTPageSelectViewTest, ColoursBeforeOrAfterTheTitlesLookTheSame) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first ? "colours first" : "titles first");
        // Two tabs, with the first selected: it alone takes the blue selected colour, and the
        // underline gets the indicator colour either way.
        auto s = strip({"话费", "赏金"}, first);
        EXPECT_EQ(s->lablesArray()[0]->textColor(), kBlue);
        EXPECT_EQ(s->lablesArray()[1]->textColor(), Color::black());
        EXPECT_EQ(s->indicateLabel()->backgroundColor(), kBlue);
        s->removeFromSuperview();
    }
}

TEST_F(KZTPageSelectViewTest, Defaults) {
    auto s = View::make<KZTPageSelectView>(Rect{0, 0, 320, 44});
    // With no colour set, the strip's own background is this off-white.
    EXPECT_EQ(s->backgroundColor(), Color::rgba(249 / 255.f, 248 / 255.f, 247 / 255.f));
    EXPECT_TRUE(s->needMarginLine());
    EXPECT_TRUE(s->lablesArray().empty());
    // With no titles there is no tab to select, so the index is 0, not 1.
    EXPECT_EQ(s->selectIndex(), 0);
    s->setTitlesArray({"一", "二"});
    // Yellow selected title and black normal titles when no colour is set.
    EXPECT_EQ(s->lablesArray()[0]->textColor(), Color::rgba(1, 1, 0));
    EXPECT_EQ(s->normalTitleColor(), Color::black());
}

TEST_F(KZTPageSelectViewTest, SeparatorsOnlyBetweenTabsWhenWanted) {
    struct Case {
        std::vector<std::string> titles;
        bool marginLine;
        size_t separators;
    };
    // A single tab, or a strip with margin lines turned off, gets no separators; otherwise there
    // is one fewer separator than there are tabs.
    for (const Case& c : {Case{{"唯一"}, true, 0}, Case{{"一", "二"}, true, 1}, Case{{"一", "二", "三", "四"}, true, 3},
                          Case{{"一", "二", "三"}, false, 0}}) {
        auto s = View::make<KZTPageSelectView>(Rect{0, 0, 320, 44});
        s->setNeedMarginLine(c.marginLine);
        s->setTitlesArray(c.titles);
        EXPECT_EQ(s->separators().size(), c.separators) << c.titles.size() << " titles";
        EXPECT_DOUBLE_EQ(s->tabWidth(), 320.0 / double(c.titles.size()));
    }
}

TEST_F(KZTPageSelectViewTest, NoTitlesBuildNothingAndLaterTitlesBuildTheTabs) {
    // An empty title list builds no labels, no underline and a tab width of 0.
    auto s = strip({});
    EXPECT_TRUE(s->lablesArray().empty());
    EXPECT_EQ(s->tabWidth(), 0);
    EXPECT_EQ(s->selectIndex(), 0);
    EXPECT_EQ(s->indicateLabel(), nullptr);
    // Nothing of this has a tab to act on.
    s->setSelectedTitleFont(Font::bold(18));
    s->setSelectFlagIndex(0, true);
    s->setPageSelectedWithIndex(1);
    s->setIndicatorIndexs({0});
    s->resetIndicatorWithIndex(0);
    EXPECT_TRUE(recorder->changes.empty());
    EXPECT_TRUE(s->indicatorBtnArray().empty());

    // Titles given later build the tabs in full, select the first, and size the underline at 320 /
    // 2 = 160.
    s->setTitlesArray({"全部", "收入"});
    ASSERT_EQ(s->lablesArray().size(), 2u);
    EXPECT_EQ(s->selectIndex(), 1);
    EXPECT_DOUBLE_EQ(s->tabWidth(), 160);
    ASSERT_NE(s->indicateLabel(), nullptr);
    EXPECT_EQ(s->indicateLabel()->frame(), (Rect{0, 42, 160, 2}));
}

TEST_F(KZTPageSelectViewTest, LaterTitlesRetitleOnlyTheTabsThatExist) {
    auto s = strip({"全部", "收入"});
    s->setTitleFont(Font::system(15));
    // Four titles for two tabs: only the two labels that exist are renamed, no tabs are added, and
    // the width stays at 160.
    s->setTitlesArray({"所有", "进账", "出账", "其他"});
    ASSERT_EQ(s->lablesArray().size(), 2u);
    EXPECT_EQ(s->lablesArray()[0]->text(), "所有");
    EXPECT_EQ(s->lablesArray()[1]->text(), "进账");
    EXPECT_EQ(s->lablesArray()[1]->font(), Font::system(15));
    EXPECT_DOUBLE_EQ(s->tabWidth(), 160);

    // A shorter list renames only the first tab; the second keeps its old title and still selects
    // as tab 2.
    s->setTitlesArray({"单一"});
    EXPECT_EQ(s->lablesArray()[0]->text(), "单一");
    EXPECT_EQ(s->lablesArray()[1]->text(), "进账");
    EXPECT_TRUE(ui.tap("进账"));
    EXPECT_EQ(recorder->changes, std::vector<int>{2});
}

TEST_F(KZTPageSelectViewTest, SelectingFromCode) {
    auto s = strip({"全部", "收入", "支出"});
    // Selecting from code tells the delegate just as a tap does.
    s->setPageSelectedWithIndex(3);
    EXPECT_EQ(recorder->changes, std::vector<int>{3});
    EXPECT_EQ(s->selectIndex(), 3);
    advance(0.3);
    EXPECT_NEAR(s->indicateLabel()->presentationFrame().x, 213.333, 0.001);
    EXPECT_EQ(s->lablesArray()[2]->textColor(), kBlue);
    EXPECT_EQ(s->lablesArray()[0]->textColor(), Color::black());
    // The selected tab, or one that does not exist: nothing.
    for (int index : {3, 0, 4, -1}) s->setPageSelectedWithIndex(index);
    EXPECT_EQ(recorder->changes, std::vector<int>{3});
    EXPECT_EQ(s->selectIndex(), 3);
}

TEST_F(KZTPageSelectViewTest, RedDotsAndDropDownIndicators) {
    auto s = strip({"全部", "收入", "支出"});
    // Red-dot indexes count from 0, so 1 is the second tab.
    s->setSelectFlagIndex(1, true);
    EXPECT_FALSE(s->redDot(1)->isHidden());
    EXPECT_EQ(s->redDot(1)->backgroundColor(), Color::redColor());
    s->setSelectFlagIndex(1, false);
    EXPECT_TRUE(s->redDot(1)->isHidden());
    // An index past the last tab is ignored without failing.
    s->setSelectFlagIndex(7, true);  // no such tab

    // Index 9 names no tab and is dropped, while the button array keeps one slot per tab, empty
    // where a tab has no indicator.
    s->setIndicatorIndexs({1, 9});
    EXPECT_EQ(s->indicatorIndexs(), std::vector<int>{1});
    ASSERT_EQ(s->indicatorBtnArray().size(), 3u);
    EXPECT_EQ(s->indicatorBtnArray()[0], nullptr);
    EXPECT_EQ(s->indicatorBtnArray()[2], nullptr);
    Button* b = s->indicatorBtnArray()[1].get();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->superview(), s->lablesArray()[1].get());
    EXPECT_EQ(b->frame().size(), (Size{25, 25}));
    // The button takes no touches itself, so taps land on its label and reach the strip.
    EXPECT_FALSE(b->isUserInteractionEnabled());
    EXPECT_EQ(b->center().y, 20 - 3);
    // Half the 106-point label, 53, plus 13 puts the button's centre to the right of the centred
    // title.
    EXPECT_GT(b->center().x, 53 + 13);  // right of the centred title
    // The tag holds the menu state, 0 for closed and 1 for open.
    EXPECT_EQ(b->tag(), 0);

    // Selecting the tab marks its indicator; tapping it again opens and
    // closes its menu.
    ASSERT_TRUE(ui.tap("收入"));
    EXPECT_TRUE(b->isSelected());
    // A tap on a tab that is already selected and has an indicator toggles its menu rather than
    // reselecting it; the menu callbacks get the index from 0.
    ASSERT_TRUE(ui.tap("收入"));
    EXPECT_EQ(b->tag(), 1);
    EXPECT_EQ(recorder->opened, std::vector<int>{1});
    ASSERT_TRUE(ui.tap("收入"));
    EXPECT_EQ(b->tag(), 0);
    EXPECT_EQ(recorder->closed, std::vector<int>{1});
    ASSERT_TRUE(ui.tap("全部"));
    EXPECT_FALSE(b->isSelected());
    // The taps that opened and closed the menu do not count as changes, so only the two selections
    // are logged.
    EXPECT_EQ(recorder->changes, (std::vector<int>{2, 1}));
}

TEST_F(KZTPageSelectViewTest, RenderedStripAfterATap) {
    auto s = strip({"充值卡", "支付宝", "赏金"});
    ASSERT_TRUE(ui.tap("支付宝"));
    advance(0.3);
    const std::string path = ui.snapshot("common_page_select");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::filesystem::exists(path));
    auto image = ui.screenImage();
    ASSERT_NE(image, nullptr);
    // The screen is captured at scale 2, so point coordinates are doubled to find the pixel.
    auto at = [&](double x, double y) { return image->pixel(int(x * 2), int(y * 2)); };

    // The blue underline under the second tab only (strip top at y 64).
    const double underlineY = 64 + 43;
    EXPECT_TRUE(colorNear(at(160, underlineY), kBlue));
    EXPECT_TRUE(colorNear(at(110, underlineY), kBlue));
    EXPECT_TRUE(colorNear(at(50, underlineY), Color::whiteColor()));
    EXPECT_TRUE(colorNear(at(270, underlineY), Color::whiteColor()));
    // The grey separators between the tabs.
    EXPECT_TRUE(colorNear(at(107.67 + 0.5, 64 + 20), Color::lightGray(), 0.05f));
    // The edge lines: light grey over the white background along the top.
    Color top = at(160, 64);
    // The edge line blends with the white background, so its grey is checked within a range rather
    // than for one exact value.
    EXPECT_LT(top.red, 0.95f);
    EXPECT_GT(top.red, 0.75f);
    // Blue text in the selected tab, black text in the others.
    auto any = [&](Rect r, auto&& test) {
        // Stepping half a point visits every pixel at scale 2 across the area.
        for (double y = r.y; y < r.maxY(); y += 0.5)
            for (double x = r.x; x < r.maxX(); x += 0.5)
                if (test(at(x, y))) return true;
        return false;
    };
    // A loose match for kBlue, so that the anti-aliased edges of the title text still count.
    auto blue = [](Color c) { return c.blue > 0.8f && c.red < 0.5f && c.green > 0.4f && c.green < 0.8f; };
    auto dark = [](Color c) { return c.red < 0.3f && c.green < 0.3f && c.blue < 0.3f; };
    // The areas are the label frames of the second and first tabs, moved down by the strip's top
    // at y 64.
    EXPECT_TRUE(any(Rect{108, 69, 106, 30}, blue));
    EXPECT_FALSE(any(Rect{108, 69, 106, 30}, dark));
    EXPECT_TRUE(any(Rect{0, 69, 106, 30}, dark));
    EXPECT_FALSE(any(Rect{0, 69, 106, 30}, blue));
}
