// What wrapped text keeps together: the rule's spans, and lines as the
// layout breaks them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/render/LineBreakRules.h"
#include "platform/render/TextLayout.h"

namespace vk {
namespace {

// keepTogether gives byte ranges [start, end) into the UTF-8 text; substr turns each into its text
// so the cases compare readable strings.
std::vector<std::string> spanTexts(const std::string& text) {
    std::vector<std::string> texts;
    for (const auto& span : LineBreakRules::keepTogether(text))
        texts.push_back(text.substr(span.start, span.end - span.start));
    return texts;
}

// As the cases show, each Chinese run keeps its first and last two characters together, which
// overlap in a three-character run ("支付", "付宝") and give nothing for one character; a number with
// its decimal point or grouping comma is kept with a unit character that follows it directly, but
// not across a space or after a bare dot; Latin words, emoji and empty text give no spans.
TEST(LineBreakRules, KeepsTheEdgesOfChineseRunsAndNumbersWithTheirUnit) {
    struct Case {
        std::string text;
        std::vector<std::string> together;
    };
    const Case cases[] = {
        {"点击刷新", {"点击", "刷新"}},
        {"刷新", {"刷新"}},
        {"新", {}},
        {"支付宝", {"支付", "付宝"}},
        {"加载失败，点击刷新", {"加载", "失败", "点击", "刷新"}},
        {"当前等级: 铜牌会员", {"当前", "等级", "铜牌", "会员"}},
        {"3.50元", {"3.50元"}},
        {"赏金\n3.50元", {"赏金", "3.50元"}},
        {"共12,000元", {"12,000元"}},
        {"5分钟", {"5分", "分钟"}},
        {"3.元", {}},
        {"3.50 元", {}},
        {"v1.2", {}},
        {"call back now", {}},
        {"", {}},
        {"😀🎉", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(spanTexts(c.text), c.together);
    }
}

TextStyle wrapping(double size, LineBreak lineBreak = LineBreak::WordWrap) {
    TextStyle style;
    style.font = Font::system(size);
    style.lineBreak = lineBreak;
    style.maxLines = 0;
    return style;
}

// Made with a width of 0, the layout's width is taken as the width of the text set alone.
double unwrappedWidth(const std::string& text, double size) {
    return TextLayout::make(text, wrapping(size), 0)->size().width;
}

class WrapTest : public ::testing::Test {
protected:
    // The cache is emptied before and after each test, so layouts made elsewhere with the same
    // text and style cannot stand in for the ones made here.
    void SetUp() override { TextLayout::clearCache(); }
    void TearDown() override { TextLayout::clearCache(); }
};

// Each text wraps into the expected lines: as many lines, and as wide as the
// widest of them set alone.
TEST_F(WrapTest, LinesBreakBetweenWordsNotInsideANumberOrATwoCharacterWord) {
    struct Case {
        std::string text;
        double size;
        double width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // The failure placeholder in its 160 points less the text insets.
        {"加载失败，点击刷新", 18, 150, {"加载失败，点击", "刷新"}},
        {"修改密码成功", 17, 92, {"修改密码", "成功"}},
        {"赏金3.50元", 17, 80, {"赏金", "3.50元"}},
        {"最多可提现3.50元", 17, 130, {"最多可提现", "3.50元"}},
        // A long run still breaks inside where nothing is cut off alone.
        {"赚赏金赚赏金赚赏金赚", 14, 72, {"赚赏金赚赏", "金赚赏金赚"}},
        {"call back now", 14, 60, {"call back", "now"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each expected line must fit the width on its own first, so a failure here means the case
        // itself is wrong, not the breaking.
        for (const auto& line : c.lines) ASSERT_LE(unwrappedWidth(line, c.size), c.width) << line;
        auto layout = TextLayout::make(c.text, wrapping(c.size), c.width);
        EXPECT_EQ(layout->lineCount(), static_cast<int>(c.lines.size()));
        double widest = 0;
        for (const auto& line : c.lines) widest = std::max(widest, unwrappedWidth(line, c.size));
        // Only the line count is checked directly; the width within half a point of the widest
        // expected line shows the breaks fell where expected.
        EXPECT_NEAR(layout->size().width, widest, 0.5);
    }
}

TEST_F(WrapTest, BreakingAnywhereStillBreaksAnywhere) {
    const std::string text = "加载失败，点击刷新";
    // With CharWrap the first line takes "加载失败，点击刷", splitting "刷新", which WordWrap keeps
    // together.
    auto layout = TextLayout::make(text, wrapping(18, LineBreak::CharWrap), 150);
    EXPECT_EQ(layout->lineCount(), 2);
    EXPECT_NEAR(layout->size().width, unwrappedWidth("加载失败，点击刷", 18), 0.5);
}

TEST_F(WrapTest, AWordWiderThanTheLineStillWraps) {
    // 20 points is narrower than "赏金" at size 17, so the pair is split one character per line
    // rather than overflowing.
    auto layout = TextLayout::make("赏金", wrapping(17), 20);
    EXPECT_EQ(layout->lineCount(), 2);
    EXPECT_LE(layout->size().width, 20);
}

} // namespace
} // namespace vk
