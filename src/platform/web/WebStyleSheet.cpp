/*
 * Supplies the built-in CSS that WebView's shared litehtml context loads once as its master style
 * sheet. Each document therefore starts from these rules, beneath the page's own styles.
 */
#include "platform/web/WebStyleSheet.h"

namespace vk {

// The raw string literal has static storage, so the returned pointer stays valid for the whole
// program and the caller never frees it.
const char* WebStyleSheet::defaultCss() {
    // Head-only elements such as script, style and title get display none, so their text never
    // shows. Heading and small/big sizes are in em, relative to the parent's font size: h1 at 2em
    // is twice its parent's size. Nested lists under ul or ol switch to circle bullets. Table
    // parts use the table display values that litehtml lays out as a grid.
    return R"css(
html { display: block; position: relative; }
head, script, style, title, meta, link, base, noscript, template, datalist, param { display: none; }
body { display: block; margin: 8px; }

div, section, article, header, footer, nav, main, aside, address, hgroup, figure, figcaption,
form, fieldset, legend, center, details, summary, dl, dt, dd, blockquote, p, pre, ul, ol, menu, dir { display: block; }
p, dl, blockquote, pre, ul, ol, menu, dir { margin-top: 1em; margin-bottom: 1em; }
figure, blockquote { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
center { text-align: center; }

h1, h2, h3, h4, h5, h6 { display: block; font-weight: bold; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; }
h4 { font-size: 1em; margin-top: 1.33em; margin-bottom: 1.33em; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; }

b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
pre { white-space: pre; }
pre, code, kbd, samp, tt { font-family: monospace; }

a { color: #0645ad; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
hr { display: block; height: 0; margin-top: 0.5em; margin-bottom: 0.5em;
     border-top: 1px solid #c0c0c0; border-bottom: 1px solid #eeeeee; }

ul, menu, dir { list-style-type: disc; padding-left: 40px; }
ol { list-style-type: decimal; padding-left: 40px; }
ul ul, ol ul { list-style-type: circle; }
li { display: list-item; }

table { display: table; border-collapse: separate; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }

input, button, select, textarea { display: inline-block; }
)css";
}

} // namespace vk
