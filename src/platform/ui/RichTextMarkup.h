#pragma once

#include <string>

#include "platform/render/AttributedString.h"
#include "platform/render/Font.h"

namespace vk {

// The simple markup that rich-text labels show (texts from the service):
//   <font size=14 color=#faed00>…</font>   size in points; colour #rgb or
//                                          #rrggbb; quotes around values
//                                          are optional
//   <b>…</b>, <strong>…</strong>          bold
//   <br>, <br/>                            a line break
//   <p>…</p>                               a paragraph: a line break between
//                                          paragraphs
//   &lt; &gt; &amp; &quot; &apos; &nbsp; &#NN; &#xNN;   characters
// Other tags are dropped and their text kept; a "<" that opens no tag is
// text. Unclosed tags last to the end; a closing tag without its opening
// tag is ignored. Runs carry a font wherever size or weight differ from
// `base`, a colour wherever one is set.
AttributedString parseRichTextMarkup(const std::string& markup, const Font& base);

} // namespace vk
