#pragma once

#include <litehtml/litehtml.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/Geometry.h"
#include "platform/web/WebDisplayList.h"

namespace vk {

class Image;
class Painter;

// What litehtml needs from us to lay out and draw one document: fonts and
// text through TextLayout (the app's CJK font), pictures the web view loads
// through the image loader, backgrounds, borders and list markers through
// Painter, style sheets the loader fetched, and the links a tap follows.
// What the document draws is recorded once into a display list and painted
// from there, so a frame costs what shows. CSS pixels are points. Main
// thread only.
class WebDocumentContainer : public litehtml::document_container {
public:
    WebDocumentContainer(std::string baseUrl, std::map<std::string, std::string> styleSheets);
    ~WebDocumentContainer();
    WebDocumentContainer(const WebDocumentContainer&) = delete;
    WebDocumentContainer& operator=(const WebDocumentContainer&) = delete;

    // The size of the area the document is laid out for (media queries, the
    // client rectangle).
    void setViewport(Size size);
    // The document's base address (a <base href> replaces the page's own).
    const std::string& baseUrl() const { return baseUrl_; }
    // The text of the document's <title>, white space collapsed.
    const std::string& title() const { return title_; }
    // The absolute address of a reference in the document ("" when none).
    std::string resolve(const std::string& reference) const;

    // Pictures the document asked for since the last call (absolute addresses,
    // each once).
    std::vector<std::string> takeImageRequests();
    // A picture arrived (nullptr: it failed and stays empty).
    void setImage(const std::string& url, std::shared_ptr<Image> image);
    size_t imageCount() const { return images_.size(); }

    // The link a tap asked to follow, once.
    std::optional<std::string> takeClickedLink();

    // Paints the part of the laid-out document that meets `visible` (in
    // document coordinates). The first call after a layout or a change
    // records what the whole document draws; the calls after it only paint.
    void draw(litehtml::document& document, Painter& painter, const Rect& visible);
    // What was recorded no longer holds: call after laying the document out
    // again or when its styles changed (a picture arriving or a new viewport
    // does it here).
    void discardDrawing();

    // litehtml::document_container. The drawing callbacks record into the
    // display list while draw() records, and do nothing otherwise.
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                      const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
    // Breaks text into words at spaces, and between CJK characters (closing
    // punctuation stays with the character before it), so Chinese wraps.
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                    const std::function<void(const litehtml::tchar_t*)>& on_space) override;

private:
    struct FontEntry {
        Font font;
        bool italic = false;
        unsigned decoration = 0;
        int ascent = 0, descent = 0, height = 0, xHeight = 0;
    };
    std::shared_ptr<Image> imageFor(const std::string& src, const char* baseurl) const;
    void record(WebDisplayList::Piece piece, const Rect& bounds);

    std::string baseUrl_;
    std::map<std::string, std::string> styleSheets_;
    std::string title_;
    Size viewport_{320, 480};
    std::map<std::string, std::shared_ptr<Image>> images_;  // nullptr: loading or failed
    std::vector<std::string> imageRequests_;
    std::optional<std::string> clickedLink_;
    std::vector<Rect> clips_;  // set while recording, outermost first
    WebDisplayList drawing_;
    bool recording_ = false;
    bool recorded_ = false;
};

} // namespace vk
