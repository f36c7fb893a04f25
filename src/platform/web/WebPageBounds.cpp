#include "platform/web/WebPageBounds.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace vk {

namespace {

constexpr double kMeasuredFactor = 2.25;
constexpr double kInlineShare = 0.25;
constexpr double kElementUnits = 8;

std::string boundsLower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isTagSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// Elements without content: no end tag follows.
bool isVoidElement(const std::string& name) {
    return isOneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "keygen", "link", "meta",
                          "param", "source", "track", "wbr", "image"});
}

// Elements whose content is text up to their end tag (in HTML, not in SVG
// or MathML).
bool isTextElement(const std::string& name) {
    return isOneOf(name, {"script", "style", "textarea", "title", "xmp", "plaintext"});
}

// Elements that a start tag of the same name ends when one is open.
bool endsItsOwnKind(const std::string& name) {
    return isOneOf(name, {"p", "li", "dt", "dd", "option", "optgroup", "tr", "td", "th", "thead", "tbody", "tfoot",
                          "rt", "rp", "a", "button", "form", "h1", "h2", "h3", "h4", "h5", "h6"});
}

// The parts of a table, which belong to the innermost open table.
bool isTablePart(const std::string& name) {
    return isOneOf(name, {"tr", "td", "th", "thead", "tbody", "tfoot", "caption", "col", "colgroup"});
}

// Elements laid out as inline boxes by the default style sheet.
bool isInlineElement(const std::string& name) {
    return isOneOf(name, {"a", "abbr", "b", "bdi", "bdo", "big", "cite", "code", "data", "del", "dfn", "em", "font",
                          "i", "ins", "kbd", "label", "mark", "q", "s", "samp", "small", "span", "strike", "strong",
                          "sub", "sup", "time", "tt", "u", "var"});
}

// Elements whose content is laid out more than once, to measure it.
bool isMeasured(const std::string& name) { return isOneOf(name, {"td", "th", "caption", "button", "select"}); }

struct Attribute {
    std::string name;  // lower case
    size_t start = 0, end = 0;            // the whole attribute
    size_t valueStart = 0, valueEnd = 0;  // its value, without quotes
};

// Where the tag whose attributes start at `at` (just after "<" or "</" and
// the name) ends: the index after its ">" (the text's size when it does not
// end), and whether it closes itself ("/>"). Attribute values may hold ">".
// Each attribute goes into `attributes` when given.
size_t tagEnd(const std::string& html, size_t at, bool& selfClosing, std::vector<Attribute>* attributes = nullptr) {
    const size_t n = html.size();
    selfClosing = false;
    while (at < n) {
        const char c = html[at];
        if (c == '>') return at + 1;
        if (isTagSpace(c)) {
            ++at;
            continue;
        }
        if (c == '/') {
            selfClosing = at + 1 < n && html[at + 1] == '>';
            ++at;
            continue;
        }
        // An attribute name, then maybe "=" and a value.
        Attribute attribute;
        attribute.start = at;
        ++at;  // a first "=" belongs to the name
        while (at < n && !isTagSpace(html[at]) && html[at] != '/' && html[at] != '>' && html[at] != '=') ++at;
        attribute.name = boundsLower(html.substr(attribute.start, at - attribute.start));
        attribute.end = attribute.valueStart = attribute.valueEnd = at;
        size_t after = at;
        while (after < n && isTagSpace(html[after])) ++after;
        if (after < n && html[after] == '=') {
            at = after + 1;
            while (at < n && isTagSpace(html[at])) ++at;
            if (at < n && (html[at] == '"' || html[at] == '\'')) {
                const size_t close = html.find(html[at], at + 1);
                if (close == std::string::npos) return n;
                attribute.valueStart = at + 1;
                attribute.valueEnd = close;
                at = close + 1;
            } else {
                attribute.valueStart = at;
                while (at < n && !isTagSpace(html[at]) && html[at] != '>') ++at;
                attribute.valueEnd = at;
            }
            attribute.end = at;
        }
        if (attributes) attributes->push_back(std::move(attribute));
    }
    return n;
}

// Finds `</name` in any letter case from `at`.
size_t findEndTag(const std::string& html, size_t at, const std::string& name) {
    while ((at = html.find("</", at)) != std::string::npos) {
        size_t i = 0;
        while (i < name.size() && at + 2 + i < html.size() &&
               std::tolower(static_cast<unsigned char>(html[at + 2 + i])) == name[i])
            ++i;
        if (i == name.size()) return at;
        at += 2;
    }
    return std::string::npos;
}

// A span's value as HTML reads it: leading white space, then digits (any
// more than fit read as very many); 1 when there are none.
long spanValue(const std::string& html, const Attribute& a) {
    size_t at = a.valueStart;
    while (at < a.valueEnd && isTagSpace(html[at])) ++at;
    long value = 0;
    bool digits = false;
    for (; at < a.valueEnd && html[at] >= '0' && html[at] <= '9'; ++at) {
        digits = true;
        value = std::min(value * 10 + (html[at] - '0'), 1L << 40);
    }
    return digits ? value : 1;
}

// What the first reading learns of one table (by the order of its start
// tag), and what becomes of it.
struct TableInfo {
    size_t rows = 0;
    size_t width = 0;           // the widest row, spans as clamped
    size_t widthUnspanned = 0;  // the widest row, every span one
    enum class Fate { keep, unspanned, flat } fate = Fate::keep;
};

// Reads a page once, keeping track of the elements that are open. The
// first reading (`emit` false) learns the tables; the second writes the
// bounded page.
class Scanner {
public:
    Scanner(const std::string& html, const WebPageBounds::Options& options, std::vector<TableInfo>& tables, bool emit)
        : html_(html), options_(options), tables_(tables), emit_(emit) {
        if (emit_) out_.reserve(html.size());
    }

    WebPageBounds::Bounded run() {
        const size_t n = html_.size();
        size_t at = 0;
        while (!stopped_) {
            const size_t lt = html_.find('<', at);
            const size_t textEnd = lt == std::string::npos ? n : lt;
            if (!text(at, textEnd) || lt == std::string::npos) break;
            at = token(lt);
        }
        if (!stopped_) keepUpTo(n);
        while (!contexts_.empty()) closeTable();
        WebPageBounds::Bounded result;
        result.html = std::move(out_);
        result.elements = elements_;
        result.styleRules = styleRules_;
        result.cut = stopped_;
        return result;
    }

private:
    struct Open {
        std::string name;
        bool foreign = false;  // in SVG or MathML
        bool inlineElement = false;
        bool measured = false;
    };
    struct Context {
        size_t table = 0;  // in tables_
        long row = -1;     // the current row
        size_t width = 0, cells = 0;  // of the current row (first reading)
        std::vector<std::pair<long, size_t>> spanning;  // rows left, columns: cells reaching into later rows
    };

    double weight() const {
        return std::pow(kMeasuredFactor, double(measuredDepth_)) * (1 + kInlineShare * double(inlineDepth_));
    }

    // Spends `units` of the budget on what starts at `at`; false (and the
    // page ends there) when the budget is spent.
    bool spend(double units, size_t at) {
        if (!emit_) return true;
        spent_ += units * weight();
        if (spent_ <= WebPageBounds::kLayoutBudget) return true;
        keepUpTo(at);
        stopped_ = true;
        log::info("web page: only the first " + std::to_string(at) +
                  " bytes of the page show: laying out more would cost too much");
        return false;
    }

    void keepUpTo(size_t end) {
        if (emit_ && end > copied_) out_.append(html_, copied_, end - copied_);
        copied_ = std::max(copied_, end);
    }
    void skipTo(size_t end) {
        keepUpTo(lastToken_);
        copied_ = std::max(copied_, end);
    }

    // Text from `at` to `end`: words, white space runs and each character
    // of three bytes or more (Chinese words break between characters) are
    // a unit each.
    bool text(size_t at, size_t end) {
        if (!emit_) return true;
        while (at < end) {
            const auto c = static_cast<unsigned char>(html_[at]);
            const size_t start = at;
            if (isTagSpace(char(c))) {
                while (at < end && isTagSpace(html_[at])) ++at;
            } else if (c >= 0xE0) {
                ++at;
                while (at < end && (static_cast<unsigned char>(html_[at]) & 0xC0) == 0x80) ++at;
            } else {
                while (at < end && !isTagSpace(html_[at]) && static_cast<unsigned char>(html_[at]) < 0xE0) ++at;
            }
            if (!spend(1, start)) return false;
        }
        return true;
    }

    void push(Open open) {
        if (open.inlineElement) ++inlineDepth_;
        if (open.measured) ++measuredDepth_;
        open_.push_back(std::move(open));
    }
    void popTo(size_t size) {
        while (open_.size() > size) {
            if (open_.back().inlineElement) --inlineDepth_;
            if (open_.back().measured) --measuredDepth_;
            open_.pop_back();
        }
    }
    // Closes the nearest open element of the name, not looking past
    // `boundary` (an element name) when given.
    void close(const std::string& name, const char* boundary = nullptr) {
        for (size_t i = open_.size(); i-- > 0;) {
            if (open_[i].name == name) {
                popTo(i);
                return;
            }
            if (boundary && open_[i].name == boundary) return;
        }
    }

    bool inFlatTable() const { return !contexts_.empty() && tables_[contexts_.back().table].fate == TableInfo::Fate::flat; }

    void finishRow(Context& c) {
        if (c.row < 0) return;
        TableInfo& t = tables_[c.table];
        t.width = std::max(t.width, c.width);
        t.widthUnspanned = std::max(t.widthUnspanned, c.cells);
    }
    void startRow(Context& c) {
        finishRow(c);
        ++c.row;
        c.width = c.cells = 0;
        for (auto& [rows, columns] : c.spanning) {
            if (rows <= 0) continue;
            c.width += columns;
            --rows;
        }
        std::erase_if(c.spanning, [](const auto& s) { return s.first <= 0; });
    }
    void closeTable() {
        Context& c = contexts_.back();
        finishRow(c);
        if (!emit_) tables_[c.table].rows = size_t(c.row + 1);
        contexts_.pop_back();
    }

    // The start tag of a cell in a kept table, with its spans as the table
    // takes them.
    std::string cellTag(size_t start, size_t end, const std::vector<Attribute>& attributes) {
        Context& c = contexts_.back();
        const TableInfo& t = tables_[c.table];
        std::string tag = html_.substr(start, end - start);
        long colspan = 1, rowspan = 1;
        // From the last attribute back, so that earlier places hold.
        for (size_t i = attributes.size(); i-- > 0;) {
            const Attribute& a = attributes[i];
            if (a.name != "colspan" && a.name != "rowspan") continue;
            const bool columns = a.name == "colspan";
            long value = spanValue(html_, a);
            if (columns) value = std::clamp(value, 1L, WebPageBounds::kMaxColspan);
            else value = std::clamp(value, 0L, WebPageBounds::kMaxRowspan);
            if (!columns && emit_) value = std::min(value, std::max(1L, long(t.rows) - c.row));
            if (emit_ && t.fate == TableInfo::Fate::unspanned) value = 1;
            (columns ? colspan : rowspan) = std::max(value, 1L);
            tag.replace(a.valueStart - start, a.valueEnd - a.valueStart, std::to_string(value));
        }
        if (!emit_) {
            c.width += size_t(colspan);
            ++c.cells;
            if (rowspan > 1) c.spanning.emplace_back(rowspan - 1, size_t(colspan));
        }
        return tag;
    }

    // The start tag without its style attribute.
    std::string withoutStyle(size_t start, size_t end, const std::vector<Attribute>& attributes) {
        std::string tag = html_.substr(start, end - start);
        for (size_t i = attributes.size(); i-- > 0;)
            if (attributes[i].name == "style") tag.erase(attributes[i].start - start, attributes[i].end - attributes[i].start);
        return tag;
    }

    // The markup that starts at `start` (a "<"); where reading goes on.
    size_t token(size_t start) {
        const size_t n = html_.size();
        lastToken_ = start;
        size_t at = start;
        if (html_.compare(at, 4, "<!--") == 0) {
            const size_t end = html_.find("-->", at + 4);
            return end == std::string::npos ? n : end + 3;
        }
        if (at + 1 < n && (html_[at + 1] == '!' || html_[at + 1] == '?')) {
            const size_t end = html_.find('>', at);
            return end == std::string::npos ? n : end + 1;
        }
        const bool closing = at + 1 < n && html_[at + 1] == '/';
        const size_t nameStart = at + (closing ? 2 : 1);
        if (nameStart >= n || !isAsciiAlpha(html_[nameStart])) {
            // A "<" of text.
            return text(start, nameStart) ? nameStart : n;
        }
        size_t nameEnd = nameStart;
        while (nameEnd < n && !isTagSpace(html_[nameEnd]) && html_[nameEnd] != '/' && html_[nameEnd] != '>') ++nameEnd;
        const std::string name = boundsLower(html_.substr(nameStart, nameEnd - nameStart));
        bool selfClosing = false;
        std::vector<Attribute> attributes;
        at = tagEnd(html_, nameEnd, selfClosing, closing ? nullptr : &attributes);
        const bool foreign = !open_.empty() && open_.back().foreign;
        if (closing) return endTag(name, at, foreign);
        return startTag(name, start, at, selfClosing, foreign, attributes);
    }

    size_t endTag(const std::string& name, size_t at, bool foreign) {
        if (!foreign && name == "table" && !contexts_.empty()) {
            if (inFlatTable()) skipTo(at);
            else close("table");
            closeTable();
            return at;
        }
        if (!foreign && isTablePart(name) && !contexts_.empty()) {
            if (inFlatTable()) skipTo(at);
            else close(name, "table");
            return at;
        }
        if (auto found = cut_.find(name); found != cut_.end() && found->second > 0) {
            // The end of an element left out: it goes too.
            skipTo(at);
            --found->second;
            return at;
        }
        close(name);
        return at;
    }

    size_t startTag(const std::string& name, size_t start, size_t at, bool selfClosing, bool foreign,
                    const std::vector<Attribute>& attributes) {
        const size_t n = html_.size();
        const bool html = !foreign;
        if (html && options_.withoutStyles && (name == "style" || name == "link")) {
            // The page's own styles go whole.
            size_t end = at;
            if (name == "style") {
                const size_t close = findEndTag(html_, at, "style");
                const size_t after = close == std::string::npos ? n : html_.find('>', close);
                end = after == std::string::npos ? n : after + 1;
            }
            skipTo(end);
            return end;
        }
        if (html && name == "table") {
            if (!emit_) {
                tables_.emplace_back();
                if (measuredDepth_ >= WebPageBounds::kMaxMeasuredNesting) tables_.back().fate = TableInfo::Fate::flat;
            }
            contexts_.push_back({nextTable_++, -1, 0, 0, {}});
            if (inFlatTable()) {
                skipTo(at);
                return at;
            }
        } else if (html && isTablePart(name) && !contexts_.empty()) {
            if (inFlatTable()) {
                skipTo(at);
                return at;
            }
            if (name == "tr" || ((name == "td" || name == "th") && contexts_.back().row < 0)) startRow(contexts_.back());
        }

        if (isVoidElement(name) || (selfClosing && foreign)) {
            if (emit_ && options_.withoutStyles) rewrite(start, at, withoutStyle(start, at, attributes));
            if (spend(kElementUnits, start)) ++elements_;
            return stopped_ ? n : at;
        }
        if (endsItsOwnKind(name) && html) close(name, isTablePart(name) ? "table" : nullptr);

        const bool inlineElement = html && isInlineElement(name);
        const bool measured = html && isMeasured(name);
        const bool tooDeep = open_.size() >= options_.maxNesting ||
                             (inlineElement && inlineDepth_ >= WebPageBounds::kMaxInlineNesting) ||
                             (measured && name != "td" && name != "th" && name != "caption" &&
                              measuredDepth_ >= WebPageBounds::kMaxMeasuredNesting);
        if (tooDeep) {
            // The tag is left out, its content stays with the element around it.
            size_t end = at;
            if (isTextElement(name) && html) {
                // A script or style goes whole: its text is no content.
                const size_t close = name == "plaintext" ? std::string::npos : findEndTag(html_, at, name);
                const size_t after = close == std::string::npos ? n : html_.find('>', close);
                end = after == std::string::npos ? n : after + 1;
            } else {
                ++cut_[name];
            }
            skipTo(end);
            return end;
        }
        if (!spend(kElementUnits, start)) return n;
        ++elements_;
        if (html && (name == "td" || name == "th") && !contexts_.empty()) {
            std::string tag = cellTag(start, at, attributes);
            if (options_.withoutStyles) {
                std::vector<Attribute> again;
                bool ignored = false;
                tagEnd(tag, size_t(1 + name.size()), ignored, &again);
                for (size_t i = again.size(); i-- > 0;)
                    if (again[i].name == "style") tag.erase(again[i].start, again[i].end - again[i].start);
            }
            rewrite(start, at, tag);
        } else if (emit_ && options_.withoutStyles) {
            rewrite(start, at, withoutStyle(start, at, attributes));
        }
        push({name, foreign || name == "svg" || name == "math", inlineElement, measured});
        if (isTextElement(name) && html) {
            // Text up to the end tag, which closes the element.
            const size_t close = name == "plaintext" ? std::string::npos : findEndTag(html_, at, name);
            if (name == "style") styleRules_ += WebPageBounds::styleRulesOf(html_.substr(at, (close == std::string::npos ? n : close) - at));
            return close == std::string::npos ? n : close;
        }
        return at;
    }

    // The markup from `start` to `end` written as `tag` instead.
    void rewrite(size_t start, size_t end, const std::string& tag) {
        if (!emit_) return;
        keepUpTo(start);
        out_ += tag;
        copied_ = end;
    }

    const std::string& html_;
    const WebPageBounds::Options& options_;
    std::vector<TableInfo>& tables_;
    const bool emit_;
    std::string out_;
    size_t copied_ = 0, lastToken_ = 0;
    std::vector<Open> open_;
    size_t inlineDepth_ = 0, measuredDepth_ = 0;
    std::unordered_map<std::string, size_t> cut_;  // start tags left out, by name, whose end tags go too
    std::vector<Context> contexts_;                // the open tables, innermost last
    size_t nextTable_ = 0;
    size_t elements_ = 0, styleRules_ = 0;
    double spent_ = 0;
    bool stopped_ = false;
};

// The grid budget, table by table in the page's order: a table keeps its
// spans while its grid fits what is left, else keeps its cells with spans
// of one while that fits, else is laid out flat.
void decideGrids(std::vector<TableInfo>& tables) {
    size_t left = WebPageBounds::kMaxGridCells;
    for (auto& t : tables) {
        if (t.fate == TableInfo::Fate::flat) continue;
        const size_t spanned = t.rows * t.width, unspanned = t.rows * t.widthUnspanned;
        if (spanned <= left) {
            left -= spanned;
        } else if (unspanned <= left) {
            t.fate = TableInfo::Fate::unspanned;
            left -= unspanned;
        } else {
            t.fate = TableInfo::Fate::flat;
        }
    }
}

} // namespace

WebPageBounds::Bounded WebPageBounds::bound(const std::string& html, const Options& options) {
    std::vector<TableInfo> tables;
    Scanner(html, options, tables, false).run();
    decideGrids(tables);
    return Scanner(html, options, tables, true).run();
}

size_t WebPageBounds::styleRulesOf(const std::string& css) {
    return size_t(std::count(css.begin(), css.end(), '{') + std::count(css.begin(), css.end(), ','));
}

double WebPageBounds::documentWork(const std::shared_ptr<litehtml::element>& root) {
    if (!root) return 0;
    struct Pending {
        std::shared_ptr<litehtml::element> element;
        size_t measured, inlines;
    };
    double work = 0;
    std::vector<Pending> pending{{root, 0, 0}};
    while (!pending.empty()) {
        Pending p = std::move(pending.back());
        pending.pop_back();
        const litehtml::style_display display = p.element->get_display();
        const bool text = display == litehtml::display_inline_text;
        work += (text ? 1 : kElementUnits) * std::pow(kMeasuredFactor, double(p.measured)) *
                (1 + kInlineShare * double(p.inlines));
        const bool measured = display == litehtml::display_table_cell || display == litehtml::display_inline_block ||
                              display == litehtml::display_inline_table || display == litehtml::display_table_caption ||
                              p.element->get_float() != litehtml::float_none ||
                              p.element->get_element_position() == litehtml::element_position_absolute ||
                              p.element->get_element_position() == litehtml::element_position_fixed;
        const size_t measuredBelow = p.measured + (measured ? 1 : 0);
        const size_t inlinesBelow = p.inlines + (display == litehtml::display_inline ? 1 : 0);
        for (size_t i = 0, n = p.element->get_children_count(); i < n; ++i)
            if (auto child = p.element->get_child(int(i))) pending.push_back({std::move(child), measuredBelow, inlinesBelow});
    }
    return work;
}

} // namespace vk
