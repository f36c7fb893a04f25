/*
 * Checks text measurement and the layout cache. measure and wrappedHeight are compared against the
 * unrounded height of one line of 14-point text. make is called with different styles, widths and
 * break modes, and whether the cache was reused is judged by comparing the pointers it returns.
 * The fixture empties the cache before and after each test and puts the capacity back to 4096, so
 * a test that shrinks the cache does not affect the next one. malloc.h supplies mallinfo2, which
 * reads the heap for the byte-bound test.
 */
#include <malloc.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/render/TextLayout.h"
#include "support/PeakMemory.h"

namespace vk {
namespace {

// Long enough to need several lines at 150 points of 14-point text; the wrapping, truncation and
// line-limit tests all depend on it overflowing those widths.
const std::string kLongLatin =
    "The quick brown fox jumps over the lazy dog while the call rings back and the balance grows";
// Has no spaces, so any wrapping must happen between characters rather than at word breaks.
const std::string kLongChinese = "分享给小伙伴们一起赚话费，每天签到摇一摇还有抽奖，商家入口也在这里等你来看看";

// Sets only the three fields these tests vary, and every other field keeps TextStyle's defaults. A
// maxLines of 0 is used below for text with no line limit.
TextStyle styleOf(Font font, int maxLines, LineBreak lineBreak = LineBreak::TruncateTail) {
    TextStyle s;
    s.font = font;
    s.maxLines = maxLines;
    s.lineBreak = lineBreak;
    return s;
}

// Lays out a sample with both an ascender and a descender on one line, at width 0 (unlimited). The
// unrounded height is the unit that the height checks below multiply and then ceil.
double oneLineHeight(double fontSize) { return TextLayout::make("Mg", styleOf(Font::system(fontSize), 1), 0)->size().height; }

class TextLayoutTest : public ::testing::Test {
protected:
    // Starting empty means each test's first make builds a new layout, so identity checks cannot
    // find layouts left by earlier tests.
    void SetUp() override { TextLayout::clearCache(); }
    void TearDown() override {
        // Some tests shrink the capacity, and restoring it here keeps that change out of later
        // tests.
        TextLayout::setCacheCapacity(4096);
        TextLayout::clearCache();
    }
};

// One row of the parameterised measure test. A width of 0 means no width limit and a height of 0
// means no height limit; lines is checked against multiples of oneLineHeight.
struct MeasureCase {
    const char* name;
    std::string text;
    double width, height;
    int lines;  // expected lines; 0: the empty size
};

class Measure : public TextLayoutTest, public ::testing::WithParamInterface<MeasureCase> {};

// A size must be in whole points, no wider than a given width, and within a point of lines times
// one line's height. HeightKeepsWholeLines expects 2 lines under a 40-point limit, so a partial
// third line is dropped rather than cut.
TEST_P(Measure, GivesWholePointsOfTheLinesTheTextNeeds) {
    const MeasureCase& c = GetParam();
    Size s = TextLayout::measure(c.text, Font::system(14), c.width, c.height);
    // Empty and blank-only text, including the case named IdeographicSpace, must measure as
    // exactly zero rather than as one empty line.
    if (c.lines == 0) {
        EXPECT_EQ(s, (Size{0, 0}));
        return;
    }
    EXPECT_EQ(s.width, std::ceil(s.width));
    EXPECT_EQ(s.height, std::ceil(s.height));
    EXPECT_GT(s.width, 0);
    // Width 0 means unconstrained, so there is no limit to hold the result to.
    if (c.width > 0) {
        EXPECT_LE(s.width, c.width);
    }
    double line = oneLineHeight(14);
    // The expected value is the ceil of the unrounded total. For example, 4 lines of 16.4 points
    // give ceil(65.6) = 66, and the 1-point tolerance absorbs per-line rounding.
    EXPECT_NEAR(s.height, std::ceil(line * c.lines), 1.0) << "line height " << line;
}

// The last lambda names each instance after its name field, so a failure reports the case.
// TinyHeightKeepsTheFirstLine expects a 3-point limit to still keep one line, never zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, Measure,
    ::testing::Values(MeasureCase{"Empty", "", 100, 0, 0},
                      MeasureCase{"OnlyWhiteSpace", " \t\n\r ", 100, 0, 0},
                      MeasureCase{"IdeographicSpace", "\xE3\x80\x80", 100, 0, 0},
                      MeasureCase{"OneLine", "话费", 0, 0, 1},
                      MeasureCase{"OneLineWithinWidth", "hello", 200, 0, 1},
                      MeasureCase{"TwoParagraphs", "one\ntwo", 0, 0, 2},
                      MeasureCase{"LatinWrapped", kLongLatin, 150, 0, 4},  // some 560 points of text
                      MeasureCase{"ChineseWrapped", kLongChinese, 140, 0, 4},
                      MeasureCase{"HeightKeepsWholeLines", kLongLatin, 150, 40, 2},
                      MeasureCase{"TinyHeightKeepsTheFirstLine", kLongLatin, 150, 3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Empty text still gives 0. For real text the result must equal measure's height with no height
// limit.
TEST_F(TextLayoutTest, WrappedHeightCountsEveryLineEvenBlankOnes) {
    double line = oneLineHeight(14);
    EXPECT_EQ(TextLayout::wrappedHeight("", Font::system(14), 100), 0);
    // Unlike measure, white space alone takes its line.
    EXPECT_EQ(TextLayout::wrappedHeight(" ", Font::system(14), 100), std::ceil(line));
    EXPECT_EQ(TextLayout::wrappedHeight("话费", Font::system(14), 100), std::ceil(line));
    double wrapped = TextLayout::wrappedHeight(kLongLatin, Font::system(14), 150);
    EXPECT_EQ(wrapped, std::ceil(wrapped));
    // Ties the two functions together, so a change to one's wrapping or rounding has to be made in
    // both.
    EXPECT_EQ(wrapped, TextLayout::measure(kLongLatin, Font::system(14), 150, 0).height);
    // More than three lines at 150 points, consistent with the four lines the LatinWrapped measure
    // case expects.
    EXPECT_GT(wrapped, 3 * line);
}

// maxLines 0 with WordWrap lets the ideographs wrap freely. Allowing 2 to 3 lines covers glyphs
// slightly wider or narrower than 14 points.
TEST_F(TextLayoutTest, ChineseWrapsBetweenCharacters) {
    // Ten ideographs of 14 points are about 140 points wide: in 70 points
    // they take about two lines, none wider than the limit.
    auto layout = TextLayout::make(std::string("赚赏金赚赏金赚赏金赚"), styleOf(Font::system(14), 0, LineBreak::WordWrap), 70);
    EXPECT_GE(layout->lineCount(), 2);
    EXPECT_LE(layout->lineCount(), 3);
    // The size comes from the laid-out lines, so it must stay within 70 points even when no
    // character boundary falls exactly at the limit.
    EXPECT_LE(layout->size().width, 70);
}

// The cache key covers the text bytes, width, font and runs. Changing any one of them (120 instead
// of 100, a trailing space, bold, a colour run) must give a different object, while repeating
// identical input, runs included, returns the same one.
TEST_F(TextLayoutTest, SameInputGivesTheSameLayoutObject) {
    TextStyle style = styleOf(Font::system(15), 1);
    auto a = TextLayout::make("剩余话费", style, 100);
    auto b = TextLayout::make("剩余话费", style, 100);
    EXPECT_EQ(a.get(), b.get());

    EXPECT_NE(TextLayout::make("剩余话费", style, 120).get(), a.get());
    EXPECT_NE(TextLayout::make("剩余话费 ", style, 100).get(), a.get());
    TextStyle bold = style;
    bold.font = Font::bold(15);
    EXPECT_NE(TextLayout::make("剩余话费", bold, 100).get(), a.get());
    // The run starts at byte 0 and spans 6 bytes, which is the first two 3-byte characters. Its
    // font is unset, so only the colour differs from the plain layout.
    AttributedString runs{"剩余话费", {{0, 6, std::nullopt, Color::redColor()}}};
    auto withRun = TextLayout::make(runs, style, 100);
    EXPECT_NE(withRun.get(), a.get());
    EXPECT_EQ(TextLayout::make(runs, style, 100).get(), withRun.get());
}

// With capacity 3, asking for a again after a, b and c moves a to the most recent place, so adding
// d evicts b. Asking for b afterwards builds a new layout, and that evicts another entry, which is
// why the final size check is LE.
TEST_F(TextLayoutTest, CacheForgetsTheLeastRecentlyUsed) {
    TextLayout::setCacheCapacity(3);
    TextStyle style = styleOf(Font::system(12), 1);
    auto a = TextLayout::make("a", style, 0);
    auto b = TextLayout::make("b", style, 0);
    auto c = TextLayout::make("c", style, 0);
    EXPECT_EQ(TextLayout::make("a", style, 0).get(), a.get());  // a is now the most recent
    auto d = TextLayout::make("d", style, 0);                   // b goes
    EXPECT_EQ(TextLayout::cacheSize(), 3u);
    EXPECT_EQ(TextLayout::make("a", style, 0).get(), a.get());
    EXPECT_EQ(TextLayout::make("d", style, 0).get(), d.get());
    EXPECT_NE(TextLayout::make("b", style, 0).get(), b.get());
    EXPECT_LE(TextLayout::cacheSize(), 3u);
    // A layout still held elsewhere stays usable after it left the cache.
    EXPECT_GT(b->size().width, 0);
}

// Each of the 300 layouts is checked against kCacheBytes right after it is made, so the bound must
// hold at every step, not only at the end. The byte estimate is also compared with real heap
// growth.
TEST_F(TextLayoutTest, CacheStaysWithinItsByteBoundWhateverTheCount) {
    // Paragraphs of sixteen lines, each its own layout: some 20 kB each, so
    // a few hundred are more than the bound though far fewer than the count
    // the cache allows.
    TextStyle style = styleOf(Font::system(12), 0, LineBreak::WordWrap);
    std::string paragraph;
    // Forty repeats of one sentence give a paragraph that wraps to many lines at 300 points.
    for (int i = 0; i < 40; ++i) paragraph += "点击图片，获得更多赏金。";
    const int count = 300;
    // If the count reached the cache's count limit, eviction by count could hide a broken byte
    // bound; this guard leaves bytes as the only reason to evict.
    ASSERT_LT(size_t(count), TextLayout::cacheCapacity());
    // The number prefix makes every text, and so every cache key, distinct. The warm-up loop uses
    // negative numbers so its texts never match the measured ones.
    auto make = [&](int i) { return TextLayout::make(std::to_string(i) + paragraph, style, 300); };
    // Pango's own caches of the font fill once, whatever the cache keeps.
    for (int i = 0; i < count; ++i) make(-1 - i);
    TextLayout::clearCache();

    // uordblks is the heap's total of bytes in use, so the difference after the loop approximates
    // what the cached layouts hold.
    const size_t heapBefore = mallinfo2().uordblks;
    std::shared_ptr<const TextLayout> last;
    for (int i = 0; i < count; ++i) {
        last = make(i);
        ASSERT_LE(TextLayout::cacheBytes(), TextLayout::kCacheBytes) << "after " << i + 1 << " layouts";
    }
    EXPECT_LT(TextLayout::cacheSize(), size_t(count));
    // Above half the bound: eviction must not discard far more than it needs to.
    EXPECT_GT(TextLayout::cacheBytes(), TextLayout::kCacheBytes / 2);
    // The estimate is near what the layouts really take on the heap.
    const double heapGrowth = double(mallinfo2().uordblks) - double(heapBefore);
    // The heap comparison is left out of AddressSanitizer builds; the byte-bound checks above
    // still run there.
    if (!test::kAddressSanitizerBuild) {
        EXPECT_LT(heapGrowth, 1.5 * double(TextLayout::kCacheBytes));
    }
    // The newest is still the one handed out; the oldest went.
    EXPECT_EQ(make(count - 1).get(), last.get());
    TextLayout::clearCache();
    // Clearing must bring the byte total back to zero, so every removal has to subtract its
    // layout's estimate.
    EXPECT_EQ(TextLayout::cacheBytes(), 0u);
}

// In each of the four break modes, maxLines 2 must give exactly two lines that are about two line
// heights tall and within 150 points. The unlimited layout at the end shows the text would
// otherwise need more.
TEST_F(TextLayoutTest, MaxLinesLimitsTheLinesInEveryBreakMode) {
    double line = oneLineHeight(14);
    for (LineBreak mode : {LineBreak::TruncateTail, LineBreak::WordWrap, LineBreak::CharWrap, LineBreak::Clip}) {
        auto two = TextLayout::make(kLongLatin, styleOf(Font::system(14), 2, mode), 150);
        EXPECT_EQ(two->lineCount(), 2) << int(mode);
        EXPECT_NEAR(two->size().height, 2 * line, 1) << int(mode);
        EXPECT_LE(two->size().width, 150) << int(mode);
    }
    auto all = TextLayout::make(kLongLatin, styleOf(Font::system(14), 0), 150);
    EXPECT_GT(all->lineCount(), 2);
}

// The limit counts lines in total, not per paragraph: four newline-separated paragraphs with
// maxLines 2 give two lines.
TEST_F(TextLayoutTest, LineLimitCountsAcrossParagraphs) {
    auto layout = TextLayout::make(std::string("one\ntwo\nthree\nfour"), styleOf(Font::system(14), 2), 200);
    EXPECT_EQ(layout->lineCount(), 2);
    EXPECT_NEAR(layout->size().height, 2 * oneLineHeight(14), 1);
}

// Width 0 gives the natural one-line width, over 300 points. At 100 points, TruncateTail must keep
// more than 60 points of text, which catches truncation that leaves the line mostly empty.
TEST_F(TextLayoutTest, OneLineTruncatesAtTheTailWithinTheWidth) {
    auto natural = TextLayout::make(kLongLatin, styleOf(Font::system(14), 1), 0);
    auto cut = TextLayout::make(kLongLatin, styleOf(Font::system(14), 1), 100);
    EXPECT_GT(natural->size().width, 300);
    EXPECT_EQ(cut->lineCount(), 1);
    EXPECT_LE(cut->size().width, 100);
    EXPECT_GT(cut->size().width, 60);  // the line is filled up to the ellipsis

    // Clip must also stay on one line within the width.
    auto clipped = TextLayout::make(kLongLatin, styleOf(Font::system(14), 1, LineBreak::Clip), 100);
    EXPECT_EQ(clipped->lineCount(), 1);
    EXPECT_LE(clipped->size().width, 100);
}

// Runs address the text by byte offset and length. A 28-point bold run must make the layout wider
// and more than 1.5 times taller than the plain 14-point one, while a colour-only run must leave
// the width unchanged to within 0.01.
TEST_F(TextLayoutTest, RunsChangeTheLookOfTheirBytesOnly) {
    TextStyle style = styleOf(Font::system(14), 1);
    auto plain = TextLayout::make(std::string("剩余话费: 120分钟"), style, 0);
    // "120分钟" starts at byte 14 ("剩余话费" is 12 bytes, then ": ").
    AttributedString big{"剩余话费: 120分钟", {{14, 9, Font::bold(28), Color::rgba(1, 0.93f, 0)}}};
    auto highlighted = TextLayout::make(big, style, 0);
    EXPECT_GT(highlighted->size().width, plain->size().width);
    EXPECT_GT(highlighted->size().height, plain->size().height * 1.5);
    AttributedString colourOnly{"剩余话费: 120分钟", {{14, 9, std::nullopt, Color::redColor()}}};
    EXPECT_NEAR(TextLayout::make(colourOnly, style, 0)->size().width, plain->size().width, 0.01);
}

// Each malformed input must still give a non-null, one-line layout with some width. The last case
// has a NaN font size and NaN colour, which no == comparison matches even against itself, yet the
// repeat make must still return the same pointer.
TEST_F(TextLayoutTest, OddInputLaysOutWithoutFailing) {
    TextStyle style = styleOf(Font::system(14), 0);
    const AttributedString cases[] = {
        {"话费", {{1, 2, Font::bold(20), std::nullopt}}},           // run starts and ends inside characters
        {"话费", {{4, 100, std::nullopt, Color::redColor()}}},      // run past the end
        {"话费", {{100, 3, Font::bold(20), Color::redColor()}}},    // run beyond the text
        {"话费", {{0, 0, Font::bold(20), std::nullopt}}},           // empty run
        {std::string("a\xff\xfe z\xe8\xaf", 7), {{0, 7, Font::bold(20), std::nullopt}}},  // not UTF-8
        {std::string("a\0b", 3), {}},                                  // a NUL byte
        {"x", {{0, 1, Font{std::nan(""), Font::Weight::Bold}, Color{std::nanf(""), 2, -1, 1}}}},
    };
    for (const auto& text : cases) {
        auto layout = TextLayout::make(text, style, 100);
        ASSERT_NE(layout, nullptr);
        // Every case, the NUL-byte text included, must stay on one line at width 100.
        EXPECT_EQ(layout->lineCount(), 1) << text.text;
        EXPECT_GT(layout->size().width, 0) << text.text;
        // Asking again finds the same layout: such input still keys the cache.
        EXPECT_EQ(TextLayout::make(text, style, 100).get(), layout.get());
    }
}

// Empty text gives zero lines and a zero size, not the height of one empty line.
TEST_F(TextLayoutTest, EmptyTextHasNoSizeAndNoLines) {
    auto layout = TextLayout::make(std::string(), styleOf(Font::system(14), 1), 100);
    EXPECT_EQ(layout->lineCount(), 0);
    EXPECT_EQ(layout->size(), (Size{0, 0}));
}

} // namespace
} // namespace vk
