/*
 * Tests for plain and rich text labels. Label sizing is checked for one line against many, for a
 * line limit and for empty text. Attributed text replaces plain text, and plain text set later
 * drops the runs. parseRichTextMarkup turns a small tag and entity markup into text plus runs,
 * which are byte ranges that override font or colour. RichTextLabel shows the parsed text and
 * sizes it with its own font and width.
 */
#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/RichTextMarkup.h"
#include "UiTestSupport.h"

using namespace vk;

namespace {

class LabelTest : public vk::test::UiTest {};

using TextRun = AttributedString::Run;

// Splits a 24-bit value into three bytes, each scaled to 0..1. For example, 0xff0000 gives (1, 0,
// 0).
Color hex(unsigned v) {
    return Color::rgba(float((v >> 16) & 0xff) / 255, float((v >> 8) & 0xff) / 255, float(v & 0xff) / 255);
}

} // namespace

TEST_F(LabelTest, OneLineLabelGrowsWiderWithItsText) {
    Label label;
    label.setFont(Font::system(15));
    label.setText("剩余");
    Size shortSize = label.sizeThatFits({100, 0});
    label.setText("剩余话费: 120分钟");
    Size longSize = label.sizeThatFits({100, 0});
    EXPECT_GT(longSize.width, shortSize.width);
    EXPECT_GT(longSize.width, 100);  // one line does not wrap
    EXPECT_EQ(longSize.height, shortSize.height);
    // Measured sizes are rounded up to whole points.
    EXPECT_EQ(longSize.width, std::ceil(longSize.width));
}

TEST_F(LabelTest, ManyLineLabelWrapsAtTheWidthAndGrowsTaller) {
    Label label;
    label.setNumberOfLines(0);
    label.setLineBreak(LineBreak::WordWrap);
    label.setText("分享给小伙伴们");
    Size one = label.sizeThatFits({120, 0});
    label.setText("分享给小伙伴们，分享给小伙伴们，分享给小伙伴们，分享给小伙伴们");
    Size many = label.sizeThatFits({120, 0});
    // More than twice one line's height means at least three lines at width 120.
    EXPECT_GT(many.height, one.height * 2);
    EXPECT_LE(many.width, 120);

    // A two-line limit gives a height between one line and the full wrap.
    label.setNumberOfLines(2);
    Size two = label.sizeThatFits({120, 0});
    EXPECT_LT(two.height, many.height);
    EXPECT_GT(two.height, one.height);
}

TEST_F(LabelTest, EmptyLabelNeedsNoSpaceAndShowsNothing) {
    Label label;
    EXPECT_EQ(label.sizeThatFits({100, 100}), (Size{0, 0}));
    EXPECT_EQ(label.displayedText(), "");
}

TEST_F(LabelTest, AttributedTextIsWhatTheLabelShows) {
    Label label;
    label.setText("plain");
    // The run covers bytes 0 to 2, the "12", in bold 18 and a set colour.
    AttributedString rich{"12 分钟", {{0, 2, Font::bold(18), hex(0xfaed00)}}};
    label.setAttributedText(rich);
    EXPECT_EQ(label.displayedText(), "12 分钟");
    EXPECT_EQ(label.text(), "12 分钟");
    label.setText("again");
    // Plain text set afterwards drops every run.
    EXPECT_TRUE(label.attributedText().runs.empty());
}

TEST_F(LabelTest, MarkupParsesIntoTextAndRuns) {
    const Font base = Font::system(15);
    struct Case {
        const char* markup;
        std::string text;
        std::vector<TextRun> runs;
    };
    // Run offsets and lengths count UTF-8 bytes. For example, "话费" is 6 bytes, and in the fourth
    // case each leading CJK character is 3 bytes, so the runs start at 3 and at 3 + 3 + 3 = 9. A
    // missing font or colour means that attribute is left as it is. A size equal to the base size,
    // or an attribute value that cannot be read, adds no run. Unknown entities and a lone "&" stay
    // as written. An unclosed tag runs to the end, stray closing tags vanish, and a tag with no
    // ">" is kept as text.
    const Case cases[] = {
        {"plain text", "plain text", {}},
        {"<font size=14 color=#faed00>100</font>元", "100元", {{0, 3, Font::system(14), hex(0xfaed00)}}},
        {"<font size='18' color=\"#FAED00\">话费</font>", "话费", {{0, 6, Font::system(18), hex(0xfaed00)}}},
        {"充<b>100</b>送<b>20</b>", "充100送20",
         {{3, 3, Font::bold(15), std::nullopt}, {9, 2, Font::bold(15), std::nullopt}}},
        {"<font color=#f00>a<b>b</b></font>", "ab",
         {{0, 1, std::nullopt, hex(0xff0000)}, {1, 1, Font::bold(15), hex(0xff0000)}}},
        {"<b><font size=20>x</font></b>", "x", {{0, 1, Font::bold(20), std::nullopt}}},
        {"<font size=15>same as base</font>", "same as base", {}},
        {"a<br>b<br/>c", "a\nb\nc", {}},
        {"<p>one</p><p>two</p>", "one\ntwo", {}},
        {"1 &lt; 2 &amp;&amp; 3 &gt; 2 &#20803; &#x5143;", "1 < 2 && 3 > 2 元 元", {}},
        {"&unknown; & &#xD800;", "&unknown; & &#xD800;", {}},
        {"a < b > c", "a < b > c", {}},
        {"<i>tilted</i> <span class=x>kept</span>", "tilted kept", {}},
        {"<b>never closed", "never closed", {{0, 12, Font::bold(15), std::nullopt}}},
        {"stray</b></font> end", "stray end", {}},
        {"<font size=abc color=#zzz>bad values</font>", "bad values", {}},
        {"<font size=14", "<font size=14", {}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        // Runs are compared as whole lists, so extra, missing or merged runs all fail.
        AttributedString parsed = parseRichTextMarkup(c.markup, base);
        EXPECT_EQ(parsed.text, c.text) << c.markup;
        EXPECT_EQ(parsed.runs, c.runs) << c.markup;
    }
}

TEST_F(LabelTest, RichTextLabelShowsItsMarkupWithoutTagsAndFollowsItsFont) {
    RichTextLabel label(Rect{0, 0, 200, 30});
    label.setFont(Font::system(14));
    label.setText("<b>充100</b>元");
    EXPECT_EQ(label.displayedText(), "充100元");
    EXPECT_EQ(label.markup(), "<b>充100</b>元");
    // Changing the font after the markup changes the measured size: 20 points comes out larger
    // than 10 in both directions.
    label.setFont(Font::system(20));
    Size big = label.optimumSize();
    label.setFont(Font::system(10));
    Size small = label.optimumSize();
    EXPECT_GT(big.height, small.height);
    EXPECT_GT(big.width, small.width);
}

TEST_F(LabelTest, RichTextLabelWrapsToItsWidthForItsOptimumSize) {
    RichTextLabel label(Rect{0, 0, 100, 20});
    label.setText("<font color=#ffffff>每邀请一位好友注册，即可获得奖励，邀请越多奖励越多</font>");
    Size s = label.optimumSize();
    EXPECT_LE(s.width, 100);
    EXPECT_GT(s.height, 40);
    // Given 300, the same text wraps wider than the label's 100-point frame.
    EXPECT_GT(label.optimumSize(300).width, 100);
}
