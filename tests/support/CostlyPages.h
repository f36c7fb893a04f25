#pragma once

// Pages that fit the web view's page limit but would cost a lot to lay out
// whole, and plain pages of the same size to hold them against. The tests
// and the benchmarks of the web view share them.

#include <cstddef>
#include <string>
#include <vector>

namespace vk::test {

// Tables, each in the one cell of the one before (20 levels: 753 bytes).
// Each level lays its content out twice, once to measure it.
inline std::string nestedTablesPage(int levels = 20) {
    std::string html = "<!DOCTYPE html><html><head><title>表格</title></head><body>";
    for (int i = 0; i < levels; ++i) html += "<table><tr><td>";
    html += "深处的文字";
    for (int i = 0; i < levels; ++i) html += "</td></tr></table>";
    return html + "</body></html>";
}

// Bordered spans, each inside the one before, around words (500 spans and
// 2,000 words: 27 KB). Each span has a box on every line its words take.
inline std::string nestedBorderedSpansPage(int spans = 500, int words = 2000) {
    std::string html = "<html><body>";
    for (int i = 0; i < spans; ++i) html += "<span style=\"border:1px solid\">";
    for (int i = 0; i < words; ++i) html += "wd ";
    for (int i = 0; i < spans; ++i) html += "</span>";
    return html + "</body></html>";
}

// div, span and table in turn, each inside the one before, as deep as
// `levels`, and the nest again until the page has `bytes` (240 KB).
inline std::string cyclingNestingPage(size_t bytes = 240 * 1024, int levels = 60) {
    std::string nest;
    for (int i = 0; i < levels; ++i) {
        switch (i % 3) {
        case 0: nest += "<div>"; break;
        case 1: nest += "<span>"; break;
        default: nest += "<table><tr><td>"; break;
        }
    }
    nest += "字";
    for (int i = levels; i-- > 0;) {
        switch (i % 3) {
        case 0: nest += "</div>"; break;
        case 1: nest += "</span>"; break;
        default: nest += "</td></tr></table>"; break;
        }
    }
    std::string html = "<html><body>";
    while (html.size() + nest.size() + 14 <= bytes) html += nest;
    return html + "</body></html>";
}

// One cell that spans a million columns and a million rows (182 bytes).
inline std::string hugeSpansPage() {
    return "<!DOCTYPE html><html><head><title>spans</title></head><body><table border=1>"
           "<tr><td colspan=1000000 rowspan=1000000>cell</td><td>b</td></tr><tr><td>c</td></tr>"
           "</table></body></html>";
}

// Rows of `columns` cells each spanning `colspan` columns, up to `bytes`:
// every row of the table's grid has the widest row's columns.
inline std::string wideSpanRowsPage(size_t bytes = 250 * 1024, int colspan = 1000) {
    std::string html = "<html><body><table>";
    const std::string row = "<tr><td colspan=" + std::to_string(colspan) + ">r</td></tr>";
    while (html.size() + row.size() + 30 <= bytes) html += row;
    return html + "</table></body></html>";
}

// Elements side by side, each a paragraph (a start tag ends the one
// before), up to `bytes`.
inline std::string manyElementsPage(size_t bytes = 250 * 1024, const std::string& element = "<p>x") {
    std::string html = "<html><body>";
    while (html.size() + element.size() + 14 <= bytes) html += element;
    return html + "</body></html>";
}

// A page that links the style sheets.
inline std::string linkingPage(const std::vector<std::string>& sheets) {
    std::string html = "<html><head><title>样式</title>";
    for (const auto& href : sheets) html += "<link rel=\"stylesheet\" href=\"" + href + "\">";
    return html + "</head><body><p class=\"c1\">正文</p></body></html>";
}

// A style sheet of simple rules, `bytes` long.
inline std::string bigStyleSheet(size_t bytes) {
    std::string css;
    css.reserve(bytes);
    for (int i = 0; css.size() + 40 < bytes; ++i) css += ".c" + std::to_string(i) + " { color: #123456; margin: 1px; }\n";
    return css;
}

// A plain page of paragraphs of Chinese and Latin words, `bytes` long: the
// floor the costly pages are held against.
inline std::string plainPage(size_t bytes = 250 * 1024) {
    std::string html = "<html><head><title>文章</title></head><body>";
    const std::string paragraph = "<p>完成下面的任务就能获得赏金。每天签到、摇一摇、浏览广告都会增加你的余额，"
                                  "邀请好友还能得到额外奖励。Invite friends to earn more.</p>\n";
    while (html.size() + paragraph.size() + 14 <= bytes) html += paragraph;
    return html + "</body></html>";
}

} // namespace vk::test
