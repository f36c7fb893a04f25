#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace litehtml {
class element;
}

namespace vk {

// What of a page the web view lays out, so that any page within the page
// limit is laid out in well under a second and a hundred megabytes. The
// layout engine's cost grows with the page's elements and words, doubles
// with every table cell (or other box laid out twice to measure it) around
// them, grows with the inline boxes around each line, and with the grid of
// every table (its rows times its widest row). So, reading the page's HTML
// once, without parsing it:
//  - elements nested deeper than a bound, inline elements inside more
//    inline elements than a bound, and tables inside more measured boxes
//    than a bound lose their tags: their content is laid out flat, in the
//    element around them;
//  - spans are clamped as browsers clamp them (1,000 columns, 65,534 rows,
//    and no further than the table's last row); a table whose grid does not
//    fit the page's grid budget has its spans narrowed to one, and one that
//    does not fit even so is laid out flat;
//  - every element and word costs its share of the page's layout budget,
//    more inside measured boxes and inline elements; where the budget runs
//    out the page ends, as it does at the page limit.
// The page's own styles can make any element a measured box or an inline
// one: documentWork() tells what a parsed document will cost, and a page
// whose styles make it too dear is laid out without them.
class WebPageBounds {
public:
    // Elements nested deeper than this lose their tags (the HTML parser and
    // the layout walk the element tree one stack frame per level).
    static constexpr size_t kMaxNesting = 512;
    // Inline elements (span, a, b, ...) inside more inline elements than
    // this lose their tags: each has a box on every line of its text.
    static constexpr size_t kMaxInlineNesting = 16;
    // Tables (and buttons, selects) inside more measured boxes than this
    // lose their tags: each measured box lays its content out twice more.
    static constexpr size_t kMaxMeasuredNesting = 6;
    // Browsers' clamps of a cell's spans.
    static constexpr long kMaxColspan = 1000;
    static constexpr long kMaxRowspan = 65534;
    // The cells of all the page's table grids together.
    static constexpr size_t kMaxGridCells = 100000;
    // The page's layout budget, in units: a word or a run of white space
    // is one, an element eight, each times 2.25 for every measured box
    // around it and a quarter more for every inline element around it.
    static constexpr double kLayoutBudget = 128000;
    // Elements times style rules: every element is matched against every
    // rule of the page's style sheets.
    static constexpr double kMaxStyleMatches = 20e6;

    struct Options {
        size_t maxNesting = kMaxNesting;
        // Leaves the page's own styles out: its <style> elements, <link>
        // tags and style attributes.
        bool withoutStyles = false;
    };
    struct Bounded {
        std::string html;
        size_t elements = 0;    // start tags kept
        size_t styleRules = 0;  // rules of its <style> elements (an estimate)
        bool cut = false;       // the layout budget ended the page early
    };
    // The page as the web view lays it out. Linear in the text's size.
    static Bounded bound(const std::string& html, const Options& options);
    static Bounded bound(const std::string& html) { return bound(html, Options{}); }

    // An estimate of the rules of a style sheet: its blocks and the commas
    // of its selector lists (never fewer).
    static size_t styleRulesOf(const std::string& css);

    // The layout work of a parsed document, in the units of kLayoutBudget,
    // with its styles as they apply: table cells, inline blocks, floats and
    // positioned boxes are measured boxes, and inline boxes are inline.
    static double documentWork(const std::shared_ptr<litehtml::element>& root);
};

} // namespace vk
